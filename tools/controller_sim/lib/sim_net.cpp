// The simulated controller's network thread: accepting, the primer, reading
// frames, keep-alives and closing.
#include "sim_impl.h"

#include "rvlog.h"
#include "rvtick.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The part of uTotal ms not yet used since tickStart, capped at uCap.
unsigned int Remaining(uint32_t tickStart, unsigned int uTotal, unsigned int uCap)
{
    // With a total of 10000 ms, 9700 ms used and a cap of 1000, the result is 300. A total that
    // has already run out gives 0.
    uint32_t used = RVTickSince(tickStart);
    unsigned int left = used >= uTotal ? 0 : uTotal - used;
    return left < uCap ? left : uCap;
}

std::string RandomChallenge(std::mt19937& rng)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The minus 2 leaves out the terminating NUL, so indices 0..61 cover the 62 characters.
    std::uniform_int_distribution<int> pick(0, (int)sizeof kChars - 2);
    std::string s;
    for (int i = 0; i < 16; i++)
        s.push_back(kChars[pick(rng)]);
    return s;
}

}  // namespace

void* CControllerSim::IMPL::ThreadProc(void* pArg)
{
    static_cast<IMPL*>(pArg)->Run();
    return nullptr;
}

void CControllerSim::IMPL::Run()
{
    while (!bStop) {
        // exchange(0) consumes a close request exactly once. A request naming a connection other
        // than the current one is dropped. Requests are acted on only after the primer and outside
        // the linger.
        unsigned int uClose = uCloseRequest.exchange(0);
        if (uClose && fdConn >= 0 && !bLinger && bPrimerOK) {
            unsigned int uCurrent;
            {
                CRVHold lock(&csState);
                uCurrent = uConnection;
            }
            if (uClose == uCurrent && bResetRequest.exchange(0))
                CloseConnection();  // SO_LINGER is 0: the close resets
            else if (uClose == uCurrent)
                StartLinger();
        }
        ResetIfDue();
        SendKeepAliveIfDue();
        // A connection that has not delivered the full primer within SIM_PRIMER_MS is counted as
        // rejected and closed.
        if (fdConn >= 0 && !bPrimerOK && !bLinger && RVTickSince(tickAccepted) >= SIM_PRIMER_MS) {
            RVLog(RV_LOG_WARN, "controller sim: no primer within %u ms; closing", SIM_PRIMER_MS);
            {
                CRVHold lock(&csState);
                iRejected++;
            }
            CloseConnection();
        }
        // The linger ends after SIM_LINGER_MS even if the viewer never closes its end.
        if (bLinger && RVTickSince(tickLinger) >= SIM_LINGER_MS)
            CloseConnection();

        pollfd fds[3];
        fds[0] = {aWake[0], POLLIN, 0};
        fds[1] = {fdListen, POLLIN, 0};
        fds[2] = {fdConn, POLLIN, 0};
        // Without a connection only the wake pipe and the listener are polled, so the -1
        // descriptor is left out. The timeout comes from NextTimeout and is at most 1 s.
        int n = poll(fds, fdConn >= 0 ? 3 : 2, (int)NextTimeout());
        if (n < 0 && errno != EINTR) {
            RVLog(RV_LOG_ERROR, "controller sim: poll failed (%s)", strerror(errno));
            break;
        }
        // A time-out or EINTR goes back to the top of the loop, where the timers are checked.
        if (n <= 0)
            continue;
        // The wake pipe is drained so that the next poll does not return at once for a wake
        // already handled.
        if (fds[0].revents) {
            char drain[64];
            while (read(aWake[0], drain, sizeof drain) > 0) {
            }
        }
        // The current connection first: accepting may replace it.
        if (fdConn >= 0 && fds[2].revents)
            OnReadable();
        if (fds[1].revents & POLLIN)
            Accept();
    }
    // A writer waiting for room in the socket gives up on bStop; shutting the
    // socket down ends its wait at once.
    if (fdConn >= 0)
        shutdown(fdConn, SHUT_RDWR);
    // The connection is closed before evExited is set, so a waiter on evExited sees no open
    // connection.
    CloseConnection();
    evExited.SetEvent();
}

unsigned int CControllerSim::IMPL::NextTimeout()
{
    // Returns the nearest pending deadline (primer, linger, keep-alive or delayed reset), never
    // more than 1000 ms.
    unsigned int t = 1000;
    if (fdConn >= 0 && !bPrimerOK && !bLinger)
        t = Remaining(tickAccepted, SIM_PRIMER_MS, t);
    if (bLinger)
        t = Remaining(tickLinger, SIM_LINGER_MS, t);
    CRVHold lock(&csState);
    if (bConnected && bLoggedIn && uKeepAliveMs && !bSilent)
        t = Remaining(tickKeepAlive, uKeepAliveMs, t);
    if (bResetPending)
        t = Remaining(tickResetAsked, uResetAfterMs, t);
    return t;
}

void CControllerSim::IMPL::Accept()
{
    int fd = accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A newer viewer replaces the current one. The old connection is shut down and closed before
    // the new descriptor is installed.
    if (fdConn >= 0) {
        RVLog(RV_LOG_INFO, "controller sim: a new connection replaces the current one");
        shutdown(fdConn, SHUT_RDWR);
        CloseConnection();
    }
    // Small writes leave at once, so that split frames really arrive in pieces.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // fdConn changes only under csSend. The connection counters are not updated here; that happens
    // when the primer arrives.
    CRVHold send(&csSend);
    fdConn = fd;
    bLinger = 0;
    rx.clear();
    bPrimerOK = 0;
    tickAccepted = RVGetTickCount();
}

