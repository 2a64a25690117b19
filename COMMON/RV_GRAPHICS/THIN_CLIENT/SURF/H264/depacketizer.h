// CH264Depacketizer: H.264 RTP packets (RFC 6184) back to Annex-B units.
//
// Packets arrive one at a time from the RTSP client, possibly out of order.
// An 8-slot jitter buffer puts them back in sequence order; each payload is
// then a single NAL unit, an aggregation (STAP-A) or a fragment (FU-A), and
// every complete unit comes out behind the start code 00 00 01, ready for the
// decoder.
//
// Loss: a missing sequence number stalls delivery until the 8 slots are full;
// the buffer then enters its error state and resumes from the oldest stored
// packet. Sequence numbers are compared in 16-bit serial order, so the wrap
// from 65535 to 0 is no loss; duplicates and packets that come after their
// turn are dropped. Fragments after a lost fragment are dropped until the
// next start. The caller clears the error state at the next unit that lets the
// decoder start afresh (IDR slice, SPS, PPS: NoteUnit does that).
//
// Memory: every buffer is allocated once, at construction. A CDataPacket
// points into them and is valid until the next GetNextDataPacket.
#pragma once

#include <vector>

// A pointer and a length into bytes its producer owns; deleting it does not
// free the bytes.
class CDataPacket
{
public:
    CDataPacket(const unsigned char* pData, int iLength) : m_pData(pData), m_iLength(iLength) {}
    virtual ~CDataPacket() {}

    const unsigned char* m_pData;
    int m_iLength;
};

class CH264Depacketizer
{
public:
    enum {
        SLOTS = 8,
        SLOT_BYTES = 2048,  // largest packet taken is one byte less
        REASSEMBLY_BYTES = 256000,
        SINGLE_BYTES = 4096,
        RTP_HEADER = 12,
    };
    // The smallest stored sequence number when nothing is stored.
    enum { NO_SEQ = 0xFFFFFFF };

    // iPayloadType: the RTP payload type to accept, negative for any.
    explicit CH264Depacketizer(int iPayloadType);
    virtual ~CH264Depacketizer();

    CH264Depacketizer(const CH264Depacketizer&) = delete;
    CH264Depacketizer& operator=(const CH264Depacketizer&) = delete;

    // Stores one RTP packet; packets of another payload type, of SLOT_BYTES
    // or more, or too short for an RTP header are dropped.
    void PushNextPacket(const unsigned char* pPacket, int iLength);
    // The next complete unit (start code included), or null when the next
    // packet in sequence has not arrived. The caller deletes the wrapper.
    CDataPacket* GetNextDataPacket();

    int NPacketsSet() const;
    int MinSeqNo() const;
    int ErrorState() const { return m_bErrorState; }
    // Clears the error state when the unit is an IDR slice, SPS or PPS (from
    // there the decoder can build correct pictures again); 1 if it cleared it,
    // and the caller then restarts its decoder before this unit.
    int NoteUnit(const CDataPacket* pUnit);

    // The NAL unit type of an Annex-B unit this object produced (-1 if none).
    static int UnitType(const CDataPacket* pUnit);

private:
    struct SLOT
    {
        int bInUse;
        int iSeq;
        int iLength;
        unsigned char* pBytes;
    };

    // 1 (and logged) for a packet already stored or already behind delivery.
    int IsLateOrDuplicate(int iSeq);
    // Frees slots whose packets delivery has passed (stored before it started).
    void DropLate();
    void Store(int iSlot, const unsigned char* pPacket, int iLength, int iSeq);
    void EnterErrorState();
    int OldestSlot() const;
    // Strips the RTP header; a unit when this packet completed one.
    CDataPacket* ProcessRTP(const unsigned char* pPacket, int iLength);
    CDataPacket* ProcessRTP_Packet(const unsigned char* pPayload, int iLength);
    CDataPacket* ProcessSTAP_A(const unsigned char* pPayload, int iLength);
    CDataPacket* ProcessFU_A(const unsigned char* pPayload, int iLength);

    int m_iNextSeq;  // 0..65535
    int m_iPayloadType;
    SLOT m_slots[SLOTS];
    std::vector<unsigned char> m_slotBytes;
    std::vector<unsigned char> m_reassembly;
    int m_iFill;  // bytes of the unit after its 4-byte head; -1 = discarding until a fragment start
    std::vector<unsigned char> m_single;
    int m_bErrorState;
    int m_bSynced;  // a packet was delivered: numbers behind the expected one are late
    int m_iLateInRow;
};
