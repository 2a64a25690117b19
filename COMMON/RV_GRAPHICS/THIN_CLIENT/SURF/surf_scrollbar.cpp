// CSurfScrollBar: properties, finding the targets, the thumb, drawing,
// paging and dragging.
#include "surf_scrollbar.h"

#include <GL/gl.h>

#include <algorithm>

#include "DIBDC32.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "mainwnd.h"
#include "msgids.h"
#include "rvmsg.h"
#include "rvrectmath.h"
#include "shaders.h"
#include "surf_animation.h"

namespace {

// Length of each fade of the bar's level in ReEvaluate, in milliseconds.
const unsigned int kFadeMS = 250;
// Length of a page step, in milliseconds; the targets' move and the thumb's move both use it, so
// they arrive together.
const unsigned int kPageMS = 250;

}  // namespace

// The level starts at 0, so the bar is invisible and HitTest and OnTouchDown refuse touches until
// a ReEvaluate finds something to scroll and fades it in.
CSurfScrollBar::CSurfScrollBar(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : CSurf(pParent, iID, rc0, rc1),
      m_iThumbLength {0, 0},
      m_pImage(nullptr),
      m_pGeometry(nullptr),
      m_iGraphicID(0),
      m_iCapLength(0),
      m_iTargetID {},
      m_iTargetIDs(0),
      m_iTargets(0),
      m_iLevel(0),
      m_iThumbOffset(0),
      m_bDragging(0),
      m_ptTouchDown {0, 0},
      m_iThumbAtDown(0)
{}

CSurfScrollBar::~CSurfScrollBar()
{
    DropImage();
    delete m_pGeometry;  // its GL name goes to the GL trash
}

void CSurfScrollBar::SetSurfaceProps(CRVMSG* pMsg, int)
{
    // Fields are read in message order. Unused fields are still consumed so that the later ones
    // line up.
    m_iGraphicID = pMsg->GetInt();
    pMsg->GetInt();
    m_iCapLength = pMsg->GetBYTE();
    pMsg->GetBYTE();
    const int n = pMsg->GetBYTE();
    // The list is reset, so a resend replaces the targets instead of adding to them.
    m_iTargetIDs = 0;
    for (int i = 0; i < n; ++i) {
        // IDs past MAX_TARGETS are still read, which keeps the message aligned, but they are
        // dropped.
        int iTarget = pMsg->GetInt();
        if (m_iTargetIDs < MAX_TARGETS)
            m_iTargetID[m_iTargetIDs++] = iTarget;
    }
    ReEvaluate(CMainWnd::m_eOrientation);
}

CDIBDC32* CSurfScrollBar::Image()
{
    // The image is retained on first use. While the store is absent or has no source for the ID it
    // stays null and is tried again on the next call; drawing, dragging and paging all need it.
    if (!m_pImage && g_pGraphicStore)
        m_pImage = g_pGraphicStore->RetainSourceByID(m_iGraphicID);
    return m_pImage;
}

void CSurfScrollBar::DropImage()
{
    // The member is cleared before the image is released, so it never points at a released canvas.
    CDIBDC32* pImage = m_pImage;
    m_pImage = nullptr;
    CMainWnd::ReleaseCanvas(pImage);
}

void CSurfScrollBar::InvalidateGraphStorePointers()
{
    // The held image is dropped, and Image() retains it again on its next use.
    DropImage();
    CSurf::InvalidateGraphStorePointers();
}

int CSurfScrollBar::FindTargets(CSurf** ppTargets)
{
    CSurf* pRoot = Root();
    int n = 0;
    for (int i = 0; i < m_iTargetIDs; i++) {
        // Targets are looked up from the root on every call rather than kept. One that is not
        // found or has no parent is skipped, because its parent's height is needed; the found ones
        // keep the order of the IDs.
        CSurf* p = pRoot->FindSurface(m_iTargetID[i]);
        if (p && p->Parent())
            ppTargets[n++] = p;
    }
    return n;
}

int CSurfScrollBar::Travel(ORIENT eOrient) const
{
    // Example: a bar 200 high with a 50-long thumb gives a travel of 150. It is zero or negative
    // when the thumb fills the bar.
    return m_rcPos[OrientIndex(eOrient)].height - m_iThumbLength[OrientIndex(eOrient)];
}

void CSurfScrollBar::ReEvaluate(ORIENT eOrient)
{
    CSurf* targets[MAX_TARGETS];
    m_iTargets = FindTargets(targets);
    if (m_iTargets > 0) {
        // Heights come from the controller: a negative one counts as none,
        // so the thumb's ratio never divides by zero.
        const long long view = std::max<long long>(targets[0]->Parent()->Position(eOrient).height, 0);
        const CRVRect rc = targets[0]->Position(eOrient);
        const long long content = rc.height;
        if (content > view && content > 0) {
            const long long own = m_rcPos[OrientIndex(eOrient)].height;
            // The thumb is never shorter than both caps together. Example: view 100, content 400,
            // bar 200 and caps of 10 give max(50, 20) = 50.
            const long long thumb = std::max<long long>(view * own / content, 2LL * m_iCapLength);
            m_iThumbLength[OrientIndex(eOrient)] = rvrect::Clamp32(thumb);
            // A scrolled target has a negative y. Example: y -150 gives an offset of
            // (200-50)*150/(400-100) = 75.
            m_iThumbOffset = rvrect::Clamp32((own - thumb) * -(long long)rc.y / (content - view));
            // If the bar is already visible it is only redrawn; otherwise it fades from its
            // current level up to MAX_LEVEL.
            if (m_iLevel > 0)
                Invalidate();
            else
                Animate(AK_LEVEL, m_iLevel, MAX_LEVEL, kFadeMS, 0, ACCEL_LINEAR, 0);
            return;
        }
    }
    // When there is nothing to scroll the bar fades out. Once it is already at 0, the image is
    // released.
    if (m_iLevel > 0)
        Animate(AK_LEVEL, m_iLevel, 0, kFadeMS, 0, ACCEL_LINEAR, 0);
    else
        DropImage();
}

void CSurfScrollBar::SetAttribute(int iKind, int iValue, int iTime)
{
    // The value and time are ignored; this kind only repeats the evaluation.
    if (iKind == ATTR_REEVALUATE)
        ReEvaluate(CMainWnd::m_eOrientation);
    else
        CSurf::SetAttribute(iKind, iValue, iTime);
}

void CSurfScrollBar::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    switch (pAnimation->Key()) {
    case AK_LEVEL:
        m_iLevel = std::clamp(pAnimation->Value(), 0, (int)MAX_LEVEL);
        Invalidate();
        // When a fade-out reaches 0, evaluating again either releases the image or fades back in,
        // if content grew during the fade.
        if (m_iLevel == 0)
            ReEvaluate(CMainWnd::m_eOrientation);
        break;
    case AK_THUMB:
        // These values come from AnimatePage's thumb animation.
        m_iThumbOffset = pAnimation->Value();
        Invalidate();
        break;
    default:
        CSurf::ProcessAnimationUpdate(pAnimation);
    }
}

