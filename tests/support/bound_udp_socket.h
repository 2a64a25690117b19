// A UDP socket on 127.0.0.1 at a free port, for tests that play a peer of
// the remote-access datagrams by hand.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdint.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

// A UDP socket on 127.0.0.1 at a free port.
struct CBoundSocket
{
    CBoundSocket()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof addr;
        if (fd < 0 || bind(fd, (sockaddr*)&addr, sizeof addr) != 0 || getsockname(fd, (sockaddr*)&addr, &n) != 0)
            ADD_FAILURE() << "no loopback UDP socket";
    }
    // Hands the descriptor to a link, which closes it.
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
    ~CBoundSocket()
    {
        if (fd >= 0)
            close(fd);
    }
    bool SendTo(const sockaddr_in& to, const std::vector<uint8_t>& b) const
    {
        return sendto(fd, b.data(), b.size(), 0, (const sockaddr*)&to, sizeof to) == (ssize_t)b.size();
    }
    // The next datagram within ms, or an empty one.
    std::vector<uint8_t> Receive(int ms) const
    {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return {};
        uint8_t buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::vector<uint8_t>(buf, buf + n) : std::vector<uint8_t>();
    }

    int fd = -1;
    sockaddr_in addr {};
};
