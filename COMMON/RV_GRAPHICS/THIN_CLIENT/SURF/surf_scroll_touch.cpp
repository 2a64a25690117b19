// CSurfScroll: touches. A touch-down on a scrollable view is held back from
// the children until it is clear whether the finger drags the content (the
// view owns the touch) or presses a child (handed out after 100 ms). Moves
// retarget zero-length animations, so the animation thread applies every
// offset change on its own schedule; touch-up flings, snaps to a page, or
// only reports.
#include "surf_scroll.h"

#include <stdlib.h>

#include <algorithm>

#include "mainwnd.h"
#include "rvdebug.h"
#include "rvrectmath.h"
#include "surf_timer.h"

namespace {

// Past this many pixels a move is a drag: along a scrollable axis, and along
// one that fits.
const int kDragSlop = 10;
const int kDragSlopFitting = 100;
// A held-back press goes to the children after this delay.
const int kPressDelayMS = 100;
const int kSampleGapMS = 5;
// The exit velocity averages only samples from this last window.
const int kExitWindowMS = 100;

// Seconds plus microseconds as milliseconds: 2 s and 345678 us give 2345.
long long MS(long long sec, long long usec) { return sec * 1000 + usec / 1000; }

int Clamp(long long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : (int)v); }

}  // namespace

// Clips hit testing to the view below the header, so rows scrolled under it take no touches. If
// that leaves nothing, or the top is at or above screen 0, the full rect is used. Callers treat a
// 0 result as nothing to hit and skip PopClip.
int CSurfScroll::PushHitClip(ORIENT eOrient, CClipStack* pClip)
{
    CRVRect rc = ScreenRect(eOrient);
    CSurf* pHeader = m_iHeaderID ? Header() : nullptr;
    if (pHeader) {
        const int h = pHeader->Position(eOrient).height;
        rc.y = rvrect::Clamp32((long long)rc.y + h);
        rc.height = rvrect::Clamp32((long long)rc.height - h);
    }
    if (rc.width < 1 || rc.height < 1 || rc.y <= 0)
        rc = ScreenRect(eOrient);
    return pClip->PushClip(rc);
}

// Converts a view-local point to header-local through both screen rects: view x 10, point x 5 and
// header x 12 give 3.
POINT CSurfScroll::ToHeader(ORIENT eOrient, CSurf* pHeader, POINT pt)
{
    const CRVRect view = ScreenRect(eOrient);
    const CRVRect head = pHeader->ScreenRect(eOrient);
    return POINT {
        rvrect::Clamp32((long long)view.x + pt.x - head.x), rvrect::Clamp32((long long)view.y + pt.y - head.y)};
}

