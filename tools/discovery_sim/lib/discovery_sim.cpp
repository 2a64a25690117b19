/*
 * Simulates the discovery server. Start binds a UDP socket and a listening TCP relay socket, then
 * runs RunUdp and RunRelay on their own threads until Stop sets m_bStop. RunUdp passes each
 * datagram to HandleDatagram, which registers names, answers address requests with the list's
 * CheckSum, answers finds from m_Direct or m_Registered, and serves the server list record by
 * record. RunRelay reads a 4-byte session id from each accepted connection and parks the first
 * connection for each id. When the second arrives, it starts a Pump thread that copies bytes both
 * ways. m_Lock guards the maps, the list, the next session id and the pump threads and sockets,
 * all shared between the public calls and these threads.
 */
#include "discovery_sim.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "server_pool.h"
#include "sim_bind.h"
#include "stun_datagram.h"

namespace {

// Reads a name that is either NUL-terminated or fills its field. It takes at most min(n,
// STUN_NAME_SIZE) bytes and stops at the first zero byte, so a short datagram is never read past
// its end.
std::string NameField(const uint8_t* p, int n)
{
    const int nMax = n < STUN_NAME_SIZE ? n : STUN_NAME_SIZE;
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), (size_t)nMax));
}

// Returns true only once all n bytes have arrived. Each wait for more data is capped at 5 seconds.
// A timeout, poll error, end of stream or recv error returns false and leaves partial data in p.
bool ReadAll(int fd, void* p, size_t n)
{
    uint8_t* q = static_cast<uint8_t*>(p);
    while (n > 0) {
        pollfd pf = {fd, POLLIN, 0};
        if (poll(&pf, 1, 5000) <= 0)
            return false;
        const ssize_t r = recv(fd, q, n, 0);
        if (r <= 0)
            return false;
        q += r;
        n -= (size_t)r;
    }
    return true;
}

}  // namespace

CDiscoverySim::CDiscoverySim() {}

CDiscoverySim::~CDiscoverySim() { Stop(); }

int CDiscoverySim::Start(unsigned short wUdpPort, unsigned short wRelayPort, uint32_t uIP)
{
    // A second Start while running returns 0 and leaves the running sockets alone.
    if (m_fdUdp >= 0)
        return 0;
    m_fdUdp = SimBindSocket(SOCK_DGRAM, uIP, wUdpPort, &m_wUdpPort);
    m_fdRelay = SimBindSocket(SOCK_STREAM, uIP, wRelayPort, &m_wRelayPort);
    if (m_fdUdp < 0 || m_fdRelay < 0) {
        // No thread exists yet, so Stop only closes whichever socket did open and resets both
        // descriptors to -1.
        Stop();
        return 0;
    }
    // A previous Stop left the flag true, and the loops would exit at once without this reset.
    m_bStop = false;
    m_UdpThread = std::thread([this] { RunUdp(); });
    m_RelayThread = std::thread([this] { RunRelay(); });
    return 1;
}

void CDiscoverySim::Stop()
{
    // Order matters. The UDP and relay threads are joined first so no new pump can be added. Then
    // the pump sockets are shut down so each Pump's recv returns end of stream, and only after the
    // pumps are joined are their descriptors closed, so no pump works on a closed or reused
    // descriptor.
    m_bStop = true;
    if (m_UdpThread.joinable())
        m_UdpThread.join();
    if (m_RelayThread.joinable())
        m_RelayThread.join();
    std::vector<std::thread> pumps;
    {
        CRVHold hold(&m_Lock);
        // Ending the joined sessions: their sockets read end of stream.
        for (int fd : m_PumpFds)
            shutdown(fd, SHUT_RDWR);
        // Moves the threads into a local vector so they are joined after the lock is released.
        pumps.swap(m_Pumps);
    }
    for (std::thread& t : pumps)
        t.join();
    CRVHold hold(&m_Lock);
    for (int fd : m_PumpFds)
        close(fd);
    m_PumpFds.clear();
    // Connections still waiting for their partner never got a pump and are simply closed.
    for (auto& w : m_WaitingRelay)
        close(w.second);
    m_WaitingRelay.clear();
    if (m_fdUdp >= 0)
        close(m_fdUdp);
    if (m_fdRelay >= 0)
        close(m_fdRelay);
    m_fdUdp = m_fdRelay = -1;
}

