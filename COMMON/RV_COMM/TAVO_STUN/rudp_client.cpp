/*
 * A reliable-UDP connection to one peer over an already opened socket, built from two CRingBuffer
 * windows, one for sending and one for receiving. A receive thread runs RunRX: it reads datagrams,
 * dispatches them by their first byte, batches acknowledgements, wakes a blocked sender and drives
 * retransmission. The application calls SendUDP, RecvUDP and WaitReadState. Three events join the
 * sides: m_evRoomToSend blocks the sender at the window's high mark; m_evRoomToReceive pauses the
 * receive thread while the application lags; m_evDataOrState wakes the reader. m_SendLock
 * serialises senders against window replacement, m_RecvLock guards the application's use of the
 * window pointers, and m_AckLock guards the acknowledgement queue.
 */
#include "rudp_client.h"

#include <errno.h>
#include <netinet/ip.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"

// The object starts connected, with default windows and both room events set, so the first send
// and the first arriving frame do not block. With bStart at 0 the thread is started later by
// Start, for example after SetParams, which refuses once the thread runs.
CRUDPClient::CRUDPClient(int hSocket, const sockaddr_in* pPeer, int bStart)
    : m_hSocket(hSocket),
      m_bSocketOpen(hSocket >= 0),
      m_eState(RUDP_STATE_CONNECTED),
      m_Params(RUDP_DefaultParams()),
      m_nAcks(0),
      m_uFirstAckTime(0),
      m_bAckSeen(0),
      m_bSenderWaits(0),
      m_bReceiveFull(0),
      m_bThreadRuns(0)
{
    m_Peer = *pPeer;
    m_pTx = new CRingBuffer(m_Params);
    m_pRx = new CRingBuffer(m_Params);
    m_evRoomToSend.SetEvent();
    m_evRoomToReceive.SetEvent();
    // Expedited forwarding: home routers queue these ahead of bulk traffic.
    const int iTos = 0xB8;
    if (hSocket >= 0 && setsockopt(hSocket, IPPROTO_IP, IP_TOS, &iTos, sizeof iTos) != 0)
        LOGE("Error setting type of service (0x%02X)", iTos);
    if (bStart)
        Start();
}

CRUDPClient::~CRUDPClient()
{
    // The closed state and the events let a receive thread paused in ProcessData, or looping in
    // RunRX, leave before the join. Close then finds no thread running, so it skips the drain and
    // only sends BYE if the socket is still open.
    m_eState = RUDP_STATE_CLOSED;
    m_evDataOrState.SetEvent();
    m_evRoomToReceive.SetEvent();
    m_Thread.Join();
    Close(1);
    delete m_pTx;
    delete m_pRx;
}

int CRUDPClient::Start()
{
    if (m_Thread.IsRunning())
        return 1;
    // The flag is set before the thread starts, so a thread that ends at once clears it afterwards
    // and is not overwritten here.
    m_bThreadRuns = 1;
    if (m_Thread.Start(RXThreadProc, this, 0, "RXThread") != 0) {
        m_bThreadRuns = 0;
        return 0;
    }
    return 1;
}

void* CRUDPClient::RXThreadProc(void* pArg)
{
    CRUDPClient* p = static_cast<CRUDPClient*>(pArg);
    p->RunRX();
    p->m_bThreadRuns = 0;
    return nullptr;
}

RVT_RUDP_PARAMS CRUDPClient::Params()
{
    // m_Params is replaced by ReplaceWindows under this lock.
    CRVHold hold(&m_RecvLock);
    return m_Params;
}

uint32_t CRUDPClient::Transmits()
{
    CRVHold hold(&m_RecvLock);
    return m_pTx->Transmits();
}

uint32_t CRUDPClient::Retransmits()
{
    CRVHold hold(&m_RecvLock);
    return m_pTx->Retransmits();
}

// ---------------------------------------------------------------------------
// The socket

int CRUDPClient::SendDatagram(const uint8_t* p, int n)
{
    // A closed socket fails every send, so a Write in progress returns -1 and SendUDP fails the
    // connection.
    if (!m_bSocketOpen)
        return 0;
    ssize_t r;
    do {
        r = sendto(m_hSocket, p, (size_t)n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_Peer), sizeof m_Peer);
    } while (r < 0 && errno == EINTR);
    // A full socket buffer loses the datagram as the network might: the
    // retransmission timer recovers it.
    return r == n || (r < 0 && (errno == EAGAIN || errno == ENOBUFS));
}

