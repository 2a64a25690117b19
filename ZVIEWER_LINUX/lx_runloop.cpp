/*
 * Runs the viewer's session loop on the interface thread. Each pass waits up to 20 ms, for SDL
 * events in window mode or for posted work without a window, then runs the calls that engine
 * threads posted. It then checks, in order, for an interrupt, heap trimming, a statistics redraw,
 * the end of the session and, when a screenshot path is set, whether to capture. LxSessionOver
 * reads the engine window's run flags and the server link, and LxIsCloseRequest is also used by
 * the reconnect loop.
 */
#include "lx_runloop.h"

#include <SDL.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "lx_glview.h"
#include "lx_heaptrim.h"
#include "lx_mainthread.h"
#include "lx_mainwnd.h"
#include "lx_screenshot.h"
#include "mainwnd.h"
#include "rvlog.h"
#include "rvserver.h"

namespace {

// WAIT_SLICE_MS bounds each wait. LINK_CHECK_MS spaces out the server link query. STATS_FRAME_MS
// redraws the statistics overlay twice a second even when nothing else draws.
enum { WAIT_SLICE_MS = 20, LINK_CHECK_MS = 250, STATS_FRAME_MS = 500 };

typedef std::chrono::steady_clock CLOCK;

long long MsSince(CLOCK::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(CLOCK::now() - t).count();
}

}  // namespace

int LxSessionOver(LX_RUN_END* pEnd, bool bCheckLink)
{
    CMainWnd* pWnd = g_pMainWindow;
    // The run flags are checked on every pass: a dropped socket ends the run as SESSION_ENDED when
    // the controller ended the session, and as CONNECTION_LOST otherwise. The server itself is
    // asked only when bCheckLink is set, and a missing server counts as lost.
    if (pWnd != nullptr && !(pWnd->RunFlags() & CMainWnd::RUN_SOCKET)) {
        *pEnd = (pWnd->RunFlags() & CMainWnd::RUN_SESSION_ENDED) ? LX_RUN_SESSION_ENDED : LX_RUN_CONNECTION_LOST;
        return 1;
    }
    if (bCheckLink && (g_pRVServer == nullptr || !g_pRVServer->IsConnected())) {
        *pEnd = LX_RUN_CONNECTION_LOST;
        return 1;
    }
    return 0;
}

int LxIsCloseRequest(const SDL_Event& ev, unsigned int uWindowID)
{
    if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == uWindowID && ev.window.event == SDL_WINDOWEVENT_CLOSE)
        return 1;
    // Ctrl+Q closes the viewer too: kiosk panels run without a window manager
    // to offer a close button. It types no text, so the engine loses nothing.
    return ev.type == SDL_KEYDOWN && ev.key.windowID == uWindowID && ev.key.keysym.scancode == SDL_SCANCODE_Q &&
        (ev.key.keysym.mod & KMOD_CTRL);
}

namespace {

LX_RUN_END Capture(CLxGLView* pView, const std::string& sPath, std::string* pError)
{
    std::vector<unsigned char> rgba;
    // The view renders and reads back its own frame. Only the read-back failure sets the error
    // text here; LxWriteScreenshot sets its own.
    if (!pView->RenderAndCapture(&rgba)) {
        *pError = "cannot read the frame back";
        return LX_RUN_CAPTURE_FAILED;
    }
    if (!LxWriteScreenshot(sPath, rgba.data(), pView->Width(), pView->Height(), pError))
        return LX_RUN_CAPTURE_FAILED;
    return LX_RUN_CAPTURED;
}

// Window mode: handles what arrived within uWaitMs; 1 when the window closed.
int PumpWindowEvents(CLxGLView* pView, unsigned int uWindowID, unsigned int uWaitMs)
{
    SDL_Event ev;
    if (!SDL_WaitEventTimeout(&ev, (int)uWaitMs))
        return 0;
    do {
        if (ev.type == SDL_QUIT || LxIsCloseRequest(ev, uWindowID))
            return 1;
        pView->HandleEvent(ev, uWindowID);
    } while (SDL_PollEvent(&ev));
    return 0;
}

}  // namespace

