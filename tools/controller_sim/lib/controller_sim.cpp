// Life cycle, configuration and state queries of the simulated controller.
#include "sim_impl.h"
#include "sim_socket.h"

#include "rvlog.h"
#include "rvsock.h"
#include "rvtick.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

// The generator is seeded from random_device, so challenges differ between runs unless a fixed one
// is set.
CControllerSim::IMPL::IMPL(CControllerSim* pOwner) : m_pOwner(pOwner), rng(std::random_device {}()) {}

CControllerSim::IMPL::~IMPL()
{
    if (pLog)
        fclose(pLog);
}

void CControllerSim::IMPL::Wake()
{
    // Under the state lock: Stop() closes the pipe under it, so a late wake-up
    // never writes to a descriptor that was closed (and perhaps reused).
    CRVHold lock(&csState);
    if (aWake[1] >= 0) {
        char c = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        ssize_t n = write(aWake[1], &c, 1);
        (void)n;
    }
}

// Each descriptor is set to -1 after closing, so a second call does nothing and a later Wake sees
// -1 and skips the write; callers hold csState.
void CControllerSim::IMPL::CloseDescriptors()
{
    for (int* pfd : {&fdListen, &aWake[0], &aWake[1]}) {
        if (*pfd >= 0)
            close(*pfd);
        *pfd = -1;
    }
}

CControllerSim::CControllerSim() : m_p(new IMPL(this)) {}

CControllerSim::~CControllerSim() { Stop(); }

int CControllerSim::Start(unsigned short usPort)
{
    IMPL& s = *m_p;
    {
        CRVHold lock(&s.csState);
        // Already running: returns 0 at once without binding anything.
        if (s.bRunning)
            return 0;
    }
    uint16_t wBound = 0;
    // wBound receives the port actually bound, which for usPort 0 is the free port chosen; Port()
    // reports it.
    const int fd = SimBindLoopback(SOCK_STREAM, usPort, &wBound);
    if (fd < 0 || listen(fd, 4) != 0 || !SetNonBlocking(fd)) {
        RVLog(RV_LOG_ERROR, "controller sim: cannot listen on 127.0.0.1:%u", usPort);
        if (fd >= 0)
            close(fd);
        return 0;
    }
    int wake[2];
    // The pipe is the thread's wake-up channel; non-blocking so that Wake never blocks on a full
    // pipe.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(fd);
        return 0;
    }
    // Stop flags and events are cleared before the thread starts, so signals left by an earlier
    // Stop do not end the new thread at once.
    s.bStop = 0;
    s.uCloseRequest = 0;
    s.evStop.ResetEvent();
    s.evExited.ResetEvent();
    s.tickStart = RVGetTickCount();
    {
        CRVHold lock(&s.csState);
        s.fdListen = fd;
        s.aWake[0] = wake[0];
        s.aWake[1] = wake[1];
        s.usPort = wBound;
        s.bRunning = 1;
    }
    // A 256 KiB stack. If the thread cannot start, the descriptors are closed and bRunning
    // cleared, so Start can be tried again.
    if (s.thread.Start(IMPL::ThreadProc, &s, 262144, "controller-sim") != 0) {
        CRVHold lock(&s.csState);
        s.CloseDescriptors();
        s.bRunning = 0;
        return 0;
    }
    RVLog(RV_LOG_INFO, "controller sim: listening on 127.0.0.1:%u", Port());
    return 1;
}

void CControllerSim::Stop()
{
    IMPL& s = *m_p;
    {
        CRVHold lock(&s.csState);
        if (!s.bRunning)
            return;
    }
    // Flag, event and pipe byte are all set, so the thread notices the stop whichever of them it
    // is waiting on.
    s.bStop = 1;
    s.evStop.SetEvent();
    s.Wake();
    // The thread closes the connection itself; it never stays long in a round.
    s.evExited.WaitSignal(10000);
    s.thread.WaitComplete(5000);
    {
        // Descriptors are closed only after waiting for the thread, and under the lock that Wake
        // also takes.
        CRVHold lock(&s.csState);
        s.CloseDescriptors();
        s.bRunning = 0;
        s.bConnected = 0;
    }
    // Notify comes after bConnected is cleared, so a waiter woken by it finds the new state.
    s.Notify();
}