// ---- drawing ----

int CSurfScrollBar::RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const CRVRect pos = Position(pConfig);
    if (pos.IsEmpty() || iAlpha < 1)
        return 0;
    // Drawing needs GL, the texture program, the drawing thread and the image; Image() may retain
    // it here.
    if (!g_bRenderGL || !g_pShaderTexture || !GLIsDrawingThread() || !Image())
        return 0;
    CGLDIB* pTexture = m_pImage->GetGLDIB();
    if (!pTexture)
        return 0;
    if (!m_pGeometry)
        m_pGeometry = new CScrollBarVBO;
    const int o = OrientIndex(pConfig->eOrientation);
    // The geometry is rebuilt every frame from the current width, thumb length and caps.
    m_pGeometry->Init(pos.width, m_iThumbLength[o], pTexture, o, m_iCapLength, m_iCapLength);
    const int iVBO = m_pGeometry->BufferID();
    if (iVBO == -1)
        return 0;
    const int iSavedY = pConfig->iOffsetY;
    // The thumb offset is added to the y offset only for this draw and restored afterwards, so the
    // caller's config is left unchanged.
    pConfig->iOffsetY = rvrect::Clamp32((long long)iSavedY + m_iThumbOffset);
    // The level fades the bar in and out.
    g_pShaderTexture->Render(pConfig, pMatrix, iAlpha * m_iLevel / MAX_LEVEL, iVBO, (int)pTexture->TextureID(),
        m_pGeometry->Mode(), m_pGeometry->Count(), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    pConfig->iOffsetY = iSavedY;
    return 1;
}

// ---- touches ----

int CSurfScrollBar::HitTest(ORIENT eOrient, POINT pt, CClipStack* pClip)
{
    // The level times the surface alpha must reach 255, so a bar at level 0 never hits. Children
    // are tried first; then only the thumb's rectangle takes the touch.
    if (m_iLevel * m_iAlpha <= 254)
        return HIT_NONE;
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        int iHit = p->HitTest(eOrient, ToChild(p, eOrient, pt), pClip);
        if (iHit)
            return iHit;
    }
    const CRVRect thumb(0, m_iThumbOffset, m_rcPos[OrientIndex(eOrient)].width, m_iThumbLength[OrientIndex(eOrient)]);
    return thumb.IsPointInside(pt) ? HIT_TAKES_TOUCH : HIT_NONE;
}