void CDiscoverySim::SetServerList(const std::vector<DISCOVERY_SIM_SERVER>& list)
{
    CRVHold hold(&m_Lock);
    m_List = list;
}

uint32_t CDiscoverySim::CheckSum()
{
    // The same sum the viewer's pool makes of the same records.
    std::string sText;
    {
        CRVHold hold(&m_Lock);
        for (const DISCOVERY_SIM_SERVER& s : m_List)
            sText += s.sName + "," + s.sHost + "," + std::to_string(s.wPort) + "\n";
    }
    CServerPool pool("");
    pool.ParseText(sText.data(), (int)sText.size());
    return pool.CalcCheckSum();
}

void CDiscoverySim::SetDirectAddress(const std::string& sName, const sockaddr_in& addr)
{
    CRVHold hold(&m_Lock);
    m_Direct[sName] = addr;
}

void CDiscoverySim::Register(const std::string& sName, const sockaddr_in& addr)
{
    CRVHold hold(&m_Lock);
    m_Registered[sName] = addr;
}

int CDiscoverySim::WaitRegistered(const std::string& sName, unsigned int uMs)
{
    // Checks at least once even when uMs is 0. The lock is dropped while sleeping so the UDP
    // thread can register the name meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(uMs);
    do {
        {
            CRVHold hold(&m_Lock);
            if (m_Registered.count(sName))
                return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return 0;
}

void CDiscoverySim::RunUdp()
{
    uint8_t buf[STUN_RX_BUFFER];
    while (!m_bStop) {
        pollfd p = {m_fdUdp, POLLIN, 0};
        // The 20 ms timeout bounds how long Stop waits for this loop to see m_bStop.
        if (poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from;
        socklen_t nFrom = sizeof from;
        const ssize_t n = recvfrom(m_fdUdp, buf, sizeof buf, MSG_DONTWAIT, (sockaddr*)&from, &nFrom);
        // In silent mode datagrams are still read, and then dropped, so the socket buffer does not
        // fill.
        if (n > 0 && !m_bSilent)
            HandleDatagram(buf, (int)n, from);
    }
}

void CDiscoverySim::HandleDatagram(const uint8_t* p, int n, const sockaddr_in& from)
{
    uint8_t out[STUN_RX_BUFFER];
    // Sends the reply built in out. A builder result of 0 or less is not sent.
    auto send = [&](const sockaddr_in& to, int m) {
        if (m > 0)
            sendto(m_fdUdp, out, (size_t)m, 0, (const sockaddr*)&to, sizeof to);
    };
    uint32_t uClient = 0;
    int iIndex = 0;
    switch (p[0]) {
    case STUN_ENROLL:
        // At least one name byte is required. A repeated ENROLL overwrites the stored address.
        if (n >= 2) {
            Register(NameField(p + 1, n - 1), from);
            out[0] = STUN_ENROLL_ACK;
            send(from, 1);
        }
        return;
    case STUN_ADDR_REQUEST:
        if (STUN_ParseAddressRequest(p, n, &uClient)) {
            m_nAddressRequests++;
            // CheckSum takes m_Lock itself, so it is called here without a hold.
            send(from, STUN_BuildAddressAnswer(out, &from, CheckSum()));
        }
        return;
    case STUN_FIND:
    case STUN_FIND_RELAY: {
        // Finds shorter than STUN_FIND_SIZE are dropped and not counted.
        if (n < STUN_FIND_SIZE)
            return;
        m_nFinds++;
        const std::string sName = NameField(p + 1, n - 1);
        STUN_FIND_REPLY reply = {};
        sockaddr_in controller = {};
        bool bKnown = false, bDirect = false;
        {
            // Both maps are read under one hold. A direct address wins over a registration of the
            // same name.
            CRVHold hold(&m_Lock);
            auto d = m_Direct.find(sName);
            auto r = m_Registered.find(sName);
            bDirect = d != m_Direct.end();
            bKnown = r != m_Registered.end();
            if (bDirect)
                controller = d->second;
            else if (bKnown)
                controller = r->second;
        }
        if (bDirect) {
            reply.eKind = STUN_FIND_REPLY_DIRECT;
            reply.addr = controller;
        } else if (!bKnown) {
            reply.eKind = STUN_FIND_REPLY_UNKNOWN;
        } else if (p[0] == STUN_FIND) {
            // Each side learns where the other is seen from here.
            reply.eKind = STUN_FIND_REPLY_PEER;
            // The controller is sent the viewer's address. reply.addr is then switched to the
            // controller's, which the final send gives the viewer.
            reply.addr = from;
            send(controller, STUN_BuildFindReply(out, &reply));
            reply.addr = controller;
        } else {
            reply.eKind = STUN_FIND_REPLY_RELAY;
            {
                CRVHold hold(&m_Lock);
                // Session ids start at 1000 and rise by one per relay find. The controller and the
                // viewer get the same sid and relay port, and each then opens a TCP connection
                // sending it.
                reply.uSID = m_uNextSID++;
            }
            reply.wRelayPort = m_wRelayPort;
            send(controller, STUN_BuildFindReply(out, &reply));
        }
        // The viewer gets a reply for every find kind. The UNKNOWN and DIRECT replies go only to
        // the viewer.
        send(from, STUN_BuildFindReply(out, &reply));
        return;
    }
    case STUN_SYNC_REQUEST:
        if (STUN_ParseSyncRequest(p, n, 0, &iIndex)) {
            CRVHold hold(&m_Lock);
            // A negative index asks for the record count. An index past the end gets no answer.
            if (iIndex < 0) {
                send(from, STUN_BuildSyncCountAnswer(out, 0, (uint32_t)m_List.size()));
            } else if ((size_t)iIndex < m_List.size()) {
                STUN_SYNC_RECORD r = {};
                // snprintf truncates names and hosts longer than the record fields and always
                // NUL-terminates them.
                snprintf(r.szName, sizeof r.szName, "%s", m_List[(size_t)iIndex].sName.c_str());
                snprintf(r.szHost, sizeof r.szHost, "%s", m_List[(size_t)iIndex].sHost.c_str());
                r.wPort = m_List[(size_t)iIndex].wPort;
                send(from, STUN_BuildSyncRecordAnswer(out, 0, &r));
            }
        }
        return;
    default:
        return;
    }
}

void CDiscoverySim::RunRelay()
{
    while (!m_bStop) {
        pollfd p = {m_fdRelay, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept4(m_fdRelay, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        uint8_t aby[4];
        // The sid is read on this thread, so a connection that sends nothing delays further
        // accepts by up to 5 seconds.
        if (!ReadAll(fd, aby, 4)) {
            close(fd);
            continue;
        }
        // Little-endian: the bytes E8 03 00 00 give 1000.
        const uint32_t uSID = aby[0] | aby[1] << 8 | aby[2] << 16 | (uint32_t)aby[3] << 24;
        CRVHold hold(&m_Lock);
        auto w = m_WaitingRelay.find(uSID);
        // The first connection for a sid waits here. A third connection with an already paired sid
        // waits again as a new first.
        if (w == m_WaitingRelay.end()) {
            m_WaitingRelay[uSID] = fd;
            continue;
        }
        const int fdOther = w->second;
        m_WaitingRelay.erase(w);
        m_nRelays++;
        // Recorded so that Stop can shut down and close them. Pump itself never closes them.
        m_PumpFds.push_back(fd);
        m_PumpFds.push_back(fdOther);
        m_Pumps.emplace_back([this, fd, fdOther] { Pump(fd, fdOther); });
    }
}

void CDiscoverySim::Pump(int fdA, int fdB)
{
    uint8_t buf[16384];
    for (;;) {
        pollfd p[2] = {{fdA, POLLIN, 0}, {fdB, POLLIN, 0}};
        // Timeouts just loop again. The session ends on a read or send failure, or when Stop shuts
        // the sockets down.
        if (poll(p, 2, 100) < 0)
            break;
        bool bEnd = false;
        for (int i = 0; i < 2; i++) {
            // Any event bit, including hangup or error, leads to a recv, so a closed side is seen
            // as end of stream.
            if (!p[i].revents)
                continue;
            const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
            // Ending on a short send keeps the stream from losing bytes silently. MSG_NOSIGNAL
            // turns a vanished peer into an error instead of SIGPIPE.
            if (n <= 0 || send(p[1 - i].fd, buf, (size_t)n, MSG_NOSIGNAL) != n)
                bEnd = true;
        }
        if (bEnd)
            break;
    }
    // One side gone: the other learns it from end of stream.
    shutdown(fdA, SHUT_RDWR);
    // The descriptors stay open until Stop closes them.
    shutdown(fdB, SHUT_RDWR);
}
