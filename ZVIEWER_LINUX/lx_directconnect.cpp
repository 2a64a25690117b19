/*
 * Runs one viewer session against a controller given by name or by host and port, and maps every
 * outcome to an exit code. LxRunDirectConnect sets up services, the remote servers, the session
 * and Ctrl+C handling, then calls RunSession. RunSession logs in and runs the main window in a
 * view, through RunView. When the link is lost in a window, it keeps that window and hands it to
 * LxReconnect. After a successful reconnect, the loop starts a new session in the same window, so
 * the user sees the last picture rather than a closed window. A headless run, or one with
 * --no-reconnect, ends at the first loss instead.
 */
#include "lx_directconnect.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "lx_eglcontext.h"
#include "lx_failures.h"
#include "lx_glview.h"
#include "lx_interrupt.h"
#include "lx_mainthread.h"
#include "lx_mainwnd.h"
#include "mainwnd.h"
#include "lx_runloop.h"
#include "lx_services.h"
#include "lx_saveprompt.h"
#include "lx_sdlwindow.h"
#include "lx_prefs.h"
#include "lx_reconnect.h"
#include "lx_viewerstyle.h"
#include "lx_session.h"
#include "lx_sysinfo.h"
#include "rvcomm.h"
#include "rvlog.h"
#include "rvserver.h"
#include "rvutf8.h"

