/*
 * Connects the viewer's single global session, g_pRVServer, to controllers for the connect page.
 * InitInstance creates the session; connections then go directly to an address, remotely by name,
 * or by name with a local-discovery search first. A mutex-guarded shared state holds the locator
 * target and the name of the last connection made by name. Direct connections and SetConnection
 * clear that name, and RestartConnection reads it to look for the controller on the local network
 * before using the remote path. Each call fails or does nothing when no session exists.
 */
#include "rvcomm.h"

#include <arpa/inet.h>
#include <string.h>

#include <memory>
#include <mutex>

#include "connectpage.h"
#include "lx_failures.h"
#include "lx_session.h"
#include "lx_syslocator.h"
#include "rvlog.h"
#include "rvserver.h"
#include "rvutf8.h"
#include "statussink.h"
#include "z_client.h"

namespace {

// Passes the progress texts of a remote connection to the connect page.
class CConnectPageListener : public CConnectionListener
{
public:
    explicit CConnectPageListener(CConnectPage* pPage) : m_pPage(pPage) {}
    // Status texts are dropped when no page was given; a null text becomes empty.
    void OnStatusChanged(const char* pszStatus) override
    {
        if (m_pPage)
            m_pPage->SetStatusString(pszStatus ? pszStatus : "");
    }

private:
    CConnectPage* m_pPage;
};

// The engine's status sinks report to a connect page through this.
void ConnectPageSetStatus(void* pTarget, const char* pszUtf8)
{
    // pTarget must point to a CConnectPage; a null text becomes empty.
    static_cast<CConnectPage*>(pTarget)->SetStatusString(pszUtf8 ? pszUtf8 : "");
}

struct COMM_STATE
{
    std::mutex lock;
    uint32_t dwLocatorIP = SYSLOCATOR_BROADCAST_IP;
    uint16_t wLocatorPort = SYSLOCATOR_PORT;
    std::string sLastName;  // set by a connection made by name
};

COMM_STATE& State()
{
    // A function-local static is constructed on first use, so the locator defaults hold before any
    // call.
    static COMM_STATE state;
    return state;
}

void SetLastName(const std::string& sName)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().sLastName = sName;
}

// Asks the locator for the named system, at most RESTART_POLLS polls; 1 with
// its address when it answered.
int FindLocalSystem(const std::string& sName, sockaddr_in* pAddr)
{
    // The target is copied under the lock and the polls run without it, so SetLocatorTarget is not
    // held up during the search.
    uint32_t dwLocatorIP;
    uint16_t wLocatorPort;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        dwLocatorIP = State().dwLocatorIP;
        wLocatorPort = State().wLocatorPort;
    }
    CLxSysLocator locator(dwLocatorIP, wLocatorPort);
    for (int i = 0; i < CRVComm::RESTART_POLLS; ++i) {
        std::unique_ptr<CLocalSystem> pSystem(locator.FindNextLocalSystem());
        // Answers from other systems are freed by the unique_ptr and do not end the search; names
        // are compared as UTF-8.
        if (!pSystem || RVToUtf8(pSystem->Name()) != sName)
            continue;
        memset(pAddr, 0, sizeof *pAddr);
        pAddr->sin_family = AF_INET;
        // IP() is already in memory order, so it goes into s_addr unchanged, while the port needs
        // htons.
        pAddr->sin_addr.s_addr = pSystem->IP();
        pAddr->sin_port = htons(pSystem->Port());
        return 1;
    }
    return 0;
}

}  // namespace

std::string CRVComm::DottedIP(uint32_t dwIP)
{
    char sz[INET_ADDRSTRLEN] = "";
    in_addr addr;
    addr.s_addr = dwIP;
    inet_ntop(AF_INET, &addr, sz, sizeof sz);
    return sz;
}

int CRVComm::InitInstance(const std::string& sCacheDir)
{
    if (!LxCreateSession(sCacheDir))
        return 0;
    CStatusSink::SetBridge(&ConnectPageSetStatus);
    std::lock_guard<std::mutex> guard(State().lock);
    // A locator target set before the session existed is applied here.
    g_pRVServer->SetLocatorTarget(State().dwLocatorIP, State().wLocatorPort);
    return 1;
}

void CRVComm::ReleaseInstance() { LxReleaseSession(); }

void CRVComm::Disconnect()
{
    if (g_pRVServer)
        g_pRVServer->CloseConnection();
}

void CRVComm::AbortConnect()
{
    if (g_pRVServer)
        g_pRVServer->AbortConnect();
}

int CRVComm::Connected() { return g_pRVServer ? g_pRVServer->IsConnected() : 0; }

RV_LINK_STATUS CRVComm::LinkEnd() { return g_pRVServer ? g_pRVServer->LinkEnd() : RV_LINK_STATUS::OK; }

void CRVComm::SetLocatorTarget(uint32_t dwIP, uint16_t wPort)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().dwLocatorIP = dwIP;
    State().wLocatorPort = wPort;
    if (g_pRVServer)
        g_pRVServer->SetLocatorTarget(dwIP, wPort);
}

