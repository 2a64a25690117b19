// CDiscoverySim: a simulated discovery server, the viewer's and the
// controller's rendezvous for remote access.
//
// On one UDP socket it
// - registers controllers: ENROLL [0, name (64 bytes)] records the public
//   address the datagram came from and is answered with ENROLL ACK [1];
// - answers address requests [10, client] with [11, public address, the
//   checksum of its server list];
// - answers find requests [2 or 12, name]: an unknown name gets FIND NACK;
//   a name with a direct address set gets [14, address]; otherwise a FIND
//   (2) tells both sides each other's public address ([3, address]) so they
//   punch, and a relay request (12) assigns a session: the controller is
//   told [13, sid, relay port] and so is the viewer, and the two TCP
//   connections to the relay port that open with that sid are joined;
// - serves its server list to a sync (17 / 18).
// Silent mode answers nothing (the legacy fallback is tested with it).
//
// Threads: Start runs one UDP thread and one relay thread (plus one pump per
// joined relay session); every public operation may be called from any
// thread.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rvcritical.h"

struct DISCOVERY_SIM_SERVER
{
    std::string sName;
    std::string sHost;
    unsigned short wPort;
};

class CDiscoverySim
{
public:
    CDiscoverySim();
    ~CDiscoverySim();
    CDiscoverySim(const CDiscoverySim&) = delete;
    CDiscoverySim& operator=(const CDiscoverySim&) = delete;

    // Binds UDP wUdpPort and TCP wRelayPort (0: free ports) on uIP (network
    // order; 127.0.0.1 by default) and starts. 1 on success.
    int Start(unsigned short wUdpPort = 0, unsigned short wRelayPort = 0, uint32_t uIP = 0);
    void Stop();

    unsigned short UdpPort() const { return m_wUdpPort; }
    unsigned short RelayPort() const { return m_wRelayPort; }

    // The list served to a sync; its checksum goes into address answers.
    void SetServerList(const std::vector<DISCOVERY_SIM_SERVER>& list);
    uint32_t CheckSum();
    void SetSilent(bool bSilent) { m_bSilent = bSilent; }
    // Finds for sName get [14, addr] (the controller takes TCP there).
    void SetDirectAddress(const std::string& sName, const sockaddr_in& addr);
    // Registers a controller by hand (as an ENROLL from addr would).
    void Register(const std::string& sName, const sockaddr_in& addr);
    // 1 once sName is registered, within uMs.
    int WaitRegistered(const std::string& sName, unsigned int uMs);

    int AddressRequests() const { return m_nAddressRequests; }
    int FindRequests() const { return m_nFinds; }
    int RelaySessions() const { return m_nRelays; }

private:
    void RunUdp();
    void RunRelay();
    void HandleDatagram(const uint8_t* p, int n, const sockaddr_in& from);
    void Pump(int fdA, int fdB);

    int m_fdUdp = -1;
    int m_fdRelay = -1;
    unsigned short m_wUdpPort = 0;
    unsigned short m_wRelayPort = 0;
    std::atomic<bool> m_bStop {false};
    std::atomic<bool> m_bSilent {false};
    std::atomic<int> m_nAddressRequests {0};
    std::atomic<int> m_nFinds {0};
    std::atomic<int> m_nRelays {0};
    std::thread m_UdpThread;
    std::thread m_RelayThread;

    CRVCritical m_Lock;  // everything below
    std::map<std::string, sockaddr_in> m_Registered;
    std::map<std::string, sockaddr_in> m_Direct;
    std::vector<DISCOVERY_SIM_SERVER> m_List;
    uint32_t m_uNextSID = 1000;
    std::map<uint32_t, int> m_WaitingRelay;  // sid -> the first TCP connection
    std::vector<std::thread> m_Pumps;
    std::vector<int> m_PumpFds;
};
