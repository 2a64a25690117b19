// CMainWnd: the socket and background threads, and the routing of every
// controller message to the thread that handles it.
//
// One thread handles messages at a time, in the order they arrived: the
// socket thread itself, or, while background mode is on or queued messages
// are not yet through, the background thread. A full queue holds the socket
// thread back until there is room (the controller then waits on TCP) rather
// than letting it handle a message beside the background thread.
#include "mainwnd.h"

#include "caplayer.h"

#include "msgids.h"
#include "rvdebug.h"
#include "rvmsg.h"
#include "rvserver.h"
#include "rvtick.h"
#include "z_client.h"

enum { PUMP_WAIT_MS = 50, ROOM_WAIT_MS = 1000 };

namespace {

// Set on the background thread: a message reaching the routing there (a
// handler that pumps the session) is handled at once, as waiting for room
// would wait for itself.
thread_local int t_bBackgroundThread = 0;

CZConnection* SessionConnection() { return g_pRVServer ? g_pRVServer->GetConnection() : nullptr; }

}  // namespace

void* CMainWnd::SocketThreadProc(void* pArg)
{
    static_cast<CMainWnd*>(pArg)->RunSocketThread();
    return nullptr;
}

void* CMainWnd::BackgroundThreadProc(void* pArg)
{
    t_bBackgroundThread = 1;
    static_cast<CMainWnd*>(pArg)->RunBackgroundThread();
    return nullptr;
}

void CMainWnd::ClearRunFlags(uint32_t dwFlags)
{
    m_dwRunFlags &= ~dwFlags;
    if (dwFlags & RUN_SOCKET) {
        m_SocketStop.SetEvent();
        m_QueueRoom.SetEvent();
    }
}

void CMainWnd::StartSocketHandler()
{
    SetRunFlags(RUN_SOCKET);
    if (m_SocketThread.IsRunning())
        return;
    m_SocketStop.ResetEvent();
    if (CZConnection* pConnection = SessionConnection())
        pConnection->ClearWake();
    m_bSocketLoop = 1;
    if (m_SocketThread.Start(SocketThreadProc, this, THREAD_STACK, "Socket") != 0)
        m_bSocketLoop = 0;
}

void CMainWnd::StopSocketHandler()
{
    ClearRunFlags(RUN_SOCKET | RUN_DISCONNECT_TIMER);
    if (pthread_equal(m_SocketThreadID, pthread_self()))
        return;
    // The pump may be waiting on the socket: end that wait now.
    CZConnection* pConnection = SessionConnection();
    if (pConnection)
        pConnection->WakeReader();
    m_SocketThread.Join();
    // Nobody pumps now; later waits of the session (questions) wait in full.
    if (pConnection)
        pConnection->ClearWake();
}

void CMainWnd::PauseReceiving(unsigned int uMS)
{
    if (m_bSocketLoop)
        m_SocketStop.WaitSignal(uMS);
}

void CMainWnd::RunSocketThread()
{
    m_SocketThreadID = pthread_self();
    while (RunFlags() & RUN_SOCKET) {
        int iResult = g_pRVServer ? g_pRVServer->RunMessagePump(PUMP_WAIT_MS) : 2;
        // A link that is down answers at once: do not spin on it.
        if (iResult == 2)
            m_SocketStop.WaitSignal(PUMP_WAIT_MS);
        if (g_pPlayer)
            g_pPlayer->OnIdle();
        uint32_t dwFlags = RunFlags();
        if ((dwFlags & RUN_DISCONNECT_TIMER) && RVTickSince(m_uDisconnectStart) > m_uDisconnectLength) {
            if (g_pRVServer)
                g_pRVServer->CloseConnection();
            ClearRunFlags(RUN_SOCKET | RUN_DISCONNECT_TIMER);
        }
    }
    m_SocketThreadID = pthread_t();
    m_bSocketLoop = 0;
}

void CMainWnd::ConnectionChanged(int bConnected)
{
    if (bConnected)
        return;
    RVLog(RV_LOG_INFO, "Disconnected");
    ClearRunFlags(0xFFFFFFFFu);
    // End a long idle wait of the animation thread now.
    m_AnimWake.SetEvent();
}

void CMainWnd::SinkMessage(CRVMSG* pMsg)
{
    short sID = pMsg->MessageID();
    if (sID == MSG_BACKGROUND_MODE) {
        m_iBackgroundMode = pMsg->GetInt();
        pMsg->ResetRead();
    }
    if (sID == MSG_SET_ATTRIBUTE || sID == MSG_UPDATE_IMAGE)
        DropSupersededMessages(pMsg);
    if (!QueueForBackground(pMsg))
        ProcessMessage(pMsg);
}

