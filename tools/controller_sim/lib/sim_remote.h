// CSimRemote: the simulated controller's remote mode.
//
// It registers a system name with a discovery server (an ENROLL every half
// second from one UDP socket, which also keeps a NAT's mapping open) and
// waits there for viewers: a FIND ACK naming a viewer's public address makes
// it punch towards that viewer and accept a reliable-UDP link on the same
// socket (then it registers again from a new socket); a relay assignment
// makes it open the relay session over TCP. Either way the viewer's bytes
// are bridged to the controller sim listening on 127.0.0.1 (the primer is
// sent first, as a local viewer would), so the sim's session runs unchanged.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rvcritical.h"

class CSimRemote
{
public:
    CSimRemote();
    ~CSimRemote();
    CSimRemote(const CSimRemote&) = delete;
    CSimRemote& operator=(const CSimRemote&) = delete;

    // 1 when the registration socket exists and the thread runs.
    int Start(const sockaddr_in& server, const std::string& sName, unsigned short wSimPort);
    void Stop();
    // Also takes viewers that connect directly (a direct address from the
    // discovery server, the legacy lookup) on TCP wPort of every interface.
    int ListenPublic(unsigned short wPort);

    // Viewers bridged so far, by punched link and by relay.
    int PunchedSessions() const { return m_nPunched; }
    int RelayedSessions() const { return m_nRelayed; }

private:
    void Run();
    void RunPublic();
    // bPrimer: the viewer's stream does not carry the primer yet.
    void Bridge(void* pLink, int fdRelay, bool bPrimer);
    int NewRegistrationSocket();

    sockaddr_in m_Server {};
    std::string m_sName;
    unsigned short m_wSimPort = 0;
    int m_fd = -1;
    int m_fdPublic = -1;
    std::thread m_PublicThread;
    std::atomic<bool> m_bStop {false};
    std::atomic<int> m_nPunched {0};
    std::atomic<int> m_nRelayed {0};
    std::thread m_Thread;
    CRVCritical m_Lock;  // the bridges
    std::vector<std::thread> m_Bridges;
};
