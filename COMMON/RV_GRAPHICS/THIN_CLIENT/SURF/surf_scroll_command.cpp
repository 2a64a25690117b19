// CSurfScroll: the controller's page and cursor commands (20148, 20149 and
// the row report 20214), bringing a focused child into view, and the
// floating header.
#include "surf_scroll.h"

#include <stdlib.h>

#include <algorithm>

#include "mainwnd.h"
#include "msgids.h"
#include "rvcritical.h"
#include "rvmsg.h"
#include "rvrectmath.h"
#include "surf_animation.h"

namespace {

// The duration of each scroll OnChildGainCursor starts, and the value it returns when it started
// one.
const unsigned int kFocusScrollMS = 250;
// A move to an end takes its time by distance; content sizes come from the
// controller, so the time is capped rather than left to run for days.
const long long kLongestMoveMS = 60000;

// Takes 64 bits, so callers widen two ints before subtracting and the difference cannot overflow.
long long Abs(long long v) { return v < 0 ? -v : v; }

}  // namespace

// Searches each direct child's subtree in sibling order with FindSurface and returns the first
// match; an ID of 0 means no header and skips the search.
CSurf* CSurfScroll::Header()
{
    if (!m_iHeaderID)
        return nullptr;
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        CSurf* pFound = p->FindSurface(m_iHeaderID);
        if (pFound)
            return pFound;
    }
    return nullptr;
}

void CSurfScroll::UpdateHeaderOffset(ORIENT eOrient)
{
    CSurf* pHeader = Header();
    if (!pHeader)
        return;
    const int o = OrientIndex(eOrient);
    CRVRect rc = pHeader->Position(eOrient);
    // a is the header's top in the view: the y offset plus its own position and those of its
    // ancestors below this view. Example: offset -100 and a header at 40 in a parent at 0 give
    // -60, so rc.y becomes 100 and its top meets the view's top; the next call finds 0 and leaves
    // it.
    long long a = (long long)m_Offset[o].y + rc.y;
    for (CSurf* p = pHeader->Parent(); p && p != this; p = p->Parent())
        a += p->Position(eOrient).y;
    // Below the top, the header is pulled up by the gap but never above y 0 in its parent; already
    // at 0 there is nothing to do.
    if (a > 0) {
        if (rc.y == 0)
            return;
        rc.y = rvrect::Clamp32(rc.y - std::min<long long>(a, rc.y));
    } else if (a < 0) {
        rc.y = rvrect::Clamp32(rc.y - a);
    } else {
        return;
    }
    pHeader->SetPosition(eOrient, rc, 0);
}

// Adding a view's size moves toward the start, since offsets grow negative going forward. Example:
// view height 400, content 1000, offset -500, page 1 gives -900, clamped to -600. Content that
// fits does not move, and the bars are shown only when a move starts.
void CSurfScroll::MovePage(ORIENT eOrient, int iPage)
{
    const int o = OrientIndex(eOrient);
    if (iPage == 2 || iPage == 3) {
        if (ViewW(o) >= m_ContentSize[o].cx)
            return;
        const long long x = (long long)m_Offset[o].x + (iPage == 2 ? ViewW(o) : -(long long)ViewW(o));
        const int iTo = (int)std::clamp<long long>(x, RangeLow(ViewW(o), m_ContentSize[o].cx), 0);
        ScrollTo(KeyX(o), m_Offset[o].x, iTo, 250, ACCEL_LINEAR, 0);
    } else if (iPage == 0 || iPage == 1) {
        if (ViewH(o) >= m_ContentSize[o].cy)
            return;
        const long long y = (long long)m_Offset[o].y + (iPage == 0 ? ViewH(o) : -(long long)ViewH(o));
        const int iTo = (int)std::clamp<long long>(y, RangeLow(ViewH(o), m_ContentSize[o].cy), 0);
        ScrollTo(KeyY(o), m_Offset[o].y, iTo, 500, ACCEL_EASE_OUT, 0);
    } else {
        return;
    }
    SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
}

