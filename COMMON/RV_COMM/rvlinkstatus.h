// Why a connect, a login or a link ended: one typed reason that travels from
// the session to the front end, which words it for the user and picks the
// program's exit code. The engine never words these for people; it only has
// a short fixed name for each, for its own log lines.
#pragma once

enum class RV_LINK_STATUS : int {
    OK = 0,
    // Making the link.
    CANT_RESOLVE,     // the host name has no IPv4 address
    REFUSED,          // nobody listens at the address (or no route to it)
    CONNECT_TIMEOUT,  // the TCP connection was not accepted in time
    NOT_LOCATED,      // the named system could not be found (remote path)
    NETWORK_ERROR,    // no socket, or another local failure
    // The login exchange.
    NO_CHALLENGE,        // connected, but the challenge never came
    NOT_CONTROLLER,      // what answered cannot be a controller
    PASSWORD_REFUSED,    // the login was answered with a refusal, or hung up on
    LOGIN_UNANSWERED,    // the login was not answered in time
    SESSION_UNANSWERED,  // the session start was not answered (front end)
    // An established link ending.
    PEER_CLOSED,     // the controller closed the connection
    PEER_RESET,      // the connection was reset or broke under a send
    SILENCE,         // nothing, or no whole frame, came for too long
    FRAME_TOO_LONG,  // a frame announced more than the receive buffer holds
    CLOSED_LOCALLY,  // this side closed it
    ABORTED,         // the session was given up while connecting
};

// A short fixed name for log lines ("peer-closed"); "unknown" outside the enum.
const char* RVLinkStatusName(RV_LINK_STATUS eStatus);

// What one round of the session's pump did. For LINK_DOWN, eReason says why
// the link ended (the same as CRVServer::LinkEnd()).
struct RV_PUMP_RESULT
{
    enum KIND { IDLE = 0, DISPATCHED = 1, LINK_DOWN = 2 };
    KIND eKind = IDLE;
    RV_LINK_STATUS eReason = RV_LINK_STATUS::OK;
};
