#include "sim_remote.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "controller_sim.h"
#include "rudp_client.h"
#include "stun_datagram.h"

namespace {

const int kEnrollEveryMs = 500;
const int kHellos = 3;

int ConnectTcp(const sockaddr_in& to)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, (const sockaddr*)&to, sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const void* p, size_t n) { return send(fd, p, n, MSG_NOSIGNAL) == (ssize_t)n; }

}  // namespace

CSimRemote::CSimRemote() {}

CSimRemote::~CSimRemote() { Stop(); }

int CSimRemote::NewRegistrationSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in any = {};
    any.sin_family = AF_INET;
    if (bind(fd, (sockaddr*)&any, sizeof any) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int CSimRemote::Start(const sockaddr_in& server, const std::string& sName, unsigned short wSimPort)
{
    if (m_fd >= 0)
        return 0;
    m_Server = server;
    m_sName = sName;
    m_wSimPort = wSimPort;
    m_fd = NewRegistrationSocket();
    if (m_fd < 0)
        return 0;
    m_bStop = false;
    m_Thread = std::thread([this] { Run(); });
    return 1;
}

int CSimRemote::ListenPublic(unsigned short wPort)
{
    if (m_fdPublic >= 0)
        return 0;
    m_fdPublic = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int iOn = 1;
    setsockopt(m_fdPublic, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
    sockaddr_in any = {};
    any.sin_family = AF_INET;
    any.sin_port = htons(wPort);
    if (m_fdPublic < 0 || bind(m_fdPublic, (sockaddr*)&any, sizeof any) != 0 || listen(m_fdPublic, 4) != 0) {
        if (m_fdPublic >= 0)
            close(m_fdPublic);
        m_fdPublic = -1;
        return 0;
    }
    m_bStop = false;
    m_PublicThread = std::thread([this] { RunPublic(); });
    return 1;
}

void CSimRemote::RunPublic()
{
    while (!m_bStop) {
        pollfd p = {m_fdPublic, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept4(m_fdPublic, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        CRVHold hold(&m_Lock);
        m_Bridges.emplace_back([this, fd] { Bridge(nullptr, fd, false); });
    }
}

void CSimRemote::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_PublicThread.joinable())
        m_PublicThread.join();
    if (m_fdPublic >= 0)
        close(m_fdPublic);
    m_fdPublic = -1;
    std::vector<std::thread> bridges;
    {
        CRVHold hold(&m_Lock);
        bridges.swap(m_Bridges);
    }
    for (std::thread& t : bridges)
        t.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void CSimRemote::Run()
{
    uint8_t enroll[1 + STUN_NAME_SIZE] = {STUN_ENROLL};
    memcpy(enroll + 1, m_sName.data(), std::min(m_sName.size(), (size_t)STUN_NAME_SIZE));
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    uint8_t buf[STUN_RX_BUFFER];
    while (!m_bStop) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= std::chrono::milliseconds(kEnrollEveryMs)) {
            sendto(m_fd, enroll, sizeof enroll, 0, (const sockaddr*)&m_Server, sizeof m_Server);
            last = now;
        }
        pollfd p = {m_fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from;
        socklen_t nFrom = sizeof from;
        const ssize_t n = recvfrom(m_fd, buf, sizeof buf, MSG_DONTWAIT, (sockaddr*)&from, &nFrom);
        if (n <= 0 || !STUN_SameAddress(&from, &m_Server))
            continue;  // a viewer's early HELLO, or a stranger
        STUN_FIND_REPLY reply;
        if (!STUN_ParseFindReply(buf, (int)n, &reply))
            continue;
        if (reply.eKind == STUN_FIND_REPLY_PEER) {
            // Open our side of the path, then let the link answer the viewer.
            const uint8_t hello = STUN_HELLO;
            for (int i = 0; i < kHellos; i++)
                sendto(m_fd, &hello, 1, 0, (const sockaddr*)&reply.addr, sizeof reply.addr);
            CRUDPClient* pLink = new CRUDPClient(m_fd, &reply.addr, 1);
            m_fd = NewRegistrationSocket();
            m_nPunched++;
            CRVHold hold(&m_Lock);
            m_Bridges.emplace_back([this, pLink] { Bridge(pLink, -1, true); });
            if (m_fd < 0)
                break;
            last = now - std::chrono::seconds(1);  // register the new socket at once
        } else if (reply.eKind == STUN_FIND_REPLY_RELAY) {
            sockaddr_in relay = m_Server;
            relay.sin_port = htons(reply.wRelayPort);
            const int fd = ConnectTcp(relay);
            const uint8_t sid[4] = {(uint8_t)reply.uSID, (uint8_t)(reply.uSID >> 8), (uint8_t)(reply.uSID >> 16),
                (uint8_t)(reply.uSID >> 24)};
            if (fd < 0 || !SendAll(fd, sid, 4)) {
                if (fd >= 0)
                    close(fd);
                continue;
            }
            m_nRelayed++;
            CRVHold hold(&m_Lock);
            m_Bridges.emplace_back([this, fd] { Bridge(nullptr, fd, true); });
        }
    }
}

// Pipes the viewer's link (a reliable-UDP link, or a relayed TCP stream) to
// the sim's listener until either end goes or the agent stops.
void CSimRemote::Bridge(void* pLinkArg, int fdRelay, bool bPrimer)
{
    CRUDPClient* pLink = static_cast<CRUDPClient*>(pLinkArg);
    sockaddr_in sim = {};
    sim.sin_family = AF_INET;
    sim.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sim.sin_port = htons(m_wSimPort);
    const int fdSim = ConnectTcp(sim);
    bool bOpen = fdSim >= 0 && (!bPrimer || SendAll(fdSim, SIM_PRIMER, SIM_PRIMER_SIZE));
    char buf[16384];
    while (bOpen && !m_bStop) {
        pollfd p[2] = {{fdSim, POLLIN, 0}, {fdRelay, POLLIN, 0}};
        const int nFds = pLink ? 1 : 2;
        poll(p, (nfds_t)nFds, pLink ? 5 : 100);
        if (p[0].revents) {
            const ssize_t n = recv(fdSim, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            bOpen = pLink ? pLink->SendUDP(buf, (int)n, SEND_CTX_NORMAL) == 1 : SendAll(fdRelay, buf, (size_t)n);
        }
        if (pLink) {
            if (!pLink->IsConnected())
                break;
            while (bOpen && pLink->WaitReadState(5) && pLink->IsConnected()) {
                const int n = pLink->RecvUDP(buf, sizeof buf);
                if (n <= 0)
                    break;
                bOpen = SendAll(fdSim, buf, (size_t)n);
            }
        } else if (p[1].revents) {
            const ssize_t n = recv(fdRelay, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            bOpen = SendAll(fdSim, buf, (size_t)n);
        }
    }
    if (fdSim >= 0)
        close(fdSim);
    if (fdRelay >= 0)
        close(fdRelay);
    delete pLink;
}
