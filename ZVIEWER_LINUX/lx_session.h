// The client session's life in the viewer program: create it with the
// machine's login facts, connect it directly to a controller and log in.
#pragma once

#include <string>

#include "lx_exitcodes.h"
#include "rvlinkstatus.h"
#include "z_client.h"

// Connecting's progress texts: each a line "zviewer: TEXT" on stderr when
// asked for (someone watches a terminal), else a log line at info level.
class CLxProgress : public CConnectionListener
{
public:
    explicit CLxProgress(bool bLines) : m_bLines(bLines) {}
    void OnStatusChanged(const char* pszStatus) override { Say(pszStatus ? pszStatus : ""); }
    void Say(const std::string& sText);

private:
    bool m_bLines;
};

// Creates g_pRVServer (platform type 22) for the cache directory, with the
// machine's client information. 1 on success, 0 when a session exists.
int LxCreateSession(const std::string& sCacheDir);
// Deletes g_pRVServer.
void LxReleaseSession();

// Resolves sHost (IPv4), connects within uTimeoutMs, logs in with login
// context 0 and the password. Progress texts go to pListener, or to the log
// without one. OK, or why it failed.
RV_LINK_STATUS LxConnectDirectStatus(const std::string& sHost, unsigned short wPort, const std::string& sPassword,
    unsigned int uTimeoutMs, CConnectionListener* pListener = nullptr);
// The same with the program's exit code for the result (lx_failures.h). On
// failure *pError holds the reason in a few words (LxConnectFailureText): for
// a refused login the login's own status text (such as "Password Rejected"),
// which callers put in their own words.
LX_EXIT_CODE LxConnectDirect(const std::string& sHost, unsigned short wPort, const std::string& sPassword,
    unsigned int uTimeoutMs, std::string* pError);
// "host:port", as failures name a direct target.
std::string LxTarget(const std::string& sHost, unsigned short wPort);