int CRUDPClient::ReadPeer(unsigned int ms)
{
    if (!m_bSocketOpen)
        return -1;
    pollfd p = {m_hSocket, POLLIN, 0};
    // poll waits for data; the read below does not block, so a datagram that is gone by then gives
    // EAGAIN and counts as nothing read.
    const int r = poll(&p, 1, (int)ms);
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    sockaddr_in from;
    socklen_t nFrom = sizeof from;
    const ssize_t n =
        recvfrom(m_hSocket, m_abyRx, sizeof m_abyRx, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &nFrom);
    if (n < 0) {
        // Errors a UDP socket reports for earlier sends (an unreachable port)
        // say nothing about the link that the retransmission timer would not.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)
            return 0;
        return -1;
    }
    // Datagrams from any address but the peer are dropped here, and ReadPeer returns -1 only for a
    // socket failure; 0 covers a time-out, an interruption, a stranger and an empty datagram.
    if (nFrom < sizeof from || from.sin_family != AF_INET || !STUN_SameAddress(&from, &m_Peer)) {
        LOGI("dropped a datagram from a stranger");
        return 0;
    }
    return n == 0 ? 0 : (int)n;
}

// ---------------------------------------------------------------------------
// Acknowledgements waiting to go

void CRUDPClient::PushACK(uint16_t wSeq)
{
    CRVHold hold(&m_AckLock);
    // The time of the oldest queued acknowledgement lets RunRX send the batch once it is
    // RX_WAIT_MS old.
    if (m_nAcks == 0)
        m_uFirstAckTime = RVGetTickCount();
    m_awAcks[m_nAcks++] = wSeq;
    // A full batch goes out at once, so the queue never holds more than RUDP_MAX_ACKS entries.
    if (m_nAcks == RUDP_MAX_ACKS)
        FlushACK();
}

int CRUDPClient::PopACK(uint16_t* pwSeq)
{
    CRVHold hold(&m_AckLock);
    if (m_nAcks == 0)
        return 0;
    *pwSeq = m_awAcks[0];
    m_nAcks--;
    // The queue is first in, first out: Write piggy-backs the oldest acknowledgement, and whatever
    // stays queued leaves in the next batch.
    memmove(m_awAcks, m_awAcks + 1, (size_t)m_nAcks * sizeof m_awAcks[0]);
    return 1;
}

void CRUDPClient::FlushACK()
{
    CRVHold hold(&m_AckLock);
    if (m_nAcks == 0)
        return;
    uint8_t aby[1 + 2 * RUDP_MAX_ACKS];
    const int n = RUDP_BuildAcks(aby, m_awAcks, m_nAcks);
    // The queue is emptied whatever the send's result. An acknowledgement lost this way is
    // repaired when the peer resends the frame: ProcessFrame reports a duplicate, and it is
    // acknowledged again.
    m_nAcks = 0;
    SendDatagram(aby, n);
}

// ---------------------------------------------------------------------------
// Receive thread

void CRUDPClient::RunRX()
{
    while (m_eState == RUDP_STATE_CONNECTED) {
        // Each round waits at most RX_WAIT_MS, so the flush and the retransmission check run at
        // least that often while the link is quiet.
        const int n = ReadPeer(RX_WAIT_MS);
        if (n < 0) {
            Fail(RUDP_STATE_RECV_FAILURE);
            break;
        }
        if (n > 0)
            ProcessDatagram(n);
        if (m_eState != RUDP_STATE_CONNECTED)
            break;
        // Acknowledgements leave with the next data frame, or after 25 ms.
        uint32_t uFirst;
        int nAcks;
        {
            CRVHold hold(&m_AckLock);
            uFirst = m_uFirstAckTime;
            nAcks = m_nAcks;
        }
        // Queued acknowledgements go out after a round with nothing read, or once the oldest has
        // waited RX_WAIT_MS; under steady traffic they wait that long for a data frame to ride on.
        if (nAcks > 0 && (n == 0 || RVTickSince(uFirst) >= RX_WAIT_MS))
            FlushACK();
        CheckRoomToSend();
        if (!m_pTx->TransmitRetries(this, RVGetTickCount())) {
            LOGE("Failed in TransmitRetries");
            // After a failure the loop condition ends the thread at its next check.
            Fail(RUDP_STATE_SEND_FAILURE);
        }
    }
}

