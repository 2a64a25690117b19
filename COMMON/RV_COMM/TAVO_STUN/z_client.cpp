// The connection object: links, traffic, direct and relayed TCP connections.
#include "z_client.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rudp_client.h"
#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"
#include "server_pool.h"

namespace {

// Every TCP link to a controller starts with these 21 bytes (no terminator).
const char kConnectPrimer[] = "CONNECTSERVERHOST\r\n\r\n";
// Passed as the length to SendOnce so the terminating NUL of kConnectPrimer is never sent; the
// static_assert below stops the build if the text and this count drift apart.
const int kConnectPrimerSize = 21;
static_assert(sizeof kConnectPrimer == kConnectPrimerSize + 1, "primer is 21 bytes");

// SOCK_CLOEXEC keeps the descriptor out of programs started with exec; the TCP links opened in
// this file all come from here.
int NewTCPSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

}  // namespace

CZConnection::CZConnection(int iClientNumber, const char* pszServerPoolPath)
    : m_iClientNumber(iClientNumber),
      m_pRUDPClient(nullptr),
      m_hSocket(-1),
      m_pServerPool(nullptr),
      m_iLastError(0),
      m_pAbort(nullptr)
{
    // The pool is usable after construction either way: an unreadable list file falls back to the
    // built-in defaults, and the checksum covers whichever list was loaded.
    m_pServerPool = new CServerPool(pszServerPoolPath);
    if (!m_pServerPool->Read())
        m_pServerPool->LoadDefault();
    m_pServerPool->CalcCheckSum();
    m_pServerPool->LOG();
    LOGI("CZConnection: client %d, server pool file %s", iClientNumber,
        pszServerPoolPath ? pszServerPoolPath : "(none)");
}

CZConnection::~CZConnection()
{
    CloseConnection();
    delete m_pServerPool;
}

void CZConnection::Report(CConnectionListener* pListener, const char* pszFormat, ...)
{
    // vsnprintf always terminates szText, so a status longer than 255 characters is cut rather
    // than overrun.
    char szText[256];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    LOGI("status: %s", szText);
    if (pListener)
        pListener->OnStatusChanged(szText);
}

void CZConnection::AdoptSocket(int hSocket)
{
    // Both kinds of link are dropped first, so at most one exists afterwards; any negative handle
    // is stored as -1, the value every other method tests.
    CloseConnection();
    m_hSocket = hSocket < 0 ? -1 : hSocket;
}

// ---------------------------------------------------------------------------
// Connecting

int CZConnection::CreateDirectConnection(const sockaddr_in* pAddr, unsigned int ms)
{
    RV_ASSERT(pAddr);
    if (!pAddr)
        return RUDP_RESULT_CANT_CONNECT;

    int hSocket = NewTCPSocket();
    if (hSocket < 0) {
        LOGE("CreateDirectConnection: no socket (errno %d)", errno);
        return RUDP_RESULT_NETWORK_ERROR;
    }
    if (!ConnectSocket(hSocket, pAddr, ms)) {
        // errno is saved before CloseSocket runs, which may change it, so LastError reports the
        // connect failure itself.
        m_iLastError = errno;
        LOGE("CreateDirectConnection: connect failed (errno %d)", errno);
        CloseSocket(hSocket);
        return RUDP_RESULT_CANT_CONNECT;
    }
    // The socket is adopted only after the primer has gone out, so a half-opened link never
    // replaces a working one.
    if (!SendOnce(hSocket, kConnectPrimer, kConnectPrimerSize)) {
        m_iLastError = errno;
        LOGE("CreateDirectConnection: primer not sent");
        CloseSocket(hSocket);
        return RUDP_RESULT_CANT_CONNECT;
    }
    // An earlier link would otherwise leak its descriptor here.
    AdoptSocket(hSocket);
    LOGI("CreateDirectConnection: connected");
    return RUDP_RESULT_OK;
}

int CZConnection::CreateDirectConnection(int hSocket)
{
    AdoptSocket(hSocket);
    // AdoptSocket turned any negative handle into -1 after closing the old link, so -1 or -5 both
    // give RUDP_RESULT_NO_CONTROLLER with nothing connected.
    return m_hSocket == -1 ? RUDP_RESULT_NO_CONTROLLER : RUDP_RESULT_OK;
}

