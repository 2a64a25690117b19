/*
 * A fixed-size sliding window serves either direction, and the unused half of its state stays
 * idle. When sending, Write fills slots at the tail; ProcessACK marks slots acknowledged, arms
 * fast-retransmit deadlines and moves the head past acknowledged slots; TransmitRetries and Burst
 * resend from the stored datagram images. When receiving, ProcessFrame stores payloads by sequence
 * number and moves the tail over each run of in-order frames, and Read drains from the head. Head,
 * tail and m_wNextSeq move together, so a frame's slot is always its sequence number modulo
 * m_uFrames. Every public method takes m_Lock; the private helpers expect it to be held already.
 */
#include "ring_buffer.h"

#include <string.h>

#include "rvdebug.h"

namespace {

// Ticks wrap: a deadline has passed when now is at or after it modulo 2^32.
int Passed(uint32_t now, uint32_t deadline) { return (int32_t)(now - deadline) >= 0; }

}  // namespace

CRingBuffer::CRingBuffer(const RVT_RUDP_PARAMS& params)
    : m_Params(params),
      m_uHead(0),
      m_uTail(0),
      m_wNextSeq(0),
      m_wLastAcked(0),
      m_bUsed(0),
      m_iRtt(0),
      m_nTransmits(0),
      m_nRetransmits(0),
      m_nDupAcks(0)
{
    // Callers check the parameters; a bad set still gives a window that works.
    if (!RUDP_ValidParams(&m_Params))
        m_Params = RUDP_DefaultParams();
    m_uFrames = m_Params.uFrames;
    m_wWrap = RUDP_SequenceWrap(m_uFrames);
    // Each slot buffer is a fixed number of bytes wider than the largest payload, so a full send
    // image fits in it.
    const uint32_t uSlotBytes = m_Params.uFramePayload + 4;
    m_pBlock = new uint8_t[m_uFrames * uSlotBytes]();
    m_pSlots = new SLOT[m_uFrames]();
    for (uint32_t i = 0; i < m_uFrames; i++)
        m_pSlots[i].pData = m_pBlock + i * uSlotBytes;
    // The samples start at 1000 ms, so RoundTrip and the retransmission time-out start from 1000
    // ms until real acknowledgements replace them one by one.
    for (uint32_t& r : m_auRtt)
        r = 1000;
}

CRingBuffer::~CRingBuffer()
{
    delete[] m_pSlots;
    delete[] m_pBlock;
}

// Acknowledged frames that are not yet at the head still sit between head and tail, so they are
// skipped when counting.
uint32_t CRingBuffer::InFlight() const
{
    uint32_t n = 0;
    for (uint32_t i = m_uHead; i != m_uTail; i = (i + 1) % m_uFrames)
        n += m_pSlots[i].byState != FRAME_STATE_ACKED;
    return n;
}

// Slots are numbered by distance from the head. With 8 frames, head 6 and tail 2, Pending is 4:
// slot 1 is at distance 3 and inside, slot 2 is at distance 4 and outside.
int CRingBuffer::InWindow(uint32_t uSlot) const { return (uSlot + m_uFrames - m_uHead) % m_uFrames < Pending(); }

int CRingBuffer::AboveHighMark()
{
    CRVHold hold(&m_Lock);
    return InFlight() > m_Params.uInFlightHigh || Pending() > m_Params.uPendingHigh;
}

int CRingBuffer::AboveLowMark()
{
    CRVHold hold(&m_Lock);
    return InFlight() > m_Params.uInFlightLow || Pending() > m_Params.uPendingLow;
}

int CRingBuffer::HasUnacked()
{
    CRVHold hold(&m_Lock);
    return InFlight() > 0;
}

int CRingBuffer::Pristine()
{
    CRVHold hold(&m_Lock);
    return !m_bUsed;
}

uint32_t CRingBuffer::RoundTrip()
{
    CRVHold hold(&m_Lock);
    uint64_t sum = 0;
    for (uint32_t r : m_auRtt)
        sum += r;
    return (uint32_t)(sum / RTT_SAMPLES);
}

uint32_t CRingBuffer::Transmits()
{
    CRVHold hold(&m_Lock);
    return m_nTransmits;
}

uint32_t CRingBuffer::Retransmits()
{
    CRVHold hold(&m_Lock);
    return m_nRetransmits;
}

uint32_t CRingBuffer::DuplicateAcks()
{
    CRVHold hold(&m_Lock);
    return m_nDupAcks;
}

