// A hand-written RTSP server on 127.0.0.1 for what a real camera will not do:
// challenge OPTIONS, leave out the Session header, answer 503 or garbage,
// stall in the middle of an answer. It takes one connection, reads requests
// (up to the blank line), records them and sends whatever the test's
// responder returns; STALL sends nothing more and waits for the end.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rvcritical.h"

class CFakeRtspServer
{
public:
    // The responder gets each request and its index (0 first).
    typedef std::function<std::string(const std::string& request, int index)> RESPONDER;
    // Returned by a responder: send nothing, ever again.
    static const char* Stall() { return "\x01stall"; }
    // Returned by a responder: close the connection.
    static const char* Close() { return "\x01close"; }

    explicit CFakeRtspServer(RESPONDER responder) : m_responder(std::move(responder))
    {
        m_fdListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fdListen < 0 || bind(m_fdListen, (sockaddr*)&addr, sizeof addr) != 0 || listen(m_fdListen, 1) != 0 ||
            pipe(m_stop) != 0)
            return;
        socklen_t len = sizeof addr;
        getsockname(m_fdListen, (sockaddr*)&addr, &len);
        m_iPort = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CFakeRtspServer()
    {
        if (m_thread.joinable()) {
            (void)!write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_fdListen, m_fdConn, m_stop[0], m_stop[1]})
            if (fd >= 0)
                close(fd);
    }
    CFakeRtspServer(const CFakeRtspServer&) = delete;
    CFakeRtspServer& operator=(const CFakeRtspServer&) = delete;

    int Port() const { return m_iPort; }
    std::string URL(const char* path = "/live") const { return "rtsp://127.0.0.1:" + std::to_string(m_iPort) + path; }
    std::vector<std::string> Requests()
    {
        CRVHold hold(&m_lock);
        return m_requests;
    }

private:
    // Waits for fd to be readable; false when asked to stop.
    bool Wait(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        return poll(p, 2, -1) > 0 && !(p[1].revents & POLLIN);
    }
    void Run()
    {
        if (!Wait(m_fdListen))
            return;
        m_fdConn = accept(m_fdListen, nullptr, nullptr);
        std::string pending;
        for (int index = 0; m_fdConn >= 0;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                char buf[4096];
                if (!Wait(m_fdConn))
                    return;
                const ssize_t n = recv(m_fdConn, buf, sizeof buf, 0);
                if (n <= 0)
                    return;
                pending.append(buf, (size_t)n);
            }
            const std::string request = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            {
                CRVHold hold(&m_lock);
                m_requests.push_back(request);
            }
            const std::string reply = m_responder(request, index++);
            if (reply == Stall()) {
                Wait(m_stop[0]);
                return;
            }
            if (reply == Close()) {
                shutdown(m_fdConn, SHUT_RDWR);
                return;
            }
            if (!reply.empty() && send(m_fdConn, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
                return;
        }
    }

    RESPONDER m_responder;
    int m_fdListen = -1, m_fdConn = -1, m_stop[2] = {-1, -1};
    int m_iPort = 0;
    std::thread m_thread;
    CRVCritical m_lock;
    std::vector<std::string> m_requests;
};

// "RTSP/1.0 <status>\r\nCSeq: <the request's>\r\n<headers>\r\n".
inline std::string Answer(const std::string& request, const std::string& status, const std::string& headers = "")
{
    std::string cseq = "0";
    const size_t at = request.find("CSeq: ");
    if (at != std::string::npos)
        cseq = request.substr(at + 6, request.find("\r\n", at) - at - 6);
    return "RTSP/1.0 " + status + "\r\nCSeq: " + cseq + "\r\n" + headers + "\r\n";
}
