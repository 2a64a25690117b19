// The session's traffic: sending, the message pump, routing and the waits for
// one sender's answer.
//
// Received frames are routed in place in the one receive buffer: the record
// handed to the sinks wraps the bytes there. A frame stays where it is until
// every handler has returned, even if a handler waits for an answer (and so
// reads more from the link) meanwhile; the unread rest is moved to the front
// only between rounds, when no frame is being handled.
#include "rvserver.h"

#include <string.h>

#include <memory>

#include "RVSemaphore.h"
#include "rvdebug.h"
#include "rvmsg.h"
#include "rvtick.h"

static_assert(CRVServer::CHALLENGE_MAX_DATA == 4 + RV_MAX_MSG_STRING, "the challenge limit follows the string limit");

namespace {

// What one receive step saw.
enum RECEIVE_RESULT {
    RECEIVE_NOTHING = 0,   // not readable within the wait
    RECEIVE_READABLE = 1,  // readable; whatever came was appended
    RECEIVE_DOWN = 2,      // the link is gone
};

}  // namespace

int CRVServer::SendMSG(CRVMSG* pMsg)
{
    if (pMsg == nullptr)
        return 0;
    RV_ASSERT(m_pConnection != nullptr);
    if (m_pConnection == nullptr)
        return 0;
    CRVHold send(&m_SendLock);
    const int bSent = m_pConnection->Send(pMsg->MSG(), pMsg->MSGSize());
    if (bSent)
        m_uBytesOut.fetch_add((uint64_t)pMsg->MSGSize(), std::memory_order_relaxed);
    return bSent;
}

// ---------------------------------------------------------------------------
// The receive buffer

CRVServer::FRAME_STATE CRVServer::PeekFrame(unsigned int* pTotal) const
{
    unsigned int uHeld = m_uBytes - m_uReadPos;
    if (uHeld < RV_HEADER_SIZE)
        return FRAME_PARTIAL;
    RVT_HEADER h = RVLoadHeader(m_pReceiveBuffer + m_uReadPos);
    // Read unsigned, a negative length is as much too long as a huge one.
    const unsigned int uLimit = m_bAwaitingChallenge ? CHALLENGE_MAX_DATA : RECEIVE_BUFFER_SIZE - RV_HEADER_SIZE;
    if (h.uLength > uLimit)
        return FRAME_OVERSIZE;
    unsigned int uTotal = h.uLength + RV_HEADER_SIZE;
    if (uHeld < uTotal)
        return FRAME_PARTIAL;
    *pTotal = uTotal;
    return FRAME_COMPLETE;
}

void CRVServer::ConsumeFrame(unsigned int uTotal)
{
    m_uReadPos += uTotal;
    m_bFrameOpen = false;
}

bool CRVServer::FrameOverdue()
{
    if (m_uBytes - m_uReadPos < RV_HEADER_SIZE) {
        m_bFrameOpen = false;
        return false;
    }
    if (!m_bFrameOpen) {
        m_bFrameOpen = true;
        m_dwFrameStart = RVGetTickCount();
        return false;
    }
    return RVTickSince(m_dwFrameStart) > m_uFrameCompleteMs;
}

void CRVServer::CompactReceiveBuffer()
{
    if (m_iDispatchDepth > 0 || m_uReadPos == 0)
        return;
    unsigned int uHeld = m_uBytes - m_uReadPos;
    if (uHeld > 0)
        memmove(m_pReceiveBuffer, m_pReceiveBuffer + m_uReadPos, uHeld);
    m_uReadPos = 0;
    m_uBytes = uHeld;
}

void CRVServer::EmptyReceiveBuffer()
{
    // Frames still being handled further up the stack keep their bytes.
    if (m_iDispatchDepth > 0)
        m_uReadPos = m_uBytes;
    else
        m_uReadPos = m_uBytes = 0;
}

int CRVServer::Receive(unsigned int uWaitMs)
{
    CompactReceiveBuffer();
    unsigned int uFree = RECEIVE_BUFFER_SIZE - m_uBytes;
    if (uFree == 0) {
        // Only while handlers up the stack pin the buffer: nothing can be read
        // until they return, and waiting on a readable link would spin.
        CRVManualSemaphore idle;
        idle.WaitSignal(uWaitMs);
        return RECEIVE_NOTHING;
    }
    if (!m_pConnection->WaitReadState(uWaitMs))
        return RECEIVE_NOTHING;
    int n = m_pConnection->Recv(m_pReceiveBuffer + m_uBytes, (int)uFree);
    if (n > 0) {
        m_uBytes += (unsigned int)n;
        m_uBytesIn.fetch_add((uint64_t)n, std::memory_order_relaxed);
        m_dwLastReceive = RVGetTickCount();
        return RECEIVE_READABLE;
    }
    if (m_pConnection->IsConnected())
        return RECEIVE_READABLE;
    NoteLinkEnd(n == 0 ? RV_LINK_STATUS::PEER_CLOSED : RV_LINK_STATUS::PEER_RESET);
    return RECEIVE_DOWN;
}

