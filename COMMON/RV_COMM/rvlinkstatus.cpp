/*
 * Gives each link-end reason a short, fixed, hyphenated name for log lines; the names are string
 * literals with static storage, so a caller may keep the pointer but must never write to it or
 * free it.
 */
#include "rvlinkstatus.h"

const char* RVLinkStatusName(RV_LINK_STATUS eStatus)
{
    switch (eStatus) {
    case RV_LINK_STATUS::OK:
        return "ok";
    case RV_LINK_STATUS::CANT_RESOLVE:
        return "cant-resolve";
    case RV_LINK_STATUS::REFUSED:
        return "refused";
    case RV_LINK_STATUS::CONNECT_TIMEOUT:
        return "connect-timeout";
    case RV_LINK_STATUS::NOT_LOCATED:
        return "not-located";
    case RV_LINK_STATUS::NETWORK_ERROR:
        return "network-error";
    case RV_LINK_STATUS::NO_CHALLENGE:
        return "no-challenge";
    case RV_LINK_STATUS::NOT_CONTROLLER:
        return "not-a-controller";
    case RV_LINK_STATUS::PASSWORD_REFUSED:
        return "password-refused";
    case RV_LINK_STATUS::LOGIN_UNANSWERED:
        return "login-unanswered";
    case RV_LINK_STATUS::SESSION_UNANSWERED:
        return "session-unanswered";
    case RV_LINK_STATUS::PEER_CLOSED:
        return "peer-closed";
    case RV_LINK_STATUS::PEER_RESET:
        return "peer-reset";
    case RV_LINK_STATUS::SILENCE:
        return "silence";
    case RV_LINK_STATUS::FRAME_TOO_LONG:
        return "frame-too-long";
    case RV_LINK_STATUS::CLOSED_LOCALLY:
        return "closed-locally";
    case RV_LINK_STATUS::ABORTED:
        return "aborted";
    }
    // A value cast in from outside the enum, such as 99, matches no case and ends here as
    // "unknown".
    return "unknown";
}
