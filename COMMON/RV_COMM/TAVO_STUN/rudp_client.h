// CRUDPClient: a reliable, ordered byte stream over a punched UDP path.
//
// The connection object uses it like a TCP socket: SendUDP blocks while the
// send window is full, RecvUDP takes what arrived in order, WaitReadState
// waits for data or for the end of the link. A receive thread reads every
// datagram from the peer (datagrams from any other address are dropped),
// stores data frames, applies acknowledgements, answers HELLO and link
// parameters, and retransmits. A link ends on a send failure or too many
// retries (state 2), a receive failure (3), or BYE and Close (4); every end
// wakes a blocked reader and sender.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <atomic>

#include "RVSemaphore.h"
#include "RVThread.h"
#include "ring_buffer.h"
#include "rvcritical.h"
#include "stun_datagram.h"
#include "z_client.h"

enum RUDP_CLIENT_STATE {
    RUDP_STATE_CONNECTED = 0,
    RUDP_STATE_NOT_STARTED = 1,
    RUDP_STATE_SEND_FAILURE = 2,
    RUDP_STATE_RECV_FAILURE = 3,
    RUDP_STATE_CLOSED = 4,
};

class CRUDPClient : public CRingBufferLink
{
public:
    // Takes over hSocket (a UDP socket) and talks to pPeer; the receive thread
    // starts at once when bStart is set, else with Start.
    CRUDPClient(int hSocket, const sockaddr_in* pPeer, int bStart);
    virtual ~CRUDPClient();
    CRUDPClient(const CRUDPClient&) = delete;
    CRUDPClient& operator=(const CRUDPClient&) = delete;

    // Offers the peer new link parameters and, once it accepts, rebuilds both
    // windows from them; 1 when accepted. Runs before Start: it reads the
    // socket itself.
    int SetParams(const RVT_RUDP_PARAMS* pParams);
    int Start();

    int SendUDP(const void* pData, int nBytes, SEND_CTX eCtx);
    int RecvUDP(void* pBuffer, int nSize);
    int WaitReadState(unsigned int ms);
    int IsConnected();
    int ReadyToSend();
    void Disconnect(int eState);
    // Ends the link: with bNotify, first waits (at most 5 s) until the peer
    // has acknowledged everything sent; then BYE, and the socket is closed.
    void Close(int bNotify);

    int State() const { return m_eState.load(); }
    // The parameters in force (the receive thread may change them once).
    RVT_RUDP_PARAMS Params();
    static const char* ResultText(int eResult) { return RUDP_ResultText(eResult); }

    // Figures of the send window, for logs and benchmarks.
    uint32_t Transmits();
    uint32_t Retransmits();

    // CRingBufferLink
    int SendDatagram(const uint8_t* p, int n) override;
    int PopACK(uint16_t* pwSeq) override;

    enum {
        RX_WAIT_MS = 25,  // one round of the receive thread; also the ack delay
        SEND_WATCHDOG_MS = 30000,
        PARAMS_QUIET_MS = 200,
        PARAMS_TRIES = 5,
        CLOSE_DRAIN_MS = 5000,
        RECV_FULL_SLOTS = 3,     // at or below this many free slots the receiver pauses
        RECV_RESUME_SLOTS = 16,  // above this many it goes on
    };

protected:
    virtual void RunRX();

private:
    static void* RXThreadProc(void* pArg);
    // Reads one datagram from the peer into m_abyRx within ms; its length, 0
    // for nothing (or a datagram from elsewhere), -1 for a failed read.
    int ReadPeer(unsigned int ms);
    void ProcessDatagram(int n);
    void ProcessData(int n);
    void ApplyParams(int n);
    void PushACK(uint16_t wSeq);
    void FlushACK();
    void CheckRoomToSend();
    void Fail(int eState);
    void ReplaceWindows(const RVT_RUDP_PARAMS& params);

    CRVThread m_Thread;
    CRVCritical m_AckLock;   // the pending acknowledgements
    CRVCritical m_SendLock;  // one SendUDP at a time
    CRVCritical m_RecvLock;  // the windows as a whole: readers against a rebuild
    int m_hSocket;
    std::atomic<int> m_bSocketOpen;
    sockaddr_in m_Peer;
    std::atomic<int> m_eState;
    CRingBuffer* m_pTx;
    CRingBuffer* m_pRx;
    RVT_RUDP_PARAMS m_Params;
    CRVManualSemaphore m_evRoomToSend;
    CRVManualSemaphore m_evDataOrState;
    CRVManualSemaphore m_evRoomToReceive;
    uint8_t m_abyRx[STUN_RX_BUFFER];
    uint16_t m_awAcks[RUDP_MAX_ACKS];
    int m_nAcks;
    uint32_t m_uFirstAckTime;
    std::atomic<int> m_bAckSeen;
    std::atomic<int> m_bSenderWaits;
    std::atomic<int> m_bReceiveFull;
    std::atomic<int> m_bThreadRuns;
};
