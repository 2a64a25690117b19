/*
 * Wraps the engine's single global main window for the Linux viewer. The constructor replaces any
 * existing g_pMainWindow with a new CMainWnd and records itself in s_pOwner. Instance methods
 * forward input, rendering and text selection to that engine while it is still theirs. The save
 * prompt is handed to the interface thread through CLxMainThread, with the request carried in
 * member fields. Static methods manage the graphic store, session setup, the controller's name
 * query and shutdown.
 */
#include "lx_mainwnd.h"

#include "RVQuery.h"
#include "graphstore.h"
#include "lx_glview.h"
#include "lx_keymap.h"
#include "lx_mainthread.h"
#include "lx_saveprompt.h"
#include "lx_utf8.h"
#include "mainwnd.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvserver.h"
#include "rvutf8.h"

#include <string.h>

#include <algorithm>

namespace {

enum { MSG_GET_SYSTEM_NAME = 8058 };

// Stops the animation handler before the socket handler; used before deleting a main window and on
// shutdown.
void StopHandlers(CMainWnd* pWnd)
{
    pWnd->StopAnimationHandler();
    pWnd->StopSocketHandler();
}

std::string WideToUtf8(const wchar_t* psz) { return psz ? RVToUtf8(CRVString(psz)) : std::string(); }

}  // namespace

CLxMainWnd::CLxMainWnd(CLxGLView* pView, CLxMainThread* pMainThread, int iSessionID, int iDX, int iDY, int iScale)
    : m_pView(pView),
      m_pMainThread(pMainThread),
      m_pEngine(nullptr),
      m_dwFrameCount(0),
      m_pFilePromptBuf(nullptr),
      m_iFilePromptBufSize(0),
      m_pFilePromptExt(nullptr),
      m_bFilePromptResult(0),
      m_pCameraView(nullptr),
      m_iCameraSize(128),
      m_iCameraOffset(0),
      m_iCameraPositions(0)
{
    // Deleting the previous window also clears its owner's m_pEngine, so that object's later calls
    // do nothing.
    if (g_pMainWindow != nullptr) {
        RVLog(RV_LOG_WARN, "WARNING: g_pMainWindow not NULL");
        DeleteMainWindow();
    }
    RVLog(RV_LOG_DEBUG, "[initWithView] with SessionID: [%d]", iSessionID);
    m_pEngine = new CMainWnd(this, iSessionID, iDX, iDY, iDX, iDY, iScale);
    g_pMainWindow = m_pEngine;
    s_pOwner = this;
}

CLxMainWnd::~CLxMainWnd()
{
    RVLog(RV_LOG_DEBUG, "NSMainWnd dtor start");
    if (m_pCameraView) {
        m_pCameraView->Stop();
        delete m_pCameraView;
        m_pCameraView = nullptr;
    }
    // Only the owner of the current main window deletes it; a replaced object leaves the newer one
    // alone.
    if (s_pOwner == this) {
        DeleteMainWindow();
        RVLog(RV_LOG_DEBUG, "g_pMainWindow dtor complete");
    }
    if (g_pRVServer)
        g_pRVServer->CloseConnection();
    RVLog(RV_LOG_DEBUG, "NSMainWnd dtor end");
}

CLxMainWnd* CLxMainWnd::s_pOwner = nullptr;

void CLxMainWnd::DeleteMainWindow()
{
    if (g_pMainWindow == nullptr)
        return;
    StopHandlers(g_pMainWindow);
    delete g_pMainWindow;
    g_pMainWindow = nullptr;
    // Compared by owner, not by address: a new main window may well be
    // allocated where the old one was.
    if (s_pOwner) {
        s_pOwner->m_pEngine = nullptr;
        s_pOwner = nullptr;
    }
}

void CLxMainWnd::StartHandlers()
{
    if (CMainWnd* pEngine = Engine()) {
        pEngine->StartSocketHandler();
        pEngine->StartAnimationHandler();
    }
}

