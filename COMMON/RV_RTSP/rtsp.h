// CRTSP: pulls one RTP stream from a camera (any RTSP/1.0 server).
//
// Used by one stream thread from construction to destruction:
//   construct -> Connected -> Login -> GetDescription -> Init -> InitSession
//   -> WaitNextPacket ... -> Stop -> destroy.
// Any failed step ends the session. RTP comes over a UDP port pair
// (transport 0), interleaved in the RTSP connection (1), or from a relay
// socket the caller prepared (2: no RTSP at all). Basic or Digest
// authentication is answered once when a request is challenged; receiver
// reports go out when the server asks for them, and a keep-alive every 30 s.
//
// Every wait is bounded, and also ends at once when the wake descriptor (a
// CRVWakeup's, SetWakeFd) becomes readable: another thread stops a stream
// that hangs on a stalled server by waking it.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <string>

#include "rtsp_data.h"
#include "rtsp_io.h"
#include "rtsp_parse.h"

class CRTSP : private CRTSPSource
{
public:
    enum {
        DEFAULT_PORT = 554,
        REQUEST_MAX = 1024,      // a whole request, headers included
        ANSWER_WAIT_MS = 5000,   // for the first bytes of a response
        KEEPALIVE_MS = 30000,    // GET_PARAMETER while streaming
        CONNECT_WAIT_MS = 5000,  // for the TCP connection
        FIRST_RTP_PORT = 4232,   // the local port pool: even ports from here
        MAX_PORTS = 64,
        BIND_TRIES = 8,           // port pairs tried when binding fails
        RELAY_REPORT_BYTES = 16,  // relay probes and reports
        RELAY_REPORT_MS = 1500,   // while data flows
        IDLE_REPORT_MS = 5000,    // while it does not
    };

    // Sends one datagram along a relayed stream's paths (the two 32-byte
    // descriptors); 1 when sent. The remote-access layer installs its relay
    // framing here; until then datagrams go straight to the address in the
    // first 16 bytes of the source path (a sockaddr_in).
    typedef int (*RELAY_SEND)(int hSocket, const unsigned char* pData, int n, const unsigned char* pOwnPath,
        const unsigned char* pSourcePath);
    static void SetRelaySender(RELAY_SEND pSend);
    // How often a streaming session sends its keep-alive (KEEPALIVE_MS
    // unless a test wants it sooner).
    void SetKeepAliveInterval(unsigned int uMs) { m_uKeepAliveMs = uMs; }

    // Copies the arguments. Without a relay socket (-1) it connects a TCP
    // socket to the host of the stream URL ("rtsp://" optional, the host ends
    // at the first '/', default port 554); a failed connect leaves it
    // unconnected. The path descriptors (32 bytes each) are kept for the
    // relay.
    CRTSP(const char* pszStreamURL, const char* pszSetupURL, int iTransport, const char* pszUser,
        const char* pszPassword, int iRelaySocket = -1, const unsigned char* pOwnPath = nullptr,
        const unsigned char* pSourcePath = nullptr, int fdWake = -1);
    // Closes every socket and returns the RTP port to the pool.
    ~CRTSP() override;

    CRTSP(const CRTSP&) = delete;
    CRTSP& operator=(const CRTSP&) = delete;

    int Connected() const { return m_hRelay >= 0 || m_hSocket >= 0; }
    // OPTIONS and DESCRIBE on the stream URL.
    int Login();
    int GetDescription();
    // Transport 0: a local port pair from the pool and its two UDP sockets.
    int Init(const CRTSPProfile* pProfile);
    // SETUP and PLAY.
    int InitSession();
    // Copies the next RTP packet into pBuffer: its length, or 0 when none came
    // within uTimeoutMs (or the connection is gone).
    int WaitNextPacket(unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs);
    // TEARDOWN; its response is read and ignored.
    int Stop();

    // One request and, with a buffer, its response (zero-terminated). 1 on success.
    int RTSPExchange(const char* pszURL, const char* pszMethod, const char* pszHeaders, char* pResponse, int iSize);

    // The local port pool, shared by every stream of the process.
    static unsigned short GetRTPPort();
    static void FreeRTPPort(unsigned short wPort);

    // What the session learned, for its owner and for tests.
    const char* SessionID() const { return m_szSession; }
    int ServerRTPPort() const { return m_iServerPort; }
    int Channel() const { return m_iChannel; }
    unsigned int ReportInterval() const { return m_uReportInterval; }
    unsigned short LocalRTPPort() const { return m_wLocalPort; }
    int Auth() const { return m_challenge.iAuth; }
    const std::string& ContentBase() const { return m_sContentBase; }
    uint32_t ReporterSSRC() const { return m_uSSRC; }

private:
    int Exchange(
        const char* pszURL, const char* pszMethod, const char* pszHeaders, char* pResponse, int iSize, int bRetried);
    int SetupAndPlay(const char* pszTransport, const char* pszPlayHeaders);
    int BindUDP(unsigned short wPort, int* phSocket);
    void ReadSenderReport();
    void SendReceiverReport();
    void DrainTCP();
    void CloseTCP();
    void WaitForWake(unsigned int uMs);
    int WaitRelayPacket(unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs);
    // 1 when a relayed datagram's sender is the source path's address (or
    // the path names none).
    int FromSource(const sockaddr_in& from) const;
    void SendRelay(const unsigned char* pData, int n);
    void MakeRelayReport(unsigned char* pReport);

    // CRTSPSource over the TCP socket.
    int RecvMore(unsigned char* p, int n, unsigned int uMs) override;
    unsigned int Now() override;

    std::string m_sStreamURL, m_sSetupURL, m_sUser, m_sPassword, m_sContentBase;
    sockaddr_in m_server;
    int m_hSocket;  // RTSP over TCP; -1 when not connected
    int m_hRTP, m_hRTCP, m_hRelay;
    unsigned short m_wLocalPort;
    int m_iTransport;
    int m_fdWake;
    int m_iCSeq;
    char m_szSession[RTSP_VALUE_MAX + 1];
    int m_iServerPort;
    int m_iChannel;
    unsigned int m_uReportInterval;  // ms; 0 = never
    uint32_t m_uSSRC;                // ours, fixed for the object's life
    unsigned char m_abySenderSSRC[4];
    unsigned char m_abySenderNTP[4];
    RTSP_CHALLENGE m_challenge;
    unsigned int m_uLastKeepAlive, m_uLastReport;
    unsigned int m_uKeepAliveMs = KEEPALIVE_MS;
    unsigned char m_abyOwnPath[32], m_abySourcePath[32];
    // Relayed reception.
    unsigned int m_uLastIdleReport, m_uLastRelayReport, m_uLastRateSample;
    int m_iRelayPackets;      // received in all
    int m_iRelayLost;         // since the last report that carried a loss figure
    int m_iRelaySinceReport;  // likewise
    int m_iLastRelaySeq;
    uint32_t m_uRelayBytes;  // since the last rate sample
    int m_iRelayReports;
};
