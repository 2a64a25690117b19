/*
 * Relays datagrams between two loopback endpoints through a pair of sockets, one facing each, on a
 * single thread. Start binds both sockets to free loopback ports and launches Run. Run forwards
 * datagrams from m_A arriving on m_fdA out of m_fdB to m_B, and the reverse. It draws its loss,
 * duplicate and delay choices from an mt19937 seeded from the options, and keeps delayed datagrams
 * in a local list that is flushed at the top of each loop. Stop joins the thread and closes both
 * sockets, and any held datagrams not yet due are discarded.
 */
#include "udp_forwarder.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int BindLoopback(sockaddr_in* pBound)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    // The port stays 0 so the kernel picks a free one, read back by getsockname into *pBound.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // Room for a burst of datagrams held while the forwarder is descheduled.
    const int iBuf = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &iBuf, sizeof iBuf);
    if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || getsockname(fd, (sockaddr*)&a, &n) != 0) {
        close(fd);
        return -1;
    }
    *pBound = a;
    return fd;
}

bool Same(const sockaddr_in& x, const sockaddr_in& y)
{
    // Only the port and address are compared, so unset padding bytes do not matter.
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
}

// A delayed datagram with its own copy of the bytes, since the receive buffer is reused.
struct HELD
{
    Clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};

}  // namespace

CUdpForwarder::CUdpForwarder() {}

CUdpForwarder::~CUdpForwarder() { Stop(); }

bool CUdpForwarder::Start(const sockaddr_in& a, const sockaddr_in& b, const UDP_FORWARDER_OPTIONS& options)
{
    // Stops any running forwarder first, so Start can be called again with new endpoints.
    Stop();
    m_A = a;
    m_B = b;
    m_Options = options;
    m_fdA = BindLoopback(&m_SideA);
    m_fdB = BindLoopback(&m_SideB);
    if (m_fdA < 0 || m_fdB < 0) {
        Stop();
        return false;
    }
    m_bStop = false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void CUdpForwarder::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_fdA >= 0)
        close(m_fdA);
    if (m_fdB >= 0)
        close(m_fdB);
    m_fdA = m_fdB = -1;
}

void CUdpForwarder::Run()
{
    // Draws come in a fixed order per datagram: loss, then the delay of the first copy, then
    // duplication, then the copy's delay. The same seed and arrival order therefore repeat the
    // same choices.
    std::mt19937 rng(m_Options.uSeed);
    std::uniform_int_distribution<int> pct(0, 99);
    // Delays range from 1 to iMaxDelayMs ms, or are exactly 1 when that option is 0 or less.
    std::uniform_int_distribution<int> delay(1, m_Options.iMaxDelayMs > 0 ? m_Options.iMaxDelayMs : 1);
    std::vector<HELD> held;
    std::vector<uint8_t> buf(65536);

    auto queue = [&](int fd, const sockaddr_in& to, const uint8_t* p, size_t n) {
        int ms = 0;
        // With iReorderPct 30, the draws 0 to 29 (30 of 100) are delayed. Since a delay is at
        // least 1, ms stays 0 only for datagrams not chosen.
        if (pct(rng) < m_Options.iReorderPct) {
            ms = delay(rng);
            m_nDelayed++;
        }
        if (ms == 0) {
            sendto(fd, p, n, 0, (const sockaddr*)&to, sizeof to);
            m_nForwarded++;
            return;
        }
        held.push_back(HELD {Clock::now() + std::chrono::milliseconds(ms), fd, to, std::vector<uint8_t>(p, p + n)});
    };

    while (!m_bStop) {
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < held.size();) {
            if (held[i].due <= now) {
                sendto(held[i].fd, held[i].bytes.data(), held[i].bytes.size(), 0, (const sockaddr*)&held[i].to,
                    sizeof held[i].to);
                m_nForwarded++;
                // Swap-and-pop removal. i is not advanced, so the moved element is checked too.
                // Two datagrams due in the same pass may leave in either order.
                held[i] = std::move(held.back());
                held.pop_back();
            } else {
                i++;
            }
        }
        pollfd p[2] = {{m_fdA, POLLIN, 0}, {m_fdB, POLLIN, 0}};
        // A 1 ms wait while anything is held keeps sends close to their due times. 20 ms when idle
        // bounds how long Stop waits.
        if (poll(p, 2, held.empty() ? 20 : 1) <= 0)
            continue;
        for (int side = 0; side < 2; side++) {
            if (!(p[side].revents & POLLIN))
                continue;
            sockaddr_in from;
            socklen_t nFrom = sizeof from;
            const ssize_t n = recvfrom(p[side].fd, buf.data(), buf.size(), MSG_DONTWAIT, (sockaddr*)&from, &nFrom);
            if (n < 0)
                continue;
            const sockaddr_in& expect = side == 0 ? m_A : m_B;
            // Datagrams from other senders are skipped before any random draw, so they do not
            // shift the sequence.
            if (!Same(from, expect))
                continue;
            const int fdOut = side == 0 ? m_fdB : m_fdA;
            const sockaddr_in& to = side == 0 ? m_B : m_A;
            if (pct(rng) < m_Options.iLossPct) {
                m_nDropped++;
                continue;
            }
            queue(fdOut, to, buf.data(), (size_t)n);
            if (pct(rng) < m_Options.iDupPct) {
                m_nDuplicated++;
                // The copy gets its own delay draw, so it can arrive before or after the original.
                queue(fdOut, to, buf.data(), (size_t)n);
            }
        }
    }
}
