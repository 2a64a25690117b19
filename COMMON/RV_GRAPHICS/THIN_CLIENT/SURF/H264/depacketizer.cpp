// CH264Depacketizer: jitter buffer and RFC 6184 payload parsing.
#include "depacketizer.h"

#include <string.h>

#include "rvdebug.h"

namespace {

const unsigned char START_CODE[3] = {0, 0, 1};

enum { NAL_STAP_A = 24, NAL_STAP_B = 25, NAL_MTAP16 = 26, NAL_MTAP24 = 27, NAL_FU_A = 28, NAL_FU_B = 29 };
enum { FU_START = 0x80, FU_END = 0x40 };

int Seq(const unsigned char* pPacket) { return (pPacket[2] << 8) | pPacket[3]; }

// How far seq lies after the expected one, in 16-bit serial order: the
// sequence number wraps from 65535 to 0 every few minutes of video.
int Ahead(int iSeq, int iExpected) { return (iSeq - iExpected) & 0xFFFF; }

}  // namespace

CH264Depacketizer::CH264Depacketizer(int iPayloadType)
    : m_iNextSeq(0),
      m_iPayloadType(iPayloadType),
      m_slotBytes(SLOTS * SLOT_BYTES),
      m_reassembly(REASSEMBLY_BYTES + 4),
      m_iFill(-1),
      m_single(SINGLE_BYTES),
      m_bErrorState(0),
      m_bSynced(0),
      m_iLateInRow(0)
{
    for (int i = 0; i < SLOTS; i++)
        m_slots[i] = SLOT {0, 0, 0, &m_slotBytes[i * SLOT_BYTES]};
}

CH264Depacketizer::~CH264Depacketizer() {}

void CH264Depacketizer::PushNextPacket(const unsigned char* pPacket, int iLength)
{
    if (!pPacket || iLength < RTP_HEADER) {
        RVLog(RV_LOG_DEBUG, "H264: dropped a packet of %d bytes, shorter than an RTP header", iLength);
        return;
    }
    // RTCP on the RTP path is the caller's mistake; the packet is still looked at.
    RV_ASSERT(pPacket[1] < 200 || pPacket[1] > 204);
    if (m_iPayloadType >= 0 && (pPacket[1] & 0x7F) != m_iPayloadType)
        return;
    if (iLength >= SLOT_BYTES) {
        RVLog(RV_LOG_DEBUG, "H264: dropped a packet of %d bytes, larger than a slot", iLength);
        return;
    }
    const int iSeq = Seq(pPacket);
    if (IsLateOrDuplicate(iSeq))
        return;
    for (int i = 0; i < SLOTS; i++) {
        if (m_slots[i].bInUse)
            continue;
        Store(i, pPacket, iLength, iSeq);
        if (NPacketsSet() == SLOTS)
            EnterErrorState();
        return;
    }
    // Full: the oldest packet makes room, and delivery goes on from the oldest kept.
    Store(OldestSlot(), pPacket, iLength, iSeq);
    EnterErrorState();
}

int CH264Depacketizer::IsLateOrDuplicate(int iSeq)
{
    for (const SLOT& s : m_slots)
        if (s.bInUse && s.iSeq == iSeq) {
            RVLog(RV_LOG_DEBUG, "H264: dropped a duplicate of packet %d", iSeq);
            return 1;
        }
    // Once delivery runs, a number up to half the sequence space behind the
    // expected one was delivered or given up already. A sender that jumped
    // its numbering looks the same: after a slotful of such packets in a row
    // the buffer starts over from whatever comes.
    if (!m_bSynced || Ahead(iSeq, m_iNextSeq) < 0x8000) {
        m_iLateInRow = 0;
        return 0;
    }
    if (++m_iLateInRow < SLOTS) {
        RVLog(RV_LOG_DEBUG, "H264: dropped late packet %d (expecting %d)", iSeq, m_iNextSeq);
        return 1;
    }
    m_bSynced = 0;
    m_iLateInRow = 0;
    return 0;
}

