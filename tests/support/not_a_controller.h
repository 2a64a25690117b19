// Loopback TCP servers that are not controllers, for the failure paths of
// connecting: one answers whatever comes like a web server does (and keeps
// the connection open, or closes it), one accepts and never says a word.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "loopback_port.h"

class CNotAController
{
public:
    enum MODE {
        HTTP_400,        // "HTTP/1.1 400 Bad Request" to the first bytes, then open
        HTTP_400_CLOSE,  // the same, then it closes
        SILENT,          // accepts and reads, answers nothing
    };

    explicit CNotAController(MODE eMode) : m_eMode(eMode)
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = LoopbackAddress(0);
        socklen_t n = sizeof a;
        if (m_listen < 0 || bind(m_listen, (sockaddr*)&a, sizeof a) != 0 || listen(m_listen, 8) != 0 ||
            getsockname(m_listen, (sockaddr*)&a, &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CNotAController()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_conns)
            if (fd >= 0)
                close(fd);
        if (m_listen >= 0)
            close(m_listen);
    }
    CNotAController(const CNotAController&) = delete;
    CNotAController& operator=(const CNotAController&) = delete;

    unsigned short Port() const { return m_port; }

private:
    void Run()
    {
        static const char kAnswer[] = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\n"
                                      "Content-Length: 11\r\n\r\nBad Request";
        while (!m_stop) {
            std::vector<pollfd> fds {{m_listen, POLLIN, 0}};
            for (int fd : m_conns)
                fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    m_conns.push_back(fd);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                int& fd = m_conns[i - 1];
                char buf[4096];
                const ssize_t r = recv(fd, buf, sizeof buf, 0);
                if (r > 0 && m_eMode != SILENT)
                    send(fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
                if (r <= 0 || (r > 0 && m_eMode == HTTP_400_CLOSE)) {
                    close(fd);
                    fd = -1;
                }
            }
            m_conns.erase(std::remove(m_conns.begin(), m_conns.end(), -1), m_conns.end());
        }
    }

    MODE m_eMode;
    int m_listen = -1;
    unsigned short m_port = 0;
    std::vector<int> m_conns;  // the server thread's, until it is joined
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
