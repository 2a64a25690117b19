/*
 * Makes close-on-exec IPv4 sockets with SO_REUSEADDR, bound to uIP or to loopback. getsockname
 * reports the bound port, so port 0 returns the kernel's pick. Stream sockets listen with a
 * backlog of 16, and any failure closes the socket.
 */
#include "sim_bind.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

int SimBindSocket(int iType, uint32_t uIP, unsigned short wPort, unsigned short* pwBound)
{
    const int fd = socket(AF_INET, iType | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int iOn = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = uIP ? uIP : htonl(INADDR_LOOPBACK);
    a.sin_port = htons(wPort);
    socklen_t n = sizeof a;
    if (bind(fd, (sockaddr*)&a, sizeof a) != 0 || getsockname(fd, (sockaddr*)&a, &n) != 0 ||
        (iType == SOCK_STREAM && listen(fd, 16) != 0)) {
        close(fd);
        return -1;
    }
    *pwBound = ntohs(a.sin_port);
    return fd;
}
