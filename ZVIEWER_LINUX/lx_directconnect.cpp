#include "lx_directconnect.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "lx_eglcontext.h"
#include "lx_failures.h"
#include "lx_glview.h"
#include "lx_interrupt.h"
#include "lx_mainthread.h"
#include "lx_mainwnd.h"
#include "lx_runloop.h"
#include "lx_services.h"
#include "lx_saveprompt.h"
#include "lx_sdlwindow.h"
#include "lx_prefs.h"
#include "lx_viewerstyle.h"
#include "lx_session.h"
#include "lx_sysinfo.h"
#include "rvcomm.h"
#include "rvlog.h"
#include "rvserver.h"
#include "rvutf8.h"

namespace {

enum { CONNECT_TIMEOUT_MS = 5000 };

LX_EXIT_CODE Fail(LX_EXIT_CODE code, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

LX_EXIT_CODE Fail(LX_EXIT_CODE code, const char* pszFormat, ...)
{
    char line[512];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(line, sizeof line, pszFormat, args);
    va_end(args);
    fprintf(stderr, "zviewer: %s\n", line);
    return code;
}

CLxGLContext* CreateContext(const LX_OPTIONS& o, const std::string& sTitle, std::string* pError)
{
    if (o.bHeadless)
        return CLxEGLContext::Create(LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT, pError);
    return CLxSDLWindow::Create(
        sTitle.c_str(), LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT, pError, LxViewerWindowStyle(o, CLxPrefs::DefaultPath()));
}

LX_EXIT_CODE RunSession(const LX_OPTIONS& o)
{
    std::string why;
    if (o.uAnswerTimeoutMs)
        g_pRVServer->SetLoginTimeouts(o.uAnswerTimeoutMs, o.uAnswerTimeoutMs);
    CLxProgress progress(o.bProgress);
    const bool bByName = !o.sSystemName.empty();
    const std::string sTarget = bByName ? o.sSystemName : LxTarget(o.sHost, o.wPort);
    RV_LINK_STATUS eConnect;
    if (bByName) {
        progress.Say("Looking for \"" + o.sSystemName + "\"...");
        eConnect = CRVComm::ConnectByName(o.sSystemName, o.sPassword, &progress);
    } else {
        progress.Say("Connecting to " + sTarget + "...");
        eConnect = LxConnectDirectStatus(o.sHost, o.wPort, o.sPassword, CONNECT_TIMEOUT_MS, &progress);
    }
    if (eConnect != RV_LINK_STATUS::OK && *CLxInterruptScope::Flag())
        return Fail(LX_EXIT_FAILURE, "interrupted while connecting to %s", sTarget.c_str());
    if (eConnect != RV_LINK_STATUS::OK) {
        const std::string sWhat = eConnect == RV_LINK_STATUS::CANT_RESOLVE && !bByName ? o.sHost : sTarget;
        return Fail(LxConnectExitCode(eConnect), "%s", LxConnectFailureLine(eConnect, sWhat).c_str());
    }
    progress.Say("Starting the session...");

    // Both questions are asked before the main window's socket thread reads the link.
    const std::string sName = RVToUtf8(CLxMainWnd::GetSystemName());
    const int iSession = CLxMainWnd::InitSession(0, LX_SCREEN_WIDTH, LX_SCREEN_HEIGHT);
    if (iSession == -1) {
        const RV_LINK_STATUS e = RV_LINK_STATUS::SESSION_UNANSWERED;
        return Fail(LxConnectExitCode(e), "%s", LxConnectFailureLine(e, sTarget).c_str());
    }
    progress.Say("Session " + std::to_string(iSession) + " with \"" + sName + "\"");

    const std::string sTitle = "Marlo : " + sName;
    CLxGLContext* pContext = CreateContext(o, sTitle, &why);
    if (pContext == nullptr)
        return Fail(LX_EXIT_DISPLAY, "%s", why.c_str());

    CLxMainThread mainThread;
    CLxGLView* pView = new CLxGLView(pContext, &mainThread, iSession);
    if (o.bHeadless)
        pView->MainWnd()->SetSavePrompt([](const std::string&, std::string*) {
            RVLog(RV_LOG_INFO, "no save dialog without a window: the file is not saved");
            return 0;
        });
    else
        pView->MainWnd()->SetSavePrompt(LxRunSavePrompt);

    LX_RUN_CONFIG config;
    config.uWindowID = o.bHeadless ? 0 : static_cast<CLxSDLWindow*>(pContext)->WindowID();
    config.sScreenshot = o.sScreenshot;
    config.iFrames = o.iFrames;
    config.iWaitMs = o.iWaitMs;
    config.pbInterrupt = CLxInterruptScope::Flag();
    const LX_RUN_END end = LxRunViewer(pView, &mainThread, config, &why);
    if (!o.bHeadless)
        LxRememberViewerWindow(*static_cast<CLxSDLWindow*>(pContext), CLxPrefs::DefaultPath());
    // Read before the shutdown closes the link from this side.
    const RV_LINK_STATUS eLinkEnd = g_pRVServer->LinkEnd();
    delete pView;  // shuts the main window down in order and closes the link

    switch (end) {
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
        return Fail(LX_EXIT_SCREENSHOT, "screenshot failed: %s", why.c_str());
    case LX_RUN_CONNECTION_LOST:
    default:
        RVLog(RV_LOG_INFO, "link ended: %s", RVLinkStatusName(eLinkEnd));
        return Fail(LX_EXIT_CONNECTION_LOST, "%s", LxLinkLostText(eLinkEnd).c_str());
    }
}

}  // namespace

LX_EXIT_CODE LxRunDirectConnect(const LX_OPTIONS& o)
{
    if (o.bLogLevel)
        RVSetLogLevel(o.eLogLevel);
    LxInstallPlatformServices();
    LxApplyRemoteServers(o);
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
    LxReleaseSession();
    return code;
}
