/*
 * Runs the reconnect loop on the interface thread, with a CLxLostScreen doing all the drawing.
 * Each attempt first waits LxReconnectDelayMs(attempt, jitter), drawing a countdown and pumping
 * window events in 50 ms slices. It then runs how.connect on a separate thread with std::async and
 * draws a busy ring until that thread finishes. A close or interrupt during the wait returns at
 * once; during an attempt it calls how.abort and still waits for the attempt. A PASSWORD_REFUSED
 * ends the retries and leaves the panel up until the window is closed or the run is interrupted.
 */
#include "lx_reconnect.h"

#include <SDL.h>

#include <chrono>
#include <future>
#include <random>

#include "lx_backoff.h"
#include "lx_lostscreen.h"
#include "lx_runloop.h"
#include "lx_sdlwindow.h"
#include "rvlog.h"

namespace {

using CLOCK = std::chrono::steady_clock;

enum { SLICE_MS = 50 };

// Steady-clock seconds, passed to Draw as dNow for the busy ring.
double Seconds(CLOCK::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

double RandomJitter()
{
    // Seeded once, on the first call, and shared by every later call.
    static std::mt19937 rng(std::random_device {}());
    return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
}

// One slice of window events: 1 when the window is to be closed. Resizes and
// full screen work as in the viewer.
int PumpEvents(CLxSDLWindow* pWindow)
{
    SDL_Event ev;
    // Waits up to 50 ms for a first event, then drains the queue without waiting; 0 when nothing
    // arrived.
    if (!SDL_WaitEventTimeout(&ev, SLICE_MS))
        return 0;
    const uint32_t uID = pWindow->WindowID();
    do {
        if (ev.type == SDL_QUIT || LxIsCloseRequest(ev, uID))
            return 1;
        if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == uID && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            pWindow->OnResized();
        if (ev.type == SDL_KEYDOWN && ev.key.windowID == uID && ev.key.keysym.scancode == SDL_SCANCODE_F11 &&
            !ev.key.repeat)
            pWindow->ToggleFullscreen();
    } while (SDL_PollEvent(&ev));
    return 0;
}

}  // namespace

LX_RECONNECT_END LxReconnect(CLxSDLWindow* pWindow, LX_RECONNECT& how, RV_LINK_STATUS* peLast)
{
    // The default is written into the caller's LX_RECONNECT, which is why how is taken by
    // non-const reference.
    if (!how.jitter)
        how.jitter = RandomJitter;
    // The screen's constructor needs the context current and releases it before returning.
    if (!pWindow->MakeCurrent())
        return LX_RECONNECT_CLOSED;
    CLxLostScreen screen(pWindow, how.picture, how.iPictureW, how.iPictureH);
    std::string sReason = how.sReason;
    RV_LINK_STATUS eLast = RV_LINK_STATUS::OK;
    LX_RECONNECT_END end = LX_RECONNECT_CLOSED;
    // The attempt number starts at 0 for LxReconnectDelayMs; the log counts from 1.
    for (int iAttempt = 0;; ++iAttempt) {
        const int iDelayMs = LxReconnectDelayMs(iAttempt, how.jitter());
        const CLOCK::time_point due = CLOCK::now() + std::chrono::milliseconds(iDelayMs);
        RVLog(RV_LOG_INFO, "reconnecting in %d ms (attempt %d)", iDelayMs, iAttempt + 1);
        // The wait, counting down.
        for (;;) {
            const CLOCK::time_point now = CLOCK::now();
            if (now >= due)
                break;
            const long long msLeft = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
            // Seconds are rounded up, so 4001 ms left shows "5 s" and 1 ms shows "1 s"; the panel
            // never says "0 s" while waiting.
            screen.Draw("Connection lost \u2014 reconnecting in " + std::to_string((msLeft + 999) / 1000) + " s\u2026",
                sReason, false, Seconds(now));
            if (PumpEvents(pWindow))
                return LX_RECONNECT_CLOSED;
            if (how.pbInterrupt && *how.pbInterrupt)
                return LX_RECONNECT_INTERRUPTED;
        }
        // The attempt, while the window stays live.
        std::future<RV_LINK_STATUS> attempt = std::async(std::launch::async, how.connect);
        bool bGiveUp = false;
        // The loop keeps drawing until the attempt has finished, even after giving up, because
        // how.abort only asks it to stop. bGiveUp makes sure abort is called once and that the
        // first reason, close or interrupt, is the one returned.
        while (attempt.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            screen.Draw("Connection lost \u2014 reconnecting\u2026", sReason, true, Seconds(CLOCK::now()));
            const bool bClose = PumpEvents(pWindow) != 0;
            const bool bInterrupt = how.pbInterrupt && *how.pbInterrupt;
            if ((bClose || bInterrupt) && !bGiveUp) {
                bGiveUp = true;
                end = bClose ? LX_RECONNECT_CLOSED : LX_RECONNECT_INTERRUPTED;
                if (how.abort)
                    how.abort();
            }
        }
        // *peLast gets the attempt's status even when the user gave up meanwhile.
        eLast = attempt.get();
        if (peLast)
            *peLast = eLast;
        if (bGiveUp)
            return end;
        if (eLast == RV_LINK_STATUS::OK) {
            RVLog(RV_LOG_INFO, "reconnected after %d attempt(s)", iAttempt + 1);
            return LX_RECONNECT_DONE;
        }
        // The panel's reason now names the failed attempt instead of the original loss.
        sReason = "Last attempt: " + how.describe(eLast);
        RVLog(RV_LOG_INFO, "%s", sReason.c_str());
        // A rejected password stays rejected; an unanswered login may be a
        // controller still starting.
        if (eLast == RV_LINK_STATUS::PASSWORD_REFUSED)
            break;
    }
    // A refused login: say so until the window is closed.
    for (;;) {
        screen.Draw("Reconnecting stopped", sReason, false, Seconds(CLOCK::now()));
        if (PumpEvents(pWindow))
            return LX_RECONNECT_REFUSED;
        if (how.pbInterrupt && *how.pbInterrupt)
            return LX_RECONNECT_INTERRUPTED;
    }
}