void CRUDPClient::CheckRoomToSend()
{
    // The sender blocks at the high mark and is woken only below the low mark; the gap between the
    // two keeps it from waking for every single acknowledgement.
    if (m_bSenderWaits && !m_pTx->AboveLowMark()) {
        m_bSenderWaits = 0;
        m_evRoomToSend.SetEvent();
    }
}

void CRUDPClient::ProcessDatagram(int n)
{
    switch (m_abyRx[0]) {
    case STUN_HELLO: {
        // The peer is still punching: it learns here that the path is open.
        const uint8_t byAck = STUN_HELLO_ACK;
        SendDatagram(&byAck, 1);
        break;
    }
    case STUN_BYE:
        LOGI("Received remote BYE");
        // The socket is marked closed first, so a later Close sends no BYE back to a peer that has
        // already left.
        m_bSocketOpen = 0;
        Fail(RUDP_STATE_CLOSED);
        break;
    case STUN_RUDP_PARAMS:
        ApplyParams(n);
        break;
    case RUDP_TX_PACKET:
    case RUDP_TX_PACKET_ACK:
        ProcessData(n);
        break;
    case RUDP_RX_ACK: {
        uint16_t aw[RUDP_MAX_ACKS];
        int nSeqs = 0;
        // m_bAckSeen lets SendUDP's watchdog tell a stalled window from a silent peer. A list that
        // cannot be parsed fails the link.
        m_bAckSeen = 1;
        if (!RUDP_ParseAcks(m_abyRx, n, aw, &nSeqs)) {
            Fail(RUDP_STATE_RECV_FAILURE);
            break;
        }
        if (!m_pTx->ProcessACK(aw, nSeqs, this, RVGetTickCount()))
            Fail(RUDP_STATE_SEND_FAILURE);
        CheckRoomToSend();
        break;
    }
    default:
        break;  // other types belong to the discovery servers
    }
}

void CRUDPClient::ProcessData(int n)
{
    // The application must read before more frames are taken in.
    while (m_bReceiveFull && m_eState == RUDP_STATE_CONNECTED) {
        // While the thread waits here, nothing else in RunRX runs: no acknowledgement flush and no
        // retransmission. The state is checked again every 500 ms.
        if (m_evRoomToReceive.WaitSignal(500))
            break;
    }
    if (m_eState != RUDP_STATE_CONNECTED)
        return;
    RUDP_FRAME f;
    if (!RUDP_ParseFrame(m_abyRx, n, (int)m_Params.uFramePayload, &f))
        return;
    if (f.bHasAck) {
        m_bAckSeen = 1;
        // A piggy-backed acknowledgement is applied even when the data frame that carries it turns
        // out to be outside the window.
        if (!m_pTx->ProcessACK(&f.wAck, 1, this, RVGetTickCount()))
            Fail(RUDP_STATE_SEND_FAILURE);
        CheckRoomToSend();
    }
    const RING_RX_RESULT eResult = m_pRx->ProcessFrame(f.wSeq, f.pPayload, f.nPayload);
    if (eResult == RING_RX_OUTSIDE)
        return;
    // Stored frames and duplicates are both acknowledged; a frame outside the window is not, so
    // the peer resends it later.
    PushACK(f.wSeq);
    if (m_pRx->Ready())
        m_evDataOrState.SetEvent();
    // Intake pauses at RECV_FULL_SLOTS free slots and resumes only above RECV_RESUME_SLOTS, the
    // same threshold RecvUDP uses.
    if (m_pRx->FreeSlots() <= RECV_FULL_SLOTS) {
        LOGI("WARN: Receive Buffer Full");
        m_evRoomToReceive.ResetEvent();
        m_bReceiveFull = 1;
        // The reader may have made room between the count and the flag.
        if (m_pRx->FreeSlots() > RECV_RESUME_SLOTS) {
            m_bReceiveFull = 0;
            m_evRoomToReceive.SetEvent();
        }
    }
}