void CRingBuffer::AddRoundTrip(uint32_t ms)
{
    // A sample is capped at 5000 ms and overwrites the oldest of the 16. The method takes no lock
    // of its own; its only caller, ProcessACK, holds it.
    m_auRtt[m_iRtt] = ms > 5000 ? 5000 : ms;
    m_iRtt = (m_iRtt + 1) % RTT_SAMPLES;
}

// ---------------------------------------------------------------------------
// Sending

int CRingBuffer::SendSlot(SLOT& s, CRingBufferLink* pLink, int nTimes)
{
    for (int i = 0; i < nTimes; i++)
        if (!pLink->SendDatagram(s.pData, RUDP_HEADER + s.wLength))
            return 0;
    return 1;
}

int CRingBuffer::Write(const uint8_t* pData, int nBytes, int eCtx, CRingBufferLink* pLink, uint32_t now)
{
    CRVHold hold(&m_Lock);
    int nDone = 0;
    // Pending() + 1 < m_uFrames keeps one slot free, so head == tail always means empty; with 8
    // frames at most 7 are queued. The in-flight test is made before each frame, so one frame may
    // go past the high mark.
    while (nDone < nBytes && Pending() + 1 < m_uFrames && InFlight() <= m_Params.uInFlightHigh &&
        Pending() <= m_Params.uPendingHigh) {
        SLOT& s = m_pSlots[m_uTail];
        uint16_t wAck = 0;
        // One queued acknowledgement is taken per frame, and it costs two bytes of that frame's
        // payload room.
        const int bAck = pLink->PopACK(&wAck);
        int nRoom = (int)m_Params.uFramePayload - (bAck ? 2 : 0);
        int n = nBytes - nDone < nRoom ? nBytes - nDone : nRoom;
        RUDP_BuildFrame(s.pData, m_wNextSeq, pData + nDone, n, bAck ? &wAck : nullptr);
        // m_uTail and m_wNextSeq advance together and the wrap is a multiple of m_uFrames, which
        // keeps this slot equal to the sequence number modulo the frame count.
        s.wSeq = m_wNextSeq;
        s.wLength = (uint16_t)n;
        s.wReadOffset = 0;
        s.byState = FRAME_STATE_INFLIGHT;
        s.wRetries = 0;
        s.uSent = now;
        s.uFastDeadline = 0;
        m_bUsed = 1;
        // The first send carries the acknowledgement; the stored image is a
        // plain frame, so a retransmission never repeats it.
        const int nTimes = eCtx == 1 ? 3 : 1;
        for (int i = 0; i < nTimes; i++) {
            if (!pLink->SendDatagram(s.pData, RUDP_HEADER + n + (bAck ? 2 : 0))) {
                // The slot is released and the tail left where it was; frames queued earlier in
                // this call stay queued, and -1 is returned in place of their byte count.
                s.byState = FRAME_STATE_INIT;
                return -1;
            }
        }
        s.pData[0] = RUDP_TX_PACKET;
        // The count goes up once per frame, even when SEND_CTX 1 sends it three times.
        m_nTransmits++;
        m_wNextSeq = NextSeq(m_wNextSeq);
        m_uTail = (m_uTail + 1) % m_uFrames;
        nDone += n;
    }
    return nDone;
}

int CRingBuffer::Retransmit(SLOT& s, uint8_t byState, CRingBufferLink* pLink, uint32_t now)
{
    s.byState = byState;
    s.wRetries++;
    s.uSent = now;
    s.uFastDeadline = 0;
    // This records which sequence number was next at the moment of the resend; Burst uses it as a
    // limit.
    s.wSeqAtRetry = m_wNextSeq;
    m_nRetransmits++;
    return SendSlot(s, pLink, 1);
}

void CRingBuffer::Burst(const SLOT& recovered, CRingBufferLink* pLink, uint32_t now, int* pbOk)
{
    uint32_t i = m_uHead;
    // Burst walks at most four slots from the head. It stops at the frame that was next to be sent
    // when the recovered frame was retransmitted, because frames from there on were not
    // outstanding at that moment.
    for (int n = 0; n < BURST_SLOTS && i != m_uTail; n++, i = (i + 1) % m_uFrames) {
        SLOT& s = m_pSlots[i];
        if (s.wSeq == recovered.wSeqAtRetry)
            break;
        // Only unacknowledged frames with fewer retries than the recovered frame are resent. A
        // failed send is reported through *pbOk, and the walk goes on.
        if (s.byState != FRAME_STATE_ACKED && s.wRetries < recovered.wRetries) {
            const uint16_t wKeep = s.wSeqAtRetry;
            if (!Retransmit(s, FRAME_STATE_BURST, pLink, now))
                *pbOk = 0;
            s.wSeqAtRetry = wKeep;  // only a time-out moves the burst limit
        }
    }
}