void CRVServer::DispatchFrame(unsigned int uTotal)
{
    unsigned char* pFrame = m_pReceiveBuffer + m_uReadPos;
    ConsumeFrame(uTotal);
    m_iDispatchDepth++;
    {
        CRVMSG msg(reinterpret_cast<RVT_HEADER*>(pFrame));
        ProcessMessage(&msg);
    }
    m_iDispatchDepth--;
}

// ---------------------------------------------------------------------------
// Parked messages

void CRVServer::Park(const CRVMSG* pMsg)
{
    if (m_iPendingCount >= MAX_PENDING) {
        RVLog(RV_LOG_INFO, "session: message %d for sender %d dropped, %d already waiting", pMsg->MessageID(),
            pMsg->SenderID(), MAX_PENDING);
        return;
    }
    m_pPending[m_iPendingCount++] = pMsg->CreateCopy();
}

CRVMSG* CRVServer::RemovePendingAt(int i)
{
    CRVMSG* pMsg = m_pPending[i];
    memmove(&m_pPending[i], &m_pPending[i + 1], sizeof(CRVMSG*) * (m_iPendingCount - i - 1));
    m_pPending[--m_iPendingCount] = nullptr;
    return pMsg;
}

CRVMSG* CRVServer::TakePending(unsigned short sSenderID)
{
    for (int i = 0; i < m_iPendingCount; i++)
        if ((unsigned short)m_pPending[i]->SenderID() == sSenderID)
            return RemovePendingAt(i);
    return nullptr;
}

void CRVServer::DispatchPending()
{
    // Only those parked now: a handler that waits may park more, which the
    // next round dispatches.
    for (int n = m_iPendingCount; n > 0 && m_iPendingCount > 0; n--) {
        std::unique_ptr<CRVMSG> pMsg(RemovePendingAt(0));
        ProcessMessage(pMsg.get());
    }
}

