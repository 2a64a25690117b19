#include "lx_session.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "FontServer.h"
#include "lx_failures.h"
#include "lx_mainwnd.h"
#include "lx_sysinfo.h"
#include "mainwnd.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvserver.h"
#include "rvutf8.h"
#include "z_client.h"

namespace {

int ResolveIPv4(const std::string& sHost, unsigned short wPort, sockaddr_in* pAddr)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (getaddrinfo(sHost.c_str(), nullptr, &hints, &pList) != 0 || pList == nullptr)
        return 0;
    memcpy(pAddr, pList->ai_addr, sizeof *pAddr);
    pAddr->sin_port = htons(wPort);
    freeaddrinfo(pList);
    return 1;
}

}  // namespace

void CLxProgress::Say(const std::string& sText)
{
    if (!m_bLines) {
        RVLog(RV_LOG_INFO, "%s", sText.c_str());
        return;
    }
    // One write per line, so that a log line from another thread cannot cut it.
    const std::string sLine = "zviewer: " + sText + "\n";
    fputs(sLine.c_str(), stderr);
    fflush(stderr);
}

int LxCreateSession(const std::string& sCacheDir)
{
    if (g_pRVServer != nullptr)
        return 0;
    g_iProcType = 22;
    g_pRVServer = new CRVServer(sCacheDir.c_str());
    // Downloaded fonts and the font choice live with the resource cache, so
    // they survive a restart; without a cache they are not stored at all.
    if (sCacheDir.empty())
        CFontServer::SetNoFontDirectory();
    else
        CFontServer::SetFontDirectory(CRVString(sCacheDir.c_str()));
    // The resource cache lives there too, for the same reason.
    CResourceManager::SetCacheDirectory(sCacheDir.c_str());
    CLxMainWnd::InitGraphStore();
    CRVString info[4];
    LxGetClientInfo(info);
    g_pRVServer->SetClientInfo(info[0], info[1], info[2], info[3]);
    return 1;
}

void LxReleaseSession()
{
    CLxMainWnd::ReleaseGraphStore();
    // The session start created the resource cache; it goes with the session.
    delete CMainWnd::g_pResourceManager;
    CMainWnd::g_pResourceManager = nullptr;
    delete g_pRVServer;
    g_pRVServer = nullptr;
}

RV_LINK_STATUS LxConnectDirectStatus(const std::string& sHost, unsigned short wPort, const std::string& sPassword,
    unsigned int uTimeoutMs, CConnectionListener* pListener)
{
    if (g_pRVServer == nullptr)
        return RV_LINK_STATUS::NETWORK_ERROR;
    sockaddr_in addr;
    if (!ResolveIPv4(sHost, wPort, &addr))
        return RV_LINK_STATUS::CANT_RESOLVE;
    g_pRVServer->SetLoginContext(LOGIN_CONTEXT_VIEWER, RVWideFromUtf8(sPassword));
    CLxProgress log(false);
    return g_pRVServer->ConnectDirect(&addr, pListener ? pListener : &log, uTimeoutMs);
}

LX_EXIT_CODE LxConnectDirect(const std::string& sHost, unsigned short wPort, const std::string& sPassword,
    unsigned int uTimeoutMs, std::string* pError)
{
    if (g_pRVServer == nullptr) {
        *pError = "no session";
        return LX_EXIT_FAILURE;
    }
    const RV_LINK_STATUS e = LxConnectDirectStatus(sHost, wPort, sPassword, uTimeoutMs);
    *pError = LxConnectFailureText(e, e == RV_LINK_STATUS::CANT_RESOLVE ? sHost : LxTarget(sHost, wPort));
    return LxConnectExitCode(e);
}

std::string LxTarget(const std::string& sHost, unsigned short wPort) { return sHost + ":" + std::to_string(wPort); }