int CRingBuffer::ProcessACK(const uint16_t* pwSeqs, int nSeqs, CRingBufferLink* pLink, uint32_t now)
{
    CRVHold hold(&m_Lock);
    int bOk = 1;
    int bHead = 0;
    for (int k = 0; k < nSeqs; k++) {
        const uint16_t wSeq = pwSeqs[k];
        const uint32_t uSlot = wSeq % m_uFrames;
        SLOT& s = m_pSlots[uSlot];
        // An acknowledgement counts only for a slot inside the window that still holds that exact
        // sequence number and is in use; a stale one from before the sequence wrapped fails these
        // tests.
        if (!InWindow(uSlot) || s.wSeq != wSeq || s.byState == FRAME_STATE_INIT) {
            LOGI("Unexpected sequence got sequence %d at index %u, expected %d", wSeq, uSlot, s.wSeq);
            continue;
        }
        switch (s.byState) {
        case FRAME_STATE_RETRY:
        case FRAME_STATE_BURST:
            LOGI("Frame %d recovered", wSeq);
            // Only the last acknowledgement in a list triggers a burst and a round-trip sample,
            // and only for a timed-out resend; an acknowledged burst frame gives no sample.
            if (k == nSeqs - 1 && s.byState == FRAME_STATE_RETRY) {
                Burst(s, pLink, now, &bOk);
                AddRoundTrip(now - s.uSent);
            }
            break;
        case FRAME_STATE_INFLIGHT:
            // Frames sent before this one and still unacknowledged were probably
            // lost: give them a short deadline; later ones get their head start.
            for (uint32_t i = m_uHead; i != m_uTail; i = (i + 1) % m_uFrames) {
                SLOT& o = m_pSlots[i];
                if (i == uSlot || o.byState != FRAME_STATE_INFLIGHT)
                    continue;
                // The deadline is now + 100 ms, plus any amount by which the other frame was sent
                // later. With the acknowledged frame sent at 1000 and now 1200: a frame sent at
                // 990 gets 1300, one sent at 1030 gets 1330. Each acknowledgement re-arms these
                // deadlines.
                uint32_t uDeadline = now + FAST_RETRANSMIT_MS;
                if ((int32_t)(o.uSent - s.uSent) > 0)
                    uDeadline += o.uSent - s.uSent;
                // Zero means no deadline, so a sum that wraps to 0 is stored as 1.
                o.uFastDeadline = uDeadline ? uDeadline : 1;
            }
            AddRoundTrip(now - s.uSent);
            break;
        case FRAME_STATE_ACKED:
            m_nDupAcks++;
            break;
        }
        s.byState = FRAME_STATE_ACKED;
        s.wRetries = 0;
        m_wLastAcked = wSeq;
        bHead |= uSlot == m_uHead;
    }
    // The head moves only when the acknowledged frames include the head frame. It then frees every
    // consecutive acknowledged slot, including ones acknowledged out of order earlier.
    if (bHead) {
        while (m_uHead != m_uTail && m_pSlots[m_uHead].byState == FRAME_STATE_ACKED) {
            m_pSlots[m_uHead].byState = FRAME_STATE_INIT;
            m_uHead = (m_uHead + 1) % m_uFrames;
        }
    }
    return bOk;
}

int CRingBuffer::TransmitRetries(CRingBufferLink* pLink, uint32_t now)
{
    CRVHold hold(&m_Lock);
    if (m_uHead == m_uTail)
        return 1;
    // Only the head frame is timed. Frames behind it are resent through Burst, or once they in
    // turn reach the head.
    SLOT& s = m_pSlots[m_uHead];
    if (s.byState == FRAME_STATE_ACKED || s.byState == FRAME_STATE_INIT)
        return 1;

    uint64_t sum = 0;
    for (uint32_t r : m_auRtt)
        sum += r;
    const int64_t rtt = (int64_t)(sum / RTT_SAMPLES);
    // timeout = retries × 500 + min(2·rtt, rtt + 500) − 500, kept within 500..5000 ms. With rtt
    // 1000: 1000 ms on the first try and 2500 ms after three retries. With rtt 100 the sum is
    // −300, so 500 is used.
    int64_t timeout = (int64_t)s.wRetries * 500 + (2 * rtt < rtt + 500 ? 2 * rtt : rtt + 500) - 500;
    if (timeout > 5000)
        timeout = 5000;
    if (timeout < 500)
        timeout = 500;

    // The unsigned difference keeps the age right across a tick wrap.
    const int bTimedOut = (int64_t)(uint32_t)(now - s.uSent) > timeout;
    const int bFast = s.uFastDeadline != 0 && Passed(now, s.uFastDeadline);
    if (!bTimedOut && !bFast)
        return 1;
    // Retransmit raises wRetries before each resend, so the eleventh resend is the last; the next
    // time-out fails the link.
    if (s.wRetries > MAX_RETRIES) {
        LOGE("Too many retries on packet: sq:%d", s.wSeq);
        return 0;
    }
    return Retransmit(s, FRAME_STATE_RETRY, pLink, now);
}