void CLxMainWnd::Render()
{
    CMainWnd* pEngine = Engine();
    if (pEngine == nullptr)
        return;
    pEngine->RenderScreen();
    // Atomic increment, so FrameCount can be read on other threads while rendering goes on.
    const uint32_t n = ++m_dwFrameCount;
    RVLog(RV_LOG_DEBUG, "Render %u", (unsigned)n);
}

void CLxMainWnd::InvalidateDisplay()
{
    if (m_pView)
        m_pView->Render();
}

void CLxMainWnd::OnMouseDown(double x, double y)
{
    // Coordinates are truncated toward zero, e.g. 10.9 becomes 10.
    if (CMainWnd* pEngine = Engine())
        pEngine->OnMouseDown((int)x, (int)y);
}

void CLxMainWnd::OnMouseMove(double x, double y)
{
    if (CMainWnd* pEngine = Engine())
        pEngine->OnMouseMove((int)x, (int)y);
}

void CLxMainWnd::OnMouseUp(double x, double y)
{
    if (CMainWnd* pEngine = Engine())
        pEngine->OnMouseUp((int)x, (int)y);
}

void CLxMainWnd::OnMouseWheel(double x, double y, int dx, int dy, int bSmooth)
{
    if (CMainWnd* pEngine = Engine())
        pEngine->OnMouseWheel((int)x, (int)y, dx, dy, bSmooth);
}

void CLxMainWnd::OnChar(int iChar)
{
    if (CMainWnd* pEngine = Engine())
        pEngine->OnChar(iChar);
}

int CLxMainWnd::OnKey(int iScancode)
{
    // Keys outside the table give 0; keys in it give 1 even when there is no engine to receive
    // them.
    const LX_KEY_ACTION a = LxTranslateKey(iScancode);
    if (a.eKind == LX_KEY_NONE)
        return 0;
    if (CMainWnd* pEngine = Engine()) {
        if (a.eKind == LX_KEY_CHAR)
            pEngine->OnChar(a.iValue);
        else
            pEngine->OnKey(a.iValue);
    }
    return 1;
}

void CLxMainWnd::SelectAll()
{
    if (CMainWnd* pEngine = Engine())
        pEngine->SelectAllText();
}

std::string CLxMainWnd::SelectedText()
{
    CMainWnd* pEngine = Engine();
    return pEngine ? RVToUtf8(pEngine->SelectedText()) : std::string();
}

// Goes through g_pMainWindow rather than Engine(), so a replaced object still locks the current
// main window.
void CLxMainWnd::LockContext()
{
    if (g_pMainWindow)
        g_pMainWindow->LockContext();
}

void CLxMainWnd::UnlockContext()
{
    if (g_pMainWindow)
        g_pMainWindow->UnlockContext();
}

int CLxMainWnd::DoFileSavePrompt(wchar_t* pBuffer, int iSize, const wchar_t* pszExt)
{
    if (pBuffer == nullptr || iSize < 1 || m_pMainThread == nullptr)
        return 0;
    // The request travels in members that RunFilePrompt reads on the interface thread; Run with
    // bWait 1 blocks until that finishes or is refused, so the caller's buffer stays valid
    // throughout.
    m_pFilePromptBuf = pBuffer;
    m_iFilePromptBufSize = iSize;
    m_pFilePromptExt = pszExt;
    m_bFilePromptResult = 0;
    // Refused once the interface loop has stopped: the prompt counts as cancelled.
    if (!m_pMainThread->Run([this] { RunFilePrompt(); }, 1))
        m_bFilePromptResult = 0;
    m_pFilePromptBuf = nullptr;
    m_pFilePromptExt = nullptr;
    return m_bFilePromptResult;
}

