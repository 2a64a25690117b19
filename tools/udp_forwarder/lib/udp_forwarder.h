// CUdpForwarder: a seeded, lossy UDP path between two endpoints on loopback,
// for tests and benchmarks of the reliable-UDP link (there is no netem here).
//
// It opens two sockets on 127.0.0.1: A talks to SideA(), B to SideB(). What
// arrives at SideA from A goes on to B from SideB, and back the other way;
// datagrams from anyone else are ignored. Each datagram may be dropped,
// duplicated or delayed (a delayed one overtakes nothing but is overtaken by
// later ones: that is the reordering). The same seed gives the same choices
// for the same arrival order.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <atomic>
#include <thread>

struct UDP_FORWARDER_OPTIONS
{
    uint32_t uSeed = 1;
    int iLossPct = 0;     // dropped
    int iDupPct = 0;      // sent twice (the copy with its own delay)
    int iReorderPct = 0;  // held back by 1 to iMaxDelayMs
    int iMaxDelayMs = 20;
};

class CUdpForwarder
{
public:
    CUdpForwarder();
    ~CUdpForwarder();
    CUdpForwarder(const CUdpForwarder&) = delete;
    CUdpForwarder& operator=(const CUdpForwarder&) = delete;

    // Binds both sides and starts forwarding between a and b; false when a
    // socket could not be made.
    bool Start(const sockaddr_in& a, const sockaddr_in& b, const UDP_FORWARDER_OPTIONS& options);
    void Stop();

    sockaddr_in SideA() const { return m_SideA; }
    sockaddr_in SideB() const { return m_SideB; }

    uint64_t Forwarded() const { return m_nForwarded; }
    uint64_t Dropped() const { return m_nDropped; }
    uint64_t Duplicated() const { return m_nDuplicated; }
    uint64_t Delayed() const { return m_nDelayed; }

private:
    void Run();

    int m_fdA = -1;
    int m_fdB = -1;
    sockaddr_in m_A {};
    sockaddr_in m_B {};
    sockaddr_in m_SideA {};
    sockaddr_in m_SideB {};
    UDP_FORWARDER_OPTIONS m_Options;
    std::thread m_Thread;
    std::atomic<bool> m_bStop {false};
    std::atomic<uint64_t> m_nForwarded {0};
    std::atomic<uint64_t> m_nDropped {0};
    std::atomic<uint64_t> m_nDuplicated {0};
    std::atomic<uint64_t> m_nDelayed {0};
};