void CMainWnd::DropSupersededMessages(CRVMSG* pMsg)
{
    // A newer command for the same surface makes the queued older ones
    // moot; each dropped image update is still acknowledged.
    const short sID = pMsg->MessageID();
    int iKey = pMsg->GetInt();
    pMsg->ResetRead();
    CRVHold queue(&m_QueueLock);
    int iKept = 0;
    for (int i = 0; i < m_iQueueCount; i++) {
        CRVMSG* pQueued = m_pQueue[i];
        int iQueuedKey = 0;
        int bSame = pQueued->MessageID() == sID && pQueued->GetInt(&iQueuedKey) && iQueuedKey == iKey;
        pQueued->ResetRead();
        if (!bSame) {
            m_pQueue[iKept++] = pQueued;
            continue;
        }
        if (sID == MSG_UPDATE_IMAGE) {
            CRVMSG done(0, MSG_UPDATE_IMAGE_DONE, 4, 1);
            done.PutInt(iKey);
            SendMSG(&done);
        }
        delete pQueued;
    }
    m_iQueueCount = iKept;
}

int CMainWnd::QueueForBackground(CRVMSG* pMsg)
{
    if (t_bBackgroundThread)
        return 0;
    for (int bWaited = 0;; bWaited = 1) {
        {
            CRVHold queue(&m_QueueLock);
            // Messages that arrive while earlier ones are still queued or
            // being handled go behind them, also once background mode is off.
            if (m_iBackgroundMode != 1 && m_iQueueCount == 0 && !m_bBackgroundBusy)
                return 0;
            if (bWaited && StopRequested()) {
                RVLog(RV_LOG_INFO, "message %d dropped: the session loop stops", pMsg->MessageID());
                return 1;
            }
            if (m_iQueueCount < MAX_QUEUED) {
                CRVMSG* pCopy = pMsg->CreateCopy();
                StartBackgroundThread();
                if (!pCopy || !m_bBackgroundRunning) {
                    RVLog(RV_LOG_WARN, "message %d: no background thread to queue it for, handled at once",
                        pMsg->MessageID());
                    delete pCopy;
                    return 0;
                }
                m_pQueue[m_iQueueCount++] = pCopy;
                m_BackgroundQueue.SetEvent();
                return 1;
            }
            m_QueueRoom.ResetEvent();
        }
        // Full: wait for room. A stop sets the event after clearing its flag,
        // so one that comes after this look still ends the wait.
        if (!StopRequested())
            m_QueueRoom.WaitSignal(ROOM_WAIT_MS);
    }
}

int CMainWnd::QueuedMessages()
{
    CRVHold queue(&m_QueueLock);
    return m_iQueueCount;
}

// Under the queue lock.
void CMainWnd::StartBackgroundThread()
{
    if (m_bBackgroundRunning)
        return;
    m_bBackgroundRunning = 1;
    if (m_BackgroundThread.Start(BackgroundThreadProc, this, THREAD_STACK, "Background") != 0)
        m_bBackgroundRunning = 0;
}

void CMainWnd::RunBackgroundThread()
{
    for (;;) {
        CRVMSG* pMsg = nullptr;
        {
            CRVHold queue(&m_QueueLock);
            m_bBackgroundBusy = 0;
            if (m_bStopping) {
                m_bBackgroundRunning = 0;
                return;
            }
            if (m_iQueueCount > 0) {
                pMsg = m_pQueue[0];
                for (int i = 1; i < m_iQueueCount; i++)
                    m_pQueue[i - 1] = m_pQueue[i];
                m_iQueueCount--;
                m_bBackgroundBusy = 1;
            } else {
                m_BackgroundQueue.ResetEvent();
            }
        }
        if (pMsg) {
            m_QueueRoom.SetEvent();
            ProcessMessage(pMsg);
            delete pMsg;
            continue;
        }
        int bSignalled = m_BackgroundQueue.WaitSignal(BACKGROUND_IDLE_MS);
        CRVHold queue(&m_QueueLock);
        // Ends after a second without work; the next queued message starts
        // a new thread (the decision is taken under the queue lock).
        if (m_bStopping || (!bSignalled && m_iQueueCount == 0)) {
            m_bBackgroundRunning = 0;
            return;
        }
    }
}