int CSurfScrollBar::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip)
{
    // This uses the same threshold as HitTest.
    if (m_iLevel * m_iAlpha < 255)
        return TOUCH_NOT_TAKEN;
    int bInside = 0;
    const int iResult = OfferTouchDownToChildren(eOrient, pt, uIndex, pClip, &bInside);
    // A touch outside the bar, or one a child took, returns the children's result.
    if (!bInside || iResult != TOUCH_NOT_TAKEN)
        return iResult;
    const long long iThumbEnd = (long long)m_iThumbOffset + m_iThumbLength[OrientIndex(eOrient)];
    // Example: with offset 75 and length 50, y below 75 pages up, y from 125 pages down, and
    // 75..124 starts a drag.
    if (pt.y < m_iThumbOffset) {
        AnimatePage(eOrient, -1);
        return 1;
    }
    if (pt.y >= iThumbEnd) {
        AnimatePage(eOrient, 1);
        return 1;
    }
    // The drag works from the touch-down point and the thumb's offset at that moment.
    m_bDragging = 1;
    m_ptTouchDown = pt;
    m_iThumbAtDown = m_iThumbOffset;
    return 1;
}

int CSurfScrollBar::OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    if (!m_bDragging || !Image())
        return CSurf::OnTouchMove(eOrient, pt, uIndex);
    const int iTravel = Travel(eOrient);
    // Example: a thumb at 75 with the finger moved down 30 wants 105. That is clamped to
    // 0..travel, and a negative travel pins it at 0.
    const long long want = (long long)pt.y - m_ptTouchDown.y + m_iThumbAtDown;
    const int iThumb = (int)std::max<long long>(0, std::min<long long>(want, iTravel));
    if (iThumb == m_iThumbOffset)
        return 1;
    m_iThumbOffset = iThumb;
    CSurf* targets[MAX_TARGETS];
    const int n = FindTargets(targets);
    for (int i = 0; i < n; i++) {
        CRVRect rc = targets[i]->Position(eOrient);
        const long long range = (long long)targets[i]->Parent()->Position(eOrient).height - rc.height;
        // Each target gets range*thumb/travel, where range is the parent height minus the content
        // height and is negative when the content is taller. Example: -300*105/150 = -210. A
        // travel of 0 gives y 0, so there is no division by zero.
        rc.y = iTravel > 0 ? rvrect::Clamp32(range * iThumb / iTravel) : 0;
        // Targets are placed directly, without animation. The controller is told only at touch-up.
        targets[i]->SetPosition(eOrient, rc, 0);
    }
    Invalidate();
    return 1;
}

int CSurfScrollBar::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    // Children get the touch-up first, last child first.
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        int iResult = p->OnTouchUp(eOrient, ToChild(p, eOrient, pt), uIndex);
        if (iResult != TOUCH_NOT_TAKEN)
            return iResult;
    }
    if (!m_bDragging)
        return TOUCH_NOT_TAKEN;
    m_bDragging = 0;
    CSurf* targets[MAX_TARGETS];
    if (FindTargets(targets) > 0)
        TXTargetPosition(targets[0], eOrient, targets[0]->Position(eOrient).y);
    return 1;
}

void CSurfScrollBar::AnimatePage(ORIENT eOrient, int iDirection)
{
    CSurf* targets[MAX_TARGETS];
    const int n = FindTargets(targets);
    if (!Image() || n == 0)
        return;
    for (int i = 0; i < n; i++) {
        const CRVRect rc = targets[i]->Position(eOrient);
        const long long parent = targets[i]->Parent()->Position(eOrient).height;
        const long long range = (long long)rc.height - parent;
        // Example: parent 100, content 400, y -150. Down gives s = 250 and to.y = -min(300, 250) =
        // -250. Up gives s = 50 and to.y = -50. At the top, up gives s = 0, and at the bottom,
        // down stops at -300.
        const long long s = std::max<long long>(0, parent * iDirection - rc.y);
        CRVRect to = rc;
        to.y = rvrect::Clamp32(-std::min(range, s));
        targets[i]->Animate(eOrient, AK_POSITION, rc, to, 0, kPageMS, 0, ACCEL_TRAPEZOID, ANIMATION_TERM_WAIT);
        // Every target is animated, but only the first reports its destination and drives the
        // thumb.
        if (i > 0)
            continue;
        TXTargetPosition(targets[0], eOrient, to.y);
        // Example: 250*150/300 = 125. A range of zero or less gives a thumb offset of 0.
        const int iThumb = range > 0 ? rvrect::Clamp32(-(long long)to.y * Travel(eOrient) / range) : 0;
        Animate(AK_THUMB, m_iThumbOffset, iThumb, kPageMS, 0, ACCEL_LINEAR, 0);
    }
}

void CSurfScrollBar::TXTargetPosition(CSurf* pTarget, ORIENT eOrient, int y)
{
    CRVMSG msg(0, MSG_POSITION_REPORT, 16, 1);
    msg.PutInt(pTarget->ParentID());
    msg.PutInt(pTarget->ID());
    // x is the target's current one, and y is the one passed in; during paging that y is the
    // destination, not the current position.
    msg.PutInt(pTarget->Position(eOrient).x);
    msg.PutInt(y);
    SendMSG(&msg);
}
