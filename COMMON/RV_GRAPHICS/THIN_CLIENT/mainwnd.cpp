// CMainWnd: construction and teardown, the camera matrices, the root's state
// bits and the smaller operations.
#include "mainwnd.h"

#include "FontServer.h"
#include "fontdownload.h"
#include "gl_thread.h"
#include "gl_trash.h"
#include "gl_vbo.h"
#include "gldelegate.h"
#include "matrix.h"
#include "caplayer.h"
#include "rvwav.h"
#include "msgids.h"
#include "surf_cursor.h"
#include "rvdebug.h"
#include "rvfile.h"
#include "rvmsg.h"
#include "rvserver.h"
#include "rvtick.h"
#include "shaders.h"

#include <GL/gl.h>
#include <stdlib.h>
#include <string.h>

CMainWnd* g_pMainWindow = nullptr;
ORIENT CMainWnd::m_eOrientation = ORIENT_0;
CResourceManager* CMainWnd::g_pResourceManager = nullptr;

// Reports a GL error after a set-up step; drawing carries on regardless.
static void CheckGLError()
{
    GLenum e = glGetError();
    if (e != GL_NO_ERROR)
        RVLog(RV_LOG_DEBUG, "GL ERROR:%d\n", (int)e);
}

CMainWnd::CMainWnd(void* pView, int iSessionID, int iDX0, int iDY0, int iDX1, int iDY1, int iScale)
    : CSurfRect(nullptr, 0, CRVRect(0, 0, iDX0, iDY0), CRVRect(0, 0, iDX1, iDY1), 0),
      m_iOrientAnimMode(0),
      m_iOrientAnimProgress(0),
      m_pCursor(nullptr),
      m_pTextEntry(nullptr),
      m_pClickSound(nullptr),
      m_iClickVolume(0),
      m_pSounds {},
      m_pFontFile(nullptr),
      m_pSaveFile(nullptr),
      m_pConnectAnimation(nullptr),
      m_pRTSPAudio(nullptr),
      m_iCameraSize(128),
      m_iCameraOffset(0),
      m_iCameraPositions(0),
      m_iStreamVolume(50),
      m_iSoundVolume(50),
      m_iPlayerVolume(-1),
      m_pView(pView),
      m_iSessionID(iSessionID),
      m_iScale(iScale),
      m_dwRunFlags(RUN_SOCKET | RUN_ANIMATION),
      m_bBackgroundRunning(0),
      m_bBackgroundBusy(0),
      m_bStopping(0),
      m_SocketThreadID(pthread_t()),
      m_AnimThreadID(pthread_t()),
      m_bSocketLoop(0),
      m_bAnimLoop(0),
      m_pAnimating(nullptr),
      m_bAnimationsRunning(0),
      m_pProcs {},
      m_iProcCount(0),
      m_pQueue {},
      m_iQueueCount(0),
      m_iBackgroundMode(0),
      m_uClearColor(0),
      m_bOwnsShaders(0),
      m_pStencilFill(nullptr),
      m_uLastTreeChange(RVGetTickCount()),
      m_uDisconnectStart(0),
      m_uDisconnectLength(0),
      m_uPendingAnimationTime(0),
      m_bPendingAnimation(0),
      m_ptSwipeStart {0, 0},
      m_bRedrawRequested(0),
      m_uBurstRedraws(0),
      m_uBurstStart(0)
{
    g_pMainWindow = this;
    // Surfaces made under the root or linked into it reach the window
    // through it.
    SetContext(this);
    if (g_pRVServer) {
        g_pRVServer->AddSocketSink(this);
        g_pRVServer->SetMainWindowSink(this);
    }
    // The font server the last session chose, or the system's (font.config).
    delete g_pFontServer;
    g_pFontServer = CFontServer::CreateFontServer();
    // The shader programs are made at the first frame, on the drawing thread
    // (a main window may exist without any GL context). Not created yet, each
    // by its own code when it exists: the outgoing RTSP server and the
    // resource cache. The audio player comes with the window.
    delete g_pPlayer;
    g_pPlayer = new CClientAudioPlayer;
    SetupMatrices();
    CreateCursor();
    // Every message names its surfaces by ID: a batch naming n surfaces would
    // walk the tree n times without an index.
    EnableIDIndex();
    if (g_bRenderGL) {
        // GL names still waiting belong to a context that went before this
        // one: deleting them here could hit this context's own objects.
        GLForgetTrash();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        CheckGLError();
    }
}

