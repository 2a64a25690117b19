// CSurfCursor: gliding, following, the look and the halo.
#include "surf_cursor.h"

#include "dibdc.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "gl_vbo.h"
#include "mainwnd.h"
#include "matrix.h"
#include "shaders.h"
#include "surf_animation.h"
#include "surf_timer.h"

#include <GL/gl.h>

#include <algorithm>

// The ID is -1. Start and target are the position in the main window's current orientation, and
// progress starts done, so DrawnRect gives that position.
CSurfCursor::CSurfCursor(CSurf* pParent, CRVRect rc0, CRVRect rc1)
    : CSurf(pParent, -1, rc0, rc1),
      m_pHalo(nullptr),
      m_pNineSlice(nullptr),
      m_iCornerFlags(0xFFFF),
      m_iHaloWidth(20),
      m_iCornerExtra(20),
      m_uFillColor(0x6464FF),
      m_uHaloColor(0xFF),
      m_iFillAlpha(111),
      m_iAttachedID(NO_SURFACE),
      m_iInset(0),
      m_iProgress(PROGRESS_DONE),
      m_rcStart(m_rcPos[OrientIndex(CMainWnd::m_eOrientation)]),
      m_rcTarget(m_rcStart)
{}

CSurfCursor::~CSurfCursor()
{
    DropHalo();
    delete m_pNineSlice;  // its buffer goes through the GL trash
}

void CSurfCursor::DropHalo()
{
    // The halo is released, not deleted.
    if (m_pHalo)
        m_pHalo->Release();
    m_pHalo = nullptr;
}

void CSurfCursor::LookChanged()
{
    // The appearance flag makes the next Render drop the halo image so that it is built again for
    // the new look.
    m_iState |= SS_APPEARANCE;
    InvalidateIfSeen();
}

void CSurfCursor::InvalidateIfSeen()
{
    // An unseen cursor's moves change nothing on the screen.
    if (m_iAlpha > 0)
        Invalidate();
}

int CSurfCursor::AttachedRect(ORIENT eOrient, CRVRect* pRect)
{
    if (m_iAttachedID == NO_SURFACE)
        return 0;
    // The surface is looked up by ID from the tree root on every call. One that has left the tree
    // gives 0, and the cursor keeps its last target.
    CSurf* pRoot = m_pContext->TreeRoot();
    CSurf* pSurf = pRoot ? pRoot->FindSurface(m_iAttachedID) : nullptr;
    if (!pSurf)
        return 0;
    *pRect = pSurf->ScreenRect(eOrient).CreateInset(m_iInset, m_iInset);
    return 1;
}

CRVRect CSurfCursor::DrawnRect() const
{
    if (m_iProgress >= PROGRESS_DONE)
        return m_rcTarget;
    CRVRect rc = m_rcStart;
    rc.BlendWith(m_rcTarget, m_iProgress);
    return rc;
}

