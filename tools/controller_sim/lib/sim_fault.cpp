// Fault modes and the reset they need.
#include "sim_fault.h"

#include "sim_impl.h"

#include "rvlog.h"
#include "rvtick.h"

#include <string.h>
#include <sys/socket.h>

namespace {

// Junk from the first byte: the header announces far more than a frame may hold.
const size_t kBurstBytes = 2u * 1024 * 1024;
// A reset right after the session start would throw away its answer unread.
const unsigned int kResetDelayMs = 300;

// The `sizeof kHttpAnswer - 1` below leaves out the terminating NUL, so only the HTTP text is
// written.
const char kHttpAnswer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";

// Runs fn for every frame of that message ID the viewer sends, after the sim's own answer.
void OnFrame(CControllerSim& sim, short sMessageID, void (*fn)(CControllerSim&, const CRVMSG&))
{
    // The lambda captures the message ID and the function pointer by value, so the hook stays
    // valid after OnFrame returns.
    sim.SetFrameHook([sMessageID, fn](CControllerSim& s, const CRVMSG& frame) {
        if (frame.MessageID() == sMessageID)
            fn(s, frame);
    });
}

void Silent(CControllerSim& sim) { sim.SetSilent(1); }

// Sets silent mode, then answers the viewer's challenge request with raw HTTP text instead of a
// frame.
void NotAController(CControllerSim& sim)
{
    sim.SetSilent(1);
    OnFrame(sim, SIM_MSG_GET_CHALLENGE,
        [](CControllerSim& s, const CRVMSG&) { s.SendRaw(kHttpAnswer, sizeof kHttpAnswer - 1); });
}

void GarbageBeforeChallenge(CControllerSim& sim)
{
    sim.SetSilent(1);
    OnFrame(sim, SIM_MSG_GET_CHALLENGE, [](CControllerSim& s, const CRVMSG&) {
        // The frame's header claims SIM_OVERSIZE_LENGTH data bytes. The 2 MB that follow are junk
        // rather than a body.
        CRVMSG junk(0, 0x5A5A, 0, 1);
        s.SendWithLength(junk, SIM_OVERSIZE_LENGTH);
        s.SendGarbage(kBurstBytes);
    });
}

void CloseAfterStart(CControllerSim& sim)
{
    OnFrame(sim, SIM_MSG_INIT_SESSION, [](CControllerSim& s, const CRVMSG&) { s.Disconnect(); });
}

void ResetAfterStart(CControllerSim& sim)
{
    // The reset waits kResetDelayMs so that the session start answer can be read first.
    OnFrame(sim, SIM_MSG_INIT_SESSION, [](CControllerSim& s, const CRVMSG&) { s.Reset(kResetDelayMs); });
}

void OversizeAfterStart(CControllerSim& sim)
{
    OnFrame(sim, SIM_MSG_INIT_SESSION, [](CControllerSim& s, const CRVMSG&) {
        CRVMSG big(0, SIM_MSG_ECHO, 0, 1);
        s.SendWithLength(big, SIM_OVERSIZE_LENGTH);
    });
}

// A keep-alive period of 0 makes SendKeepAliveIfDue return at once, and NextTimeout stops counting
// down to a keep-alive.
void SilentAfterStart(CControllerSim& sim) { sim.SetKeepAlive(0); }

// The null entry ends the table; SimFindFault stops its scan there.
const SIM_FAULT kFaults[] = {
    {"silent", "accept the connection, answer nothing", Silent},
    {"not-a-controller", "answer the challenge question like a web server (HTTP 400)", NotAController},
    {"garbage-before-challenge", "answer the challenge question with 2 MB of junk behind an overlong header",
        GarbageBeforeChallenge},
    {"close-after-start", "close the connection once the session start is answered", CloseAfterStart},
    {"reset-after-start", "reset the connection shortly after the session start", ResetAfterStart},
    {"oversize-after-start", "send an overlong frame header after the session start", OversizeAfterStart},
    {"silent-after-start", "send no keep-alives (the viewer closes the silent link)", SilentAfterStart},
    {nullptr, nullptr, nullptr},
};

}  // namespace

const SIM_FAULT* SimFaults() { return kFaults; }

const SIM_FAULT* SimFindFault(const char* pszName)
{
    // A null name returns null without scanning; otherwise the first exact match wins.
    for (const SIM_FAULT* p = kFaults; pszName && p->pszName; ++p)
        if (strcmp(p->pszName, pszName) == 0)
            return p;
    return nullptr;
}

int CControllerSim::SetFault(const char* pszName)
{
    const SIM_FAULT* pFault = SimFindFault(pszName);
    if (!pFault)
        return 0;
    // Runs the fault's setup once, on this sim. An unknown name changes nothing and returns 0.
    pFault->pfnApply(*this);
    return 1;
}

void CControllerSim::Reset(unsigned int uAfterMs)
{
    // A delay of 0 resets at once. Otherwise the request is stored under csState and the network
    // thread is woken, so that NextTimeout shortens its poll and Run's ResetIfDue fires once the
    // delay has passed.
    if (uAfterMs == 0) {
        m_p->RequestReset();
        return;
    }
    {
        CRVHold lock(&m_p->csState);
        m_p->bResetPending = 1;
        m_p->tickResetAsked = RVGetTickCount();
        m_p->uResetAfterMs = uAfterMs;
    }
    m_p->Wake();
}

void CControllerSim::IMPL::ResetIfDue()
{
    {
        CRVHold lock(&csState);
        // The check and clear happen under csState, but RequestReset runs after the lock is
        // released, because it takes csSend, which must never be taken while csState is held.
        if (!bResetPending || RVTickSince(tickResetAsked) < uResetAfterMs)
            return;
        bResetPending = 0;
    }
    RequestReset();
}

void CControllerSim::IMPL::RequestReset()
{
    // Holding csSend keeps the linger change and the end mark from landing in the middle of
    // another thread's frame write.
    CRVHold send(&csSend);
    const unsigned int uCurrent = MarkEnding();
    // When nothing is connected the request is dropped; no reset is left pending.
    if (uCurrent == 0)
        return;
    // With a zero linger time, closing the socket sends a reset, not the end of the stream.
    if (fdConn >= 0) {
        linger l = {1, 0};
        setsockopt(fdConn, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    RVLog(RV_LOG_INFO, "controller sim: resetting the connection");
    // bResetRequest is set before uCloseRequest. Run consumes the close request and then the reset
    // flag, so that it calls CloseConnection instead of StartLinger.
    bResetRequest = 1;
    uCloseRequest = uCurrent;
    Wake();
    Notify();
}