// m_iTouchState: 0 means a child owns the touch, 1 a press waits, 2 the view holds it, 3 it is
// dragging, and 4 or 5 the vertical or horizontal thumb is dragged. Children are asked top-most
// first, from the last child back.
int CSurfScroll::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip)
{
    const int o = OrientIndex(eOrient);
    if (!IsVisible(eOrient))
        return TOUCH_NOT_TAKEN;
    RVLog(RV_LOG_DEBUG, "OnTouchDown");
    // Points outside the view's own size are not taken.
    if (pt.x < 0 || pt.y < 0 || pt.x >= ViewW(o) || pt.y >= ViewH(o))
        return TOUCH_NOT_TAKEN;

    m_eTouchOrient = eOrient;
    m_ptTouchDown = pt;
    m_ptLastSample = pt;
    // The down point, starting offset and clock are kept for drag arithmetic and velocity
    // sampling.
    m_ptOffsetAtDown = m_Offset[o];
    m_iSampleCount = 0;
    m_iSampleIndex = 0;
    const timespec now = SurfNow();
    m_llLastSec = now.tv_sec;
    m_llLastUSec = now.tv_nsec / 1000;
    // Checked before the stop below, so a touch on moving content only stops it.
    const int bWasMoving = FindAnimation(KeyX(o)) || FindAnimation(KeyY(o));
    m_iYReportDelta = 0;
    StopAnimation(KeyX(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    // The target is reset so later steps start from the stopped offset.
    m_Target[o] = m_Offset[o];

    if (HandleScrollBarTouchDown(eOrient, pt, &m_VBar, SCROLLBAR_VERTICAL) ||
        HandleScrollBarTouchDown(eOrient, pt, &m_HBar, SCROLLBAR_HORIZONTAL))
        return 1;

    // Content that fits in both dimensions cannot scroll: the touch goes straight to the first
    // child that takes it.
    const int bFits = ViewW(o) >= m_ContentSize[o].cx && ViewH(o) >= m_ContentSize[o].cy;
    if (bFits) {
        for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
            int iResult = p->OnTouchDown(eOrient, ToContent(p, eOrient, pt), uIndex, pClip);
            if (iResult != TOUCH_NOT_TAKEN)
                return iResult;
        }
        return TOUCH_NOT_TAKEN;
    }
    // A touch that stops a fling only stops it.
    m_iTouchState = 2;
    if (bWasMoving)
        return 1;

    // With an empty clip the view keeps the touch and asks no child.
    if (!PushHitClip(eOrient, pClip))
        return 1;
    int iResult = 1;
    int bDecided = 0;
    // Pinned headers lie over the rows: they answer first.
    for (CSurf* p = m_pLastChild; p && !bDecided; p = p->PrevSibling()) {
        if (!IsPinned(p))
            continue;
        const POINT c = ToContent(p, eOrient, pt);
        const int iHit = p->HitTest(eOrient, c, pClip);
        if (iHit == HIT_TARGET || iHit == HIT_TAKES_TOUCH) {
            m_iTouchState = 0;
            iResult = p->OnTouchDown(eOrient, c, uIndex, pClip);
            bDecided = 1;
        } else if (iHit) {
            bDecided = 1;
        }
    }
    for (CSurf* p = m_pLastChild; p && !bDecided; p = p->PrevSibling()) {
        const POINT c = ToContent(p, eOrient, pt);
        const int iHit = p->HitTest(eOrient, c, pClip);
        // A child that takes touches gets it now and the view steps aside. A plain target waits
        // 100 ms in state 1, so a drag that begins in that time scrolls instead.
        if (iHit == HIT_TAKES_TOUCH) {
            m_iTouchState = 0;
            iResult = p->OnTouchDown(eOrient, c, uIndex, pClip);
            bDecided = 1;
        } else if (iHit == HIT_TARGET) {
            m_iTouchState = 1;
            m_iState |= SS_SCROLL_TIMER;
            m_pContext->SetDelayCallback(this, kPressDelayMS, 0);
            bDecided = 1;
        } else if (iHit) {
            bDecided = 1;
        }
    }
    // The header is asked last, and only when no child decided.
    CSurf* pHeader = !bDecided && m_iHeaderID ? Header() : nullptr;
    if (pHeader) {
        const POINT c = ToHeader(eOrient, pHeader, pt);
        const int iHit = pHeader->HitTest(eOrient, c, pClip);
        if (iHit == HIT_TAKES_TOUCH) {
            m_iTouchState = 0;
            iResult = pHeader->OnTouchDown(eOrient, c, uIndex, pClip);
        } else if (iHit == HIT_TARGET) {
            m_iTouchState = 1;
            m_iState |= SS_SCROLL_TIMER;
            m_pContext->SetDelayCallback(this, kPressDelayMS, 0);
        }
    }
    pClip->PopClip();
    return iResult;
}

// Only a bar with an image and a point inside its track responds. A tap before the thumb pages
// back by one view length, capped at 0; a tap after it pages forward, capped at RangeLow. Example:
// view 400 and offset -1000 page forward to -1400, unless the low end is nearer. Flag 0 means a
// vertical page step reports only when it ends, with m_iYReportDelta set to the page length. On
// the thumb, states 4 and 5 drag it. Any track hit returns 1.
int CSurfScroll::HandleScrollBarTouchDown(ORIENT eOrient, POINT pt, RVT_SCROLLBAR_INFO* pBar, SCROLLBAR_TYPE eType)
{
    if (!pBar->pImage || !pBar->rcTrack.IsPointInside(pt))
        return 0;
    const int o = OrientIndex(eOrient);
    const int bVertical = eType == SCROLLBAR_VERTICAL;
    const int iAlong = bVertical ? pt.y - pBar->rcTrack.y : pt.x - pBar->rcTrack.x;
    const int iView = bVertical ? ViewH(o) : ViewW(o);
    const int iCur = bVertical ? m_Offset[o].y : m_Offset[o].x;
    const int iLow = RangeLow(iView, bVertical ? m_ContentSize[o].cy : m_ContentSize[o].cx);
    const int iKey = bVertical ? KeyY(o) : KeyX(o);
    if (iAlong < pBar->iThumbPos) {
        ScrollTo(iKey, iCur, (int)std::min<long long>((long long)iCur + iView, 0), 250, ACCEL_LINEAR, 0);
        if (bVertical)
            m_iYReportDelta = iView;
    } else if ((long long)iAlong >= (long long)pBar->iThumbPos + pBar->iThumbLength) {
        ScrollTo(iKey, iCur, (int)std::max<long long>((long long)iCur - iView, iLow), 250, ACCEL_LINEAR, 0);
        if (bVertical)
            m_iYReportDelta = -iView;
    } else {
        m_iTouchState = bVertical ? 4 : 5;
    }
    return 1;
}

// Two-point touches bypass scrolling and go to the first child that takes them.
int CSurfScroll::OnTouchDown(ORIENT eOrient, POINT pt1, POINT pt2, unsigned int uIndex, CClipStack* pClip)
{
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        int iResult = p->OnTouchDown(eOrient, ToContent(p, eOrient, pt1), ToContent(p, eOrient, pt2), uIndex, pClip);
        if (iResult != TOUCH_NOT_TAKEN)
            return iResult;
    }
    return TOUCH_NOT_TAKEN;
}