CMainWnd::~CMainWnd()
{
    // The front end stops the loops first; make sure nothing runs on, and
    // leave the session only once its pump no longer runs here.
    StopAnimationHandler();
    StopSocketHandler();
    m_bStopping = 1;
    m_BackgroundQueue.SetEvent();
    m_QueueRoom.SetEvent();
    m_BackgroundThread.Join();
    if (g_pRVServer) {
        g_pRVServer->RemoveSocketSink(this);
        if (g_pRVServer->MainWindowSink() == this)
            g_pRVServer->SetMainWindowSink(nullptr);
    }

    {
        CRVHold tree(&m_TreeLock);
        m_pCursor->PrepareDelete();
        delete m_pCursor;
        m_pCursor = nullptr;
        while (m_pFirstChild) {
            CSurf* pChild = RemoveSubSurf(m_pFirstChild);
            pChild->PrepareDelete();
            delete pChild;
        }
    }
    CleanupGarbage();
    ReleaseGL();

    for (int i = 0; i < m_iQueueCount; i++)
        delete m_pQueue[i];
    m_iQueueCount = 0;
    // A transfer the controller never finished: keep what arrived, release the file.
    delete m_pSaveFile;
    m_pSaveFile = nullptr;
    // An unfinished font file is dropped with its download.
    delete m_pFontFile;
    m_pFontFile = nullptr;
    delete g_pFontServer;
    g_pFontServer = nullptr;
    // The sounds go before the player that plays them; the threads that
    // play them have stopped.
    {
        CRVHold sounds(&m_SoundLock);
        delete m_pClickSound;
        m_pClickSound = nullptr;
        for (CRVWAV*& pSound : m_pSounds) {
            delete pSound;
            pSound = nullptr;
        }
    }
    delete g_pPlayer;
    g_pPlayer = nullptr;
    // Intercom audio, the resource cache and the RTSP server are released
    // here by their own code once they exist.
    if (g_pMainWindow == this)
        g_pMainWindow = nullptr;
    // The root's own surface part goes after this: it must not call back.
    SetContext(nullptr);
}

void CMainWnd::ReleaseGL()
{
    // The front end deletes the main window with its context current.
    CGLDrawingScope drawing;
    delete m_pStencilFill;
    m_pStencilFill = nullptr;
    m_CornerMasks.Clear();
    delete m_pStats;
    m_pStats = nullptr;
    if (m_bOwnsShaders)
        DeleteShaderPrograms();
    m_bOwnsShaders = 0;
    // What the tree and the programs handed to the trash goes while the
    // context that made it is still there.
    if (g_bRenderGL)
        GLFlushTrash();
}

void CMainWnd::SetupMatrices()
{
    const CRVRect& rc = m_rcPos[OrientIndex(m_eOrientation)];
    float w = (float)rc.width;
    float h = (float)rc.height;
    if (g_bRenderGL) {
        glViewport(0, 0, rc.width, rc.height);
        CheckGLError();
    }
    MatrixLookAt(m_fView, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, -5.0f, 0.0f, 1.0f, 0.0f);
    MatrixSetIdentity(m_fModel);
    // y points down the screen; at z = 0 one unit is one pixel from the top left.
    MatrixFrustum(-w / 4.0f, w / 4.0f, h / 4.0f, -h / 4.0f, 1000.0f, 50000.0f, m_fProjection);
    MatrixTranslate(-w / 2.0f, -h / 2.0f, -2000.0f, m_fProjection);
    float fPV[16];
    MatrixMultiply(fPV, m_fProjection, m_fView);
    MatrixMultiply(m_fCombined, fPV, m_fModel);
}

// ---- root state ----

int CMainWnd::StateFlags() { return m_iState; }

void CMainWnd::StateFlags(int iFlags)
{
    m_iState = iFlags;
    if (iFlags & SS_NEEDS_REDRAW)
        SetAnimationExecuteEvent();
}

void CMainWnd::SetStateBits(int iBits)
{
    m_iState |= iBits;
    if (iBits & SS_NEEDS_REDRAW)
        SetAnimationExecuteEvent();
}

void CMainWnd::ClearStateBits(int iBits) { m_iState &= ~iBits; }

