// CRTSP: relayed reception. The controller relays the camera's RTP to the
// viewer over a UDP path prepared for it; the viewer keeps the path open with
// probes until data flows, then reports what it receives.
#include <string.h>
#include <sys/socket.h>

#include <atomic>

#include "rtsp.h"
#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"

namespace {

const unsigned char ZERO_PROBE[CRTSP::RELAY_REPORT_BYTES] = {};

void Put32LE(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// Without the relay framing: straight to the address in the first half of
// the source path (a direct path).
int SendDirect(int hSocket, const unsigned char* pData, int n, const unsigned char*, const unsigned char* pSourcePath)
{
    sockaddr_in to;
    memcpy(&to, pSourcePath, sizeof to);
    return sendto(hSocket, pData, (size_t)n, MSG_NOSIGNAL, (const sockaddr*)&to, sizeof to) == n;
}

std::atomic<CRTSP::RELAY_SEND> g_pRelaySend {SendDirect};

}  // namespace

void CRTSP::SetRelaySender(RELAY_SEND pSend) { g_pRelaySend = pSend ? pSend : SendDirect; }

void CRTSP::SendRelay(const unsigned char* pData, int n)
{
    if (!g_pRelaySend.load()(m_hRelay, pData, n, m_abyOwnPath, m_abySourcePath))
        RVLog(RV_LOG_DEBUG, "RTSP: a relay datagram of %d bytes was not sent", n);
}

void CRTSP::MakeRelayReport(unsigned char* pReport)
{
    memset(pReport, 0, RELAY_REPORT_BYTES);
    pReport[0] = 0xFF;
    const uint32_t uNow = RVGetTickCount();
    const uint32_t uElapsed = RVTickDiff(m_uLastRateSample, uNow);
    Put32LE(pReport + 1, uElapsed ? (uint32_t)((uint64_t)m_uRelayBytes * 8 / uElapsed) : 0);
    m_uRelayBytes = 0;
    m_uLastRateSample = uNow;
    Put32LE(pReport + 5, (uint32_t)m_iLastRelaySeq);
    // Loss from the second report on, and only while some packets got through.
    if (m_iRelayReports > 0 && m_iRelayLost < m_iRelaySinceReport) {
        Put32LE(pReport + 9, (uint32_t)(m_iRelayLost * 1000 / m_iRelaySinceReport));
        m_iRelayLost = m_iRelaySinceReport = 0;
    }
    m_iRelayReports++;
}

int CRTSP::FromSource(const sockaddr_in& from) const
{
    // A source path that names an address (a sockaddr_in in its first 16
    // bytes) is where every datagram must come from; others are strays, or
    // someone else's.
    sockaddr_in source;
    memcpy(&source, m_abySourcePath, sizeof source);
    if (source.sin_family != AF_INET || source.sin_port == 0)
        return 1;
    return from.sin_family == AF_INET && from.sin_port == source.sin_port &&
        from.sin_addr.s_addr == source.sin_addr.s_addr;
}

int CRTSP::WaitRelayPacket(unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs)
{
    unsigned char report[RELAY_REPORT_BYTES];
    if (!m_iRelayPackets) {
        SendRelay(ZERO_PROBE, sizeof ZERO_PROBE);
    } else if (RVTickSince(m_uLastIdleReport) > IDLE_REPORT_MS) {
        MakeRelayReport(report);
        SendRelay(report, sizeof report);
        m_uLastIdleReport = RVGetTickCount();
    }
    if (!WaitSocketReadState(m_hRelay, uTimeoutMs, m_fdWake))
        return 0;
    sockaddr_in from = {};
    socklen_t nFrom = sizeof from;
    const ssize_t r = recvfrom(m_hRelay, pBuffer, (size_t)iSize, MSG_DONTWAIT, (sockaddr*)&from, &nFrom);
    if (r <= 0)
        return 0;
    if (!FromSource(from)) {
        RVLog(RV_LOG_DEBUG, "RTSP: dropped a datagram from an unexpected sender");
        return 0;
    }
    if (r == RELAY_REPORT_BYTES && memcmp(pBuffer, ZERO_PROBE, RELAY_REPORT_BYTES) == 0) {
        // The relay's echo of a probe.
        if (!m_iRelayPackets)
            SendRelay(ZERO_PROBE, sizeof ZERO_PROBE);
        return 0;
    }
    if (r < 4)
        return 0;
    const int iSeq = (pBuffer[2] << 8) | pBuffer[3];
    if (!m_iRelayPackets)
        m_uLastRelayReport = m_uLastRateSample = RVGetTickCount();
    else if (iSeq != ((m_iLastRelaySeq + 1) & 0xFFFF))
        m_iRelayLost++;
    m_iRelayPackets++;
    m_iRelaySinceReport++;
    m_iLastRelaySeq = iSeq;
    m_uRelayBytes += (uint32_t)r;
    if (RVTickSince(m_uLastRelayReport) > RELAY_REPORT_MS) {
        MakeRelayReport(report);
        SendRelay(report, sizeof report);
        m_uLastRelayReport = RVGetTickCount();
    }
    return (int)r;
}