int CRVComm::CreateLocalConnectionToIP(uint32_t dwIP, uint16_t wPort, const std::string& sPassword, std::string* pError)
{
    return CreateDirectConnection(DottedIP(dwIP), wPort, sPassword, pError);
}

int CRVComm::CreateDirectConnection(
    const std::string& sHost, uint16_t wPort, const std::string& sPassword, std::string* pError)
{
    std::string why;
    // Clearing the last name makes RestartConnection call Reconnect instead of searching by name.
    SetLastName(std::string());
    if (LxConnectDirect(sHost, wPort, sPassword, LOCAL_CONNECT_TIMEOUT_MS, &why) == LX_EXIT_OK)
        return 1;
    RVLog(RV_LOG_INFO, "connection to %s:%u failed: %s", sHost.c_str(), (unsigned)wPort, why.c_str());
    if (pError)
        *pError = why;
    return 0;
}

int CRVComm::CreateRemoteConnection(
    const std::string& sName, const std::string& sPassword, CConnectPage* pStatus, std::string* pError)
{
    if (g_pRVServer == nullptr)
        return 0;
    // The name is stored even if this attempt fails; without a session, pError is left untouched.
    SetLastName(sName);
    g_pRVServer->SetLoginContext(LOGIN_CONTEXT_VIEWER, RVWideFromUtf8(sPassword));
    CConnectPageListener listener(pStatus);
    const RV_LINK_STATUS e = g_pRVServer->ConnectRemote(RVWideFromUtf8(sName), &listener);
    if (e == RV_LINK_STATUS::OK)
        return 1;
    RVLog(RV_LOG_INFO, "connection to \"%s\" failed: %s", sName.c_str(), RVLinkStatusName(e));
    if (pError)
        *pError = LxConnectFailureText(e, sName);
    return 0;
}

RV_LINK_STATUS CRVComm::ConnectByName(
    const std::string& sName, const std::string& sPassword, CConnectionListener* pListener)
{
    if (g_pRVServer == nullptr)
        return RV_LINK_STATUS::NETWORK_ERROR;
    SetLastName(sName);
    g_pRVServer->SetLoginContext(LOGIN_CONTEXT_VIEWER, RVWideFromUtf8(sPassword));
    sockaddr_in addr;
    // A controller that answers on the local network is reached directly; only otherwise is the
    // remote path used.
    if (FindLocalSystem(sName, &addr)) {
        if (pListener)
            pListener->OnStatusChanged(("Found on the local network at " + DottedIP(addr.sin_addr.s_addr) + ":" +
                std::to_string(ntohs(addr.sin_port)))
                                           .c_str());
        return g_pRVServer->ConnectDirect(&addr, pListener, LOCAL_CONNECT_TIMEOUT_MS);
    }
    return g_pRVServer->ConnectRemote(RVWideFromUtf8(sName), pListener);
}

int CRVComm::SetConnection(CZConnection* pConnection, const std::string& sPassword)
{
    // The connection passed in is deleted when there is no session; otherwise it is handed to
    // CreateConnection.
    if (g_pRVServer == nullptr) {
        delete pConnection;
        return 0;
    }
    if (pConnection == nullptr)
        return 0;
    SetLastName(std::string());
    g_pRVServer->SetLoginContext(LOGIN_CONTEXT_VIEWER, RVWideFromUtf8(sPassword));
    return g_pRVServer->CreateConnection(pConnection, nullptr);
}

int CRVComm::RestartConnection()
{
    if (g_pRVServer == nullptr)
        return 0;
    const std::string sName = LastSystemName();
    // Without a remembered name, or once the login context is no longer the plain viewer one (as
    // after the automatic restart below), the session's own Reconnect is used.
    if (g_pRVServer->GetLoginContext() != LOGIN_CONTEXT_VIEWER || sName.empty())
        return g_pRVServer->Reconnect(RECONNECT_TIMEOUT_MS);

    // The controller may be on this network now: a direct link beats the remote path.
    const CRVString wideName = RVWideFromUtf8(sName);
    sockaddr_in addr;
    if (FindLocalSystem(sName, &addr)) {
        // A failed direct link falls back to the remote path. On success the login context
        // switches to the automatic viewer with the name, so later restarts take the Reconnect
        // path above.
        if (!g_pRVServer->CreateConnection(&addr, nullptr, RESTART_CONNECT_TIMEOUT_MS))
            return g_pRVServer->CreateConnection(wideName, nullptr);
        g_pRVServer->SetLoginContext(LOGIN_CONTEXT_AUTO_VIEWER, wideName);
        return 1;
    }
    return g_pRVServer->CreateConnection(wideName, nullptr);
}

std::string CRVComm::LastSystemName()
{
    // A copy is returned under the lock, so a concurrent SetLastName cannot change it mid-read.
    std::lock_guard<std::mutex> guard(State().lock);
    return State().sLastName;
}
