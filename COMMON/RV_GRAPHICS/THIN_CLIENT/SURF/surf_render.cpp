// CSurf: the drawing traversal, the surface's own matrix, the stencil clip
// and the mirror matrix. Runs on the drawing thread under the tree lock.
#include "surf.h"

#include "matrix.h"
#include "surf_stencil.h"
#include "text_atlas.h"

#include <string.h>

// Draws this surface and then its subtree, depth first. It pushes the clip and checks alpha and
// state, then either builds a matrix of its own or adds its position to the parent's offsets. It
// draws itself, then the children in sibling order, then the text batch, then releases the clip.
// Returns 1 when drawn and 0 when skipped; every path that pushed a clip pops it before returning.
int CSurf::Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // Orientation: skip what the current orientation hides; while the screen
    // turns, fade such surfaces in or out instead.
    if (pConfig->iOrientMode == 0) {
        ORIENT o = pConfig->eOrientation;
        if (o != ORIENT_0 && o != ORIENT_1)
            return 0;
        if ((o == ORIENT_1 && (m_iAttribs & SA_HIDE_ORIENT_1)) || (o == ORIENT_0 && (m_iAttribs & SA_HIDE_ORIENT_0)))
            return 0;
    } else {
        // t runs 0..1000 over the turn, and mode 1 counts it down. Example: mode 1 at progress 250
        // gives t = 750, so a surface hidden in orientation 0 keeps 750/1000 of its alpha and one
        // hidden in orientation 1 keeps 250/1000.
        int t = pConfig->iOrientMode == 1 ? 1000 - pConfig->iOrientProgress : pConfig->iOrientProgress;
        if (m_iAttribs & SA_HIDE_ORIENT_0)
            iAlpha = iAlpha * t / 1000;
        else if (m_iAttribs & SA_HIDE_ORIENT_1)
            iAlpha = iAlpha * (1000 - t) / 1000;
    }

    CRVRect screen = ScreenRect(pConfig);
    // A full clip stack (a tree deeper than it holds) draws nothing below.
    if (!pClip->PushClip(screen))
        return 0;
    CRVRect visible = pClip->Clip();
    if (visible.width < 1 || visible.height < 1) {
        pClip->PopClip();
        return 0;
    }
    // Marked drawn before the hidden and alpha checks, so a surface skipped by them still has its
    // redraw request cleared.
    m_iState = (m_iState & ~SS_NEEDS_REDRAW) | SS_DRAWN;
    // Skips when iAlpha * m_iAlpha / 255, the alpha passed to the children, would be 0; for
    // example 254 * 1 / 255 is 0.
    if ((m_iState & SS_HIDDEN) || iAlpha * m_iAlpha <= 254) {
        pClip->PopClip();
        return 0;
    }
    // A moved or turned surface makes the cached stencil rectangle stale, so the next SetClip
    // writes it again.
    if (m_iState & SS_TRANSFORM_CHANGED) {
        pConfig->bStencilValid = 0;
        m_iState &= ~SS_TRANSFORM_CHANGED;
    }
    if (screen.IsEmpty()) {
        pClip->PopClip();
        return 0;
    }

    int iSavedX = pConfig->iOffsetX;
    int iSavedY = pConfig->iOffsetY;
    float* pDrawMatrix = pMatrix;
    // Scale or rotation needs a matrix of its own. Otherwise the position is only added to the
    // running offsets, which are restored after the children.
    if ((m_iState & SS_HAS_TRANSFORM) || m_iRotation[0] || m_iRotation[1] || m_iRotation[2]) {
        InitMatrix(pMatrix, pConfig);
        pDrawMatrix = m_fMatrix;
    } else {
        CRVRect pos = Position(pConfig);
        pConfig->iOffsetX += pos.x;
        pConfig->iOffsetY += pos.y;
    }

    // The stencil clip only matters when there are children to clip.
    int bClip = (m_iAttribs & SA_STENCIL_CLIP) && m_pFirstChild;
    if (bClip)
        SetClip(pDrawMatrix, pConfig, 0);

    int iEffective = iAlpha * m_iAlpha / 255;
    RenderThis(iEffective, pClip, pDrawMatrix, pConfig);

    pConfig->iDepth++;
    for (CSurf* p = m_pFirstChild; p; p = p->m_pNext)
        p->Render(iEffective, pClip, pDrawMatrix, pConfig);
    pConfig->iDepth--;

    pClip->PopClip();
    pConfig->iOffsetX = iSavedX;
    pConfig->iOffsetY = iSavedY;
    // The subtree's texts, in one batch, over everything else of the subtree.
    if (m_pTextAtlas)
        m_pTextAtlas->Render();
    // The clip is released only after the text batch, so the subtree's texts are clipped as well.
    if (bClip)
        ReleaseClip(pConfig);
    return 1;
}

