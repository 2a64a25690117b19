// How the viewer words a failed connect or a lost link for its user, and
// which exit code the program ends with. The session only says why (a
// RV_LINK_STATUS); the words and the codes are the front end's.
#pragma once

#include <string>

#include "lx_exitcodes.h"
#include "rvlinkstatus.h"

// Why a connect to sTarget ("host:port", or a system's name) failed, in a few
// words for the connect window's status line ("Password Rejected",
// "127.0.0.1:80 is not a controller").
std::string LxConnectFailureText(RV_LINK_STATUS eStatus, const std::string& sTarget);
// The program's one line for it ("login to HOST:PORT failed: Password Rejected").
std::string LxConnectFailureLine(RV_LINK_STATUS eStatus, const std::string& sTarget);
// The program's exit code for it.
LX_EXIT_CODE LxConnectExitCode(RV_LINK_STATUS eStatus);

// A link that was up has ended: "Connection lost: closed by the controller".
std::string LxLinkLostText(RV_LINK_STATUS eStatus);