void CH264Depacketizer::DropLate()
{
    for (SLOT& s : m_slots)
        if (s.bInUse && Ahead(s.iSeq, m_iNextSeq) >= 0x8000)
            s.bInUse = 0;
}

void CH264Depacketizer::Store(int iSlot, const unsigned char* pPacket, int iLength, int iSeq)
{
    SLOT& s = m_slots[iSlot];
    memcpy(s.pBytes, pPacket, (size_t)iLength);
    s.iLength = iLength;
    s.iSeq = iSeq;
    s.bInUse = 1;
}

void CH264Depacketizer::EnterErrorState()
{
    if (!m_bErrorState)
        RVLog(RV_LOG_INFO, "JitterBuffer, error state");
    m_bErrorState = 1;
    const int iOldest = OldestSlot();
    if (iOldest >= 0 && m_slots[iOldest].iSeq != m_iNextSeq) {
        m_iNextSeq = m_slots[iOldest].iSeq;
        // A unit being reassembled lost fragments in the gap.
        m_iFill = -1;
    }
}

// In 16-bit serial order the oldest stored packet is the one from which all
// the others lie least far ahead (the numbers may straddle the wrap).
int CH264Depacketizer::OldestSlot() const
{
    int iBest = -1, iBestSpan = 0;
    for (int i = 0; i < SLOTS; i++) {
        if (!m_slots[i].bInUse)
            continue;
        int iSpan = 0;
        for (const SLOT& o : m_slots)
            if (o.bInUse && Ahead(o.iSeq, m_slots[i].iSeq) > iSpan)
                iSpan = Ahead(o.iSeq, m_slots[i].iSeq);
        if (iBest < 0 || iSpan < iBestSpan) {
            iBest = i;
            iBestSpan = iSpan;
        }
    }
    return iBest;
}

int CH264Depacketizer::NPacketsSet() const
{
    int n = 0;
    for (const SLOT& s : m_slots)
        n += s.bInUse;
    return n;
}

int CH264Depacketizer::MinSeqNo() const
{
    int iMin = NO_SEQ;
    for (const SLOT& s : m_slots)
        if (s.bInUse && s.iSeq < iMin)
            iMin = s.iSeq;
    return iMin;
}

CDataPacket* CH264Depacketizer::GetNextDataPacket()
{
    bool bTookAny = false;
    for (;;) {
        bool bTook = false;
        for (SLOT& s : m_slots) {
            if (!s.bInUse || s.iSeq != m_iNextSeq)
                continue;
            s.bInUse = 0;
            m_bSynced = 1;
            m_iNextSeq = (m_iNextSeq + 1) & 0xFFFF;
            DropLate();
            bTook = bTookAny = true;
            if (CDataPacket* pUnit = ProcessRTP(s.pBytes, s.iLength))
                return pUnit;
        }
        if (!bTook)
            break;
    }
    if (!bTookAny && NPacketsSet() > 0)
        RVLog(RV_LOG_DEBUG, "ERROR: Can't find packet seq no: %d", m_iNextSeq);
    return nullptr;
}

CDataPacket* CH264Depacketizer::ProcessRTP(const unsigned char* pPacket, int iLength)
{
    int iHeader = RTP_HEADER + 4 * (pPacket[0] & 0x0F);
    if ((pPacket[0] & 0x10) && iHeader + 4 <= iLength)
        iHeader += 4 + 4 * ((pPacket[iHeader + 2] << 8) | pPacket[iHeader + 3]);
    else if (pPacket[0] & 0x10)
        iHeader = iLength;
    if (iHeader >= iLength) {
        RV_ASSERT(0);
        RVLog(RV_LOG_DEBUG, "H264: dropped packet %d with no payload after its header", Seq(pPacket));
        return nullptr;
    }
    return ProcessRTP_Packet(pPacket + iHeader, iLength - iHeader);
}