// Builds m_fMatrix from the parent's matrix. It moves to the surface's centre, scales by the
// transform size in thousandths, rotates about X, Y and Z, then moves back by half the size, so
// scale and rotations pivot on the centre. Example: a 200x100 surface at 10,20, with zero offsets
// and zero transform shift, pivots at 110,70.
void CSurf::InitMatrix(float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    CRVRect pos = Position(pConfig);
    float fHalfW = pos.width / 2.0f;
    float fHalfH = pos.height / 2.0f;
    MatrixTranslate((float)(pConfig->iOffsetX + pos.x + m_rcTransform.x) + fHalfW,
        (float)(pConfig->iOffsetY + pos.y + m_rcTransform.y) + fHalfH, 0.0f, pMatrix, m_fMatrix);
    // 1000 is full size on that axis; 500 halves it.
    if (m_rcTransform.width != 1000 || m_rcTransform.height != 1000)
        MatrixScale(m_rcTransform.width / 1000.0f, m_rcTransform.height / 1000.0f, 1.0f, m_fMatrix, m_fMatrix);
    if (m_iRotation[0])
        MatrixRotateX((float)m_iRotation[0], m_fMatrix, m_fMatrix);
    if (m_iRotation[1])
        MatrixRotateY((float)m_iRotation[1], m_fMatrix, m_fMatrix);
    if (m_iRotation[2])
        MatrixRotateZ((float)m_iRotation[2], m_fMatrix, m_fMatrix);
    MatrixTranslate(-fHalfW, -fHalfH, 0.0f, m_fMatrix);
    // The offsets are now inside m_fMatrix, so the children start again from 0.
    pConfig->iOffsetX = 0;
    pConfig->iOffsetY = 0;
}

// Writes the surface's rectangle into the stencil through pMatrix and turns stencil clipping on. A
// nonzero iFlags takes the screen rectangle instead of the current offset and size. Each call must
// be paired with ReleaseClip, which counts the nesting down.
void CSurf::SetClip(float* pMatrix, RVT_MATRIX_CONFIG* pConfig, int iFlags)
{
    // Only the outermost clip is written; nested ones lie inside it anyway.
    if (pConfig->iClipCount++ > 0)
        return;
    CRVRect rc;
    if (iFlags) {
        rc = ScreenRect(pConfig);
    } else {
        CRVRect pos = Position(pConfig);
        rc = CRVRect(pConfig->iOffsetX, pConfig->iOffsetY, pos.width, pos.height);
    }
    // The matrix is compared byte for byte; an equal rectangle and matrix over a valid stencil
    // skip the rewrite.
    int bSame = pConfig->bStencilValid && rc == pConfig->rcStencil &&
        memcmp(pMatrix, pConfig->fStencilMatrix, sizeof(pConfig->fStencilMatrix)) == 0;
    if (!bSame) {
        if (g_bRenderGL)
            StencilWriteRect(m_pContext->StencilFill(), pMatrix, rc, pConfig->bStencilUsed);
        pConfig->rcStencil = rc;
        memcpy(pConfig->fStencilMatrix, pMatrix, sizeof(pConfig->fStencilMatrix));
        pConfig->bStencilValid = 1;
        pConfig->bStencilUsed = 1;
    }
    if (g_bRenderGL)
        StencilUseClip();
}

// Ends stencil clipping when the last nested SetClip is released; a release at count 0 does
// nothing.
void CSurf::ReleaseClip(RVT_MATRIX_CONFIG* pConfig)
{
    if (pConfig->iClipCount <= 0)
        return;
    if (--pConfig->iClipCount == 0 && g_bRenderGL)
        StencilEndClip();
}

// Flips m_fMatrix upside down, then shifts it by twice the distance of the surface's screen Y plus
// iOffsetY from the clip stack's mirror line. Example: 300 against a mirror line of 400 shifts by
// -200.
void CSurf::UpdateMirrorMatrix(ORIENT eOrient, CClipStack* pClip, int, int iOffsetY)
{
    int s = 0;
    if (m_pParent) {
        int y = m_rcPos[OrientIndex(eOrient)].y;
        // With its own content offset, the scroll position is taken off before the parent converts
        // Y to the screen.
        if (m_iAttribs & SA_OWN_CONTENT_OFFSET)
            y -= m_iContentY;
        s = m_pParent->YScreenClient(eOrient, y);
    }
    MatrixScale(1.0f, -1.0f, 1.0f, m_fMatrix, m_fMatrix);
    MatrixTranslate(0.0f, (float)(2 * (s + iOffsetY - pClip->MirrorLine())), 0.0f, m_fMatrix);
}
