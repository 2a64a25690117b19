// Reconnecting a lost link in the viewer window: the last picture stays up,
// dimmed, under a panel that counts down to the next attempt ("Connection
// lost — reconnecting in 4 s…") and says why the link or the last attempt
// failed; attempts follow the backoff of lx_backoff.h until one succeeds,
// the user closes the window, or the controller refuses the login (waiting
// does not change a password).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "rvlinkstatus.h"

class CLxSDLWindow;

enum LX_RECONNECT_END {
    LX_RECONNECT_DONE = 0,     // connected and logged in again
    LX_RECONNECT_CLOSED,       // the user closed the window
    LX_RECONNECT_INTERRUPTED,  // SIGINT or SIGTERM
    LX_RECONNECT_REFUSED,      // the login was refused; the window was closed after saying so
};

struct LX_RECONNECT
{
    // The last picture, rows from the top (empty: none).
    std::vector<unsigned char> picture;
    int iPictureW = 0, iPictureH = 0;
    // Why the link was lost, for the panel ("closed by the controller").
    std::string sReason;
    // One attempt (on a thread of its own, while the window stays live): OK
    // or why it failed.
    std::function<RV_LINK_STATUS()> connect;
    // Stops an attempt in progress (the window was closed meanwhile).
    std::function<void()> abort;
    // How a failed attempt is put for the user.
    std::function<std::string(RV_LINK_STATUS)> describe;
    // Jitter in -1..1 for each wait (random by default; tests fix it).
    std::function<double()> jitter;
    std::atomic<int>* pbInterrupt = nullptr;
};

// Runs in the interface thread with pWindow's context not current. The
// status of the last attempt goes to *peLast when given.
LX_RECONNECT_END LxReconnect(CLxSDLWindow* pWindow, LX_RECONNECT& how, RV_LINK_STATUS* peLast = nullptr);
