/*
 * Wakes travel through a non-blocking pipe: Wake writes one byte to the write end, Wait and
 * outside pollers watch the read end for readability, and Clear drains it so that later waits
 * block again.
 */
#include "rvwakeup.h"

#include "RVThread.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

CRVWakeup::CRVWakeup()
{
    if (pipe2(m_fd, O_NONBLOCK | O_CLOEXEC) != 0)
        m_fd[0] = m_fd[1] = -1;
}

CRVWakeup::~CRVWakeup()
{
    for (int fd : m_fd)
        if (fd >= 0)
            close(fd);
}

void CRVWakeup::Wake()
{
    if (m_fd[1] < 0)
        return;
    // A full pipe is awake already: the failed write changes nothing.
    const char c = 1;
    ssize_t n = write(m_fd[1], &c, 1);
    (void)n;
}

void CRVWakeup::Clear()
{
    if (m_fd[0] < 0)
        return;
    char buf[64];
    // Stops at the first read that returns 0 or fails; on the non-blocking read end an empty pipe
    // is such a failure.
    while (read(m_fd[0], buf, sizeof buf) > 0) {
    }
}

void CRVWakeup::Wait(unsigned int ms)
{
    if (m_fd[0] < 0) {
        Sleep(ms);
        return;
    }
    pollfd p = {m_fd[0], POLLIN, 0};
    poll(&p, 1, ms > (unsigned int)INT_MAX ? INT_MAX : (int)ms);
}