int CRVServer::TakeFrameFrom(unsigned short sSenderID, CRVMSG** ppCopy)
{
    unsigned int uTotal;
    while (PeekFrame(&uTotal) == FRAME_COMPLETE) {
        m_dwLastMessage = RVGetTickCount();
        RVT_HEADER* pFrame = reinterpret_cast<RVT_HEADER*>(m_pReceiveBuffer + m_uReadPos);
        if ((unsigned short)RVLoadHeader(pFrame).sSenderID == sSenderID) {
            if (ppCopy == nullptr) {
                DispatchFrame(uTotal);
                return 1;
            }
            CRVMSG wrap(pFrame);
            *ppCopy = wrap.CreateCopy();
            ConsumeFrame(uTotal);
            return 1;
        }
        CRVMSG wrap(pFrame);
        Park(&wrap);
        ConsumeFrame(uTotal);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Routing

void CRVServer::ProcessMessage(CRVMSG* pMsg)
{
    if (pMsg == nullptr)
        return;
    short sSender = pMsg->SenderID();
    if (sSender == RV_BROADCAST_SENDER_ID) {
        SendSinkMessage(pMsg);
        return;
    }
    // Each receiver reads the message from its start.
    if (m_pMainSink != nullptr) {
        pMsg->ResetRead();
        m_pMainSink->SinkMessage(pMsg);
    }
    if (sSender == 0)
        return;
    for (int i = 0; i < m_iSinkCount; i++) {
        if (m_pSinks[i]->SenderID() != sSender)
            continue;
        if (m_pSinks[i] != m_pMainSink) {
            pMsg->ResetRead();
            m_pSinks[i]->SinkMessage(pMsg);
        }
        return;
    }
}

void CRVServer::SendSinkMessage(CRVMSG* pMsg)
{
    // A broadcast handled while another broadcast is being handled is a
    // programming error; it is reported and delivered all the same.
    RV_ASSERT(m_iSinkMessageBusy == 0);
    m_iSinkMessageBusy++;
    CSocketSink* sinks[MAX_SINKS];
    int n = SnapshotSinks(sinks);
    for (int i = 0; i < n; i++) {
        if (!IsSinkRegistered(sinks[i]))
            continue;
        pMsg->ResetRead();
        sinks[i]->SinkMessage(pMsg);
    }
    m_iSinkMessageBusy--;
}

// ---------------------------------------------------------------------------
// The pump and the waits

RV_PUMP_RESULT CRVServer::LinkDown()
{
    RV_PUMP_RESULT r;
    r.eKind = RV_PUMP_RESULT::LINK_DOWN;
    r.eReason = LinkEnd();
    return r;
}

uint32_t CRVServer::MsSinceLastMessage() const { return RVTickSince(m_dwLastMessage.load()); }

void CRVServer::SampleRoundTrip()
{
    if (RVTickSince(m_dwRoundTripSample) < ROUND_TRIP_SAMPLE_MS)
        return;
    m_dwRoundTripSample = RVGetTickCount();
    m_iRoundTripUs = m_pConnection ? m_pConnection->RoundTripUs() : -1;
}

RV_PUMP_RESULT CRVServer::PumpMessages(unsigned int uWaitMs)
{
    if (!IsConnected()) {
        m_iRoundTripUs = -1;
        if (m_dwConnectionFlags & 1) {
            m_dwConnectionFlags &= ~1u;
            // Only a failed send closes a link without saying why.
            NoteLinkEnd(RV_LINK_STATUS::PEER_RESET);
            SendConnectionChanged(0);
        }
        RV_PUMP_RESULT down = LinkDown();
        if (m_eLoginContext >= LOGIN_CONTEXT_AUTO_VIEWER && m_eLoginContext <= LOGIN_CONTEXT_MINIPAD)
            ExecuteAutoConnect();
        return down;
    }
    if (!(m_dwConnectionFlags & 1)) {
        m_dwConnectionFlags |= 1;
        SendConnectionChanged(1);
    }
    DispatchPending();
    SampleRoundTrip();

    switch (Receive(uWaitMs)) {
    case RECEIVE_DOWN:
        return LinkDown();
    case RECEIVE_NOTHING:
        if (RVTickSince(m_dwLastMessage) > m_uSilentMessageMs && RVTickSince(m_dwLastReceive) > m_uSilentReceiveMs) {
            RVLog(RV_LOG_WARN, "session: the controller has been silent too long, closing");
            CloseLink(RV_LINK_STATUS::SILENCE);
            return LinkDown();
        }
        break;
    default:
        break;
    }

    RV_PUMP_RESULT r;
    for (;;) {
        unsigned int uTotal;
        FRAME_STATE eState = PeekFrame(&uTotal);
        if (eState == FRAME_PARTIAL)
            break;
        if (eState == FRAME_OVERSIZE) {
            RVLog(RV_LOG_WARN, "session: frame longer than %d bytes, closing", RECEIVE_BUFFER_SIZE);
            CloseLink(RV_LINK_STATUS::FRAME_TOO_LONG);
            return LinkDown();
        }
        m_dwLastMessage = RVGetTickCount();
        DispatchFrame(uTotal);
        r.eKind = RV_PUMP_RESULT::DISPATCHED;
    }
    // Bytes that trickle in keep the link from looking silent, so a frame
    // that never completes has its own clock.
    if (FrameOverdue()) {
        RVLog(RV_LOG_WARN, "session: a frame has not completed within %u ms, closing", m_uFrameCompleteMs);
        CloseLink(RV_LINK_STATUS::SILENCE);
        return LinkDown();
    }
    return r;
}

int CRVServer::WaitMessage(unsigned short sSenderID, unsigned int uWaitMs)
{
    if (!IsConnected())
        return 0;
    if (CRVMSG* pParked = TakePending(sSenderID)) {
        std::unique_ptr<CRVMSG> pMsg(pParked);
        ProcessMessage(pMsg.get());
        return 1;
    }
    // Frames already held (a handler up the stack waits) need no waiting.
    unsigned int uTotal;
    Receive(PeekFrame(&uTotal) == FRAME_COMPLETE ? 0 : uWaitMs);
    if (TakeFrameFrom(sSenderID, nullptr))
        return 1;
    // Left in the buffer, a frame too long for it would keep the link
    // readable and every later wait spinning until its time-out.
    if (PeekFrame(&uTotal) == FRAME_OVERSIZE) {
        RVLog(RV_LOG_WARN, "session: frame too long while waiting for an answer, closing");
        CloseLink(m_bAwaitingChallenge ? RV_LINK_STATUS::NOT_CONTROLLER : RV_LINK_STATUS::FRAME_TOO_LONG);
    }
    return 0;
}

CRVMSG* CRVServer::WaitMessageCopy(unsigned short sSenderID, unsigned int uWaitMs)
{
    if (!IsConnected())
        return nullptr;
    if (CRVMSG* pParked = TakePending(sSenderID))
        return pParked;
    uint32_t dwStart = RVGetTickCount();
    for (;;) {
        CRVMSG* pCopy = nullptr;
        if (TakeFrameFrom(sSenderID, &pCopy))
            return pCopy;
        unsigned int uTotal;
        if (PeekFrame(&uTotal) == FRAME_OVERSIZE) {
            CloseLink(RV_LINK_STATUS::FRAME_TOO_LONG);
            return nullptr;
        }
        uint32_t dwElapsed = RVTickSince(dwStart);
        if (dwElapsed >= uWaitMs)
            return nullptr;
        if (Receive(uWaitMs - dwElapsed) == RECEIVE_DOWN)
            return nullptr;
    }
}
