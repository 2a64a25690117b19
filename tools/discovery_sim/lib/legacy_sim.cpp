/*
 * Simulates the legacy TCP discovery server on one thread. Run accepts connections one at a time,
 * and Serve reads one request frame, sends one reply frame, after which the connection is closed.
 * Serve checks an 8-byte header for message 18003 and a bounded length, and takes the first
 * length-prefixed string as the name. It looks that name up in m_Answers under m_Lock and replies
 * with an 18004 frame. SetAnswer may be called from any thread, before or after Start.
 */
#include "legacy_sim.h"

#include "sim_bind.h"

#include <arpa/inet.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Appends x little-endian, e.g. 7 becomes 07 00 00 00.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; i++)
        v.push_back((uint8_t)(x >> (8 * i)));
}

// Reads n bytes within a few seconds; false on time-out or end of stream.
bool ReadExactly(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        pollfd pf = {fd, POLLIN, 0};
        if (poll(&pf, 1, 3000) <= 0)
            return false;
        const ssize_t r = recv(fd, p, n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

}  // namespace

CLegacySim::CLegacySim() {}

CLegacySim::~CLegacySim() { Stop(); }

int CLegacySim::Start(unsigned short wPort, uint32_t uIP)
{
    if (m_fd >= 0)
        return 0;
    m_fd = SimBindSocket(SOCK_STREAM, uIP, wPort, &m_wPort);
    if (m_fd < 0)
        return 0;
    m_bStop = false;
    m_Thread = std::thread([this] { Run(); });
    return 1;
}

void CLegacySim::Stop()
{
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void CLegacySim::SetAnswer(const std::string& sName, const std::string& sAddress, unsigned short wPort)
{
    CRVHold hold(&m_Lock);
    m_Answers[sName] = {sAddress, wPort};
}

void CLegacySim::Run()
{
    while (!m_bStop) {
        pollfd p = {m_fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // Serving inline means a slow client holds off all others for up to ReadExactly's
            // 3-second waits.
            Serve(fd);
            close(fd);
        }
    }
}

void CLegacySim::Serve(int fd)
{
    uint8_t header[8];
    if (!ReadExactly(fd, header, sizeof header))
        return;
    // Bytes 2 and 3 hold the message type and bytes 4 to 7 the payload length, both little-endian.
    // Bytes 0 and 1 are not read.
    const uint32_t uLength = header[4] | header[5] << 8 | header[6] << 16 | (uint32_t)header[7] << 24;
    // A payload under 4 bytes cannot hold the string length, and one over 1024 is refused before
    // anything is allocated.
    if ((header[2] | header[3] << 8) != 18003 || uLength < 4 || uLength > 1024)
        return;
    std::vector<uint8_t> data(uLength);
    if (!ReadExactly(fd, data.data(), uLength))
        return;
    m_nQueries++;
    // The first packed string: a 32-bit length, then the text.
    const uint32_t uText = data[0] | data[1] << 8 | data[2] << 16 | (uint32_t)data[3] << 24;
    // The text must fit after its 4-byte prefix: a payload of 12 allows up to 8 bytes. strnlen
    // then cuts the name at its first NUL.
    if (uText > uLength - 4)
        return;
    const std::string sName(
        reinterpret_cast<const char*>(data.data() + 4), strnlen((const char*)data.data() + 4, uText));
    std::string sAddress = "0.0.0.0";
    unsigned short wPort = 0;
    {
        CRVHold hold(&m_Lock);
        auto a = m_Answers.find(sName);
        if (a != m_Answers.end()) {
            sAddress = a->second.first;
            wPort = a->second.second;
        }
    }
    std::vector<uint8_t> reply = {1, 0};  // found, a byte not read
    Put32(reply, (uint32_t)sAddress.size());
    reply.insert(reply.end(), sAddress.begin(), sAddress.end());
    while ((reply.size() - 6) % 4)
        reply.push_back(0);
    reply.push_back((uint8_t)wPort);
    reply.push_back((uint8_t)(wPort >> 8));
    reply.push_back(1);  // open
    reply.push_back(0);  // relay
    // The reply frame mirrors the request header: two zero bytes, type 18004 little-endian, then
    // the reply length.
    std::vector<uint8_t> frame = {0, 0, (uint8_t)(18004 & 0xFF), (uint8_t)(18004 >> 8)};
    Put32(frame, (uint32_t)reply.size());
    frame.insert(frame.end(), reply.begin(), reply.end());
    send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}