// Types 2 and 3 send x to the start or end, and 0 and 1 do the same for y; each stops the running
// move and resets the target first, so an early return leaves the target at the current offset.
void CSurfScroll::MoveCommand(ORIENT eOrient, int iType, int iValue, CRVRect rc)
{
    const int o = OrientIndex(eOrient);
    const int iViewW = ViewW(o);
    const int iViewH = ViewH(o);
    if (iType == 2 || iType == 3) {
        StopAnimation(KeyX(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        m_Target[o].x = m_Offset[o].x;
        if (m_ContentSize[o].cx <= iViewW)
            return;
        const int iTo = iType == 3 ? RangeLow(iViewW, m_ContentSize[o].cx) : 0;
        // The time grows with the distance at 1500 ms per view width, at least 1500. Example: view
        // width 800 and offset -4000 to 0 give 7500 ms.
        const long long d = Abs((long long)m_Offset[o].x - iTo) * 1500 / std::max(iViewW, 1);
        const unsigned int uTime = (unsigned int)std::clamp<long long>(d, 1500, kLongestMoveMS);
        ScrollTo(KeyX(o), m_Offset[o].x, iTo, uTime, ACCEL_TRAPEZOID, 0);
        SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        return;
    }
    if (iType == 0 || iType == 1) {
        m_Target[o] = m_Offset[o];
        StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        if (m_ContentSize[o].cy <= iViewH)
            return;
        const int iTo = iType == 1 ? RangeLow(iViewH, m_ContentSize[o].cy) : 0;
        // At 500 ms per view height, at least 500; the cursor moves to the named rectangle, made
        // screen-relative, over the same time.
        const long long d = Abs((long long)m_Offset[o].y - iTo) * 500 / std::max(iViewH, 1);
        const unsigned int uTime = (unsigned int)std::clamp<long long>(d, 500, kLongestMoveMS);
        const int x = XScreen(eOrient, 0);
        const int y = YScreen(eOrient, 0);
        m_pContext->SetCursorPosition(
            0, rvrect::Clamp32((long long)rc.x + x), rvrect::Clamp32((long long)rc.y + y), rc.width, rc.height, uTime);
        ScrollTo(KeyY(o), m_Offset[o].y, iTo, uTime, ACCEL_TRAPEZOID, 0);
        SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        return;
    }

    // A kinetic move at the speed of the running scroll; iValue is the row
    // height. The focus cursor's rectangle is the one the command names.
    int iVelocity = 0;
    {
        // The speed of the running vertical animation is read under the lock before stopping it;
        // with none the speed is 0 and nothing moves, though the row is still reported.
        CRVHold hold(m_pContext->AnimationLock());
        CSurfAnimation* pRunning = FindAnimation(KeyY(o));
        if (pRunning)
            iVelocity = pRunning->Velocity();
    }
    StopAnimation(KeyX(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    m_Target[o] = m_Offset[o];
    const long long iScreenY = YScreen(eOrient, 0);
    const long long mid = (long long)rc.y + rc.height / 2;
    // The row under the middle of the rectangle, in rows of height iValue; a non-positive height
    // gives row 0.
    long long row = iValue > 0 ? (mid - m_Offset[o].y - iScreenY) / iValue : 0;
    if (iVelocity != 0) {
        const int iLow = RangeLow(iViewH, m_ContentSize[o].cy);
        AnimateWithDecel(KeyY(o), m_Offset[o].y, iVelocity, COMMAND_DECEL, iLow, 0);
        SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        // t is the stopping time in ms and dist the braking distance v²/2a. Example: speed 3000
        // gives t = 400 and dist = 400*400*7500/2000000 = 600 pixels.
        const long long t = Abs(iVelocity) * 1000 / COMMAND_DECEL;
        const long long dist = t * t * COMMAND_DECEL / 2000000;
        const long long y = (long long)m_Offset[o].y + (iVelocity < 0 ? -dist : dist);
        const int iFinal = (int)std::clamp<long long>(y, iLow, 0);
        m_Target[o].y = iFinal;
        // The row is taken again at the final offset, and the cursor goes to that row's top with
        // the row's height, arriving as the scroll stops.
        if (iValue > 0)
            row = (mid - iFinal - iScreenY) / iValue;
        const long long top = (long long)iFinal + row * iValue;
        m_pContext->SetCursorPosition(0, rvrect::Clamp32((long long)rc.x + XScreen(eOrient, 0)),
            rvrect::Clamp32(top + iScreenY), rc.width, iValue, (unsigned int)t);
    }
    // The report carries the offsets of this moment, not the target.
    NotifyOffset(eOrient);
    CRVMSG msg(0, MSG_SCROLL_MOVE, 16, 1);
    msg.PutInt(m_iID);
    msg.PutInt(rvrect::Clamp32(row));
    msg.PutInt(m_Offset[o].x);
    msg.PutInt(m_Offset[o].y);
    SendMSG(&msg);
}

// Uses the global orientation and adds the positions of the child's ancestors below this view to
// get its rectangle in content coordinates.
int CSurfScroll::OnChildGainCursor(CSurf* pChild)
{
    const ORIENT eOrient = CMainWnd::m_eOrientation;
    const int o = OrientIndex(eOrient);
    // The child's rectangle in content coordinates.
    CRVRect rc = pChild->Position(eOrient);
    long long cx = rc.x;
    long long cy = rc.y;
    for (CSurf* p = pChild->Parent(); p && p != this; p = p->Parent()) {
        cx += p->Position(eOrient).x;
        cy += p->Position(eOrient).y;
    }
    int bScrolled = 0;
    const long long iViewW = ViewW(o);
    const long long iViewH = ViewH(o);
    if (m_ContentSize[o].cy > iViewH) {
        const long long last = cy + rc.height - 1;
        // h is the height of the pinned direct child with the greatest top above the child's last
        // line; this is the header that would cover the child.
        long long h = 0;
        long long best = LLONG_MIN;
        for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
            const CRVRect pos = p->Position(eOrient);
            if (IsPinned(p) && pos.y < last && pos.y > best) {
                best = pos.y;
                h = pos.height;
            }
        }
        // The tests read the target, so a scroll already under way counts. A last line past the
        // bottom is brought to the bottom; the top test then reads that new target, so a child
        // taller than the space under the header ends shown from its top.
        if (last > iViewH - m_Target[o].y) {
            StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
            ScrollTo(KeyY(o), m_Offset[o].y, rvrect::Clamp32(iViewH - last), kFocusScrollMS, ACCEL_TRAPEZOID, 0);
            SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
            bScrolled = 1;
        }
        if (cy < h - m_Target[o].y) {
            StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
            ScrollTo(KeyY(o), m_Offset[o].y, rvrect::Clamp32(h - cy), kFocusScrollMS, ACCEL_TRAPEZOID, 0);
            SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
            bScrolled = 1;
        }
    }
    if (m_ContentSize[o].cx > iViewW) {
        const long long last = cx + rc.width - 1;
        // Horizontally the child comes in with half its width to spare, kept within [RangeLow, 0].
        if (last > iViewW - m_Target[o].x) {
            const long long x =
                std::max<long long>(iViewW - last - rc.width / 2, RangeLow(ViewW(o), m_ContentSize[o].cx));
            ScrollTo(KeyX(o), m_Offset[o].x, rvrect::Clamp32(x), kFocusScrollMS, ACCEL_EASE_OUT, 1);
            SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
            bScrolled = 1;
        }
        if (cx < -(long long)m_Target[o].x) {
            const long long x = std::min<long long>(rc.width / 2 - cx, 0);
            ScrollTo(KeyX(o), m_Offset[o].x, rvrect::Clamp32(x), kFocusScrollMS, ACCEL_EASE_OUT, 1);
            SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
            bScrolled = 1;
        }
    }
    return bScrolled ? (int)kFocusScrollMS : 0;
}
