// CMainWnd: drawing the tree, redraw requests and the garbage that only the
// drawing thread releases.
#include "mainwnd.h"

#include "surf_cursor.h"

#include "DIBDC32.h"
#include "gl_thread.h"
#include "gl_trash.h"
#include "gl_vbo.h"
#include "gldelegate.h"
#include "matrix.h"
#include "renderobject.h"
#include "rvdebug.h"
#include "rvserver.h"
#include "rvtick.h"
#include "shaders.h"

#include <GL/gl.h>

#include <chrono>

void (*CMainWnd::g_pfnReleaseDIB)(CDIBDC32*) = nullptr;
void (*CMainWnd::g_pfnReleaseRenderObject)(CRenderObject*) = ReleaseRenderObjectOnDrawingThread;

// ---- garbage ----

void CMainWnd::AddToGarbage(CSurf* pSurf)
{
    if (!pSurf) {
        RVLog(RV_LOG_DEBUG, "ERROR: NULL SURF IN ADDTOGARBAGE");
        return;
    }
    pSurf->PrepareDelete();
    CRVHold tree(&m_TreeLock);
    int bAdded = m_Garbage.Add(pSurf);
    RV_ASSERT(bAdded);  // out of memory: the surface is lost rather than freed off the drawing thread
}

void CMainWnd::AddToGarbage(CDIBDC32* pDIB)
{
    if (!pDIB) {
        RVLog(RV_LOG_DEBUG, "ERROR: NULL DIB IN ADDTOGARBAGE");
        return;
    }
    CRVHold tree(&m_TreeLock);
    int bAdded = m_Garbage.Add(pDIB);
    RV_ASSERT(bAdded);
}

void CMainWnd::ReleaseCanvas(CDIBDC32* pDIB)
{
    if (!pDIB)
        return;
    if (g_pMainWindow && !GLIsDrawingThread())
        g_pMainWindow->AddToGarbage(pDIB);
    else
        pDIB->Release();
}

void CMainWnd::AddToGarbage(CRenderObject* pObject)
{
    if (!pObject)
        return;
    CRVHold tree(&m_TreeLock);
    int bAdded = m_Garbage.Add(pObject);
    RV_ASSERT(bAdded);
}

void CMainWnd::CleanupGarbage()
{
    // This is the drawing thread's step by definition: what is released here
    // may free GL objects.
    CGLDrawingScope drawing;
    {
        CRVHold tree(&m_TreeLock);
        m_Garbage.DeleteSurfaces();
    }
    {
        CRVHold tree(&m_TreeLock);
        RV_ASSERT(g_pfnReleaseDIB || !m_Garbage.DIBs());
        // Image surfaces may point into what was just released.
        if (m_Garbage.ReleaseDIBs(g_pfnReleaseDIB))
            InvalidateGraphStorePointers();
    }
    CRVHold tree(&m_TreeLock);
    RV_ASSERT(g_pfnReleaseRenderObject);
    m_Garbage.ReleaseObjects(g_pfnReleaseRenderObject);
}

CFillRectVBO* CMainWnd::StencilFill()
{
    RV_ASSERT(GLIsDrawingThread());
    if (!m_pStencilFill)
        m_pStencilFill = new CFillRectVBO;
    return m_pStencilFill;
}

CGLDIB* CMainWnd::CornerMask(int iRadius)
{
    RV_ASSERT(GLIsDrawingThread());
    return m_CornerMasks.Get(iRadius);
}

void CMainWnd::CreateGL()
{
    if (m_bOwnsShaders || g_pShaderFill)
        return;
    if (!CreateShaderPrograms())
        RVLog(RV_LOG_ERROR, "shader programs did not link; drawing will be incomplete");
    m_bOwnsShaders = 1;
}

// ---- drawing ----

void CMainWnd::RenderScreen()
{
    // The front end calls this with the context current, on whichever thread
    // draws the frame.
    CGLDrawingScope drawing;
    CleanupGarbage();
    if (g_bRenderGL)
        CreateGL();
    RVT_MATRIX_CONFIG config;
    config.eOrientation = m_eOrientation;
    config.iOrientMode = m_iOrientAnimMode;
    config.iOrientProgress = m_iOrientAnimProgress;
    const auto start = std::chrono::steady_clock::now();
    RenderScreen(&config);
    const unsigned int uDrawUs =
        (unsigned int)std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // A software GL compiles a program for each new combination of blend and
    // stencil state at its first draw: a page's first frame can take a
    // quarter of a second for that alone. Worth seeing when a user reports jerks.
    if (uDrawUs >= SLOW_FRAME_US)
        RVLog(RV_LOG_DEBUG, "slow frame: drawn in %u ms", uDrawUs / 1000);
    DrawStatsOverlay(&config, uDrawUs);
    // GL names thrown away during the frame or off the drawing thread.
    if (g_bRenderGL)
        GLFlushTrash();
}

void CMainWnd::RenderScreen(RVT_MATRIX_CONFIG* pConfig)
{
    CRVHold tree(&m_TreeLock);
    // A colour of 0 keeps the clear colour as it was.
    unsigned int uColor = m_uColor[0];
    if (uColor != 0) {
        int bChanged = uColor != m_uClearColor;
        m_uClearColor = uColor;
        if (g_bRenderGL) {
            glClearColor(
                ((uColor >> 16) & 0xFF) / 255.0f, ((uColor >> 8) & 0xFF) / 255.0f, (uColor & 0xFF) / 255.0f, 1.0f);
            // The frame was cleared before this call with the old colour.
            if (bChanged)
                glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    const CRVRect& screen = m_rcPos[OrientIndex(pConfig->eOrientation)];
    CRVRect base(0, 0, screen.width, screen.height);
    if (pConfig->iOrientMode != 0) {
        int iSide = screen.width > screen.height ? screen.width : screen.height;
        base = CRVRect(0, 0, iSide, iSide);
    }
    CClipStack clip(base);

    float fMatrix[16];
    for (int i = 0; i < 16; i++)
        fMatrix[i] = m_fCombined[i];
    float* pMatrix = fMatrix;
    if ((m_iState & SS_HAS_TRANSFORM) || m_iRotation[0] || m_iRotation[1] || m_iRotation[2]) {
        InitMatrix(fMatrix, pConfig);
        pMatrix = m_fMatrix;
    }
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling())
        p->Render(m_iAlpha, &clip, pMatrix, pConfig);
    // The focus cursor glows over everything.
    if (m_pCursor)
        m_pCursor->Render(m_iAlpha, &clip, pMatrix, pConfig);
}

void CMainWnd::ValidateScreen(RVT_MATRIX_CONFIG*)
{
    if ((StateFlags() & SS_DEFERRED_REDRAW) && RVTickSince(m_uLastTreeChange) > DEFERRED_REDRAW_MS) {
        // On this thread already: no wake-up needed.
        m_iState &= ~SS_DEFERRED_REDRAW;
        m_iState |= SS_NEEDS_REDRAW;
    }
    if (m_iState.fetch_and(~SS_NEEDS_REDRAW) & SS_NEEDS_REDRAW) {
        m_bRedrawRequested = 1;
        GLDelegateValidateScreen(m_pView);
    }
}
