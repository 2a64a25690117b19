// A small forwarder between the RTSP client and a camera that drops every
// Nth RTP packet: RTSP goes through it over TCP; RTP comes through it too,
// over UDP (it rewrites the client's port pair in SETUP to its own and
// forwards to the client's RTP port) or interleaved (it parses the frames).
// RTCP and everything else pass unchanged.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

// Serves a single client connection: its thread waits for that one client, connects to the camera
// at m_iServerPort on loopback, then relays both ways until either side closes or the destructor
// signals the stop pipe.
class CLossyProxy
{
public:
    // If any socket, bind, listen or the pipe fails, the constructor returns early, no thread
    // starts and Port stays 0.
    CLossyProxy(int iServerPort, int iDropEvery) : m_iServerPort(iServerPort), m_iDropEvery(iDropEvery)
    {
        sockaddr_in addr = Loopback(0);
        m_fdListen = socket(AF_INET, SOCK_STREAM, 0);
        m_fdUdp = socket(AF_INET, SOCK_DGRAM, 0);
        if (bind(m_fdListen, (sockaddr*)&addr, sizeof addr) != 0 || listen(m_fdListen, 1) != 0 ||
            bind(m_fdUdp, (sockaddr*)&addr, sizeof addr) != 0 || pipe(m_stop) != 0)
            return;
        m_iPort = PortOf(m_fdListen);
        m_iUdpPort = PortOf(m_fdUdp);
        // The thread starts last, so Run sees the descriptors and ports already set.
        m_thread = std::thread([this] { Run(); });
    }
    ~CLossyProxy()
    {
        if (m_thread.joinable()) {
            (void)!write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_fdListen, m_fdUdp, m_fdClient, m_fdServer, m_stop[0], m_stop[1]})
            if (fd >= 0)
                close(fd);
    }
    CLossyProxy(const CLossyProxy&) = delete;
    CLossyProxy& operator=(const CLossyProxy&) = delete;

    int Port() const { return m_iPort; }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons((unsigned short)port);
        return a;
    }
    static int PortOf(int fd)
    {
        sockaddr_in a = {};
        socklen_t len = sizeof a;
        getsockname(fd, (sockaddr*)&a, &len);
        return ntohs(a.sin_port);
    }
    static bool SendAll(int fd, const std::string& s)
    {
        return s.empty() || send(fd, s.data(), s.size(), MSG_NOSIGNAL) == (ssize_t)s.size();
    }
    // One counter covers both interleaved and UDP RTP packets; with m_iDropEvery 3, packets 3, 6,
    // 9 and so on are dropped.
    bool Drop() { return ++m_iRtp % m_iDropEvery == 0; }

    // Client to camera: whole requests, with the client's port pair swapped for ours.
    bool FromClient(std::string& pending)
    {
        size_t end;
        // Only complete requests, ending in a blank line, are forwarded; a partial one stays in
        // pending until more bytes arrive.
        while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
            std::string request = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            const size_t at = request.find("client_port=");
            if (at != std::string::npos) {
                // atoi stops at the '-', so this keeps the first number of the pair, the client's
                // RTP port, where UDP packets are sent later.
                m_iClientRtp = atoi(request.c_str() + at + 12);
                const size_t stop = request.find_first_of(";\r", at);
                // Replaces up to the next ';' or CR, so "client_port=5000-5001;" with our UDP port
                // 40000 reaches the camera as "client_port=40000-40001;".
                request.replace(
                    at, stop - at, "client_port=" + std::to_string(m_iUdpPort) + "-" + std::to_string(m_iUdpPort + 1));
            }
            if (!SendAll(m_fdServer, request))
                return false;
        }
        return true;
    }
    // Camera to client: answers whole (header and body), frames one by one.
    bool FromServer(std::string& pending)
    {
        for (;;) {
            // An interleaved frame is '$', a channel byte, a 16-bit big-endian length, then the
            // payload.
            if (!pending.empty() && pending[0] == '$') {
                if (pending.size() < 4)
                    return true;
                // For example, length bytes 0x01 0x2C give 4 + 300 = 304 bytes; fewer than that
                // buffered means wait for more.
                const size_t n = 4 + ((unsigned char)pending[2] << 8 | (unsigned char)pending[3]);
                if (pending.size() < n)
                    return true;
                // Only channel 0 counts as RTP; frames on other channels always pass and never
                // advance the drop counter.
                const bool rtp = pending[1] == 0;
                if (!(rtp && Drop()) && !SendAll(m_fdClient, pending.substr(0, n)))
                    return false;
                pending.erase(0, n);
                continue;
            }
            const size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos)
                return true;
            size_t n = end + 4;
            const size_t length = pending.find("Content-Length:");
            // A Content-Length counts only if it lies inside this message's header; its value is
            // added so header and body are sent together.
            if (length != std::string::npos && length < end)
                n += (size_t)atoi(pending.c_str() + length + 15);
            if (pending.size() < n)
                return true;
            if (!SendAll(m_fdClient, pending.substr(0, n)))
                return false;
            pending.erase(0, n);
        }
    }
    void Run()
    {
        pollfd p[2] = {{m_fdListen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // A stop signal before any client connects ends the thread without contacting the camera.
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            return;
        m_fdClient = accept(m_fdListen, nullptr, nullptr);
        m_fdServer = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in server = Loopback(m_iServerPort);
        if (connect(m_fdServer, (const sockaddr*)&server, sizeof server) != 0)
            return;
        std::string up, down;
        for (;;) {
            pollfd f[4] = {
                {m_fdClient, POLLIN, 0}, {m_fdServer, POLLIN, 0}, {m_fdUdp, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(f, 4, -1) <= 0 || (f[3].revents & POLLIN))
                return;
            char buf[65536];
            // Index 0 is the client (bytes go up), index 1 the camera (bytes go down); a hangup or
            // error also leads to recv, whose 0 or negative result ends the relay.
            for (int i = 0; i < 2; i++) {
                if (!(f[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = recv(f[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                std::string& pending = i == 0 ? up : down;
                pending.append(buf, (size_t)n);
                if (!(i == 0 ? FromClient(up) : FromServer(down)))
                    return;
            }
            if (f[2].revents & POLLIN) {
                const ssize_t n = recv(m_fdUdp, buf, sizeof buf, 0);
                // UDP RTP is forwarded only after a SETUP has supplied the client's port;
                // datagrams before that are discarded without being counted.
                if (n > 0 && m_iClientRtp > 0 && !Drop()) {
                    const sockaddr_in to = Loopback(m_iClientRtp);
                    sendto(m_fdUdp, buf, (size_t)n, 0, (const sockaddr*)&to, sizeof to);
                }
            }
        }
    }

    int m_iServerPort, m_iDropEvery;
    int m_fdListen = -1, m_fdUdp = -1, m_fdClient = -1, m_fdServer = -1, m_stop[2] = {-1, -1};
    // m_iPort is the TCP port clients connect to, m_iUdpPort the RTP port written into SETUP, and
    // m_iClientRtp the client's RTP port from its latest SETUP.
    int m_iPort = 0, m_iUdpPort = 0, m_iClientRtp = 0;
    int m_iRtp = 0;  // RTP packets seen
    std::thread m_thread;
};