void CLxMainWnd::RunFilePrompt()
{
    m_bFilePromptResult = 0;
    std::string path;
    // Nothing is written to the buffer when no dialog is set, the dialog is cancelled or the path
    // comes back empty.
    if (!m_SavePrompt || !m_SavePrompt(WideToUtf8(m_pFilePromptExt), &path) || path.empty())
        return;
    const std::wstring url = LxUtf8ToWide(LxPathToFileURL(path));
    // Example: a 10-character buffer receives at most 9 characters of the URL, and the zeroed tail
    // keeps it terminated.
    wmemset(m_pFilePromptBuf, 0, (size_t)m_iFilePromptBufSize);
    const size_t n = std::min(url.size(), (size_t)m_iFilePromptBufSize - 1);
    wmemcpy(m_pFilePromptBuf, url.data(), n);
    m_bFilePromptResult = 1;
}

void CLxMainWnd::SetCameraSize(int iSize, int iOffset, int iPositions)
{
    m_iCameraSize = iSize;
    m_iCameraOffset = iOffset;
    m_iCameraPositions = iPositions;
}

void CLxMainWnd::StartCamera()
{
    if (m_pCameraView != nullptr)
        return;
    // A factory that yields null leaves m_pCameraView null, so a later StartCamera tries again.
    if (!m_CameraFactory || (m_pCameraView = m_CameraFactory()) == nullptr) {
        RVLog(RV_LOG_INFO, "no camera preview on this system");
        return;
    }
    // The square sits iOffset from the window's bottom-left corner.
    const int iHeight = m_pView ? m_pView->Height() : 0;
    // Example: height 600, offset 10 and size 128 start the preview at (10, 462); without a view
    // the height counts as 0 and the second coordinate goes negative.
    m_pCameraView->Start(m_iCameraOffset, iHeight - m_iCameraOffset - m_iCameraSize, m_iCameraSize);
}

void CLxMainWnd::StopCamera()
{
    if (m_pCameraView == nullptr)
        return;
    m_pCameraView->Stop();
    delete m_pCameraView;
    m_pCameraView = nullptr;
}

void CLxMainWnd::InitGraphStore()
{
    if (g_pGraphicStore == nullptr)
        g_pGraphicStore = new CGraphicStore;
}

void CLxMainWnd::ReleaseGraphStore()
{
    // Deleting the store releases every image it holds.
    delete g_pGraphicStore;
    g_pGraphicStore = nullptr;
}

int CLxMainWnd::InitSession(int iSessionID, int iDX, int iDY)
{
    RVLog(RV_LOG_DEBUG, "[InitSession] with SessionID: [%d]", iSessionID);
    SIZE size;
    size.cx = iDX;
    size.cy = iDY;
    return CMainWnd::InitSession(iSessionID, size, size, 1, IOS_SESSION_CTX_DEFAULT);
}

CRVString CLxMainWnd::GetSystemName()
{
    if (g_pRVServer == nullptr)
        return CRVString("ERROR");
    CRVQuery query(g_pRVServer);
    CRVMSG question(0, MSG_GET_SYSTEM_NAME, 0, 1);
    CRVMSG* pAnswer = nullptr;
    if (!query.AskQuestion(&pAnswer, &question) || pAnswer == nullptr)
        return CRVString("ERROR");
    // The answer's two leading integers are read only to reach the name, then discarded.
    int a = 0, b = 0;
    CRVString sName;
    if (!pAnswer->GetInt(&a) || !pAnswer->GetInt(&b) || !pAnswer->GetString(&sName))
        return CRVString("ERROR");
    return sName;
}

void CLxMainWnd::ShutDown()
{
    if (g_pMainWindow == nullptr)
        return;
    // The disconnection is reported before the handlers stop; the main window is not deleted here,
    // as ReleaseMainWnd does that.
    g_pMainWindow->OnDisconnectController();
    StopHandlers(g_pMainWindow);
    if (g_pRVServer)
        g_pRVServer->CloseConnection();
}

void CLxMainWnd::ReleaseMainWnd() { DeleteMainWindow(); }