int CSurfScroll::OnTouchMove(ORIENT eOrient, POINT pt1, POINT pt2, unsigned int uIndex)
{
    // A second point cancels any held-back press; SA_DELAYED_PRESS views use the base handler
    // instead.
    CancelPendingPress();
    if (m_iAttribs & SA_DELAYED_PRESS)
        return CSurf::OnTouchMove(eOrient, pt1, pt2, uIndex);
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        int iResult = p->OnTouchMove(eOrient, ToContent(p, eOrient, pt1), ToContent(p, eOrient, pt2), uIndex);
        if (iResult != TOUCH_NOT_TAKEN)
            return iResult;
    }
    return TOUCH_NOT_TAKEN;
}

// Velocity is in pixels per second, from the distance since the last kept sample: 30 pixels over
// 20 ms gives 1500. Samples fill a ring of VELOCITY_SAMPLES entries, and the oldest is
// overwritten.
void CSurfScroll::SampleVelocity(POINT pt)
{
    const timespec now = SurfNow();
    const long long sec = now.tv_sec;
    const long long usec = now.tv_nsec / 1000;
    const long long elapsed = MS(sec, usec) - MS(m_llLastSec, m_llLastUSec);
    // Samples closer than 5 ms fold into the next one.
    if (elapsed <= kSampleGapMS)
        return;
    VELOCITY_SAMPLE& s = m_Samples[m_iSampleIndex];
    s.iVX = rvrect::Clamp32(((long long)pt.x - m_ptLastSample.x) * 1000 / elapsed);
    s.iVY = rvrect::Clamp32(((long long)pt.y - m_ptLastSample.y) * 1000 / elapsed);
    s.llSec = sec;
    s.llUSec = usec;
    m_iSampleIndex = (m_iSampleIndex + 1) % VELOCITY_SAMPLES;
    m_iSampleCount = std::min(m_iSampleCount + 1, (int)VELOCITY_SAMPLES);
    m_ptLastSample = pt;
    m_llLastSec = sec;
    m_llLastUSec = usec;
}