void CMainWnd::SetAnimationExecuteEvent()
{
    // A running round re-reads everything anyway.
    if (!m_bAnimationsRunning)
        m_AnimWake.SetEvent();
}

int CMainWnd::PageStands(uint32_t uQuietMs)
{
    {
        CRVHold tree(&m_TreeLock);
        if (m_pFirstChild == nullptr && m_uColor[0] == 0)
            return 0;
    }
    return RVTickSince(m_uLastTreeChange) >= uQuietMs;
}

void CMainWnd::SetTreeChanged()
{
    m_uLastTreeChange = RVGetTickCount();
    SetStateBits(SS_DEFERRED_REDRAW | SS_NEEDS_REDRAW);
}

// ---- smaller operations ----

int CMainWnd::SendMSG(CRVMSG* pMsg) { return g_pRVServer ? g_pRVServer->SendMSG(pMsg) : 0; }

int CMainWnd::IsReceiving() { return IsSocketHandlerRunning() && (RunFlags() & RUN_SOCKET); }

int CMainWnd::RestoreSession()
{
    if (m_pConnectAnimation) {
        CRVHold tree(&m_TreeLock);
        if (RemoveSubSurf(m_pConnectAnimation))
            AddToGarbage(m_pConnectAnimation);
        m_pConnectAnimation = nullptr;
    }
    SIZE size0 = {m_rcPos[0].width, m_rcPos[0].height};
    SIZE size1 = {m_rcPos[1].width, m_rcPos[1].height};
    int iResult = InitSession(m_iSessionID, size0, size1, m_iScale, IOS_SESSION_CTX_DEFAULT);
    m_iSessionID = iResult;
    return iResult != -1;
}

void CMainWnd::PlaySound()
{
    CRVHold sounds(&m_SoundLock);
    if (m_pClickSound && g_pPlayer)
        m_pClickSound->Play(g_pPlayer);
}

void CMainWnd::SetStreamVolume(int iVolume)
{
    m_iStreamVolume = iVolume;
    if (g_pPlayer) {
        g_pPlayer->PlayerVolume(iVolume);
        m_iPlayerVolume = iVolume;
    }
}

void CMainWnd::SetDisconnectTimer(int iSeconds)
{
    if (!(RunFlags() & RUN_DISCONNECT_TIMER)) {
        CRVMSG msg(0, MSG_DISCONNECT_TIMER_ON, 0, 1);
        SendMSG(&msg);
    }
    m_uDisconnectStart = RVGetTickCount();
    m_uDisconnectLength = iSeconds > 0 ? (uint32_t)iSeconds * 1000u : 0u;
    SetRunFlags(RUN_DISCONNECT_TIMER);
}

void CMainWnd::CancelDisconnectTimer()
{
    if (!(RunFlags() & RUN_DISCONNECT_TIMER))
        return;
    CRVMSG msg(0, MSG_DISCONNECT_TIMER_OFF, 0, 1);
    SendMSG(&msg);
    ClearRunFlags(RUN_DISCONNECT_TIMER);
}

void CMainWnd::OnOrientationChange(ORIENT eOrient, int iDX, int iDY)
{
    CRVMSG msg(0, MSG_ORIENTATION, 12, 1);
    msg.PutInt(eOrient);
    msg.PutInt(iDX);
    msg.PutInt(iDY);
    SendMSG(&msg);
    StartOrientationTurn(eOrient);
    Orientation(eOrient);
    SetupMatrices();
    SetStateBits(SS_NEEDS_REDRAW);
}

void CMainWnd::Orientation(int iOrient)
{
    m_eOrientation = iOrient ? ORIENT_1 : ORIENT_0;
    RVLog(RV_LOG_DEBUG, "MainWnd Orientation is now %d\n", (int)m_eOrientation);
}

void CMainWnd::OnDisconnectController()
{
    {
        CRVHold tree(&m_TreeLock);
        CSurf::OnDisconnectController();
    }
    StopCamera();
    // The outgoing RTSP server stops here once it exists.
    StopAudio();
}

void CMainWnd::StopCamera() { GLDelegateStopCamera(m_pView); }

void CMainWnd::StartCamera(int) { GLDelegateStartCamera(m_pView, m_iCameraSize, m_iCameraOffset, m_iCameraPositions); }

void CMainWnd::StopAudio()
{
    // Stops intercom audio once it exists.
}
