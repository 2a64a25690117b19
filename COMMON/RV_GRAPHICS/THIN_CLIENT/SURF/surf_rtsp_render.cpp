// CSurfRTSP: drawing, the render objects and their release on the drawing
// thread.
#include "surf_rtsp.h"

#include "gl_thread.h"
#include "matrix.h"
#include "renderobject.h"
#include "rvdebug.h"
#include "rvlog.h"
#include "rvtick.h"
#include "rgbdib.h"
#include "yuv.h"

#include <algorithm>

CRenderObject* CSurfRTSP::GetRenderObject()
{
    CRVHold hold(&m_Lock);
    return m_pRenderObject;
}

// Queues the object in m_Trash for the drawing thread to release in EmptyTrash. If the trash is
// full it tries ten times with Sleep(100) between tries, then asserts and releases the object
// directly. A null object is ignored.
void CSurfRTSP::ReleaseRenderObject(CRenderObject* pObject)
{
    if (!pObject)
        return;
    for (int iWait = 0; iWait < 10; iWait++) {
        {
            CRVHold hold(&m_Lock);
            if (m_iTrash < TRASH) {
                m_Trash[m_iTrash++] = pObject;
                return;
            }
        }
        RVLog(RV_LOG_DEBUG, "Waiting for trash to be taken out");
        Sleep(100);
    }
    RV_ASSERT(0);
    // Release itself defers the last reference to the drawing thread.
    pObject->Release();
}

void CSurfRTSP::EmptyTrash()
{
    CRVHold hold(&m_Lock);
    // Runs under the lock on the drawing thread. A trashed object that is still the current one is
    // unset first, so RenderThis does not draw it after it is released.
    for (int i = 0; i < m_iTrash; i++) {
        if (m_Trash[i] == m_pRenderObject)
            m_pRenderObject = nullptr;
        m_Trash[i]->Release();
        m_Trash[i] = nullptr;
    }
    m_iTrash = 0;
}

CRenderObject* CSurfRTSP::TakeRenderObject(const CStreamRun& run, int bRGB)
{
    CRVHold hold(&m_Lock);
    // Once the run is stopping, the caller gets a fresh object that is not stored as
    // m_pRenderObject. The caller can still Update and Release it as usual without touching the
    // surface.
    if (run.bStop)
        return bRGB ? (CRenderObject*)new CRGBDIB : (CRenderObject*)new CYUVDIB;
    if (!m_pRenderObject) {
        m_pRenderObject = bRGB ? (CRenderObject*)new CRGBDIB : (CRenderObject*)new CYUVDIB;
        m_pRenderObject->SetViewCoords(m_iZoomX, m_iZoomY, m_iZoomScale);
    }
    // This extra reference belongs to the caller, which must Release it when its stream ends.
    m_pRenderObject->Retain();
    return m_pRenderObject;
}

void CSurfRTSP::DeliverPicture(
    CRenderObject* pObject, RVT_YUV_DATA* pPicture, int iReportW, int iReportH, uint64_t uDecodeUs)
{
    // Each edge is cropped by at least the surface's own crop. For example, a picture crop of 0 on
    // the left with m_Crop.left 8 becomes 8.
    pPicture->crop.left = std::max(pPicture->crop.left, m_Crop.left);
    pPicture->crop.right = std::max(pPicture->crop.right, m_Crop.right);
    pPicture->crop.top = std::max(pPicture->crop.top, m_Crop.top);
    pPicture->crop.bottom = std::max(pPicture->crop.bottom, m_Crop.bottom);
    pObject->Update(pPicture);
    PictureDelivered(iReportW, iReportH, uDecodeUs);
}

void CSurfRTSP::PictureDelivered(int iReportW, int iReportH, uint64_t uDecodeUs)
{
    // In the order Figures reads them backwards: a reader that sees a
    // picture dropped sees it decoded, and one that sees it decoded sees its
    // time.
    m_uDecodeUsTotal += uDecodeUs;
    m_uDecodedTotal++;
    // A picture the drawing thread has not taken yet is never shown.
    if (m_iFlags.fetch_or(STREAM_NEW_PICTURE) & STREAM_NEW_PICTURE)
        m_uDroppedTotal++;
    m_iPictureWidth = iReportW;
    m_iPictureHeight = iReportH;
    RequestRedraw();
    ReportAcquired(1);
    ReportSize(iReportW, iReportH);
}

void CSurfRTSP::ReportLost()
{
    ReportAcquired(0);
    m_iFlags &= ~(STREAM_STREAMING | STREAM_NEW_PICTURE);
}

int CSurfRTSP::DrawObject(CRenderObject* pObject, int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const CRVRect pos = Position(pConfig);
    RVT_RENDER_PARAMS params;
    params.uAlpha = (unsigned int)std::clamp(iAlpha, 0, 255);
    params.uObscure = (unsigned int)m_iObscure;
    // SA_VIDEO_FLIP replaces the stream's rotation with a fixed 180 degree turn.
    const int iRotation = (m_iAttribs & SA_VIDEO_FLIP) ? CYUVDIB::ORIENT_180 : m_iRotation.load();
    // The object draws from (0, 0); the matrix puts it in place.
    float fLocal[16];
    MatrixTranslate((float)pConfig->iOffsetX, (float)pConfig->iOffsetY, 0.0f, pMatrix, fLocal);
    return pObject->Render(CRVRect(0, 0, pos.width, pos.height), iRotation, pConfig, fLocal, &params);
}

int CSurfRTSP::RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    if (!g_bRenderGL || !GLIsDrawingThread())
        return 0;
    // The trash is emptied before m_Lock is taken here, because EmptyTrash takes the lock itself.
    EmptyTrash();
    CRVHold hold(&m_Lock);
    int bDrawn = 0;
    if (m_pRenderObject) {
        if (m_iFlags.fetch_and(~STREAM_NEW_PICTURE) & STREAM_NEW_PICTURE) {
            m_pRenderObject->UpdateGL();
            m_uDrawnFrames++;
            m_uDrawnTotal++;
            const unsigned int uElapsed = RVTickSince(m_uDrawnSample);
            if (uElapsed > RATE_SAMPLE_MS) {
                // Gives frames per second times 100. For example, 30 frames over 1000 ms gives 30
                // * 100000 / 1000 = 3000.
                m_iDrawnRate = (int)((unsigned long long)m_uDrawnFrames * 100000 / uElapsed);
                m_uDrawnFrames = 0;
                m_uDrawnSample = RVGetTickCount();
            }
        }
        bDrawn = DrawObject(m_pRenderObject, iAlpha, pMatrix, pConfig);
        // The fallback object is kept only until the current object draws once. While nothing
        // current draws, the fallback is drawn instead.
        if (bDrawn && m_pFallback) {
            m_pFallback->Release();
            m_pFallback = nullptr;
        }
    }
    if (!bDrawn && m_pFallback) {
        m_pFallback->UpdateGL();
        bDrawn = DrawObject(m_pFallback, iAlpha, pMatrix, pConfig);
    }
    return bDrawn;
}
