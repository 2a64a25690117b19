// CRingBuffer: one window of a reliable-UDP link, for sending or receiving.
//
// A window is `frames` slots over one preallocated block; the slot of a frame
// is its sequence number modulo frames (sequence numbers wrap at a multiple
// of frames). The window holds the slots from head up to, not including,
// tail. Nothing is allocated per datagram.
//
// The send side keeps every frame until it is acknowledged, retransmits the
// head frame on time-out or on a fast-retransmit deadline, and bursts a few
// more after a recovery. The receive side keeps frames that arrive early and
// hands the application an in-order byte stream.
//
// Every operation takes the current millisecond tick from its caller, so the
// timers can be driven by a test, and sends through a CRingBufferLink. Each
// window has its own lock: the receive thread and the application may call
// any operation at any time.
#pragma once

#include <stdint.h>

#include "rvcritical.h"
#include "stun_datagram.h"

// What a window needs from its link.
class CRingBufferLink
{
public:
    virtual ~CRingBufferLink() {}
    // Sends one datagram to the peer; 1 on success.
    virtual int SendDatagram(const uint8_t* p, int n) = 0;
    // Takes the oldest queued acknowledgement; 1 and its number, or 0.
    virtual int PopACK(uint16_t* pwSeq) = 0;
};

enum FRAME_STATE {
    FRAME_STATE_INIT = 0,      // free
    FRAME_STATE_INFLIGHT = 1,  // sent once
    FRAME_STATE_RETRY = 2,     // retransmitted on time-out
    FRAME_STATE_BURST = 3,     // retransmitted in a burst
    FRAME_STATE_ACKED = 4,
    FRAME_STATE_RX_OK = 5,  // received
};

// Where an arriving data frame went.
enum RING_RX_RESULT {
    RING_RX_STORED = 0,     // kept (in order or early): acknowledge it
    RING_RX_DUPLICATE = 1,  // held already or delivered already: acknowledge again
    RING_RX_OUTSIDE = 2,    // beyond the window: drop without an acknowledgement
};

class CRingBuffer
{
public:
    explicit CRingBuffer(const RVT_RUDP_PARAMS& params);
    ~CRingBuffer();
    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    const RVT_RUDP_PARAMS& Params() const { return m_Params; }

    // ---- Sending
    // Queues and sends frames from pData while the window is below its high
    // marks: each once, or three times for SEND_CTX 1. A queued acknowledgement
    // rides on the first frame that has room for it. The count of bytes
    // queued, or -1 when a send failed.
    int Write(const uint8_t* pData, int nBytes, int eCtx, CRingBufferLink* pLink, uint32_t now);
    // Applies a list of acknowledgements; 0 when a retransmission failed.
    int ProcessACK(const uint16_t* pwSeqs, int nSeqs, CRingBufferLink* pLink, uint32_t now);
    // Retransmits the head frame when its time-out or fast-retransmit deadline
    // has passed; 0 when it has been retransmitted too often or a send failed.
    int TransmitRetries(CRingBufferLink* pLink, uint32_t now);
    int AboveHighMark();
    int AboveLowMark();
    // 1 while sent frames wait for their acknowledgement.
    int HasUnacked();
    // 1 while nothing was ever sent into or received by this window.
    int Pristine();

    // ---- Receiving
    RING_RX_RESULT ProcessFrame(uint16_t wSeq, const uint8_t* pPayload, int nPayload);
    // Copies in-order bytes; the count.
    int Read(uint8_t* pBuffer, int nSize);
    // 1 when Read would return bytes.
    int Ready();
    // Slots not holding in-order frames that the application has yet to read.
    int FreeSlots();

    // ---- Figures
    uint32_t RoundTrip();  // mean of the last 16 samples, ms
    uint32_t Transmits();
    uint32_t Retransmits();
    uint32_t DuplicateAcks();

    enum {
        MAX_RETRIES = 10,  // one more retransmission than this fails the link
        FAST_RETRANSMIT_MS = 100,
        RTT_SAMPLES = 16,
        BURST_SLOTS = 4,
    };

private:
    struct SLOT
    {
        uint8_t* pData;  // datagram image: type, sequence number, payload
        uint16_t wSeq;
        uint16_t wReadOffset;
        uint16_t wLength;  // payload bytes
        uint16_t wRetries;
        uint32_t uSent;
        uint32_t uFastDeadline;  // 0: none
        uint8_t byState;
        uint16_t wSeqAtRetry;  // next send sequence number at the last retransmission
    };

    uint32_t Pending() const { return (m_uTail + m_uFrames - m_uHead) % m_uFrames; }
    uint32_t InFlight() const;
    int InWindow(uint32_t uSlot) const;
    uint16_t NextSeq(uint16_t wSeq) const { return (uint16_t)((wSeq + 1) % m_wWrap); }
    int SendSlot(SLOT& s, CRingBufferLink* pLink, int nTimes);
    int Retransmit(SLOT& s, uint8_t byState, CRingBufferLink* pLink, uint32_t now);
    void Burst(const SLOT& recovered, CRingBufferLink* pLink, uint32_t now, int* pbOk);
    void AddRoundTrip(uint32_t ms);

    RVT_RUDP_PARAMS m_Params;
    uint32_t m_uFrames;
    uint16_t m_wWrap;
    uint8_t* m_pBlock;
    SLOT* m_pSlots;
    uint32_t m_uHead;
    uint32_t m_uTail;
    uint16_t m_wNextSeq;  // send: next to send; receive: next expected at tail
    uint16_t m_wLastAcked;
    int m_bUsed;
    uint32_t m_auRtt[RTT_SAMPLES];
    int m_iRtt;
    uint32_t m_nTransmits;
    uint32_t m_nRetransmits;
    uint32_t m_nDupAcks;
    CRVCritical m_Lock;
};
