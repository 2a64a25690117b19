/*
 * Turns a RV_LINK_STATUS into the viewer's words and its exit code. LxConnectFailureText gives the
 * short status text, and LxConnectFailureLine builds the program's one line from it.
 * LxConnectExitCode sorts the same statuses into LX_EXIT_CODE groups, and LxLinkLostText words a
 * link that ended after it was up. The functions keep no state, so they may be called in any
 * order.
 */
#include "lx_failures.h"

namespace {

// Only these two statuses get the "login to TARGET failed: " prefix in LxConnectFailureLine; every
// other status prints its bare text.
bool IsLoginRefusal(RV_LINK_STATUS e)
{
    return e == RV_LINK_STATUS::PASSWORD_REFUSED || e == RV_LINK_STATUS::LOGIN_UNANSWERED;
}

// How an established link ended, without a prefix; empty when nothing more
// is known than that it went.
const char* LostReason(RV_LINK_STATUS e)
{
    switch (e) {
    case RV_LINK_STATUS::PEER_CLOSED:
        return "closed by the controller";
    case RV_LINK_STATUS::PEER_RESET:
        return "the connection was reset";
    case RV_LINK_STATUS::SILENCE:
        return "the controller was silent too long";
    case RV_LINK_STATUS::FRAME_TOO_LONG:
        return "the controller sent a frame longer than the viewer takes";
    case RV_LINK_STATUS::NOT_CONTROLLER:
        return "not a controller";
    case RV_LINK_STATUS::CLOSED_LOCALLY:
        return "closed by the viewer";
    // Statuses not listed here, such as CANT_RESOLVE or OK, give the empty text, and
    // LxLinkLostText then falls back to the bare "Connection lost".
    default:
        return "";
    }
}

}  // namespace

std::string LxConnectFailureText(RV_LINK_STATUS e, const std::string& sTarget)
{
    // Every listed case returns, so a value outside these cases reaches the "failed" after the
    // switch instead of running off the end.
    switch (e) {
    case RV_LINK_STATUS::OK:
        return "";
    case RV_LINK_STATUS::CANT_RESOLVE:
        return "cannot resolve '" + sTarget + "'";
    case RV_LINK_STATUS::REFUSED:
        return "cannot connect to " + sTarget;
    case RV_LINK_STATUS::CONNECT_TIMEOUT:
        return "cannot connect to " + sTarget + ": no answer in time";
    case RV_LINK_STATUS::NETWORK_ERROR:
        return "cannot connect to " + sTarget + ": network error";
    case RV_LINK_STATUS::NOT_LOCATED:
        return "Unknown system \"" + sTarget + "\": no controller of that name answers on this network";
    case RV_LINK_STATUS::NO_CHALLENGE:
        return sTarget + " accepted the connection but did not answer (No Response From Server)";
    // A frame longer than the viewer takes is put the same way as a wrong peer, matching the
    // LX_EXIT_NOT_CONTROLLER grouping in LxConnectExitCode.
    case RV_LINK_STATUS::NOT_CONTROLLER:
    case RV_LINK_STATUS::FRAME_TOO_LONG:
        return sTarget + " is not a controller";
    case RV_LINK_STATUS::PASSWORD_REFUSED:
        return "Password Rejected";
    case RV_LINK_STATUS::LOGIN_UNANSWERED:
        return "Password Rejected (the login was not answered)";
    case RV_LINK_STATUS::SESSION_UNANSWERED:
        return "session start failed: no answer from " + sTarget;
    // Here these statuses come from a connect that never finished, so the peer is said to have
    // hung up before answering, not that an established link was lost.
    case RV_LINK_STATUS::PEER_CLOSED:
    case RV_LINK_STATUS::PEER_RESET:
    case RV_LINK_STATUS::SILENCE:
        return sTarget + " ended the connection without answering";
    case RV_LINK_STATUS::CLOSED_LOCALLY:
    case RV_LINK_STATUS::ABORTED:
        return "given up";
    }
    return "failed";
}

std::string LxConnectFailureLine(RV_LINK_STATUS e, const std::string& sTarget)
{
    if (IsLoginRefusal(e))
        return "login to " + sTarget + " failed: " + LxConnectFailureText(e, sTarget);
    return LxConnectFailureText(e, sTarget);
}

LX_EXIT_CODE LxConnectExitCode(RV_LINK_STATUS e)
{
    switch (e) {
    case RV_LINK_STATUS::OK:
        return LX_EXIT_OK;
    case RV_LINK_STATUS::CANT_RESOLVE:
    case RV_LINK_STATUS::REFUSED:
    case RV_LINK_STATUS::CONNECT_TIMEOUT:
    case RV_LINK_STATUS::NETWORK_ERROR:
    case RV_LINK_STATUS::NOT_LOCATED:
        return LX_EXIT_CONNECT;
    // Statuses where the TCP connection was made but the login got no answer, either because
    // nothing came or because the peer hung up, end as LX_EXIT_NO_ANSWER.
    case RV_LINK_STATUS::NO_CHALLENGE:
    case RV_LINK_STATUS::PEER_CLOSED:
    case RV_LINK_STATUS::PEER_RESET:
    case RV_LINK_STATUS::SILENCE:
        return LX_EXIT_NO_ANSWER;
    case RV_LINK_STATUS::NOT_CONTROLLER:
    case RV_LINK_STATUS::FRAME_TOO_LONG:
        return LX_EXIT_NOT_CONTROLLER;
    case RV_LINK_STATUS::PASSWORD_REFUSED:
    case RV_LINK_STATUS::LOGIN_UNANSWERED:
        return LX_EXIT_LOGIN;
    case RV_LINK_STATUS::SESSION_UNANSWERED:
        return LX_EXIT_SESSION;
    case RV_LINK_STATUS::CLOSED_LOCALLY:
    case RV_LINK_STATUS::ABORTED:
        return LX_EXIT_FAILURE;
    }
    // Reached only for a value outside the listed cases.
    return LX_EXIT_FAILURE;
}

std::string LxLinkLostText(RV_LINK_STATUS e)
{
    // Example: PEER_RESET gives "Connection lost: the connection was reset", and OK gives just
    // "Connection lost".
    const std::string sReason = LostReason(e);
    return sReason.empty() ? "Connection lost" : "Connection lost: " + sReason;
}
