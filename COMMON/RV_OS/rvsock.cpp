#include "rvsock.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rvstring.h"
#include "rvtick.h"

namespace {

// poll rather than select: descriptors above FD_SETSIZE must not overrun an fd_set.
// A readable fdWake (-1: none) ends the wait early with 0.
int WaitSocketState(int fd, unsigned int ms, short events, int fdWake)
{
    if (fd < 0)
        return 0;
    const uint32_t start = RVGetTickCount();
    unsigned int left = ms;
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {fdWake, POLLIN, 0}};
        int r = poll(p, fdWake >= 0 ? 2 : 1, left > (unsigned int)INT_MAX ? INT_MAX : (int)left);
        if (r > 0)
            return (p[0].revents & (events | POLLERR | POLLHUP)) ? 1 : 0;
        if (r == 0 || errno != EINTR)
            return 0;
        // Interrupted by a signal: wait only for what remains of the time-out.
        uint32_t spent = RVTickSince(start);
        if (spent >= ms)
            return 0;
        left = ms - spent;
    }
}

int SetFlag(int fd, bool on)
{
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return 0;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0 ? 1 : 0;
}

// Reads a run of 1..maxDigits decimal digits at *pp whose value is at most max.
// Leaves *pp after the digits. 0 if there is no digit, too many or too large.
int ReadNumber(const char** pp, int maxDigits, unsigned int max, unsigned int* value)
{
    const char* p = *pp;
    unsigned int v = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (++n > maxDigits)
            return 0;
        v = v * 10 + (unsigned int)(*p - '0');
        p++;
    }
    if (n == 0 || v > max)
        return 0;
    *pp = p;
    *value = v;
    return 1;
}

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

}  // namespace

int WaitSocketReadState(int fd, unsigned int ms, int fdWake) { return WaitSocketState(fd, ms, POLLIN, fdWake); }

int WaitSocketWriteState(int fd, unsigned int ms, int fdWake) { return WaitSocketState(fd, ms, POLLOUT, fdWake); }

int SetNonBlocking(int fd) { return SetFlag(fd, true); }

int SetBlocking(int fd) { return SetFlag(fd, false); }

int TCPRoundTripUs(int hSocket)
{
    if (hSocket < 0)
        return -1;
    tcp_info info;
    socklen_t n = sizeof info;
    memset(&info, 0, sizeof info);
    if (getsockopt(hSocket, IPPROTO_TCP, TCP_INFO, &info, &n) != 0 ||
        n < offsetof(tcp_info, tcpi_rtt) + sizeof info.tcpi_rtt)
        return -1;
    return info.tcpi_state == TCP_ESTABLISHED ? (int)info.tcpi_rtt : -1;
}

void CloseSocket(int fd)
{
    if (fd < 0)
        return;
    shutdown(fd, SHUT_RD);
    close(fd);
}

void SetIP(unsigned int ip, sockaddr_in* addr) { memcpy(&addr->sin_addr.s_addr, &ip, 4); }

void SetIPV4(in_addr* addr, unsigned int ip) { memcpy(&addr->s_addr, &ip, 4); }

unsigned int GetIP(const sockaddr_in* addr)
{
    unsigned int ip;
    memcpy(&ip, &addr->sin_addr.s_addr, 4);
    return ip;
}

int IsAddress(const char* text)
{
    if (text == nullptr)
        return 0;
    int dots = 0;
    for (const char* p = text; *p; p++) {
        if (*p != '.')
            continue;
        if (p == text || p[-1] < '0' || p[-1] > '9')
            return 0;
        dots++;
    }
    return dots == 3 ? 1 : 0;
}

int IsAddress(CRVString text) { return IsAddress((const char*)(char*)text); }

int ParseAddress(const char* text, const char* key, unsigned char* a, unsigned char* b, unsigned char* c,
    unsigned char* d, unsigned short* port)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    if (key != nullptr && *key != '\0') {
        p = strstr(text, key);
        if (p == nullptr)
            return 0;
        p += strlen(key);
    }

    unsigned int octet[4];
    for (int i = 0; i < 3; i++) {
        if (!ReadNumber(&p, 3, 255, &octet[i]) || *p != '.')
            return 0;
        p++;
    }
    if (!ReadNumber(&p, 3, 255, &octet[3]))
        return 0;

    unsigned int portValue = 0;
    if (port != nullptr) {
        if (*p != ':')
            return 0;
        p++;
        if (!ReadNumber(&p, 5, 65535, &portValue))
            return 0;
    }
    if (!IsLineEnd(*p))
        return 0;

    if (a)
        *a = (unsigned char)octet[0];
    if (b)
        *b = (unsigned char)octet[1];
    if (c)
        *c = (unsigned char)octet[2];
    if (d)
        *d = (unsigned char)octet[3];
    if (port)
        *port = (unsigned short)portValue;
    return 1;
}

// A timed connect puts the socket back into blocking mode afterwards: a send
// is one blocking send, and on a non-blocking socket a full send buffer would
// cut a message short and drop the link.
int ConnectSocket(int hSocket, const sockaddr_in* pAddr, unsigned int ms, int fdWake)
{
    const sockaddr* pSA = reinterpret_cast<const sockaddr*>(pAddr);
    if (ms == 0)
        return connect(hSocket, pSA, sizeof *pAddr) == 0;

    if (!SetNonBlocking(hSocket))
        return 0;
    if (connect(hSocket, pSA, sizeof *pAddr) != 0) {
        if (errno != EINPROGRESS)
            return 0;
        if (!WaitSocketWriteState(hSocket, ms, fdWake)) {
            pollfd woken = {fdWake, POLLIN, 0};
            errno = (fdWake >= 0 && poll(&woken, 1, 0) > 0) ? EINTR : ETIMEDOUT;
            return 0;
        }
        // Writable also means "failed": the outcome is in SO_ERROR.
        int iError = 0;
        socklen_t nLen = sizeof iError;
        if (getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &iError, &nLen) != 0)
            return 0;
        if (iError != 0) {
            errno = iError;
            return 0;
        }
    }
    return SetBlocking(hSocket);
}

// One send of n bytes that does not raise SIGPIPE when the peer has gone; a
// signal that interrupts it before anything went is not a failure of the link.
int SendOnce(int hSocket, const void* pData, int n)
{
    ssize_t r;
    do {
        r = send(hSocket, pData, (size_t)n, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r == n;
}
