// CSurfButton: fetching the images and cross-fading them.
#include "surf_button.h"

#include "DIBDC32.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "mainwnd.h"
#include "matrix.h"
#include "shaders.h"

#include <GL/gl.h>

// Draws a button on the GL drawing thread. RenderThis first brings the canvases in line with the
// state bits and the orientation, and draws the overlay for kind 26. It then asks Weights how
// strongly to show the normal, on and pressed canvases and draws each through RenderDIB, which
// leaves the texture and blend in fields for DrawShape. One vertex buffer serves every canvas; it
// is rebuilt from whichever canvas is drawn first after the rebuild bit is set.
void CSurfButton::FetchImages(ORIENT eOrient)
{
    // Held canvases are let go first, so none is retained twice.
    for (CDIBDC32*& pDib : m_pImages) {
        CMainWnd::ReleaseCanvas(pDib);
        pDib = nullptr;
    }
    if (!g_pGraphicStore)
        return;
    // An ID the store does not know gives no canvas: that image is not drawn.
    for (int i = 0; i < BUTTON_IMAGES; ++i)
        m_pImages[i] = g_pGraphicStore->RetainSourceByID(m_iImageID[i][OrientIndex(eOrient)]);
    // A held overlay is kept; it is retained again only after it was dropped.
    if (!m_pOverlay && m_iOverlayID)
        m_pOverlay = g_pGraphicStore->RetainSourceByID(m_iOverlayID);
}

void CSurfButton::CreateVtxBuf(ORIENT eOrient, CDIBDC32* pDib)
{
    CGLDIB* pTexture = pDib->GetGLDIB();
    // Without a texture the buffer is left as it was, possibly absent, and RenderDIB then draws
    // nothing.
    if (!pTexture)
        return;
    if (!m_pVBO)
        m_pVBO = new CVBO;
    const CRVRect& pos = m_rcPos[OrientIndex(eOrient)];
    if (pDib->StoreFlags() & CGraphicStore::FLAG_MARGINS)
        m_pVBO->SetXScale(
            0, 0, pos.width, pos.height, pTexture, CGraphicStore::Margin1(pDib), CGraphicStore::Margin2(pDib));
    else
        m_pVBO->Init(0, 0, pos.width, pos.height, pTexture, 0);
}

void CSurfButton::RenderDIB(CDIBDC32* pDib, int iAlpha, int iWeight, CClipStack* pClip, float* pMatrix,
    RVT_MATRIX_CONFIG* pConfig, BUTTON_RENDERMODE eMode)
{
    CGLDIB* pTexture = pDib ? pDib->GetGLDIB() : nullptr;
    if (!pTexture || pTexture->TextureID() == CGLDIB::NO_TEXTURE)
        return;
    if ((m_iState & SS_BUTTON_REBUILD_VBO) || !m_pVBO) {
        CreateVtxBuf(pConfig->eOrientation, pDib);
        m_iState &= ~SS_BUTTON_REBUILD_VBO;
    }
    // Below 32 the scaled alpha would be 0. Alpha 255 at weight 16 draws at 127; alpha 1 at weight
    // 16 draws nothing.
    if (!m_pVBO || (long long)iAlpha * iWeight < LEVEL_FULL)
        return;
    // DrawShape reads these two fields, so they are set just before the draw.
    m_uDrawTexture = pTexture->TextureID();
    m_eDrawMode = eMode;
    DrawWithReflection(iAlpha * iWeight / LEVEL_FULL, pClip, pMatrix, pConfig);
}

void CSurfButton::DrawShape(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int)
{
    const int iVBO = m_pVBO->BufferID();
    if (iVBO == -1)
        return;
    // Store images are premultiplied.
    g_pShaderTexture->Render(pConfig, pMatrix, iAlpha, iVBO, (int)m_uDrawTexture, m_pVBO->Mode(), m_pVBO->Count(),
        GL_ONE, m_eDrawMode == BUTTON_RENDER_ADD ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void CSurfButton::DrawOverlay(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    CGLDIB* pNormal = m_pImages[BUTTON_IMAGE_NORMAL]->GetGLDIB();
    CGLDIB* pOverlay = m_pOverlay->GetGLDIB();
    if (!pNormal || !pOverlay || !m_pVBO || m_pVBO->BufferID() == -1)
        return;
    float fMatrix[16];
    MatrixTranslate((float)pConfig->iOffsetX, (float)pConfig->iOffsetY, 0.0f, pMatrix, fMatrix);
    g_pShaderTexture->RenderPanel(pConfig, fMatrix, iAlpha, m_iOverlayLevel, m_pVBO->BufferID(),
        (int)pNormal->TextureID(), (int)pOverlay->TextureID(), m_pVBO->Mode(), m_pVBO->Count());
}

int CSurfButton::RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // Textures are made and drawn on the drawing thread only.
    if (!g_bRenderGL || !g_pShaderTexture || !GLIsDrawingThread())
        return 0;
    const ORIENT eOrient = pConfig->eOrientation;
    // Another orientation has its own image IDs and size, so both the images and the buffer are
    // made again.
    if (eOrient != m_eDrawnOrient) {
        m_iState |= SS_BUTTON_REBUILD_VBO | SS_BUTTON_RELOAD;
        m_eDrawnOrient = eOrient;
    }
    // This runs before the reload step: dropping the pointers sets the reload bit, and the images
    // come back in this same call.
    if (m_iState & SS_APPEARANCE) {
        InvalidateGraphStorePointers();
        m_iState &= ~SS_APPEARANCE;
    }
    if (m_iState & SS_BUTTON_RELOAD) {
        FetchImages(eOrient);
        m_iState &= ~SS_BUTTON_RELOAD;
    }
    const int p = m_iPressedLevel, o = m_iOnLevel;
    if ((m_iAttribs & SA_BUTTON_NO_NORMAL) && p <= 0 && o <= 0)
        return 0;
    CDIBDC32* pNormal = m_pImages[BUTTON_IMAGE_NORMAL];
    if (m_pOverlay && pNormal && m_iOverlayLevel > 0) {
        // DrawOverlay does not build the buffer, so it is built here from the normal canvas.
        if ((m_iState & SS_BUTTON_REBUILD_VBO) || !m_pVBO) {
            CreateVtxBuf(eOrient, pNormal);
            m_iState &= ~SS_BUTTON_REBUILD_VBO;
        }
        DrawOverlay(iAlpha, pMatrix, pConfig);
        // A full overlay with both levels at 0 is the whole picture, so nothing else is drawn.
        if (m_iOverlayLevel >= 255 && p <= 0 && o <= 0)
            return 1;
    }
    const WEIGHTS w = Weights(p, o);
    const auto mode = [this](int iBit) { return (m_uBlendBits & iBit) ? BUTTON_RENDER_ADD : BUTTON_RENDER_OVER; };
    // Drawn in this order so the pressed image lies on top. Blend bit 0x1 serves normal, 0x4 on
    // and 0x2 pressed.
    if (!(m_iAttribs & SA_BUTTON_NO_NORMAL) && w.iNormal > 0)
        RenderDIB(pNormal, iAlpha, w.iNormal, pClip, pMatrix, pConfig, mode(0x1));
    if (w.iOn > 0)
        RenderDIB(m_pImages[BUTTON_IMAGE_ON], iAlpha, w.iOn, pClip, pMatrix, pConfig, mode(0x4));
    if (w.iPressed > 0)
        RenderDIB(m_pImages[BUTTON_IMAGE_PRESSED], iAlpha, w.iPressed, pClip, pMatrix, pConfig, mode(0x2));
    return 1;
}
