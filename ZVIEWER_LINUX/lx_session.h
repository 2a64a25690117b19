// The client session's life in the viewer program: create it with the
// machine's login facts, connect it directly to a controller and log in.
#pragma once

#include <string>

#include "lx_exitcodes.h"
#include "rvlinkstatus.h"

// Creates g_pRVServer (platform type 22) for the cache directory, with the
// machine's client information. 1 on success, 0 when a session exists.
int LxCreateSession(const std::string& sCacheDir);
// Deletes g_pRVServer.
void LxReleaseSession();

// Resolves sHost (IPv4), connects within uTimeoutMs, logs in with login
// context 0 and the password. OK, or why it failed.
RV_LINK_STATUS LxConnectDirectStatus(
    const std::string& sHost, unsigned short wPort, const std::string& sPassword, unsigned int uTimeoutMs);
// The same with the program's exit code for the result (lx_failures.h). On
// failure *pError holds the reason in a few words (LxConnectFailureText): for
// a refused login the login's own status text (such as "Password Rejected"),
// which callers put in their own words.
LX_EXIT_CODE LxConnectDirect(const std::string& sHost, unsigned short wPort, const std::string& sPassword,
    unsigned int uTimeoutMs, std::string* pError);
// "host:port", as failures name a direct target.
std::string LxTarget(const std::string& sHost, unsigned short wPort);
