// Keeps the remote sequence on the machine: while it lives, the default
// discovery server is a simulated one on 127.0.0.1 that knows no controller,
// and the legacy server is a loopback port where nobody listens. A session
// made meanwhile (its pool file absent) asks only these, and a remote name
// fails within a moment instead of querying DNS.
#pragma once

#include "discovery_sim.h"
#include "loopback_port.h"
#include "server_pool.h"
#include "z_client.h"

class COfflineDiscovery
{
public:
    COfflineDiscovery()
    {
        CZConnection::GetLegacyServer(m_szLegacyHost, sizeof m_szLegacyHost, &m_wLegacyPort);
        if (m_sim.Start()) {
            CServerPool::SetDefaultServer("127.0.0.1", m_sim.UdpPort());
            // The same list as the viewer's default pool: no sync.
            m_sim.SetServerList({{"z!Connect", "127.0.0.1", m_sim.UdpPort()}});
        }
        CZConnection::SetLegacyServer("127.0.0.1", UnusedLoopbackPort());
    }
    ~COfflineDiscovery()
    {
        CServerPool::SetDefaultServer(nullptr, 0);
        CZConnection::SetLegacyServer(m_szLegacyHost, m_wLegacyPort);
    }
    bool Ok() const { return m_sim.UdpPort() != 0; }
    CDiscoverySim& Sim() { return m_sim; }

private:
    CDiscoverySim m_sim;
    char m_szLegacyHost[256];
    unsigned short m_wLegacyPort = 0;
};
