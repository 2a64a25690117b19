// CSurfScroll: properties, geometry with the content offset, and the layout
// of the two bars.
#include "surf_scroll.h"

#include <algorithm>

#include "DIBDC32.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "mainwnd.h"
#include "rvmsg.h"
#include "rvdebug.h"
#include "rvrectmath.h"

// The bars start at BAR_IDLE_ALPHA locally and fully opaque at base, and position reporting starts
// armed.
CSurfScroll::CSurfScroll(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : CSurf(pParent, iID, rc0, rc1),
      m_iYReportDelta(0),
      m_Offset {},
      m_Target {},
      m_ContentSize {},
      m_iTouchState(0),
      m_ptTouchDown {0, 0},
      m_ptLastSample {0, 0},
      m_ptOffsetAtDown {0, 0},
      m_Samples {},
      m_iSampleCount(0),
      m_iSampleIndex(0),
      m_llLastSec(0),
      m_llLastUSec(0),
      m_iBarBaseAlpha(255),
      m_iBarLocalAlpha(BAR_IDLE_ALPHA),
      m_iBarLocalTarget(BAR_IDLE_ALPHA),
      m_ptLastReported {0, 0},
      m_bReportArmed(1),
      m_iHeaderID(0),
      m_eLastOrient(ORIENT_0),
      m_eTouchOrient(ORIENT_0)
{
    ClearInfo(&m_VBar);
    ClearInfo(&m_HBar);
}

CSurfScroll::~CSurfScroll()
{
    // A pending delay callback is cancelled so it cannot reach this surface after deletion.
    if (m_iState & SS_SCROLL_TIMER)
        m_pContext->CancelDelayCallback(this);
    ReleaseBar(&m_VBar);
    ReleaseBar(&m_HBar);
    delete m_VBar.pGeometry;  // GL names go to the GL trash
    delete m_HBar.pGeometry;
}

void CSurfScroll::ClearInfo(RVT_SCROLLBAR_INFO* pInfo) { *pInfo = RVT_SCROLLBAR_INFO {}; }

void CSurfScroll::ReleaseBar(RVT_SCROLLBAR_INFO* pBar)
{
    // The pointer is cleared before the canvas is released, and bit 0 of iFlags is set, as
    // InitScrollInfo also does when it lays the bar out.
    CDIBDC32* pImage = pBar->pImage;
    pBar->pImage = nullptr;
    pBar->iFlags |= 1;
    CMainWnd::ReleaseCanvas(pImage);
}

void CSurfScroll::InvalidateGraphStorePointers()
{
    ReleaseBar(&m_VBar);
    ReleaseBar(&m_HBar);
    // SS_LAYOUT is set so the bars are laid out again and their images are fetched again.
    m_iState |= SS_LAYOUT;
    CSurf::InvalidateGraphStorePointers();
}

void CSurfScroll::UnpackScrollBarInfo(RVT_SCROLLBAR_INFO* pInfo, CRVMSG* pMsg)
{
    // One int packs four byte-sized values. For example, 0x0C040208 gives thickness 12, outer
    // margin 4, start margin 2 and end margin 8. Each bar reads four ints in this order.
    unsigned int uSizes = (unsigned int)pMsg->GetInt();
    pInfo->iThickness = (int)(uSizes >> 24);
    pInfo->wOuterMargin = (unsigned short)((uSizes >> 16) & 0xFF);
    pInfo->wStartMargin = (unsigned short)((uSizes >> 8) & 0xFF);
    pInfo->wEndMargin = (unsigned short)(uSizes & 0xFF);
    pInfo->iGraphicID = pMsg->GetInt();
    unsigned int uCaps = (unsigned int)pMsg->GetInt();
    pInfo->wStartCap = (unsigned short)((uCaps >> 8) & 0xFF);
    pInfo->wEndCap = (unsigned short)(uCaps & 0xFF);
    pInfo->wReportStep = (unsigned short)(pMsg->GetInt() & 0xFFFF);
}

void CSurfScroll::SetSurfaceProps(CRVMSG* pMsg, int iVariant)
{
    // The message gives a content size for each entry of m_ContentSize, then the vertical bar,
    // then the horizontal bar. With VARIANT_OFFSETS it then gives an x and a y offset for each of
    // two orientations.
    for (SIZE& size : m_ContentSize) {
        size.cx = pMsg->GetInt();
        size.cy = pMsg->GetInt();
    }
    UnpackScrollBarInfo(&m_VBar, pMsg);
    UnpackScrollBarInfo(&m_HBar, pMsg);
    m_VBar.bEnabled = (m_iAttribs & SA_VERTICAL_BAR) != 0;
    m_HBar.bEnabled = (m_iAttribs & SA_HORIZONTAL_BAR) != 0;
    if (iVariant & VARIANT_OFFSETS) {
        for (int o = 0; o < 2; ++o) {
            int x = pMsg->GetInt();
            int y = pMsg->GetInt();
            StoreX(o, x);
            StoreY(o, y);
            // The target is set to the new offset, so no scroll is left heading towards an older
            // one.
            m_Target[o] = m_Offset[o];
        }
    }
    const ORIENT eOrient = CMainWnd::m_eOrientation;
    InitScrollInfo(eOrient, &m_VBar, SCROLLBAR_VERTICAL);
    InitScrollInfo(eOrient, &m_HBar, SCROLLBAR_HORIZONTAL);
}

// ---- offsets ----

int CSurfScroll::RangeLow(int iView, int iContent)
{
    // Offsets run from 0 down to the view minus the content. A view of 300 over content of 1000
    // gives -700, and content that fits gives 0. Negative content counts as 0.
    long long lo = (long long)iView - std::max(iContent, 0);
    return lo > 0 ? 0 : rvrect::Clamp32(lo);
}

int CSurfScroll::ThumbPosFor(int iOffset, int iTrack, int iThumb, int iContent, int iView)
{
    long long range = (long long)iContent - iView;
    if (range <= 0)
        return 0;
    // Offsets are zero or negative, so the thumb moves forward as the offset falls. Offset -350,
    // track 300, thumb 90, content 1000 and view 300 give 350 * 210 / 700 = 105. The product is
    // formed in 128 bits.
    return rvrect::Clamp32(-(__int128)iOffset * ((long long)iTrack - iThumb) / range);
}

void CSurfScroll::StoreX(int o, int x)
{
    m_Offset[o].x = x;
    // m_iContentX holds the negated offset, but only for the orientation in use.
    if (o == OrientIndex(CMainWnd::m_eOrientation))
        m_iContentX = rvrect::Clamp32(-(long long)x);
}

void CSurfScroll::StoreY(int o, int y)
{
    m_Offset[o].y = y;
    if (o == OrientIndex(CMainWnd::m_eOrientation))
        m_iContentY = rvrect::Clamp32(-(long long)y);
}

int CSurfScroll::XScreenClient(ORIENT eOrient, int v, POSITION_CTX ctx)
{
    // A nonzero ctx positions by the target offset, where a scroll will end, rather than by the
    // current offset.
    const POINT& off = ctx ? m_Target[OrientIndex(eOrient)] : m_Offset[OrientIndex(eOrient)];
    return XScreen(eOrient, rvrect::Clamp32((long long)v + off.x), ctx);
}

int CSurfScroll::YScreenClient(ORIENT eOrient, int v, POSITION_CTX ctx)
{
    const POINT& off = ctx ? m_Target[OrientIndex(eOrient)] : m_Offset[OrientIndex(eOrient)];
    return YScreen(eOrient, rvrect::Clamp32((long long)v + off.y), ctx);
}

int CSurfScroll::SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx)
{
    int iChanged = CSurf::SetPosition(eOrient, rc, ctx);
    if (iChanged)
        m_iState |= SS_LAYOUT;
    return iChanged;
}