void CRUDPClient::ApplyParams(int n)
{
    RVT_RUDP_PARAMS params;
    if (!RUDP_ParseParams(m_abyRx, n, &params))
        return;
    const uint8_t byAck = STUN_RUDP_PARAMS_ACK;
    if (memcmp(&params, &m_Params, sizeof params) == 0) {
        SendDatagram(&byAck, 1);  // our answer was lost: the offer came again
        return;
    }
    // New windows only before any data moved: rebuilding later would lose
    // the stream. A sender blocked in SendUDP holds the send lock.
    if (!m_SendLock.RVTryLock())
        return;
    int bApplied = 0;
    if (m_pTx->Pristine() && m_pRx->Pristine()) {
        ReplaceWindows(params);
        bApplied = 1;
    }
    m_SendLock.RVUnlock();
    if (bApplied)
        SendDatagram(&byAck, 1);
}

void CRUDPClient::ReplaceWindows(const RVT_RUDP_PARAMS& params)
{
    // m_RecvLock keeps application calls that take it away from the deleted windows. The callers
    // also exclude senders: ApplyParams through RVTryLock and SetParams by holding m_SendLock.
    CRVHold hold(&m_RecvLock);
    delete m_pTx;
    delete m_pRx;
    m_Params = params;
    m_pTx = new CRingBuffer(params);
    m_pRx = new CRingBuffer(params);
}

int CRUDPClient::SetParams(const RVT_RUDP_PARAMS* pParams)
{
    // This reads the socket itself, so it is only allowed while the receive thread is not running.
    if (!RUDP_ValidParams(pParams) || m_bThreadRuns)
        return 0;
    uint8_t aby[RUDP_PARAMS_SIZE];
    const int nOffer = RUDP_BuildParams(aby, pParams);
    for (int iTry = 0; iTry < PARAMS_TRIES; iTry++) {
        SendDatagram(aby, nOffer);
        int n;
        // After each offer, datagrams are read until PARAMS_QUIET_MS passes without one. Anything
        // that is neither an acknowledgement nor HELLO is discarded, and a socket error ends all
        // tries.
        while ((n = ReadPeer(PARAMS_QUIET_MS)) > 0) {
            if (m_abyRx[0] == STUN_RUDP_PARAMS_ACK) {
                CRVHold hold(&m_SendLock);
                ReplaceWindows(*pParams);
                return 1;
            }
            if (m_abyRx[0] == STUN_HELLO) {
                const uint8_t byAck = STUN_HELLO_ACK;
                SendDatagram(&byAck, 1);
            }
        }
        if (n < 0)
            break;
    }
    LOGE("ERROR: Peer failed to acknowledge params");
    return 0;
}

// ---------------------------------------------------------------------------
// The application's side

void CRUDPClient::Fail(int eState)
{
    int eExpected = RUDP_STATE_CONNECTED;
    // Only the first change away from connected is kept, so the first cause of failure survives
    // later calls; the events are still set every time.
    m_eState.compare_exchange_strong(eExpected, eState);
    m_evDataOrState.SetEvent();
    // A sender or a paused receive thread must see the end too.
    m_evRoomToSend.SetEvent();
    m_evRoomToReceive.SetEvent();
}

void CRUDPClient::Disconnect(int eState) { Fail(eState); }

