/*
 * Answers discovery queries from a loopback UDP socket on a background thread. Start binds the
 * socket, fills the 40-byte answer record once and only then launches Serve, so the thread reads
 * m_abAnswer without a lock. Serve polls in POLL_MS slices, so a Stop request is noticed within
 * about 100 ms. It replies only to 8-byte datagrams that begin with the query code, sending the
 * record back to the sender. Stop raises m_bStop, joins the thread and then closes the socket, so
 * the thread never polls a closed descriptor.
 */
#include "sim_announcer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim_socket.h"
#include "syslocator.h"

namespace {

enum { POLL_MS = 100 };

}  // namespace

CSimAnnouncer::~CSimAnnouncer() { Stop(); }

int CSimAnnouncer::Start(uint16_t wUdpPort, uint16_t wTcpPort, const char* pszName, uint8_t byType, uint8_t bySubType)
{
    // A second Start while already running returns 0 and keeps the first socket and record.
    if (m_fd >= 0)
        return 0;
    m_fd = SimBindLoopback(SOCK_DGRAM, wUdpPort, &m_wPort);
    if (m_fd < 0)
        return 0;

    // The record as a controller sends it: little-endian fields, the address
    // first octet first, the name zero-padded.
    RVT_PINGA answer;
    memset(&answer, 0, sizeof answer);
    answer.dwCode = RVT_PINGA_CODE;
    answer.dwIP = htonl(INADDR_LOOPBACK);
    answer.wPort = wTcpPort;
    answer.byType = byType;
    answer.bySubType = bySubType;
    // The memset zeroes the record, and copying at most size - 1 bytes keeps the last name byte
    // zero, so a long name is cut and still ends in a terminator.
    strncpy(answer.szName, pszName ? pszName : "", sizeof answer.szName - 1);
    memcpy(m_abAnswer, &answer, sizeof m_abAnswer);

    m_bStop = false;
    m_Thread = std::thread(&CSimAnnouncer::Serve, this);
    return 1;
}

void CSimAnnouncer::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void CSimAnnouncer::Serve()
{
    while (!m_bStop) {
        pollfd p = {m_fd, POLLIN, 0};
        // Both a timeout and a poll error go back to the m_bStop check rather than to recvfrom.
        if (poll(&p, 1, POLL_MS) <= 0)
            continue;
        uint8_t query[64];
        sockaddr_in from;
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(m_fd, query, sizeof query, 0, (sockaddr*)&from, &len);
        uint32_t dwCode = 0;
        // A datagram longer than 64 bytes is truncated by recvfrom and reports 64, so it is
        // dropped here like any size other than 8.
        if (n != 8)
            continue;
        memcpy(&dwCode, query, sizeof dwCode);
        if (dwCode != RVT_PING_QUERY)
            continue;
        // Counted first: the viewer may read the answer before sendto returns.
        ++m_iAnswered;
        sendto(m_fd, m_abAnswer, sizeof m_abAnswer, 0, (const sockaddr*)&from, len);
    }
}
