// CMainWnd: mouse input turned into touches of the surface tree, and the
// root's own swipe gesture on the bare background.
#include "mainwnd.h"

#include "msgids.h"
#include "rvmsg.h"
#include "surf_scroll.h"

#include <stdlib.h>

// Window points (origin bottom left) to screen pixels (origin top left).
static POINT ToPixels(int x, int y, int iScale, int iHeight) { return POINT {x * iScale, iHeight - y * iScale}; }

// The window's point is scaled and flipped into pixels with the top left as origin. For example,
// with scale 2 and a screen 800 high, (10, 100) becomes (20, 600). The tree lock is held for the
// whole dispatch, and the clip starts as the client rect of the current orientation.
void CMainWnd::OnMouseDown(int x, int y)
{
    ORIENT o = m_eOrientation;
    POINT pt = ToPixels(x, y, m_iScale, m_rcPos[OrientIndex(o)].height);
    CRVHold tree(&m_TreeLock);
    CClipStack clip(ClientRect(o));
    OnTouchDown(o, pt, 0, &clip);
}

void CMainWnd::OnMouseMove(int x, int y)
{
    ORIENT o = m_eOrientation;
    POINT pt = ToPixels(x, y, m_iScale, m_rcPos[OrientIndex(o)].height);
    int iResult;
    {
        CRVHold tree(&m_TreeLock);
        // Only the tree walk holds the lock; the redraw is asked for after it is released, and
        // only when some surface or the swipe took the move.
        iResult = OnTouchMove(o, pt, 0);
    }
    if (iResult != TOUCH_NOT_TAKEN)
        SetStateBits(SS_NEEDS_REDRAW);
}

void CMainWnd::OnMouseUp(int x, int y)
{
    ORIENT o = m_eOrientation;
    POINT pt = ToPixels(x, y, m_iScale, m_rcPos[OrientIndex(o)].height);
    CRVHold tree(&m_TreeLock);
    OnTouchUp(o, pt, 0);
}

// Both fingers are flipped against the same screen height.
void CMainWnd::OnMouseDown(int x1, int y1, int x2, int y2)
{
    ORIENT o = m_eOrientation;
    int iHeight = m_rcPos[OrientIndex(o)].height;
    POINT pt1 = ToPixels(x1, y1, m_iScale, iHeight);
    POINT pt2 = ToPixels(x2, y2, m_iScale, iHeight);
    CRVHold tree(&m_TreeLock);
    CClipStack clip(ClientRect(o));
    OnTouchDown(o, pt1, pt2, 0, &clip);
}

void CMainWnd::OnMouseMove(int x1, int y1, int x2, int y2)
{
    ORIENT o = m_eOrientation;
    int iHeight = m_rcPos[OrientIndex(o)].height;
    POINT pt1 = ToPixels(x1, y1, m_iScale, iHeight);
    POINT pt2 = ToPixels(x2, y2, m_iScale, iHeight);
    int iResult;
    {
        CRVHold tree(&m_TreeLock);
        iResult = OnTouchMove(o, pt1, pt2, 0);
    }
    if (iResult != TOUCH_NOT_TAKEN)
        SetStateBits(SS_NEEDS_REDRAW);
}

// The innermost scroll view under a screen point that can move by (dx, dy):
// only the topmost surface holding the point is searched, as a touch would be.
static CSurfScroll* WheelTarget(CSurf* pSurf, ORIENT eOrient, POINT pt, int dx, int dy)
{
    // Children are tried from the last one back, so the topmost surface under the point is seen
    // first. Hidden, not fully opaque or invisible ones are passed over.
    for (CSurf* p = pSurf->LastChild(); p; p = p->PrevSibling()) {
        if ((p->State() & CSurf::SS_HIDDEN) || p->Alpha() < 1 || !p->IsVisible(eOrient) ||
            !p->ScreenRect(eOrient).IsPointInside(pt))
            continue;
        if (CSurfScroll* pInner = WheelTarget(p, eOrient, pt, dx, dy))
            return pInner;
        CSurfScroll* pView = dynamic_cast<CSurfScroll*>(p);
        // The first surface that holds the point ends the search. If it and its descendants give
        // no view able to scroll this way, nothing below it is tried, so the wheel is lost rather
        // than reaching a view it covers.
        return pView && pView->CanScroll(eOrient, dx, dy) ? pView : nullptr;
    }
    return nullptr;
}

int CMainWnd::OnMouseWheel(int x, int y, int dx, int dy, int bSmooth)
{
    ORIENT o = m_eOrientation;
    POINT pt = ToPixels(x, y, m_iScale, m_rcPos[OrientIndex(o)].height);
    int iResult = 0;
    {
        CRVHold tree(&m_TreeLock);
        // The wheel deltas are scaled to pixels like the point before the view is asked whether it
        // can move.
        CSurfScroll* pView = WheelTarget(this, o, pt, dx * m_iScale, dy * m_iScale);
        if (pView)
            iResult = pView->OnWheel(o, dx * m_iScale, dy * m_iScale, bSmooth);
    }
    if (iResult)
        SetStateBits(SS_NEEDS_REDRAW);
    return iResult;
}

int CMainWnd::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip)
{
    // Children get the touch first; the background starts a swipe only when none of them takes it.
    int iResult = CSurf::OnTouchDown(eOrient, pt, uIndex, pClip);
    if (iResult != TOUCH_NOT_TAKEN)
        return iResult;
    // Nothing took it: the background follows the finger for a swipe.
    m_ptSwipeStart = pt;
    SetStateBits(SS_PRESSED);
    return 1;
}

int CMainWnd::OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    if (!SwipeTracking())
        return CSurf::OnTouchMove(eOrient, pt, uIndex);
    int dx = pt.x - m_ptSwipeStart.x;
    // The threshold is a fifth of the screen width. For example, at 1080 wide, dx 250 sends 5, dx
    // -250 sends 4, and dx 200 sends nothing. Each tracked move returns 1, so it counts as taken
    // and a redraw is asked.
    if (abs(dx) > m_rcPos[OrientIndex(eOrient)].width / 5) {
        ClearStateBits(SS_PRESSED);
        CRVMSG msg(0, MSG_SWIPE, 4, 1);
        msg.PutInt(dx > 0 ? 5 : 4);
        SendMSG(&msg);
    }
    return 1;
}

int CMainWnd::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    // SS_PRESSED is cleared before the children see the release, so a swipe that never passed its
    // threshold ends with the finger.
    ClearStateBits(SS_PRESSED);
    return CSurf::OnTouchUp(eOrient, pt, uIndex);
}
