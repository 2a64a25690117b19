#include "server_pool.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "rvcritical.h"
#include "rvdebug.h"
#include "rvtick.h"
#include "stun_datagram.h"
#include "z_client.h"

namespace {

// Deployment configuration: the name below is a placeholder that a deployment
// replaces with SetDefaultServer.
#define RV_DISCOVERY_DEFAULT_HOST "disco.zviewer.example"
const unsigned short kDefaultPort = 8500;
const char kDefaultName[] = "z!Connect";

CRVCritical* DefaultLock()
{
    static CRVCritical lock;
    return &lock;
}
char g_szDefaultHost[128] = RV_DISCOVERY_DEFAULT_HOST;
unsigned short g_wDefaultPort = kDefaultPort;

void CopyText(char* pszOut, size_t nOut, const char* pszIn, size_t nIn)
{
    const size_t n = nIn < nOut - 1 ? nIn : nOut - 1;
    memcpy(pszOut, pszIn, n);
    pszOut[n] = 0;
}

// The file separates fields by commas and records by line feeds: a text
// from the network must not carry either, or the file would read back as
// other records.
void MakeFieldSafe(char* psz)
{
    for (; *psz; psz++)
        if (*psz == ',' || (unsigned char)*psz < 0x20)
            *psz = '_';
}

// A port written as 1 to 5 decimal digits, 1 to 65535.
int ParsePort(const char* p, const char* pEnd, uint32_t* puPort)
{
    if (p == pEnd || pEnd - p > 5)
        return 0;
    uint32_t v = 0;
    for (; p < pEnd; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        v = v * 10 + (uint32_t)(*p - '0');
    }
    if (v == 0 || v > 65535)
        return 0;
    *puPort = v;
    return 1;
}

}  // namespace

void CServerPool::SetDefaultServer(const char* pszHost, unsigned short wPort)
{
    CRVHold hold(DefaultLock());
    snprintf(g_szDefaultHost, sizeof g_szDefaultHost, "%s", pszHost ? pszHost : RV_DISCOVERY_DEFAULT_HOST);
    g_wDefaultPort = wPort ? wPort : kDefaultPort;
}

CServerPool::CServerPool(const char* pszPath, int bExtended) : m_uCheckSum(0), m_nServers(0), m_bExtended(bExtended)
{
    snprintf(m_szPath, sizeof m_szPath, "%s", pszPath ? pszPath : "");
    memset(m_aServers, 0, sizeof m_aServers);
    LoadDefault();
}

CServerPool::~CServerPool() {}

void CServerPool::LoadDefault()
{
    memset(m_aServers, 0, sizeof m_aServers);
    RVT_SERVER& s = m_aServers[0];
    {
        CRVHold hold(DefaultLock());
        snprintf(s.szHost, sizeof s.szHost, "%s", g_szDefaultHost);
        s.uPort = g_wDefaultPort;
    }
    snprintf(s.szName, sizeof s.szName, "%s", kDefaultName);
    m_nServers = 1;
}

uint32_t CServerPool::CalcCheckSum()
{
    uint32_t uSum = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(m_aServers);
    for (size_t i = 0; i < (size_t)m_nServers * sizeof(RVT_SERVER); i++)
        uSum += p[i];
    m_uCheckSum = uSum;
    return uSum;
}

void CServerPool::LOG()
{
    printf("Server Pool CS:0x%08X\r\n", m_uCheckSum);
    for (int i = 0; i < m_nServers; i++)
        LOGI("server %d: %s %s:%u", i, m_aServers[i].szName, m_aServers[i].szHost, m_aServers[i].uPort);
}

// ---------------------------------------------------------------------------
// The file

int CServerPool::ParseLine(const char* pLine, RVT_SERVER* pServer)
{
    const char* apField[4];
    const char* apEnd[4];
    const int nFields = m_bExtended ? 4 : 3;
    const char* p = pLine;
    for (int i = 0; i < nFields; i++) {
        apField[i] = p;
        // The last field runs to the end of the line; the others to a comma.
        const char* pComma = i < nFields - 1 ? strchr(p, ',') : nullptr;
        if (i < nFields - 1 && !pComma)
            return 0;
        apEnd[i] = pComma ? pComma : p + strlen(p);
        p = apEnd[i] + 1;
    }
    int f = 0;
    if (m_bExtended) {
        CopyText(pServer->szProvider, sizeof pServer->szProvider, apField[0], (size_t)(apEnd[0] - apField[0]));
        f = 1;
    }
    CopyText(pServer->szName, sizeof pServer->szName, apField[f], (size_t)(apEnd[f] - apField[f]));
    CopyText(pServer->szHost, sizeof pServer->szHost, apField[f + 1], (size_t)(apEnd[f + 1] - apField[f + 1]));
    return pServer->szHost[0] != 0 && ParsePort(apField[f + 2], apEnd[f + 2], &pServer->uPort);
}

int CServerPool::ParseText(const char* pText, int nLength)
{
    memset(m_aServers, 0, sizeof m_aServers);
    m_nServers = 0;
    std::string sLine;
    for (int i = 0; i <= nLength && m_nServers < MAX_SERVERS; i++) {
        if (i < nLength && pText[i] != '\n') {
            sLine += pText[i] ? pText[i] : ' ';
            continue;
        }
        // A carriage return directly before the line feed is not part of the line.
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        RVT_SERVER& s = m_aServers[m_nServers];
        memset(&s, 0, sizeof s);
        if (ParseLine(sLine.c_str(), &s))
            m_nServers++;
        else
            memset(&s, 0, sizeof s);
        sLine.clear();
    }
    return m_nServers;
}