int CZConnection::CreateRemoteTURNConnection(const sockaddr_in* pServer, int iPort, unsigned int uSID)
{
    RV_ASSERT(pServer && iPort > 0 && iPort <= 0xFFFF);
    if (!pServer || iPort <= 0 || iPort > 0xFFFF)
        return RUDP_RESULT_NO_SERVER_RESPONSE;

    // A copy, so the caller's address keeps its port; only the IPv4 address is reused, with family
    // and port overwritten.
    sockaddr_in relay = *pServer;
    relay.sin_family = AF_INET;
    relay.sin_port = htons((unsigned short)iPort);

    int hSocket = NewTCPSocket();
    if (hSocket < 0)
        return RUDP_RESULT_NO_SERVER_RESPONSE;
    // Least significant byte first whatever the host order: uSID 0x01020304 goes out as 04 03 02
    // 01.
    unsigned char abySID[4] = {
        (unsigned char)uSID, (unsigned char)(uSID >> 8), (unsigned char)(uSID >> 16), (unsigned char)(uSID >> 24)};
    // A timeout of 0 makes the connect blocking; failing either step closes only the new socket
    // and leaves the current link as it was.
    if (!ConnectSocket(hSocket, &relay, 0) || !SendOnce(hSocket, abySID, sizeof abySID)) {
        LOGE("CreateRemoteTURNConnection: relay failed (errno %d)", errno);
        CloseSocket(hSocket);
        return RUDP_RESULT_NO_SERVER_RESPONSE;
    }
    // From here the relay passes the stream through unchanged.
    AdoptSocket(hSocket);
    return RUDP_RESULT_OK;
}

// ---------------------------------------------------------------------------
// Traffic. Each operation serves the reliable-UDP link first, when there is one.

int CZConnection::Send(const void* pData, int n, SEND_CTX eCtx)
{
    // Over reliable UDP the link's own return value passes through and eCtx reaches it; only the
    // TCP path maps to 1 or 0.
    if (m_pRUDPClient)
        return m_pRUDPClient->SendUDP(pData, n, eCtx);
    if (m_hSocket == -1)
        return 0;
    RV_ASSERT(n >= 0 && (pData || n == 0));
    if (n < 0 || (!pData && n != 0))
        return 0;
    // A failed send drops the TCP link, so the next IsConnected returns 0 and a later Recv returns
    // 0.
    if (SendOnce(m_hSocket, pData, n))
        return 1;
    m_iLastError = errno;
    LOGE("Send: %d bytes failed (errno %d), closing", n, errno);
    CloseSocket(m_hSocket);
    m_hSocket = -1;
    return 0;
}

int CZConnection::Recv(void* pBuffer, int nSize)
{
    if (m_pRUDPClient)
        return m_pRUDPClient->RecvUDP(pBuffer, nSize);
    if (m_hSocket == -1)
        return 0;
    RV_ASSERT(pBuffer && nSize > 0);
    if (!pBuffer || nSize <= 0)
        return -1;  // a count of 0 would read as "peer closed"
    // An interrupted or would-block read returns negative but keeps the link, so the caller can
    // simply retry.
    ssize_t r = recv(m_hSocket, pBuffer, (size_t)nSize, 0);
    if (r == 0) {
        LOGI("Recv: peer closed");
        CloseSocket(m_hSocket);
        m_hSocket = -1;
    } else if (r < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        // A reset link stays readable: left open, every wait would return at
        // once and the reader would spin until it noticed the end.
        m_iLastError = errno;
        LOGE("Recv: failed (errno %d), closing", errno);
        CloseSocket(m_hSocket);
        m_hSocket = -1;
    }
    return (int)r;
}

int CZConnection::WaitReadState(unsigned int ms)
{
    if (m_pRUDPClient) {
        // The link signals an event, not a descriptor: wait in short slices
        // so that a wake still ends the wait at once.
        const uint32_t uStart = RVGetTickCount();
        for (;;) {
            // The wake descriptor is polled with zero timeout before each slice, so WakeReader
            // ends the wait within about one 50 ms slice.
            if (WaitSocketReadState(m_ReadWake.Fd(), 0))
                return 0;
            const uint32_t uSpent = RVTickSince(uStart);
            // Remaining time, clamped at 0 so it cannot wrap: with ms = 120 the slices are 50, 50
            // and 20, then the check below returns 0.
            const uint32_t uSlice = ms - (uSpent < ms ? uSpent : ms);
            if (m_pRUDPClient->WaitReadState(uSlice < 50 ? uSlice : 50))
                return 1;
            if (RVTickSince(uStart) >= ms)
                return 0;
        }
    }
    if (m_hSocket == -1)
        return 1;
    // Socket and wake descriptor are waited on together, so a wake ends a TCP wait at once.
    return WaitSocketReadState(m_hSocket, ms, m_ReadWake.Fd());
}

int CZConnection::ReadyToSend()
{
    if (m_pRUDPClient)
        return m_pRUDPClient->ReadyToSend();
    if (m_hSocket == -1)
        return 0;
    return WaitSocketWriteState(m_hSocket, 0) ? 1 : 0;
}

int CZConnection::IsConnected()
{
    if (m_pRUDPClient)
        return m_pRUDPClient->IsConnected();
    return m_hSocket != -1;
}

void CZConnection::CloseConnection()
{
    if (m_pRUDPClient) {
        // The pointer is cleared after deletion so the other methods fall back to the TCP checks.
        m_pRUDPClient->Close(1);
        delete m_pRUDPClient;
        m_pRUDPClient = nullptr;
    }
    if (m_hSocket != -1) {
        CloseSocket(m_hSocket);
        m_hSocket = -1;
    }
}