CRVRect CSurfScroll::ClipRect(ORIENT eOrient, CRVRect rc)
{
    const int o = OrientIndex(eOrient);
    // Returns the visible part of the content, in the coordinates of rc.
    return CRVRect(rvrect::Clamp32(-(long long)m_Offset[o].x - rc.x), rvrect::Clamp32(-(long long)m_Offset[o].y - rc.y),
        ViewW(o), ViewH(o));
}

POINT CSurfScroll::ToContent(CSurf* pChild, ORIENT eOrient, POINT pt) const
{
    const int o = OrientIndex(eOrient);
    const CRVRect pos = pChild->Position(eOrient);
    // Removes this surface's scroll offset and the child's position. A child with
    // SA_OWN_CONTENT_OFFSET adds its own content offset back.
    long long x = (long long)pt.x - m_Offset[o].x - pos.x;
    long long y = (long long)pt.y - m_Offset[o].y - pos.y;
    if (pChild->Attributes() & SA_OWN_CONTENT_OFFSET) {
        x += pChild->ContentOffsetX();
        y += pChild->ContentOffsetY();
    }
    return POINT {rvrect::Clamp32(x), rvrect::Clamp32(y)};
}

// ---- bars ----

void CSurfScroll::InitScrollInfo(ORIENT eOrient, RVT_SCROLLBAR_INFO* pBar, SCROLLBAR_TYPE eType)
{
    const int o = OrientIndex(eOrient);
    const int bVertical = eType == SCROLLBAR_VERTICAL;
    const int iView = bVertical ? ViewH(o) : ViewW(o);
    const int iContent = bVertical ? m_ContentSize[o].cy : m_ContentSize[o].cx;
    // A disabled bar, or content that fits in the view, has its image released and gets no layout.
    if (!pBar->bEnabled || iView >= iContent) {
        ReleaseBar(pBar);
        return;
    }
    CRVRect rc = ClientRect(eOrient);
    if (bVertical) {
        // The bar is cut from the right edge (vertical) or the bottom edge (horizontal). The outer
        // margin is removed first, then the thickness is taken as the track, which is shortened by
        // the start and end margins.
        rc.BreakOffRight(pBar->wOuterMargin);
        rc = rc.BreakOffRight(pBar->iThickness);
        rc.y += pBar->wStartMargin;
        rc.height -= pBar->wStartMargin + pBar->wEndMargin;
    } else {
        rc.BreakOffBottom(pBar->wOuterMargin);
        rc = rc.BreakOffBottom(pBar->iThickness);
        rc.x += pBar->wStartMargin;
        rc.width -= pBar->wStartMargin + pBar->wEndMargin;
    }
    pBar->rcTrack = rc;
    const int iTrack = bVertical ? rc.height : rc.width;
    // The thumb is the view's share of the track, but at least the bar's thickness. View 300,
    // content 1000 and track 280 give 84, which is raised to 100 for a thickness of 100.
    long long thumb = iContent < 1 ? 0 : (long long)iView * iTrack / iContent;
    pBar->iThumbLength = (int)std::max<long long>(thumb, pBar->iThickness);
    const int iOffset = bVertical ? m_Offset[o].y : m_Offset[o].x;
    pBar->iThumbPos = ThumbPosFor(iOffset, iTrack, pBar->iThumbLength, iContent, iView);
    pBar->iFlags |= 1;
    // The image is fetched again only when the graphic ID has changed.
    if (pBar->pImage && (int)pBar->pImage->ImageID() == pBar->iGraphicID)
        return;
    ReleaseBar(pBar);
    if (g_pGraphicStore)
        pBar->pImage = g_pGraphicStore->RetainSourceByID(pBar->iGraphicID);
}