CDataPacket* CH264Depacketizer::ProcessRTP_Packet(const unsigned char* pPayload, int iLength)
{
    const int t = pPayload[0] & 0x1F;
    if (t == NAL_FU_A)
        return ProcessFU_A(pPayload, iLength);
    // Anything but the next fragment ends a unit being reassembled.
    m_iFill = -1;
    if (t < NAL_STAP_A) {
        memcpy(&m_single[0], START_CODE, 3);
        memcpy(&m_single[3], pPayload, (size_t)iLength);  // iLength < SLOT_BYTES < SINGLE_BYTES - 3
        return new CDataPacket(&m_single[0], iLength + 3);
    }
    if (t == NAL_STAP_A)
        return ProcessSTAP_A(pPayload, iLength);
    if (t == NAL_STAP_B || t == NAL_MTAP16 || t == NAL_MTAP24 || t == NAL_FU_B)
        RV_ASSERT(0);
    RVLog(RV_LOG_DEBUG, "H264: dropped a payload of NAL type %d", t);
    return nullptr;
}

CDataPacket* CH264Depacketizer::ProcessSTAP_A(const unsigned char* pPayload, int iLength)
{
    int iOut = 0;
    int at = 1;
    while (at + 2 <= iLength) {
        const int iSize = (pPayload[at] << 8) | pPayload[at + 1];
        at += 2;
        if (iSize > iLength - at) {
            RVLog(RV_LOG_DEBUG, "H264: STAP-A unit of %d bytes runs past its packet", iSize);
            break;
        }
        if (iSize > 0) {
            // 3 bytes of start code per 2 of size: at most 1.5 times a slot, far below the buffer.
            memcpy(&m_reassembly[iOut], START_CODE, 3);
            memcpy(&m_reassembly[iOut + 3], pPayload + at, (size_t)iSize);
            iOut += 3 + iSize;
        }
        at += iSize;
    }
    if (!iOut)
        return nullptr;
    return new CDataPacket(&m_reassembly[0], iOut);
}

CDataPacket* CH264Depacketizer::ProcessFU_A(const unsigned char* pPayload, int iLength)
{
    if (iLength < 2) {
        m_iFill = -1;
        return nullptr;
    }
    const unsigned char fuHeader = pPayload[1];
    if (fuHeader & FU_START)
        m_iFill = 0;
    else if (m_iFill < 0)
        return nullptr;
    const int n = iLength - 2;
    if (m_iFill + n > REASSEMBLY_BYTES) {
        RVLog(RV_LOG_DEBUG, "H264: dropped a fragmented unit of more than %d bytes", (int)REASSEMBLY_BYTES);
        m_iFill = -1;
        return nullptr;
    }
    memcpy(&m_reassembly[4 + m_iFill], pPayload + 2, (size_t)n);
    m_iFill += n;
    if (!(fuHeader & FU_END))
        return nullptr;
    memcpy(&m_reassembly[0], START_CODE, 3);
    m_reassembly[3] = (unsigned char)((pPayload[0] & 0xE0) | (fuHeader & 0x1F));
    const int iUnit = m_iFill + 4;
    m_iFill = -1;
    return new CDataPacket(&m_reassembly[0], iUnit);
}

int CH264Depacketizer::UnitType(const CDataPacket* pUnit)
{
    if (!pUnit || pUnit->m_iLength < 4)
        return -1;
    return pUnit->m_pData[3] & 0x1F;
}

int CH264Depacketizer::NoteUnit(const CDataPacket* pUnit)
{
    const int t = UnitType(pUnit);
    if (!m_bErrorState || (t != 5 && t != 7 && t != 8))
        return 0;
    m_bErrorState = 0;
    RVLog(RV_LOG_INFO, "Depacketizer recovered error state");
    return 1;
}