void CControllerSim::IMPL::OnReadable()
{
    unsigned char buffer[65536];
    ssize_t n = recv(fdConn, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // A result of 0 means the viewer closed its end. A close during the linger is the expected
    // end. A close counts as rejected only if some primer bytes had arrived.
    if (n <= 0) {
        if (!bPrimerOK && !bLinger && !rx.empty()) {
            RVLog(RV_LOG_WARN, "controller sim: connection closed inside the primer");
            CRVHold lock(&csState);
            iRejected++;
        }
        CloseConnection();
        return;
    }
    if (bLinger)
        return;  // the link is over; what still comes is dropped
    rx.insert(rx.end(), buffer, buffer + n);
    if (!bPrimerOK && !TakePrimer())
        return;
    TakeFrames();
}

int CControllerSim::IMPL::TakePrimer()
{
    // Only the bytes received so far are compared, so a wrong prefix is rejected at once while a
    // correct partial primer waits for more data.
    size_t k = rx.size() < SIM_PRIMER_SIZE ? rx.size() : SIM_PRIMER_SIZE;
    if (memcmp(rx.data(), SIM_PRIMER, k) != 0) {
        RVLog(RV_LOG_WARN, "controller sim: wrong primer; closing");
        {
            CRVHold lock(&csState);
            iRejected++;
        }
        CloseConnection();
        return 0;
    }
    if (k < SIM_PRIMER_SIZE)
        return 0;
    // Bytes that arrived after the primer stay in rx and are parsed as frames.
    rx.erase(rx.begin(), rx.begin() + SIM_PRIMER_SIZE);
    bPrimerOK = 1;
    {
        // csSend is taken before csState, the only order the locking rule allows.
        CRVHold send(&csSend);
        CRVHold lock(&csState);
        strChallenge = bFixedChallenge ? strFixedChallenge : RandomChallenge(rng);
        uConnection++;
        iConnections++;
        // Frames recorded from this sequence number on belong to the new connection.
        uConnFirstSeq = uNextSeq;
        bConnected = 1;
        bLoggedIn = 0;
    }
    RVLog(RV_LOG_INFO, "controller sim: viewer connected");
    Notify();
    return 1;
}

void CControllerSim::IMPL::TakeFrames()
{
    size_t off = 0;
    // fdConn and bLinger are checked on each pass because HandleFrame may close the link or start
    // the linger.
    while (fdConn >= 0 && !bLinger && rx.size() - off >= RV_HEADER_SIZE) {
        RVT_HEADER h = RVLoadHeader(rx.data() + off);
        // A length above RV_MAX_MSG_DATA closes the link without waiting for that data to arrive.
        if (h.uLength > RV_MAX_MSG_DATA) {
            RVLog(RV_LOG_WARN, "controller sim: viewer sent a frame of %u data bytes; closing", h.uLength);
            CloseConnection();
            return;
        }
        // An incomplete frame waits for more bytes. The frames handled so far are erased below.
        if (rx.size() - off - RV_HEADER_SIZE < h.uLength)
            break;
        HandleFrame(rx.data() + off);
        off += RV_HEADER_SIZE + h.uLength;
    }
    // After a close, CloseConnection has already cleared rx, so erasing up to off is skipped.
    if (fdConn >= 0)
        rx.erase(rx.begin(), rx.begin() + off);
}

void CControllerSim::IMPL::StartLinger()
{
    CRVHold send(&csSend);
    if (fdConn < 0)
        return;
    // SHUT_WR sends the end of the stream but leaves reading open, so the viewer's close can still
    // be seen.
    shutdown(fdConn, SHUT_WR);
    bLinger = 1;
    tickLinger = RVGetTickCount();
    {
        CRVHold lock(&csState);
        bConnected = 0;
        bLoggedIn = 0;
    }
    Notify();
}

void CControllerSim::IMPL::CloseConnection()
{
    {
        CRVHold send(&csSend);
        if (fdConn < 0)
            return;
        // The descriptor is closed and reset to -1 under csSend, so no writer can use it after the
        // close.
        close(fdConn);
        fdConn = -1;
        bLinger = 0;
        CRVHold lock(&csState);
        bConnected = 0;
        bLoggedIn = 0;
    }
    rx.clear();
    bPrimerOK = 0;
    RVLog(RV_LOG_INFO, "controller sim: connection closed");
    Notify();
}

void CControllerSim::IMPL::SendKeepAliveIfDue()
{
    int iCounter;
    {
        CRVHold lock(&csState);
        // Keep-alives go only to a connected, logged-in, non-silent viewer with a non-zero period,
        // at most once per period.
        if (!bConnected || !bLoggedIn || !uKeepAliveMs || bSilent || RVTickSince(tickKeepAlive) < uKeepAliveMs)
            return;
        tickKeepAlive = RVGetTickCount();
        iCounter = ++iEchoCounter;
    }
    // The second int is 0, which tells keep-alives apart from the flood's echoes that carry
    // SIM_FLOOD_ECHO_TAG.
    CRVMSG msg(0, SIM_MSG_ECHO, 8, 1);
    msg.PutInt(iCounter);
    msg.PutInt(0);
    SendMsg(msg);
}