int CServerPool::Read()
{
    FILE* f = fopen(m_szPath, "rb");
    if (!f) {
        m_nServers = 0;
        return 0;
    }
    std::string sText(MAX_FILE_BYTES, 0);
    const size_t n = fread(&sText[0], 1, sText.size(), f);
    fclose(f);
    return ParseText(sText.data(), (int)n) > 0;
}

int CServerPool::Write()
{
    FILE* f = fopen(m_szPath, "wb");
    if (!f)
        return 0;
    for (int i = 0; i < m_nServers; i++) {
        const RVT_SERVER& s = m_aServers[i];
        if (m_bExtended)
            fprintf(f, "%s,%s,%s,%d\n", s.szProvider, s.szName, s.szHost, (int)s.uPort);
        else
            fprintf(f, "%s,%s,%d\n", s.szName, s.szHost, (int)s.uPort);
    }
    return fclose(f) == 0;
}

// ---------------------------------------------------------------------------
// Choosing and resolving

RVT_SERVER* CServerPool::GetServerFor(const char* pszName)
{
    if (m_nServers <= 0)
        return nullptr;
    uint32_t uSum = 0;
    for (const char* p = pszName ? pszName : ""; *p; p++)
        uSum += (uint32_t)(int32_t)(signed char)*p;
    RVT_SERVER* pServer = &m_aServers[uSum % (uint32_t)m_nServers];
    return EnsureAddressValid(pServer) ? pServer : nullptr;
}

int CServerPool::EnsureAddressValid(RVT_SERVER* pServer)
{
    static const sockaddr_in kZero = {};
    if (memcmp(&pServer->addr, &kZero, sizeof kZero) != 0)
        return 1;
    if (pServer->uPort == 0 || pServer->uPort > 65535)
        return 0;
    sockaddr_in addr;
    if (!ResolveHostIPv4(pServer->szHost, (unsigned short)pServer->uPort, &addr))
        return 0;
    pServer->addr = addr;
    return 1;
}

// ---------------------------------------------------------------------------
// Sync

int CServerPool::Exchange(
    int hSocket, const sockaddr_in* pServer, const uint8_t* pRequest, int nRequest, uint8_t* pAnswer, int nAnswerSize)
{
    if (sendto(hSocket, pRequest, (size_t)nRequest, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(pServer),
            sizeof *pServer) != nRequest) {
        LOGE("Error Sending packet to server");
        return 0;
    }
    const int iType = STUN_SyncAnswerType(m_bExtended);
    unsigned int uWait = SYNC_FIRST_WAIT_MS;
    // Bounded, so that a server flooding the socket cannot hold the sync.
    for (int iRead = 0; iRead < 64; iRead++) {
        pollfd p = {hSocket, POLLIN, 0};
        if (poll(&p, 1, (int)uWait) <= 0)
            return 0;
        sockaddr_in from;
        socklen_t nFrom = sizeof from;
        const ssize_t n =
            recvfrom(hSocket, pAnswer, (size_t)nAnswerSize, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &nFrom);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
        if (n > 0 && STUN_SameAddress(&from, pServer) && pAnswer[0] == iType)
            return (int)n;
        uWait = SYNC_NEXT_WAIT_MS;
    }
    return 0;
}

int CServerPool::Sync(int hSocket, const sockaddr_in* pServer, uint32_t uClientNumber, CConnectionListener* pListener)
{
    uint8_t abyRequest[STUN_SYNC_COUNT_REQUEST_SIZE];
    uint8_t abyAnswer[STUN_RX_BUFFER];
    int n = STUN_BuildSyncCountRequest(abyRequest, m_bExtended, uClientNumber);
    n = Exchange(hSocket, pServer, abyRequest, n, abyAnswer, sizeof abyAnswer);
    uint32_t uCount = 0;
    // An empty list would leave nothing to connect through: kept as it is.
    if (n <= 0 || !STUN_ParseSyncCountAnswer(abyAnswer, n, m_bExtended, &uCount) || uCount == 0)
        return 0;

    m_nServers = 0;
    const int nWanted = uCount < MAX_SERVERS ? (int)uCount : MAX_SERVERS;
    char szText[128];
    snprintf(szText, sizeof szText, "Found %d Servers", nWanted);
    if (pListener)
        pListener->OnStatusChanged(szText);
    for (int i = 0; i < nWanted; i++) {
        n = STUN_BuildSyncRecordRequest(abyRequest, m_bExtended, i, uClientNumber);
        n = Exchange(hSocket, pServer, abyRequest, n, abyAnswer, sizeof abyAnswer);
        STUN_SYNC_RECORD rec;
        if (n <= 0 || !STUN_ParseSyncRecordAnswer(abyAnswer, n, m_bExtended, &rec)) {
            LoadDefault();
            return 0;
        }
        RVT_SERVER& s = m_aServers[i];
        memset(&s, 0, sizeof s);
        MakeFieldSafe(rec.szProvider);
        MakeFieldSafe(rec.szName);
        MakeFieldSafe(rec.szHost);
        snprintf(s.szProvider, sizeof s.szProvider, "%s", rec.szProvider);
        snprintf(s.szName, sizeof s.szName, "%s", rec.szName);
        snprintf(s.szHost, sizeof s.szHost, "%s", rec.szHost);
        s.uPort = rec.wPort;
        m_nServers++;
        snprintf(szText, sizeof szText, "Found %s", s.szName);
        if (pListener)
            pListener->OnStatusChanged(szText);
    }
    CalcCheckSum();
    Write();
    return 1;
}