namespace {

enum { CONNECT_TIMEOUT_MS = 5000 };

// The format attribute lets the compiler check Fail's arguments against its printf-style format.
LX_EXIT_CODE Fail(LX_EXIT_CODE code, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

LX_EXIT_CODE Fail(LX_EXIT_CODE code, const char* pszFormat, ...)
{
    char line[512];
    va_list args;
    va_start(args, pszFormat);
    // Messages longer than 511 bytes are cut off, never overrun.
    vsnprintf(line, sizeof line, pszFormat, args);
    va_end(args);
    fprintf(stderr, "zviewer: %s\n", line);
    return code;
}

CLxGLContext* CreateContext(const LX_OPTIONS& o, const std::string& sTitle, std::string* pError)
{
    // A headless run renders into an offscreen EGL context. Otherwise an SDL window is opened,
    // with its style taken from the options and the preferences file.
    if (o.bHeadless)
        return CLxEGLContext::Create(LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT, pError);
    return CLxSDLWindow::Create(
        sTitle.c_str(), LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT, pError, LxViewerWindowStyle(o, CLxPrefs::DefaultPath()));
}

// One attempt to reach the controller of the options and log in.
RV_LINK_STATUS Connect(const LX_OPTIONS& o, CConnectionListener* pListener)
{
    // A system name takes precedence. sHost and wPort are then ignored.
    if (!o.sSystemName.empty())
        return CRVComm::ConnectByName(o.sSystemName, o.sPassword, pListener);
    return LxConnectDirectStatus(o.sHost, o.wPort, o.sPassword, CONNECT_TIMEOUT_MS, pListener);
}

// How one session in the view ended, and what a reconnect needs of it.
struct SESSION_END
{
    LX_RUN_END eRun = LX_RUN_CLOSED;
    RV_LINK_STATUS eLink = RV_LINK_STATUS::OK;  // why the link ended
    std::string sWhy;                           // LX_RUN_CAPTURE_FAILED: why
    std::vector<unsigned char> picture;         // LX_RUN_CONNECTION_LOST in a window: the last picture
    int iPictureW = 0, iPictureH = 0;
};

// Runs the session iSession in pContext (current on this thread) until it
// ends. The view takes the context with it, except after a lost link in a
// window, where the window stays for reconnecting.
SESSION_END RunView(const LX_OPTIONS& o, CLxGLContext* pContext, int iSession, bool bKeepContextOnLoss)
{
    SESSION_END result;
    CLxMainThread mainThread;
    CLxGLView* pView = new CLxGLView(pContext, &mainThread, iSession);
    if (o.bStats)
        pView->MainWnd()->Engine()->SetStatsOverlay(true);
    if (o.bHeadless)
        pView->MainWnd()->SetSavePrompt([](const std::string&, std::string*) {
            RVLog(RV_LOG_INFO, "no save dialog without a window: the file is not saved");
            return 0;
        });
    else
        pView->MainWnd()->SetSavePrompt(LxRunSavePrompt);

    LX_RUN_CONFIG config;
    // The cast is valid only because a run that is not headless always got its context from
    // CLxSDLWindow::Create.
    config.uWindowID = o.bHeadless ? 0 : static_cast<CLxSDLWindow*>(pContext)->WindowID();
    config.sScreenshot = o.sScreenshot;
    config.iFrames = o.iFrames;
    config.iWaitMs = o.iWaitMs;
    config.pbInterrupt = CLxInterruptScope::Flag();
    result.eRun = LxRunViewer(pView, &mainThread, config, &result.sWhy);
    if (!o.bHeadless)
        LxRememberViewerWindow(*static_cast<CLxSDLWindow*>(pContext), CLxPrefs::DefaultPath());
    // Read before the shutdown closes the link from this side.
    result.eLink = g_pRVServer->LinkEnd();
    if (result.eRun == LX_RUN_CONNECTION_LOST && bKeepContextOnLoss) {
        // The last frame is read back while the view still renders, and the context is then
        // detached. That way the delete below leaves the window alive for LxReconnect.
        pView->RenderAndCapture(&result.picture, &result.iPictureW, &result.iPictureH);
        pView->DetachContext();
    }
    delete pView;  // shuts the main window down in order and closes the link
    return result;
}

LX_EXIT_CODE RunSession(const LX_OPTIONS& o)
{
    // One value sets both login timeouts.
    if (o.uAnswerTimeoutMs)
        g_pRVServer->SetLoginTimeouts(o.uAnswerTimeoutMs, o.uAnswerTimeoutMs);
    CLxProgress progress(o.bProgress);
    const bool bByName = !o.sSystemName.empty();
    const std::string sTarget = bByName ? o.sSystemName : LxTarget(o.sHost, o.wPort);
    progress.Say(bByName ? "Looking for \"" + o.sSystemName + "\"..." : "Connecting to " + sTarget + "...");
    const RV_LINK_STATUS eConnect = Connect(o, &progress);
    // Interruption is checked first, so a Ctrl+C that makes the login fail is reported as an
    // interruption, not as the failure it caused.
    if (eConnect != RV_LINK_STATUS::OK && *CLxInterruptScope::Flag())
        return Fail(LX_EXIT_FAILURE, "interrupted while connecting to %s", sTarget.c_str());
    if (eConnect != RV_LINK_STATUS::OK) {
        // For a name that cannot be resolved, the message shows only the host, not HOST:PORT,
        // since the port plays no part in resolving.
        const std::string sWhat = eConnect == RV_LINK_STATUS::CANT_RESOLVE && !bByName ? o.sHost : sTarget;
        return Fail(LxConnectExitCode(eConnect), "%s", LxConnectFailureLine(eConnect, sWhat).c_str());
    }
    // A window that loses its link shows the last picture and reconnects;
    // a headless run, or one told not to, ends there.
    const bool bReconnect = !o.bHeadless && !o.bNoReconnect;
    std::unique_ptr<CLxGLContext> pWindowKept;  // between sessions, while reconnecting
    for (;;) {
        progress.Say("Starting the session...");
        // Both questions are asked before the main window's socket thread reads the link.
        const std::string sName = RVToUtf8(CLxMainWnd::GetSystemName());
        const int iSession = CLxMainWnd::InitSession(0, LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT);
        // -1 means the controller gave no session. It is reported as an unanswered session
        // request.
        if (iSession == -1) {
            const RV_LINK_STATUS e = RV_LINK_STATUS::SESSION_UNANSWERED;
            return Fail(LxConnectExitCode(e), "%s", LxConnectFailureLine(e, sTarget).c_str());
        }
        progress.Say("Session " + std::to_string(iSession) + " with \"" + sName + "\"");

        // The context's ownership passes from pWindowKept to this loop iteration. On the first
        // pass, or when no window was kept, it is null and a new context is created.
        CLxGLContext* pContext = pWindowKept.release();
        if (pContext == nullptr) {
            std::string why;
            pContext = CreateContext(o, "Marlo : " + sName, &why);
            if (pContext == nullptr)
                return Fail(LX_EXIT_DISPLAY, "%s", why.c_str());
        } else if (!pContext->MakeCurrent()) {
            delete pContext;
            return Fail(LX_EXIT_DISPLAY, "the viewer window's OpenGL context was lost");
        }
        SESSION_END end = RunView(o, pContext, iSession, bReconnect);

        // Every outcome except a lost link returns. Only LX_RUN_CONNECTION_LOST, or an unknown
        // value, falls through to the reconnect below.
        switch (end.eRun) {
        case LX_RUN_CLOSED:
            RVLog(RV_LOG_INFO, "Viewer Window Closed...");
            return LX_EXIT_OK;
        case LX_RUN_INTERRUPTED:
            if (!o.sScreenshot.empty())
                return Fail(LX_EXIT_SCREENSHOT, "interrupted before the screenshot was taken");
            return LX_EXIT_OK;
        case LX_RUN_SESSION_ENDED:
            fprintf(stderr, "zviewer: the controller ended the session\n");
            return LX_EXIT_OK;
        case LX_RUN_CAPTURED:
            return LX_EXIT_OK;
        case LX_RUN_CAPTURE_FAILED:
            return Fail(LX_EXIT_SCREENSHOT, "screenshot failed: %s", end.sWhy.c_str());
        case LX_RUN_CONNECTION_LOST:
        default:
            break;
        }
        RVLog(RV_LOG_INFO, "link ended: %s", RVLinkStatusName(end.eLink));
        if (!bReconnect)
            return Fail(LX_EXIT_CONNECTION_LOST, "%s", LxLinkLostText(end.eLink).c_str());

        // RunView detached this context because bReconnect was true, so it is still valid.
        // pWindowKept owns it again, and it is freed if any return below is taken.
        pWindowKept.reset(pContext);
        LX_RECONNECT how;
        how.picture = std::move(end.picture);
        how.iPictureW = end.iPictureW;
        how.iPictureH = end.iPictureH;
        how.sReason = LxLinkLostText(end.eLink);
        // Reconnect attempts log their progress silently rather than on stderr. o and sTarget are
        // captured by reference and outlive LxReconnect.
        how.connect = [&o] {
            CLxProgress log(false);
            return Connect(o, &log);
        };
        how.abort = [] { g_pRVServer->AbortConnect(); };
        how.describe = [&sTarget](RV_LINK_STATUS e) { return LxConnectFailureLine(e, sTarget); };
        how.pbInterrupt = CLxInterruptScope::Flag();
        RV_LINK_STATUS eLast = RV_LINK_STATUS::OK;
        // This cast is valid because bReconnect implies a non-headless run, whose context is an
        // SDL window.
        switch (LxReconnect(static_cast<CLxSDLWindow*>(pContext), how, &eLast)) {
        case LX_RECONNECT_DONE:
            progress.Say("Reconnected to " + sTarget);
            // The next iteration asks for a new session and runs it in the kept window.
            continue;
        case LX_RECONNECT_REFUSED:
            return Fail(LxConnectExitCode(eLast), "%s", LxConnectFailureLine(eLast, sTarget).c_str());
        case LX_RECONNECT_CLOSED:
            RVLog(RV_LOG_INFO, "Viewer Window Closed...");
            return LX_EXIT_OK;
        case LX_RECONNECT_INTERRUPTED:
        default:
            return LX_EXIT_OK;
        }
    }
}

}  // namespace

LX_EXIT_CODE LxRunDirectConnect(const LX_OPTIONS& o)
{
    if (o.bLogLevel)
        RVSetLogLevel(o.eLogLevel);
    // Platform services and the remote servers are set before LxCreateSession, so the session
    // picks them up.
    LxInstallPlatformServices(o, CLxPrefs::DefaultPath());
    LxApplyRemoteServers(o);
    // An empty --cache-dir passes null, leaving the choice of directory to LxCacheDirOrNone.
    const std::string sCacheDir = LxCacheDirOrNone(o.sCacheDir.empty() ? nullptr : o.sCacheDir.c_str());
    if (!LxCreateSession(sCacheDir))
        return Fail(LX_EXIT_FAILURE, "a session exists already");
    if (o.bLocator)
        CRVComm::SetLocatorTarget(o.dwLocatorIP, o.wLocatorPort);
    // Ctrl+C ends a login that waits for its answer at once, not after the
    // answer's time-out. AbortConnect is one atomic store.
    CLxInterruptScope interrupts([] {
        if (g_pRVServer)
            g_pRVServer->AbortConnect();
    });
    const LX_EXIT_CODE code = RunSession(o);
    // The session is released on every path out of RunSession, once the interrupt scope's handler
    // is no longer needed for it.
    LxReleaseSession();
    return code;
}