LX_RUN_END LxRunViewer(CLxGLView* pView, CLxMainThread* pMainThread, const LX_RUN_CONFIG& config, std::string* pError)
{
    // A window ID of 0 means no window: no SDL events are pumped, and the loop waits on the main
    // thread's work queue instead.
    const bool bWindow = config.uWindowID != 0;
    if (bWindow) {
        // Calls posted from engine threads wake the event wait.
        pMainThread->SetWakeup([] {
            SDL_Event ev;
            memset(&ev, 0, sizeof ev);
            ev.type = SDL_USEREVENT;
            SDL_PushEvent(&ev);
        });
        SDL_StartTextInput();
    }
    const CLOCK::time_point start = CLOCK::now();
    CLOCK::time_point lastLinkCheck = start;
    CLOCK::time_point lastStatsFrame = start;
    bool bPageStands = false;
    CLOCK::time_point pageStart = start;
    CLxHeapTrim heapTrim;
    // One render before the loop, so the window has a frame before any event arrives.
    pView->Render();

    LX_RUN_END end = LX_RUN_CLOSED;
    for (;;) {
        if (bWindow) {
            if (PumpWindowEvents(pView, config.uWindowID, WAIT_SLICE_MS)) {
                end = LX_RUN_CLOSED;
                break;
            }
        } else {
            pMainThread->WaitForWork(WAIT_SLICE_MS);
        }
        pMainThread->RunPending();

        if (config.pbInterrupt && *config.pbInterrupt) {
            end = LX_RUN_INTERRUPTED;
            break;
        }
        // The statistics move on a page that stands still too.
        CMainWnd* pShown = pView->MainWnd()->Engine();
        // Tick is told whether the page has stood still for CLxHeapTrim::QUIET_MS, and the line is
        // logged only when Tick reports that heap was given back.
        if (pShown && heapTrim.Tick(pShown->PageStands(CLxHeapTrim::QUIET_MS)))
            RVLog(RV_LOG_DEBUG, "the page stands: free heap given back");
        if (pShown && pShown->StatsOverlay() && MsSince(lastStatsFrame) >= STATS_FRAME_MS) {
            lastStatsFrame = CLOCK::now();
            pView->Render();
        }
        const bool bCheckLink = MsSince(lastLinkCheck) >= LINK_CHECK_MS;
        if (bCheckLink)
            lastLinkCheck = CLOCK::now();
        // end is written only when the session is over, so otherwise it keeps its earlier value.
        if (LxSessionOver(&end, bCheckLink))
            break;
        if (!config.sScreenshot.empty()) {
            // A capture first needs the page to stand still for LX_PAGE_QUIET_MS or the
            // LX_PAGE_CEILING_MS limit to pass. Then it waits for iFrames frames or iWaitMs ms,
            // whichever comes first. With both at 0, neither condition can hold and no capture is
            // taken.
            if (!bPageStands) {
                CMainWnd* pEngine = pView->MainWnd()->Engine();
                if (pEngine && pEngine->PageStands(LX_PAGE_QUIET_MS)) {
                    bPageStands = true;
                    pageStart = CLOCK::now();
                    // How long the controller took to build its page: worth
                    // knowing over a slow or lossy link.
                    RVLog(RV_LOG_INFO, "first page complete %lld ms after the session started",
                        std::max(0LL, MsSince(start) - LX_PAGE_QUIET_MS));
                } else if (MsSince(start) >= LX_PAGE_CEILING_MS) {
                    RVLog(RV_LOG_WARN, "the controller drew no page within %d s: taking the screenshot anyway",
                        LX_PAGE_CEILING_MS / 1000);
                    bPageStands = true;
                    pageStart = CLOCK::now();
                }
            }
            const uint32_t uFrames = pView->MainWnd()->FrameCount();
            const bool bFrames = bPageStands && config.iFrames > 0 && uFrames >= (uint32_t)config.iFrames;
            const bool bTime = bPageStands && config.iWaitMs > 0 && MsSince(pageStart) >= config.iWaitMs;
            if (bFrames || bTime) {
                // A page that stands still draws no more frames.
                if (config.iFrames > 0 && !bFrames)
                    RVLog(RV_LOG_WARN, "only %u of the %d frames asked for were drawn: taking the screenshot anyway",
                        (unsigned)uFrames, config.iFrames);
                end = Capture(pView, config.sScreenshot, pError);
                break;
            }
        }
    }
    // The wakeup is dropped on the way out, so calls posted later no longer push SDL events.
    if (bWindow) {
        SDL_StopTextInput();
        pMainThread->SetWakeup(nullptr);
    }
    return end;
}