void CSurfScroll::UpdateThumbX(int o)
{
    // Only a bar with an image is shown, so only that bar's thumb is moved.
    if (m_HBar.pImage)
        m_HBar.iThumbPos =
            ThumbPosFor(m_Offset[o].x, m_HBar.rcTrack.width, m_HBar.iThumbLength, m_ContentSize[o].cx, ViewW(o));
}

void CSurfScroll::UpdateThumbY(int o)
{
    if (m_VBar.pImage)
        m_VBar.iThumbPos =
            ThumbPosFor(m_Offset[o].y, m_VBar.rcTrack.height, m_VBar.iThumbLength, m_ContentSize[o].cy, ViewH(o));
}

void CSurfScroll::SetLocalScrollAlpha(int iAlpha)
{
    if (iAlpha == m_iBarLocalTarget)
        return;
    RVLog(RV_LOG_DEBUG, "SetLocalScrollAlpha");
    m_iBarLocalTarget = iAlpha;
    StopAnimation(AK_BAR_LOCAL_ALPHA, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    // A target other than idle cancels a pending scroll timer.
    if (iAlpha != BAR_IDLE_ALPHA && (m_iState & SS_SCROLL_TIMER)) {
        m_pContext->CancelDelayCallback(this);
        m_iState &= ~SS_SCROLL_TIMER;
    }
    // Animates m_iBarLocalAlpha from its current value to the target, with a duration argument of
    // 250 and linear acceleration.
    Animate(AK_BAR_LOCAL_ALPHA, m_iBarLocalAlpha, iAlpha, 250, 0, ACCEL_LINEAR, 0);
}