void CSurfCursor::AnimateToSurf(ORIENT eOrient, int iSurfaceID, int iInset, unsigned int uTime)
{
    // The animation lock makes checking for a running glide and replacing it a single step.
    CRVHold hold(m_pContext->AnimationLock());
    const int bRunning = FindAnimation(AK_PROGRESS) != nullptr;
    StopAnimation(AK_PROGRESS, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    m_iAttachedID = iSurfaceID;
    m_iInset = iInset;
    CRVRect rc;
    const int bFound = AttachedRect(eOrient, &rc);
    if (bRunning || uTime) {
        // The glide starts at the position last stored, which Render sets to the drawn rectangle.
        // A target that was not found leaves the previous target.
        m_rcStart = m_rcPos[OrientIndex(eOrient)];
        if (bFound)
            m_rcTarget = rc;
        // A glide bent on its way goes on quickly from a quarter.
        if (bRunning) {
            // A bent glide restarts at 250 per mille from the current position and ends over 150
            // ms, whatever uTime is.
            m_iProgress = 250;
            Animate(AK_PROGRESS, 250, PROGRESS_DONE, 150, 0, (ACCEL_PROFILE)2, 0);
        } else {
            m_iProgress = 0;
            Animate(AK_PROGRESS, 0, PROGRESS_DONE, uTime, 0, (ACCEL_PROFILE)1, 0);
        }
    } else if (bFound) {
        m_rcStart = m_rcTarget = rc;
        m_rcPos[OrientIndex(eOrient)] = rc;
        m_iProgress = PROGRESS_DONE;
    }
    InvalidateIfSeen();
}

void CSurfCursor::AnimateToRect(CRVRect rc, unsigned int uTime)
{
    CRVHold hold(m_pContext->AnimationLock());
    // The attached ID is left as it is. While it still names a surface, Render replaces this
    // target with that surface's rectangle. The last inset set by AnimateToSurf is applied here
    // too.
    StopAnimation(AK_PROGRESS, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    m_rcStart = m_rcPos[OrientIndex(CMainWnd::m_eOrientation)];
    m_rcTarget = rc.CreateInset(m_iInset, m_iInset);
    m_iProgress = 0;
    Animate(AK_PROGRESS, 0, PROGRESS_DONE, uTime, 0, (ACCEL_PROFILE)2, 0);
    if (uTime == 0)
        m_iProgress = PROGRESS_DONE;
    InvalidateIfSeen();
}

void CSurfCursor::AnimateGeo(int iCornerExtra, int iHaloWidth, int iCornerFlags)
{
    // Corner flags change at once and need a new halo. Corner extra and halo width animate over
    // LOOK_MS, and each step marks the look changed.
    if (iCornerFlags != m_iCornerFlags) {
        m_iCornerFlags = iCornerFlags;
        LookChanged();
    }
    if (iCornerExtra != m_iCornerExtra)
        Animate(AK_CORNER_EXTRA, m_iCornerExtra, iCornerExtra, LOOK_MS, 0, (ACCEL_PROFILE)2, 0);
    if (iHaloWidth != m_iHaloWidth)
        Animate(AK_HALO_WIDTH, m_iHaloWidth, iHaloWidth, LOOK_MS, 0, (ACCEL_PROFILE)2, 0);
}

void CSurfCursor::AnimateProps(int iAlpha, int iFillAlpha, unsigned int uFillColor, unsigned int uHaloColor)
{
    // All four values animate over LOOK_MS, even those that do not change.
    Animate(AK_ALPHA, m_iAlpha, iAlpha, LOOK_MS, 0, (ACCEL_PROFILE)2, 0);
    Animate(AK_FILL_ALPHA, m_iFillAlpha, iFillAlpha, LOOK_MS, 0, (ACCEL_PROFILE)2, 0);
    AnimateColor(AK_FILL_COLOR, m_uFillColor, uFillColor, LOOK_MS);
    AnimateColor(AK_HALO_COLOR, m_uHaloColor, uHaloColor, LOOK_MS);
}

void CSurfCursor::FadeTo(int iAlpha, unsigned int uTime, unsigned int uDelay)
{
    iAlpha = std::clamp(iAlpha, 0, 255);
    if (uTime == 0) {
        // A fade still running would undo the new alpha on its next round.
        StopAnimation(AK_ALPHA, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        SetAlpha(iAlpha);
        return;
    }
    Animate(AK_ALPHA, m_iAlpha, iAlpha, uTime, uDelay, ACCEL_LINEAR, 0);
}

void CSurfCursor::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    const int v = pAnimation->Value();
    switch (pAnimation->Key()) {
    case AK_CORNER_EXTRA:
        m_iCornerExtra = v;
        m_iState |= SS_APPEARANCE;
        break;
    case AK_HALO_WIDTH:
        m_iHaloWidth = v;
        m_iState |= SS_APPEARANCE;
        break;
    case AK_FILL_ALPHA:
        m_iFillAlpha = v;
        m_iState |= SS_APPEARANCE;
        break;
    case AK_FILL_COLOR:
        m_uFillColor = pAnimation->Color();
        m_iState |= SS_APPEARANCE;
        break;
    case AK_HALO_COLOR:
        m_uHaloColor = pAnimation->Color();
        m_iState |= SS_APPEARANCE;
        break;
    case AK_PROGRESS:
        // Progress alone only moves the frame, so the halo image is kept.
        m_iProgress = v;
        break;
    default:
        CSurf::ProcessAnimationUpdate(pAnimation);
        break;
    }
    if (pAnimation->Key() == AK_ALPHA)
        Invalidate();  // seen or not, it was seen or will be
    else
        InvalidateIfSeen();
}

SIZE CSurfCursor::HaloSize() const
{
    // Example: halo width 20 and extra 20 give n=40 and s=120, a 120 by 120 image. n=11 gives
    // s=33, so 36 wide and 33 high. n=8 gives 24, which is raised to 32.
    const int n = m_iHaloWidth + m_iCornerExtra;
    const int s = std::max((int)HALO_MIN_SIDE, 3 * n);
    return SIZE {(s + 3) & ~3, s};
}

int CSurfCursor::BuildHalo()
{
    const SIZE size = HaloSize();
    CAlphaDIB dc(size.cx, size.cy, 0, 0, 0, 0);
    const CRVRect all(0, 0, size.cx, size.cy);
    // The image is cleared to transparent, filled inside an inset of the halo width, then given an
    // additive halo and premultiplied.
    dc.FillRect(0u, all);
    // The fill colour goes in as held, with the fill alpha: no exchange of
    // red and blue here.
    dc.FillRect(
        (uint32_t)(m_iFillAlpha & 0xFF) << 24 | (m_uFillColor & 0xFFFFFF), all.CreateInset(m_iHaloWidth, m_iHaloWidth));
    dc.Attribs(CRVDibDC::ATTR_ADDITIVE);
    dc.CreateHalo(m_iHaloWidth, m_iCornerExtra, m_uHaloColor, m_uHaloColor, m_iCornerFlags, HALO_INNER_ALPHA, 0, 0);
    dc.MakePreMult();
    m_pHalo = new CGLDIB(&dc, 6);
    // Without a texture the halo is dropped, and Render returns 0 and tries again on the next
    // draw.
    if (!m_pHalo->HasTexture()) {
        DropHalo();
        return 0;
    }
    return 1;
}

int CSurfCursor::Render(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // A product below 255 means the combined alpha iAlpha*m_iAlpha/255 would be 0.
    if (iAlpha * m_iAlpha < 255)
        return 0;
    const ORIENT eOrient = pConfig->eOrientation;
    if (m_iState & SS_APPEARANCE) {
        DropHalo();
        m_iState &= ~SS_APPEARANCE;
    }
    CRVRect rc;
    // While attached, the target is refreshed on every draw, so the cursor follows a moving
    // surface, even mid-glide.
    if (AttachedRect(eOrient, &rc))
        m_rcTarget = rc;
    const CRVRect drawn = DrawnRect();
    // The drawn rectangle is stored as the position even when nothing is drawn below, so the next
    // glide starts from it.
    m_rcPos[OrientIndex(eOrient)] = drawn;
    if (!g_bRenderGL || !g_pShaderTexture || !GLIsDrawingThread() || drawn.width < 1 || drawn.height < 1)
        return 0;
    if (!m_pHalo && !BuildHalo())
        return 0;
    if (!m_pNineSlice)
        m_pNineSlice = new CROIVBO;
    const int iCap = NineSliceCap();
    // The same cap is used for both axes of the nine-slice frame.
    m_pNineSlice->Set(
        SIZE {drawn.width, drawn.height}, SIZE {m_pHalo->ImageWidth(), m_pHalo->ImageHeight()}, iCap, iCap);
    const int iVBO = m_pNineSlice->BufferID();
    if (iVBO == -1)
        return 0;
    float fMatrix[16];
    MatrixTranslate((float)(pConfig->iOffsetX + drawn.x), (float)(pConfig->iOffsetY + drawn.y), 0.0f, pMatrix, fMatrix);
    // The glow adds light to what lies below.
    g_pShaderTexture->Render(pConfig, fMatrix, iAlpha * m_iAlpha / 255, iVBO, (int)m_pHalo->TextureID(),
        m_pNineSlice->Mode(), m_pNineSlice->Count(), GL_ONE, GL_ONE);
    return 1;
}