// In state 0, moves go to the children. Otherwise the slop is measured from the down point: 12
// pixels along a scrollable axis is a drag, while along a fitting axis it takes more than 100.
int CSurfScroll::OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    if (m_iTouchState == 0) {
        for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
            int iResult = p->OnTouchMove(eOrient, ToContent(p, eOrient, pt), uIndex);
            if (iResult != TOUCH_NOT_TAKEN)
                return iResult;
        }
        return TOUCH_NOT_TAKEN;
    }
    const int o = OrientIndex(eOrient);
    const long long dx = (long long)pt.x - m_ptTouchDown.x;
    const long long dy = (long long)pt.y - m_ptTouchDown.y;
    const int iSlopX = m_ContentSize[o].cx > ViewW(o) ? kDragSlop : kDragSlopFitting;
    const int iSlopY = m_ContentSize[o].cy > ViewH(o) ? kDragSlop : kDragSlopFitting;
    const int bDrag = llabs(dx) > iSlopX || llabs(dy) > iSlopY;
    // After DeliverPendingPress handed a press out, the first drag cancels it in every child,
    // once.
    if (bDrag && (m_iState & SS_CANCEL_CHILDREN)) {
        for (CSurf* p = m_pLastChild; p; p = p->PrevSibling())
            p->OnTouchCancel(eOrient, ToContent(p, eOrient, pt));
        m_iState &= ~SS_CANCEL_CHILDREN;
    }
    // A waiting press swallows small moves; a drag cancels the timer and lets the view scroll.
    if (m_iTouchState == 1) {
        if (!bDrag)
            return 1;
        m_pContext->CancelDelayCallback(this);
        m_iState &= ~SS_SCROLL_TIMER;
        m_iTouchState = 2;
    }
    if (m_iTouchState == 2 && bDrag)
        m_iTouchState = 3;
    // Only finger drags are sampled for velocity, not thumb drags.
    if (m_iTouchState == 2 || m_iTouchState == 3)
        SampleVelocity(pt);

    long long x = (long long)m_ptOffsetAtDown.x + dx;
    // A thumb drag maps track travel to content travel, inverted: content 4000 wide, track 400,
    // and a thumb moved 40 right shifts x by -400.
    if (m_iTouchState == 5)
        x = m_HBar.rcTrack.width > 0
            ? (long long)m_ptOffsetAtDown.x + (long long)m_ContentSize[o].cx * -dx / m_HBar.rcTrack.width
            : m_ptOffsetAtDown.x;
    long long y = (long long)m_ptOffsetAtDown.y + dy;
    if (m_iTouchState == 4)
        y = m_VBar.rcTrack.height > 0
            ? (long long)m_ptOffsetAtDown.y + -dy * m_ContentSize[o].cy / m_VBar.rcTrack.height
            : m_ptOffsetAtDown.y;
    // Offsets stay between RangeLow and 0.
    const int iX = Clamp(x, RangeLow(ViewW(o), m_ContentSize[o].cx), 0);
    const int iY = Clamp(y, RangeLow(ViewH(o), m_ContentSize[o].cy), 0);
    // Zero-length animations with flag 1 hand the offset to the animation thread and let it report
    // on the way; the target keeps the finger's position for OnTouchUp.
    Animate(KeyX(o), m_Offset[o].x, iX, 0, 0, ACCEL_LINEAR, 1);
    Animate(KeyY(o), m_Offset[o].y, iY, 0, 0, ACCEL_LINEAR, 1);
    m_iYReportDelta = 0;
    SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
    m_Target[o] = POINT {iX, iY};
    return 1;
}

