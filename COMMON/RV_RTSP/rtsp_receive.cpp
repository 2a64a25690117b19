// CRTSP: receiving RTP, receiver reports and keep-alives.
#include "rtsp.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"

// Housekeeping runs before each wait: it reads any sender report, sends a receiver report when due
// and sends a keep-alive. The result is the byte count of one packet, or 0 on timeout, wake, error
// or a closed stream.
int CRTSP::WaitNextPacket(unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs)
{
    if (!pBuffer || iSize <= 0)
        return 0;
    // Relayed reception skips all the RTSP housekeeping below.
    if (m_hRelay >= 0)
        return WaitRelayPacket(pBuffer, iSize, uTimeoutMs);
    ReadSenderReport();
    // An interval of 0 turns receiver reports off.
    if (m_uReportInterval && RVTickSince(m_uLastReport) > m_uReportInterval)
        SendReceiverReport();
    if (m_hSocket >= 0 && m_szSession[0] && RVTickSince(m_uLastKeepAlive) > m_uKeepAliveMs) {
        // Holds "Session: " plus a value of RTSP_VALUE_MAX characters, the limit of parsed values;
        // snprintf cuts anything longer.
        char szHeaders[RTSP_VALUE_MAX + 16];
        snprintf(szHeaders, sizeof szHeaders, "Session: %s", m_szSession);
        RTSPExchange(m_sStreamURL.c_str(), "GET_PARAMETER", szHeaders, nullptr, 0);
        // Stamped after the exchange, so the next keep-alive comes m_uKeepAliveMs after this one
        // has finished.
        m_uLastKeepAlive = RVGetTickCount();
    }
    if (m_iTransport == RTP_TRANSPORT_UDP && m_hRTP >= 0) {
        // Answers to keep-alives are dropped before each wait, so they never fill the TCP buffer.
        DrainTCP();
        if (!WaitSocketReadState(m_hRTP, uTimeoutMs, m_fdWake))
            return 0;
        // The socket was reported readable, so MSG_DONTWAIT does not block. With UDP, the part of
        // a datagram beyond iSize is lost.
        const ssize_t r = recv(m_hRTP, pBuffer, (size_t)iSize, MSG_DONTWAIT);
        return r > 0 ? (int)r : 0;
    }
    if (m_iTransport == RTP_TRANSPORT_INTERLEAVED && m_hSocket >= 0) {
        const int r = ReadInterleaved(this, m_iChannel, pBuffer, iSize, uTimeoutMs);
        // A negative result means the connection ended. Once TCP is closed, later calls no longer
        // reach this branch.
        if (r < 0) {
            RVLog(RV_LOG_INFO, "RTSP: the server closed the interleaved stream");
            CloseTCP();
            return 0;
        }
        return r;
    }
    // Nothing can arrive: wait out the time (or the wake) so that callers do not spin.
    WaitForWake(uTimeoutMs);
    return 0;
}

// With RTP on UDP, the TCP connection carries only the answers to
// keep-alives: they are read and dropped so they never pile up.
void CRTSP::DrainTCP()
{
    unsigned char scratch[1024];
    while (m_hSocket >= 0 && WaitSocketReadState(m_hSocket, 0)) {
        const ssize_t r = recv(m_hSocket, scratch, sizeof scratch, MSG_DONTWAIT);
        if (r > 0)
            continue;
        // r == 0 is an orderly close. A read that would block or was interrupted keeps the
        // connection.
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            CloseTCP();
        break;
    }
}

void CRTSP::ReadSenderReport()
{
    if (m_hRTCP < 0 || !WaitSocketReadState(m_hRTCP, 0))
        return;
    unsigned char packet[1024];
    const ssize_t r = recv(m_hRTCP, packet, sizeof packet, MSG_DONTWAIT);
    // A sender report: version 2, type 200, and room for the NTP time.
    if (r < 14 || (packet[0] & 0xC0) != 0x80 || packet[1] != 200)
        return;
    // Bytes 4 to 7 hold the sender SSRC. Bytes 10 to 13 are the middle 32 bits of the 64-bit NTP
    // timestamp at bytes 8 to 15.
    memcpy(m_abySenderSSRC, packet + 4, 4);
    memcpy(m_abySenderNTP, packet + 10, 4);
}

void CRTSP::SendReceiverReport()
{
    // Stamped before the checks, so a missing socket or port does not bring a retry on every call.
    m_uLastReport = RVGetTickCount();
    if (m_hRTCP < 0 || m_iServerPort <= 0)
        return;
    // 0x81 is version 2 with one report block. 0xC9 is type 201 (receiver report). A length of 7
    // is 32 bytes / 4 - 1. Bytes not set below stay zero.
    unsigned char report[32] = {0x81, 0xC9, 0x00, 0x07};
    report[4] = (unsigned char)(m_uSSRC >> 24);
    report[5] = (unsigned char)(m_uSSRC >> 16);
    report[6] = (unsigned char)(m_uSSRC >> 8);
    report[7] = (unsigned char)m_uSSRC;
    memcpy(report + 8, m_abySenderSSRC, 4);
    sockaddr_in to = m_server;
    // RTCP goes to the port after the server's RTP port; for example, server_port 6970 sends to
    // 6971.
    to.sin_port = htons((unsigned short)(m_iServerPort + 1));
    sendto(m_hRTCP, report, sizeof report, 0, (const sockaddr*)&to, sizeof to);
}