// ---------------------------------------------------------------------------
// Receiving

RING_RX_RESULT CRingBuffer::ProcessFrame(uint16_t wSeq, const uint8_t* pPayload, int nPayload)
{
    CRVHold hold(&m_Lock);
    // On the receive side m_wNextSeq is the next sequence number expected at the tail, and the
    // head is the application's read position.
    if (wSeq >= m_wWrap || nPayload < 0 || nPayload > (int)m_Params.uFramePayload)
        return RING_RX_OUTSIDE;
    // How far ahead of the next expected frame this one is, and how far the
    // window may reach without overrunning bytes the application has not read.
    const uint32_t uAhead = (uint32_t)(wSeq + m_wWrap - m_wNextSeq) % m_wWrap;
    // Pending here counts in-order frames the application has not read. With 8 frames and 3
    // unread, frames up to 3 ahead of the expected one are accepted.
    const uint32_t uRoom = m_uFrames - 1 - Pending();
    if (uAhead >= uRoom) {
        // A frame from the last window's worth was delivered already: its
        // acknowledgement was lost, so acknowledge again. Anything else is not
        // from a sender that keeps to the window.
        return uAhead >= (uint32_t)m_wWrap - m_uFrames ? RING_RX_DUPLICATE : RING_RX_OUTSIDE;
    }
    const uint32_t uSlot = wSeq % m_uFrames;
    SLOT& s = m_pSlots[uSlot];
    if (s.byState == FRAME_STATE_RX_OK && s.wSeq == wSeq) {
        // Held already; it may be partly read, so keep it as it is.
        LOGI("duplicate frame %d", wSeq);
        return RING_RX_DUPLICATE;
    }
    // Receive slots hold only the payload, starting at offset 0, unlike send slots, which hold the
    // whole datagram image. A slot left over from an older sequence number is overwritten.
    memcpy(s.pData, pPayload, (size_t)nPayload);
    s.wSeq = wSeq;
    s.wLength = (uint16_t)nPayload;
    s.wReadOffset = 0;
    s.byState = FRAME_STATE_RX_OK;
    m_bUsed = 1;
    // Early frames stored further on join the stream once the gap before them fills. The tail
    // never steps onto the head, which keeps one slot free as on the send side.
    while (m_pSlots[m_uTail].byState == FRAME_STATE_RX_OK && m_pSlots[m_uTail].wSeq == m_wNextSeq &&
        (m_uTail + 1) % m_uFrames != m_uHead) {
        m_uTail = (m_uTail + 1) % m_uFrames;
        m_wNextSeq = NextSeq(m_wNextSeq);
    }
    return RING_RX_STORED;
}

int CRingBuffer::Read(uint8_t* pBuffer, int nSize)
{
    CRVHold hold(&m_Lock);
    int nDone = 0;
    while (nDone < nSize && m_uHead != m_uTail) {
        SLOT& s = m_pSlots[m_uHead];
        // wReadOffset lets a frame be read across several calls; the slot is freed only once its
        // last byte has been copied.
        int n = s.wLength - s.wReadOffset;
        if (n > nSize - nDone)
            n = nSize - nDone;
        memcpy(pBuffer + nDone, s.pData + s.wReadOffset, (size_t)n);
        nDone += n;
        s.wReadOffset = (uint16_t)(s.wReadOffset + n);
        if (s.wReadOffset == s.wLength) {
            s.byState = FRAME_STATE_INIT;
            m_uHead = (m_uHead + 1) % m_uFrames;
        }
    }
    return nDone;
}

int CRingBuffer::Ready()
{
    CRVHold hold(&m_Lock);
    return m_uHead != m_uTail;
}

int CRingBuffer::FreeSlots()
{
    CRVHold hold(&m_Lock);
    return (int)(m_uFrames - 1 - Pending());
}