// Runs from ExecuteTimer once the press delay ends, with a fresh clip from the root client rect
// and touch index 0. If a child takes the press, the view steps aside (state 0). Otherwise the
// children are marked for a cancel on the first drag, and the header is offered the press.
void CSurfScroll::DeliverPendingPress(ORIENT eOrient)
{
    CClipStack clip(Root()->ClientRect(eOrient));
    if (!PushHitClip(eOrient, &clip))
        return;
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        if (p->OnTouchDown(eOrient, ToContent(p, eOrient, m_ptTouchDown), 0, &clip) != TOUCH_NOT_TAKEN) {
            m_iTouchState = 0;
            return;
        }
    }
    m_iState |= SS_CANCEL_CHILDREN;
    CSurf* pHeader = m_iHeaderID ? Header() : nullptr;
    if (pHeader)
        pHeader->OnTouchDown(eOrient, ToHeader(eOrient, pHeader, m_ptTouchDown), 0, &clip);
}

// In state 0, pinned children get the point relative to their position, then every child gets it
// in content coordinates.
int CSurfScroll::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    const int o = OrientIndex(eOrient);
    switch (m_iTouchState) {
    case 0:
        for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
            if (IsPinned(p)) {
                const CRVRect pos = p->Position(eOrient);
                p->OnTouchUp(eOrient, POINT {pt.x - pos.x, pt.y - pos.y}, uIndex);
            }
        }
        for (CSurf* p = m_pLastChild; p; p = p->PrevSibling())
            p->OnTouchUp(eOrient, ToContent(p, eOrient, pt), uIndex);
        return TOUCH_NOT_TAKEN;
    case 1: {
        // Lifted before the press was handed out: press and release at once.
        m_pContext->CancelDelayCallback(this);
        m_iState &= ~SS_SCROLL_TIMER;
        CClipStack clip(Root()->ClientRect(eOrient));
        if (PushHitClip(eOrient, &clip)) {
            int bHit = 0;
            for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
                const POINT c = ToContent(p, eOrient, pt);
                if (p->HitTest(eOrient, c, &clip)) {
                    bHit = 1;
                    p->OnTouchDown(eOrient, c, uIndex, &clip);
                    p->OnTouchUp(eOrient, c, uIndex);
                }
            }
            CSurf* pHeader = !bHit && m_iHeaderID ? Header() : nullptr;
            if (pHeader) {
                const POINT c = ToHeader(eOrient, pHeader, pt);
                if (pHeader->HitTest(eOrient, c, &clip)) {
                    pHeader->OnTouchDown(eOrient, c, uIndex, &clip);
                    pHeader->OnTouchUp(eOrient, c, uIndex);
                }
            }
        }
        m_iTouchState = 0;
        return 1;
    }
    // Thumb drags end here with no fling.
    case 4:
    case 5:
        m_iTouchState = 0;
        return 1;
    default:
        break;
    }
    // The finger's last move may still wait for its animation round: the
    // release starts from where the finger left the content.
    StopAnimation(KeyX(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    StopAnimation(KeyY(o), (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    // The finger's position, kept as the target, becomes the offset directly.
    StoreX(o, m_Target[o].x);
    StoreY(o, m_Target[o].y);
    UpdateThumbX(o);
    UpdateThumbY(o);
    UpdateHeaderOffset(eOrient);
    // A real drag cancels the children; a touch that stayed within the slop gets a release with
    // index 0.
    const int bCancel = m_iTouchState == 3;
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        const POINT c = ToContent(p, eOrient, pt);
        if (bCancel)
            p->OnTouchCancel(eOrient, c);
        else
            p->OnTouchUp(eOrient, c, 0);
    }
    m_iTouchState = 0;
    // The exit velocity comes packed, with x in the low 32 bits and y in the high 32 bits.
    const long long v = CalculateExitVelocity();
    const int vx = (int)(v & 0xFFFFFFFF);
    const int vy = (int)(v >> 32);
    // SA_NO_FLING stays where the finger left it and reports at once, whether a report is armed or
    // not.
    if (m_iAttribs & SA_NO_FLING) {
        NotifyOffset(eOrient);
        return 1;
    }
    // Paged views snap relative to the offset at touch-down, with the lower bound from RangeLow.
    if (m_iAttribs & SA_PAGED) {
        AnimateToPage(KeyX(o), m_ptOffsetAtDown.x, ViewW(o), vx, RangeLow(ViewW(o), m_ContentSize[o].cx), 0);
        AnimateToPage(KeyY(o), m_ptOffsetAtDown.y, ViewH(o), vy, RangeLow(ViewH(o), m_ContentSize[o].cy), 0);
        SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        return 1;
    }
    // Each axis is limited to MAX_FLING_SPEED before the decelerating run.
    const int fx = std::clamp(vx, -(int)MAX_FLING_SPEED, (int)MAX_FLING_SPEED);
    const int fy = std::clamp(vy, -(int)MAX_FLING_SPEED, (int)MAX_FLING_SPEED);
    AnimateWithDecel(KeyX(o), m_Offset[o].x, fx, FLING_DECEL, RangeLow(ViewW(o), m_ContentSize[o].cx), 0);
    AnimateWithDecel(KeyY(o), m_Offset[o].y, fy, FLING_DECEL, RangeLow(ViewH(o), m_ContentSize[o].cy), 0);
    SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
    // Half a view height in the fling's direction is added to reports until the motion ends: fy
    // 800 with view 600 gives +300, and fy 0 or below gives -300.
    m_iYReportDelta = fy > 0 ? ViewH(o) / 2 : -(ViewH(o) / 2);
    return 1;
}

// Walks the ring back from the newest sample, averaging those no older than 100 ms and stopping at
// the first older one; used samples are removed. Samples 1200 and 1000 in the window, with 300
// before it, give 1100. The unsigned casts keep a negative vx from spilling into the y half.
long long CSurfScroll::CalculateExitVelocity()
{
    RVLog(RV_LOG_DEBUG, "Calculate Exit Velocity %d pts", m_iSampleCount);
    const timespec now = SurfNow();
    const long long llNow = MS(now.tv_sec, now.tv_nsec / 1000);
    long long sx = 0;
    long long sy = 0;
    int n = 0;
    while (m_iSampleCount > 0) {
        const int i = (m_iSampleIndex + VELOCITY_SAMPLES - 1) % VELOCITY_SAMPLES;
        const VELOCITY_SAMPLE& s = m_Samples[i];
        if (llNow - MS(s.llSec, s.llUSec) > kExitWindowMS)
            break;
        sx += s.iVX;
        sy += s.iVY;
        n++;
        m_iSampleCount--;
        m_iSampleIndex = i;
    }
    const int vx = n ? (int)(sx / n) : 0;
    const int vy = n ? (int)(sy / n) : 0;
    RVLog(RV_LOG_DEBUG, "Calculate Exit Velocity %d x %d", vx, vy);
    return (long long)(((unsigned long long)(unsigned int)vy << 32) | (unsigned int)vx);
}

// Pages are iPage long, and nothing happens below 1. Faster than 49 pixels per second moves one
// page from the page under touch-down: page 400 and down offset -820 give index 2, so velocity
// -300 goes to -1200 and +300 goes to -400. Slower, the nearest page to the current offset wins:
// -900 gives q 1100 and lands on -800. The position is bounded by -iMinimum and -iMaximum.
void CSurfScroll::AnimateToPage(int iKey, int iOffsetAtDown, int iPage, int iVelocity, int iMinimum, int iMaximum)
{
    if (iPage < 1)
        return;
    const int o = iKey == AK_SCROLL_X1 || iKey == AK_SCROLL_Y1;
    const int iCur = iKey == KeyY(o) ? m_Offset[o].y : m_Offset[o].x;
    const long long range = -(long long)iMinimum;
    const long long p = iPage;
    long long pos;
    if (llabs(iVelocity) > 49) {
        // One page on from the page the finger came down on.
        const long long index = (p / 2 - iOffsetAtDown) / p;
        pos = p * (iVelocity < 0 ? index + 1 : index - 1);
    } else {
        const long long q = p / 2 - iCur;
        pos = q - (q % p);
    }
    pos = std::max(std::min(pos, range), -(long long)iMaximum);
    // The snap runs 250 ms with flag 1, so it reports on the way.
    ScrollTo(iKey, iCur, rvrect::Clamp32(-pos), 250, ACCEL_LINEAR, 1);
}
