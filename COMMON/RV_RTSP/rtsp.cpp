// CRTSP: requests, authentication and session set-up.
#include "rtsp.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <random>

#include "RVThread.h"
#include "httphelp.h"
#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"

namespace {

const char USER_AGENT[] = "User-Agent: TAVO RTP Client";

// The low 16 bits come from the second draw alone; the high 16 are the first draw's low bits XORed
// with the second draw's high bits.
uint32_t NewSSRC()
{
    std::random_device rd;
    return ((uint32_t)rd() << 16) ^ (uint32_t)rd();
}

}  // namespace

CRTSP::CRTSP(const char* pszStreamURL, const char* pszSetupURL, int iTransport, const char* pszUser,
    const char* pszPassword, int iRelaySocket, const unsigned char* pOwnPath, const unsigned char* pSourcePath,
    int fdWake)
    : m_sStreamURL(pszStreamURL ? pszStreamURL : ""),
      m_sSetupURL(pszSetupURL ? pszSetupURL : ""),
      m_sUser(pszUser ? pszUser : ""),
      m_sPassword(pszPassword ? pszPassword : ""),
      m_hSocket(-1),
      m_hRTP(-1),
      m_hRTCP(-1),
      m_hRelay(iRelaySocket),
      m_wLocalPort(0),
      m_iTransport(iTransport),
      m_fdWake(fdWake),
      m_iCSeq(2),
      m_szSession {},
      m_iServerPort(-1),
      m_iChannel(0),
      m_uReportInterval(0),
      m_uSSRC(NewSSRC()),
      m_abySenderSSRC {},
      m_abySenderNTP {},
      m_challenge {},
      m_abyOwnPath {},
      m_abySourcePath {},
      m_iRelayPackets(0),
      m_iRelayLost(0),
      m_iRelaySinceReport(0),
      m_iLastRelaySeq(0),
      m_uRelayBytes(0),
      m_iRelayReports(0)
{
    memset(&m_server, 0, sizeof m_server);
    // Every report and keep-alive clock starts at construction, so the first intervals are
    // measured from here.
    m_uLastKeepAlive = m_uLastReport = RVGetTickCount();
    m_uLastIdleReport = m_uLastRelayReport = m_uLastRateSample = m_uLastReport;
    if (pOwnPath)
        memcpy(m_abyOwnPath, pOwnPath, sizeof m_abyOwnPath);
    if (pSourcePath)
        memcpy(m_abySourcePath, pSourcePath, sizeof m_abySourcePath);
    // With a relay socket nothing is resolved or connected; Login, GetDescription, InitSession and
    // Stop then return early on m_hRelay.
    if (m_hRelay >= 0)
        return;
    std::string host = m_sStreamURL;
    if (host.compare(0, 7, "rtsp://") == 0)
        host.erase(0, 7);
    const size_t slash = host.find('/');
    // m_hSocket stays -1 here, so every later exchange fails at once.
    if (slash == std::string::npos) {
        RVLog(RV_LOG_WARN, "RTSP: no path in the stream URL \"%s\"", m_sStreamURL.c_str());
        return;
    }
    host.resize(slash);
    // Credentials in the URL ("user:password@host") are not ours to use.
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host.erase(0, at + 1);
    if (!ResolveAddress(host.c_str(), &m_server, DEFAULT_PORT)) {
        RVLog(RV_LOG_WARN, "RTSP: cannot resolve \"%s\"", host.c_str());
        return;
    }
    m_hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket call leaves m_hSocket at -1 and skips the connect; a failed connect
    // (time-out, or EINTR once fdWake turned readable) closes the socket.
    if (m_hSocket >= 0 && !ConnectSocket(m_hSocket, &m_server, CONNECT_WAIT_MS, m_fdWake)) {
        RVLog(RV_LOG_INFO, "RTSP: cannot connect to %s (%s)", host.c_str(), strerror(errno));
        CloseTCP();
        return;
    }
    // A server that stops reading must not hold a request's send forever.
    const timeval sendWait = {CONNECT_WAIT_MS / 1000, 0};
    if (m_hSocket >= 0)
        setsockopt(m_hSocket, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
}

CRTSP::~CRTSP()
{
    CloseTCP();
    CloseSocket(m_hRTP);
    CloseSocket(m_hRTCP);
    // Only a port that Init bound is handed back to the pool.
    if (m_wLocalPort)
        FreeRTPPort(m_wLocalPort);
}

void CRTSP::CloseTCP()
{
    if (m_hSocket >= 0)
        close(m_hSocket);
    m_hSocket = -1;
}

int CRTSP::Login()
{
    if (m_hRelay >= 0)
        return 1;
    char szResponse[4096];
    // Succeeds on a 2xx answer, possibly after one authentication round; the answer itself is
    // discarded once Exchange has taken any Content-Base from it.
    return RTSPExchange(m_sStreamURL.c_str(), "OPTIONS", "", szResponse, sizeof szResponse);
}

int CRTSP::GetDescription()
{
    if (m_hRelay >= 0)
        return 1;
    char szResponse[2048];
    return RTSPExchange(m_sStreamURL.c_str(), "DESCRIBE", "Accept: application/sdp", szResponse, sizeof szResponse);
}

int CRTSP::RTSPExchange(const char* pszURL, const char* pszMethod, const char* pszHeaders, char* pResponse, int iSize)
{
    return Exchange(pszURL, pszMethod, pszHeaders ? pszHeaders : "", pResponse, iSize, 0);
}

int CRTSP::Exchange(
    const char* pszURL, const char* pszMethod, const char* pszHeaders, char* pResponse, int iSize, int bRetried)
{
    if (m_hSocket < 0)
        return 0;
    std::string headers = pszHeaders;
    // Once a challenge is parsed, every later request carries an Authorization line computed for
    // its own method.
    if (m_challenge.iAuth != RTSP_AUTH_NONE) {
        // The digest covers the content base once the server named one.
        const char* pszURI = m_sContentBase.empty() ? pszURL : m_sContentBase.c_str();
        char szAuth[REQUEST_MAX];
        if (!BuildAuthorization(
                &m_challenge, m_sUser.c_str(), m_sPassword.c_str(), pszMethod, pszURI, szAuth, sizeof szAuth))
            return 0;
        if (!headers.empty())
            headers += "\r\n";
        headers += szAuth;
    }
    char szRequest[REQUEST_MAX];
    int n;
    // The request is the method line, the CSeq line, the User-Agent line, then any extra headers,
    // each ended by CRLF, and a blank line.
    if (headers.empty())
        n = snprintf(szRequest, sizeof szRequest, "%s %s RTSP/1.0\r\nCSeq: %d\r\n%s\r\n\r\n", pszMethod, pszURL,
            m_iCSeq, USER_AGENT);
    else
        n = snprintf(szRequest, sizeof szRequest, "%s %s RTSP/1.0\r\nCSeq: %d\r\n%s\r\n%s\r\n\r\n", pszMethod, pszURL,
            m_iCSeq, USER_AGENT, headers.c_str());
    // snprintf reports the length it needed, so n at or above the buffer size means the text was
    // cut; nothing is sent then.
    if (n <= 0 || n >= (int)sizeof szRequest) {
        RVLog(RV_LOG_WARN, "RTSP: a %s request does not fit in %d bytes", pszMethod, (int)REQUEST_MAX);
        return 0;
    }
    if (!SendOnce(m_hSocket, szRequest, n)) {
        CloseTCP();
        return 0;
    }
    // CSeq advances only after a send went through, so the retry below carries a new number.
    m_iCSeq++;
    if (!pResponse)
        return 1;
    // A negative result closes the connection as broken; 0 keeps the socket and fails this request
    // only.
    const int iGot = ReadResponse(this, pResponse, iSize, ANSWER_WAIT_MS);
    if (iGot < 0) {
        CloseTCP();
        return 0;
    }
    if (iGot == 0) {
        RVLog(RV_LOG_INFO, "RTSP: no answer to %s", pszMethod);
        return 0;
    }
    const int iStatus = RTSPStatus(pResponse);
    // A 401 or 400 gets one retry, and only while no challenge is set and this call is not already
    // a retry; an unparsable challenge falls back to basic. The retry passes the caller's headers,
    // and the authorization line is added anew inside.
    if (iStatus == 401 || iStatus == 400) {
        if (m_challenge.iAuth != RTSP_AUTH_NONE || bRetried) {
            RVLog(RV_LOG_WARN, "RTSP: %s refused with status %d", pszMethod, iStatus);
            return 0;
        }
        if (!ParseChallenge(pResponse, &m_challenge))
            m_challenge.iAuth = RTSP_AUTH_BASIC;
        return Exchange(pszURL, pszMethod, pszHeaders, pResponse, iSize, 1);
    }
    char szBase[RTSP_VALUE_MAX + 1];
    // Taken from any answer past the authentication check, even a failing one, and used as the
    // digest URI from then on.
    if (Extract(pResponse, "\nContent-Base:", szBase))
        m_sContentBase = szBase;
    if (iStatus < 200 || iStatus >= 300) {
        RVLog(RV_LOG_WARN, "RTSP: %s answered with status %d", pszMethod, iStatus);
        return 0;
    }
    return 1;
}

int CRTSP::Init(const CRTSPProfile*)
{
    // Only a UDP session without a relay needs local ports.
    if (m_iTransport != RTP_TRANSPORT_UDP || m_hRelay >= 0)
        return 1;
    // Another program may hold a port of the pool: the next pairs are tried,
    // the refused ones kept from the pool until then so they are not offered again.
    unsigned short awRefused[BIND_TRIES];
    int nRefused = 0;
    // Each refused port is held back until the loop ends, so GetRTPPort cannot offer it again
    // here; the bound one stays taken in m_wLocalPort.
    while (m_hRTP < 0 && nRefused < BIND_TRIES) {
        const unsigned short wPort = GetRTPPort();
        if (!wPort)
            break;
        if (BindUDP(wPort, &m_hRTP))
            m_wLocalPort = wPort;
        else
            awRefused[nRefused++] = wPort;
    }
    for (int i = 0; i < nRefused; i++)
        FreeRTPPort(awRefused[i]);
    if (m_hRTP < 0)
        return 0;
    // Without an RTCP socket no reports go out; the stream works all the same.
    BindUDP((unsigned short)(m_wLocalPort + 1), &m_hRTCP);
    return 1;
}

int CRTSP::BindUDP(unsigned short wPort, int* phSocket)
{
    int h = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (h < 0)
        return 0;
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(wPort);
    if (bind(h, (sockaddr*)&addr, sizeof addr) != 0) {
        RVLog(RV_LOG_INFO, "RTSP: cannot bind UDP port %d (%s)", wPort, strerror(errno));
        close(h);
        return 0;
    }
    // Video comes in bursts of a whole key frame.
    int iBuffer = 1 << 20;
    setsockopt(h, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof iBuffer);
    *phSocket = h;
    return 1;
}

int CRTSP::InitSession()
{
    // Relayed streams set up no session and send no reports.
    if (m_hRelay >= 0 || m_iTransport == RTP_TRANSPORT_RELAYED) {
        m_uReportInterval = 0;
        return 1;
    }
    if (m_iTransport == RTP_TRANSPORT_INTERLEAVED)
        return SetupAndPlay("Transport: RTP/AVP/TCP;unicast;interleaved=0-1", "Session: %s");
    // UDP needs the port Init bound.
    if (m_iTransport != RTP_TRANSPORT_UDP || !m_wLocalPort)
        return 0;
    char szTransport[128];
    snprintf(szTransport, sizeof szTransport, "Transport: RTP/AVP;unicast;client_port=%d-%d", m_wLocalPort,
        m_wLocalPort + 1);
    return SetupAndPlay(szTransport, "Session: %s\r\nRange: npt=0.000-");
}

int CRTSP::SetupAndPlay(const char* pszTransport, const char* pszPlayHeaders)
{
    char szResponse[4096];
    if (!RTSPExchange(m_sSetupURL.c_str(), "SETUP", pszTransport, szResponse, sizeof szResponse))
        return 0;
    // RTSPExchange already refused non-2xx statuses, so this catches the phrase anywhere in an
    // accepted answer.
    if (strstr(szResponse, "Service Unavailable"))
        return 0;
    // Its result is not checked; a missing SETUP session is the only failure here.
    ParseTransport(szResponse, &m_iServerPort, &m_iChannel);
    if (!ParseSession(szResponse, m_szSession)) {
        RVLog(RV_LOG_WARN, "RTSP: SETUP answered without a session");
        return 0;
    }
    char szHeaders[RTSP_VALUE_MAX + 64];
    // pszPlayHeaders is a format with one %s, filled with the session identifier.
    snprintf(szHeaders, sizeof szHeaders, pszPlayHeaders, m_szSession);
    if (!RTSPExchange(m_sStreamURL.c_str(), "PLAY", szHeaders, szResponse, sizeof szResponse))
        return 0;
    // A missing, zero or negative RTCP-Interval leaves m_uReportInterval at 0; both clocks restart
    // at PLAY.
    const int iInterval = ExtractInt(szResponse, "\nRTCP-Interval:", 0);
    m_uReportInterval = iInterval > 0 ? (unsigned int)iInterval : 0;
    m_uLastKeepAlive = m_uLastReport = RVGetTickCount();
    return 1;
}

int CRTSP::Stop()
{
    // Returns 0 for a relay, a closed socket or no session. The TEARDOWN answer is ignored and the
    // session cleared anyway, so a second Stop returns 0.
    if (m_hRelay >= 0 || m_hSocket < 0 || !m_szSession[0])
        return 0;
    char szHeaders[RTSP_VALUE_MAX + 16];
    snprintf(szHeaders, sizeof szHeaders, "Session: %s", m_szSession);
    char szResponse[1024];
    RTSPExchange(m_sStreamURL.c_str(), "TEARDOWN", szHeaders, szResponse, sizeof szResponse);
    m_szSession[0] = 0;
    return 1;
}

int CRTSP::RecvMore(unsigned char* p, int n, unsigned int uMs)
{
    if (m_hSocket < 0)
        return -1;
    // Results: bytes read when above 0; 0 for a time-out, a wake or nothing ready; -1 for a closed
    // socket, a peer that ended the stream or a receive error.
    if (!WaitSocketReadState(m_hSocket, uMs, m_fdWake))
        return 0;
    ssize_t r;
    do {
        r = recv(m_hSocket, p, (size_t)n, MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r > 0)
        return (int)r;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    return -1;
}

unsigned int CRTSP::Now() { return RVGetTickCount(); }

void CRTSP::WaitForWake(unsigned int uMs)
{
    // A wake descriptor that stays readable until cleared makes this return at once on every call.
    if (m_fdWake >= 0) {
        pollfd p = {m_fdWake, POLLIN, 0};
        poll(&p, 1, (int)uMs);
    } else {
        Sleep(uMs);
    }
}