unsigned short CControllerSim::Port() const
{
    CRVHold lock(&m_p->csState);
    return m_p->usPort;
}

void CControllerSim::SetPassword(const char* pszPassword)
{
    CRVHold lock(&m_p->csState);
    m_p->strPassword = pszPassword ? pszPassword : "";
}

void CControllerSim::SetChallenge(const char* pszChallenge)
{
    CRVHold lock(&m_p->csState);
    // Null clears only the fixed flag and leaves the current challenge as it is; a text also
    // replaces the current challenge at once.
    m_p->bFixedChallenge = pszChallenge != nullptr;
    m_p->strFixedChallenge = pszChallenge ? pszChallenge : "";
    if (pszChallenge)
        m_p->strChallenge = pszChallenge;
}

void CControllerSim::SetWrongPasswordReply(short sMessageID)
{
    CRVHold lock(&m_p->csState);
    m_p->sWrongReply = sMessageID;
}

void CControllerSim::SetRequireLogin(int bRequire)
{
    CRVHold lock(&m_p->csState);
    m_p->bRequireLogin = bRequire;
}

void CControllerSim::SetSessionID(int iSessionID)
{
    CRVHold lock(&m_p->csState);
    m_p->iSessionID = iSessionID;
}

void CControllerSim::SetSystemName(const char* pszName)
{
    CRVHold lock(&m_p->csState);
    m_p->strSystemName = pszName ? pszName : "";
}

void CControllerSim::SetKeepAlive(unsigned int uIntervalMs)
{
    {
        CRVHold lock(&m_p->csState);
        m_p->uKeepAliveMs = uIntervalMs;
    }
    // The network thread is woken so it can pick up the new interval.
    m_p->Wake();
}

void CControllerSim::SetSilent(int bSilent)
{
    CRVHold lock(&m_p->csState);
    m_p->bSilent = bSilent;
}

void CControllerSim::SetChunking(unsigned int uChunkBytes, unsigned int uDelayMs)
{
    CRVHold lock(&m_p->csState);
    m_p->uChunkBytes = uChunkBytes;
    m_p->uChunkDelayMs = uDelayMs;
}

void CControllerSim::SetFrameHook(std::function<void(CControllerSim&, const CRVMSG&)> hook)
{
    CRVHold lock(&m_p->csState);
    m_p->hook = std::move(hook);
}

int CControllerSim::IsConnected() const
{
    CRVHold lock(&m_p->csState);
    return m_p->bConnected;
}

int CControllerSim::WaitConnected(unsigned int uMs)
{
    return m_p->WaitUntil([this] { return m_p->bConnected != 0; }, uMs);
}

int CControllerSim::WaitDisconnected(unsigned int uMs)
{
    return m_p->WaitUntil([this] { return m_p->bConnected == 0; }, uMs);
}

int CControllerSim::ConnectionCount() const
{
    CRVHold lock(&m_p->csState);
    return m_p->iConnections;
}

int CControllerSim::RejectedCount() const
{
    CRVHold lock(&m_p->csState);
    return m_p->iRejected;
}

// Only a request; RequestClose leaves the closing to its own code.
void CControllerSim::Disconnect() { m_p->RequestClose(); }

int CControllerSim::GetLastLogin(SIM_LOGIN* pLogin) const
{
    CRVHold lock(&m_p->csState);
    // 0 until a login has been recorded; pLogin may be null to test for one only.
    if (!m_p->bHaveLogin)
        return 0;
    if (pLogin)
        *pLogin = m_p->lastLogin;
    return 1;
}

int CControllerSim::GetLastSessionStart(SIM_SESSION_START* pStart) const
{
    CRVHold lock(&m_p->csState);
    if (!m_p->bHaveStart)
        return 0;
    if (pStart)
        *pStart = m_p->lastStart;
    return 1;
}