int CRUDPClient::SendUDP(const void* pData, int nBytes, SEND_CTX eCtx)
{
    CRVHold hold(&m_SendLock);
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    int nDone = 0;
    while (nDone < nBytes) {
        if (m_eState != RUDP_STATE_CONNECTED) {
            LOGE("Error Client State Not OK");
            break;
        }
        if (m_bSenderWaits) {
            m_bAckSeen = 0;
            // The wait is bounded by SEND_WATCHDOG_MS; when it expires the call fails and the
            // connection is marked failed.
            if (!m_evRoomToSend.WaitSignal(SEND_WATCHDOG_MS)) {
                LOGE(m_bAckSeen ? "ERROR: Watchdog timeout waiting for window to clear"
                                : "ERROR: No RX waiting for room to clear");
                break;
            }
            continue;  // the state is looked at again first
        }
        const int n = m_pTx->Write(p + nDone, nBytes - nDone, eCtx, this, RVGetTickCount());
        if (n < 0) {
            LOGE("RUDPClient TX FAIL");
            break;
        }
        nDone += n;
        // Zero bytes means the window is full. The flag is raised and the event reset before the
        // low mark is checked again, because the receive thread may have run CheckRoomToSend
        // before the flag was set.
        if (n == 0 || m_pTx->AboveHighMark()) {
            m_evRoomToSend.ResetEvent();
            m_bSenderWaits = 1;
            // Acknowledgements may have emptied the window meanwhile.
            if (!m_pTx->AboveLowMark()) {
                m_bSenderWaits = 0;
                m_evRoomToSend.SetEvent();
            }
        }
    }
    // 1 only when every byte was queued; a partial send ends the connection with SEND_FAILURE
    // unless another state was recorded first.
    if (nDone == nBytes && m_eState == RUDP_STATE_CONNECTED)
        return 1;
    Fail(RUDP_STATE_SEND_FAILURE);
    return 0;
}

int CRUDPClient::RecvUDP(void* pBuffer, int nSize)
{
    // Once the connection has ended, bytes still buffered are no longer returned.
    if (m_eState != RUDP_STATE_CONNECTED || nSize <= 0)
        return 0;
    CRVHold hold(&m_RecvLock);
    const int n = m_pRx->Read(static_cast<uint8_t*>(pBuffer), nSize);
    // Reset first, then look: a frame stored in between sets it again.
    m_evDataOrState.ResetEvent();
    if (m_pRx->Ready() || m_eState != RUDP_STATE_CONNECTED)
        m_evDataOrState.SetEvent();
    // This is the reader's half of the intake pause set in ProcessData; it releases the receive
    // thread as soon as enough slots are free.
    if (m_bReceiveFull && m_pRx->FreeSlots() > RECV_RESUME_SLOTS) {
        m_bReceiveFull = 0;
        m_evRoomToReceive.SetEvent();
    }
    return n;
}

int CRUDPClient::WaitReadState(unsigned int ms)
{
    {
        CRVHold hold(&m_RecvLock);
        if (m_eState != RUDP_STATE_CONNECTED || !m_bSocketOpen || m_pRx->Ready())
            return 1;
    }
    m_evDataOrState.WaitSignal(ms);
    CRVHold hold(&m_RecvLock);
    // 1 means data to read or the connection has ended; 0 means the wait ran out.
    return m_eState != RUDP_STATE_CONNECTED || m_pRx->Ready();
}

int CRUDPClient::IsConnected() { return m_bSocketOpen && m_eState == RUDP_STATE_CONNECTED; }

int CRUDPClient::ReadyToSend()
{
    if (!IsConnected())
        return 0;
    CRVHold hold(&m_RecvLock);
    return !m_pTx->AboveLowMark();
}

void CRUDPClient::Close(int bNotify)
{
    if (m_bSocketOpen) {
        if (bNotify) {
            FlushACK();
            // The peer acknowledges what is still in flight before it hears BYE.
            for (int ms = 0; ms < CLOSE_DRAIN_MS && m_bThreadRuns && m_eState == RUDP_STATE_CONNECTED; ms += 250) {
                {
                    CRVHold hold(&m_RecvLock);
                    if (!m_pTx->HasUnacked())
                        break;
                }
                LOGI("Close: Waiting for TX line to drain");
                Sleep(250);
            }
        }
        const uint8_t byBye = STUN_BYE;
        SendDatagram(&byBye, 1);
    }
    m_bSocketOpen = 0;
    Fail(RUDP_STATE_CLOSED);
    // Fail leaves an earlier failure state in place, so the state is forced to closed here.
    m_eState = RUDP_STATE_CLOSED;
    if (!m_Thread.WaitComplete(1000))
        m_Thread.Join();  // a round of the thread is 25 ms; it ends at the next
    // The descriptor is closed only after the thread has ended, so its poll never sees a closed
    // socket.
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
    }
}
