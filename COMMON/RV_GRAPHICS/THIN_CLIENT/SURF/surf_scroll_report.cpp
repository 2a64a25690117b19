// CSurfScroll: offset animations applied, offset reports (20202) with one
// report outstanding until the controller acknowledges it, the bars'
// fade-out after the motion ends, and the delay timer.
#include "surf_scroll.h"

#include <stdlib.h>

#include <algorithm>

#include "mainwnd.h"
#include "msgids.h"
#include "rvmsg.h"
#include "rvrectmath.h"
#include "surf_animation.h"

namespace {

// Distance between two ints taken in 64 bits, so extreme pairs cannot overflow: Moved(INT_MAX,
// INT_MIN) is 4294967295.
long long Moved(int a, int b) { return llabs((long long)a - b); }

}  // namespace

// Sends the parent id, its own id, the current screen orientation and the x and y offsets kept for
// eOrient. It then records that raw offset as the point every later "has it moved enough" test
// measures from.
void CSurfScroll::NotifyOffset(ORIENT eOrient)
{
    const int o = OrientIndex(eOrient);
    CRVMSG msg(0, MSG_SCROLL_OFFSET, 20, 1);
    msg.PutInt(ParentID());
    msg.PutInt(m_iID);
    msg.PutInt((int)CMainWnd::m_eOrientation);
    msg.PutInt(m_Offset[o].x);
    // The reported y carries m_iYReportDelta, clamped to 32 bits: y -300 with delta -480 goes out
    // as -780, while m_ptLastReported keeps -300.
    msg.PutInt(rvrect::Clamp32((long long)m_Offset[o].y + m_iYReportDelta));
    SendMSG(&msg);
    m_ptLastReported = m_Offset[o];
}

// A move counts only when it is strictly past the threshold, so a threshold of 0 means any change.
// Passing it sends a report only if one is armed, and disarms either way; OnReportAck rearms.
void CSurfScroll::ReportBeyond(ORIENT eOrient, int iMoved, int iThreshold)
{
    if (iMoved <= iThreshold)
        return;
    if (m_bReportArmed)
        NotifyOffset(eOrient);
    m_bReportArmed = 0;
}

// Runs when the controller acknowledges a report. An axis that is still animating gets its bar's
// report step as slack, and a still axis gets none. If both axes stay within their slack, the next
// report is armed. Otherwise the change goes out now and the view waits for the next
// acknowledgement.
void CSurfScroll::OnReportAck()
{
    const ORIENT eOrient = CMainWnd::m_eOrientation;
    const int o = OrientIndex(eOrient);
    const int bX = FindAnimation(AK_SCROLL_X0) || FindAnimation(AK_SCROLL_X1);
    const int bY = FindAnimation(AK_SCROLL_Y0) || FindAnimation(AK_SCROLL_Y1);
    // Example: y animating with wReportStep 40 and 30 pixels moved since the last report rearms;
    // 50 pixels reports at once.
    const long long iThreshX = bX ? m_HBar.wReportStep : 0;
    const long long iThreshY = bY ? m_VBar.wReportStep : 0;
    if (Moved(m_Offset[o].x, m_ptLastReported.x) <= iThreshX && Moved(m_Offset[o].y, m_ptLastReported.y) <= iThreshY) {
        m_bReportArmed = 1;
        return;
    }
    NotifyOffset(eOrient);
    m_bReportArmed = 0;
}

// Each scroll key writes one axis of one orientation slot: the _1 keys use slot 1 and the _0 keys
// use slot 0. A finished animation also fixes the target, so wheel steps and touch code continue
// from where it stopped.
void CSurfScroll::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    const int iKey = pAnimation->Key();
    const int bDone = pAnimation->IsFinished();
    const int v = pAnimation->Value();
    switch (iKey) {
    case AK_SCROLL_X0:
    case AK_SCROLL_X1: {
        // The slot index is cast straight to ORIENT when reporting.
        const int o = iKey == AK_SCROLL_X1;
        StoreX(o, v);
        if (bDone)
            m_Target[o].x = v;
        UpdateThumbX(o);
        if (m_HBar.wReportStep) {
            // The end of a motion with no finger down uses threshold 0, so any distance not yet
            // reported goes out.
            const int iThreshold = bDone && m_iTouchState == 0 ? 0 : m_HBar.wReportStep;
            ReportBeyond((ORIENT)o, (int)std::min<long long>(Moved(v, m_ptLastReported.x), INT_MAX), iThreshold);
        }
        // A paged view reports the page it came to rest on.
        if (bDone && (m_iAttribs & SA_PAGED) && m_iTouchState == 0 && m_bReportArmed) {
            NotifyOffset((ORIENT)o);
            m_bReportArmed = 0;
        }
        break;
    }
    case AK_SCROLL_Y0:
    case AK_SCROLL_Y1: {
        const int o = iKey == AK_SCROLL_Y1;
        StoreY(o, v);
        if (bDone) {
            m_Target[o].y = v;
            // The report adjustment lasts only for the motion that set it.
            m_iYReportDelta = 0;
        }
        UpdateThumbY(o);
        if (m_VBar.wReportStep) {
            const int iMoved = (int)std::min<long long>(Moved(v, m_ptLastReported.y), INT_MAX);
            // Animations started with flag 1 (ScrollTo calls passing 1, and finger moves) report
            // on the way; bar page steps pass 0 and report only at the end.
            if (!bDone) {
                // Only moves that follow the finger or a command report on the way.
                if (pAnimation->Flags() & 1)
                    ReportBeyond((ORIENT)o, iMoved, m_VBar.wReportStep);
            } else {
                // At the end the threshold is 0, unless a touch is still in progress.
                ReportBeyond((ORIENT)o, iMoved, m_iTouchState ? m_VBar.wReportStep : 0);
            }
        }
        UpdateHeaderOffset((ORIENT)o);
        // With SA_FOLLOW_Y the other orientation's y is set too, with no animation and no report
        // of its own.
        if (m_iAttribs & SA_FOLLOW_Y) {
            const int p = 1 - o;
            const long long range = (long long)m_ContentSize[o].cy - ViewH(o);
            const long long other = (long long)m_ContentSize[p].cy - ViewH(p);
            if (m_iAttribs & SA_FOLLOW_SCALED) {
                // Scaled follow keeps the same share of the scroll range, computed in 128 bits:
                // range 1000, other 500 and v -400 give -200. An empty range on either side gives
                // 0.
                const int y = range > 0 && other >= 1 ? rvrect::Clamp32((__int128)other * v / range) : 0;
                StoreY(p, y);
                m_Target[p].y = y;
            } else if (other > 0) {
                // Unscaled follow copies v but never below the other slot's RangeLow value, and
                // only when that slot's content is taller than its view.
                const int y = std::max(v, RangeLow(ViewH(p), m_ContentSize[p].cy));
                StoreY(p, y);
                m_Target[p].y = y;
            }
        }
        break;
    }
    case AK_BAR_BASE_ALPHA:
        m_iBarBaseAlpha = std::clamp(v, 0, 255);
        break;
    case AK_BAR_LOCAL_ALPHA:
        m_iBarLocalAlpha = std::clamp(v, 0, 255);
        break;
    // Other keys go to CSurf and return before the redraw below.
    default:
        CSurf::ProcessAnimationUpdate(pAnimation);
        return;
    }
    // Every handled key marks the view for redraw.
    m_iState |= SS_NEEDS_REDRAW;
    Invalidate();
}

// Does nothing while a touch is in progress. A bar not at idle alpha gets a fresh 500 ms delay,
// cancelled first so only one is pending; ExecuteTimer then fades it.
void CSurfScroll::AnimationsCompleted()
{
    if (m_iTouchState != 0)
        return;
    if (m_iBarLocalAlpha != BAR_IDLE_ALPHA) {
        m_pContext->CancelDelayCallback(this);
        m_pContext->SetDelayCallback(this, 500, 0);
        m_iState |= SS_SCROLL_TIMER;
    }
    m_iYReportDelta = 0;
    // A fling's last step may not move: nothing runs now, so every offset is
    // where it ends.
    m_Target[0] = m_Offset[0];
    m_Target[1] = m_Offset[1];
    const ORIENT eOrient = CMainWnd::m_eOrientation;
    const POINT off = m_Offset[OrientIndex(eOrient)];
    // An armed report goes out if the resting offset differs from the last reported one in either
    // axis.
    if (m_bReportArmed && (off.x != m_ptLastReported.x || off.y != m_ptLastReported.y)) {
        NotifyOffset(eOrient);
        m_bReportArmed = 0;
    }
}

// Shares the delay callback with the press delay. State 1 means a press waits: it is handed out,
// and if a child took it (state 0) the bars are left as they are. Otherwise the bar fades to idle.
void CSurfScroll::ExecuteTimer()
{
    m_iState &= ~SS_SCROLL_TIMER;
    if (m_iTouchState == 1) {
        m_iTouchState = 2;
        DeliverPendingPress(m_eTouchOrient);
        if (m_iTouchState == 0)
            return;
    }
    if (m_iBarLocalTarget != BAR_IDLE_ALPHA)
        SetLocalScrollAlpha(BAR_IDLE_ALPHA);
}

// ---- attribute commands ----

void CSurfScroll::SetAttribute(int iKind, int iValue, int iTime)
{
    const ORIENT eOrient = CMainWnd::m_eOrientation;
    switch (iKind) {
    case ATTR_REPORT_ACK:
        OnReportAck();
        return;
    // A new header id moves the old header back to y 0 over 250 ms if it was shifted, then places
    // the new one; the same id is ignored.
    case ATTR_HEADER: {
        if (iValue == m_iHeaderID)
            return;
        CSurf* pOld = Header();
        if (pOld) {
            CRVRect rc = pOld->Position(eOrient);
            if (rc.y != 0) {
                CRVRect to = rc;
                to.y = 0;
                pOld->Animate(eOrient, AK_POSITION, rc, to, 0, 250, 0, ACCEL_TRAPEZOID, ANIMATION_TERM_WAIT);
            }
        }
        m_iHeaderID = iValue;
        UpdateHeaderOffset(eOrient);
        return;
    }
    case ATTR_X_0:
    case ATTR_X_1:
    case ATTR_Y_0:
    case ATTR_Y_1: {
        // The kind picks slot and axis: X_1 and Y_1 use slot 1.
        const int o = iKind == ATTR_X_1 || iKind == ATTR_Y_1;
        const int bY = iKind == ATTR_Y_0 || iKind == ATTR_Y_1;
        const int iKey = bY ? KeyY(o) : KeyX(o);
        const int iCur = bY ? m_Offset[o].y : m_Offset[o].x;
        // A positive time animates with report flag 1; a vertical move also shows the bar.
        if (iTime > 0) {
            ScrollTo(iKey, iCur, iValue, (unsigned int)iTime, ACCEL_TRAPEZOID, 1);
            if (bY)
                SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
            return;
        }
        if (iValue == iCur)
            return;
        // Stopping the animation first keeps it from overwriting the new offset on its next step.
        StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        SetOffsetNow(o, bY, iValue);
        return;
    }
    case ATTR_BAR_ALPHA:
        // Bar alpha animates linearly; an immediate value is clamped to 0..255.
        if (iTime > 0) {
            Animate(AK_BAR_BASE_ALPHA, m_iBarBaseAlpha, iValue, (unsigned int)iTime, 0, ACCEL_LINEAR, 0);
        } else {
            m_iBarBaseAlpha = std::clamp(iValue, 0, 255);
            Invalidate();
        }
        return;
    default:
        CSurf::SetAttribute(iKind, iValue, iTime);
    }
}

// Keep and content kinds carry two values; X_1, Y_1 and CONTENT_1 use slot 1.
void CSurfScroll::SetAttributeExt(int iKind, int iValue1, int iValue2, int iTime)
{
    switch (iKind) {
    case ATTR_KEEP_X_0:
    case ATTR_KEEP_X_1:
        KeepInRange(iKind == ATTR_KEEP_X_1, 0, iValue1, iValue2, iTime);
        return;
    case ATTR_KEEP_Y_0:
    case ATTR_KEEP_Y_1:
        KeepInRange(iKind == ATTR_KEEP_Y_1, 1, iValue1, iValue2, iTime);
        return;
    case ATTR_CONTENT_0:
    case ATTR_CONTENT_1:
        SetContentSize(iKind == ATTR_CONTENT_1, iValue1, iValue2);
        return;
    default:
        CSurf::SetAttributeExt(iKind, iValue1, iValue2, iTime);
    }
}

// Bounds arrive as positive distances and are negated in 64 bits, so negating INT_MIN does not
// overflow before Clamp32. With iMin 100 and iMax 600 the range is [-600, -100]: offset -50 goes
// to -100, -700 goes to -600, and -300 stays. With a time, the offset animates linearly to the
// bound it passed; within range nothing happens.
void CSurfScroll::KeepInRange(int o, int bY, int iMin, int iMax, int iTime)
{
    // The offset stays within [-iMax, -iMin].
    const int lo = rvrect::Clamp32(-(long long)iMax);
    const int hi = rvrect::Clamp32(-(long long)iMin);
    const int iKey = bY ? KeyY(o) : KeyX(o);
    const int iCur = bY ? m_Offset[o].y : m_Offset[o].x;
    if (iTime > 0) {
        if (iCur < lo) {
            ScrollTo(iKey, iCur, lo, (unsigned int)iTime, ACCEL_LINEAR, 1);
            if (bY)
                SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        } else if (iCur > hi) {
            ScrollTo(iKey, iCur, hi, (unsigned int)iTime, ACCEL_LINEAR, 1);
            SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
        }
        return;
    }
    const int iNew = iCur < lo ? lo : (iCur > hi ? hi : iCur);
    if (iNew == iCur)
        return;
    SetOffsetNow(o, bY, iNew);
}

// Sets offset and target together and updates the thumb (and the header for y) at once, with no
// report.
void CSurfScroll::SetOffsetNow(int o, int bY, int v)
{
    if (bY) {
        StoreY(o, v);
        m_Target[o].y = v;
        UpdateThumbY(o);
        UpdateHeaderOffset((ORIENT)o);
    } else {
        StoreX(o, v);
        m_Target[o].x = v;
        UpdateThumbX(o);
    }
    Invalidate();
}

// The size is always stored. Bars are rebuilt only for the slot of the last laid-out orientation,
// and only the bar whose dimension changed.
void CSurfScroll::SetContentSize(int o, int cx, int cy)
{
    SIZE& size = m_ContentSize[o];
    const int bWidth = size.cx != cx;
    const int bHeight = size.cy != cy;
    size.cx = cx;
    size.cy = cy;
    if (o != OrientIndex(m_eLastOrient))
        return;
    if (bWidth)
        InitScrollInfo(m_eLastOrient, &m_HBar, SCROLLBAR_HORIZONTAL);
    if (bHeight)
        InitScrollInfo(m_eLastOrient, &m_VBar, SCROLLBAR_VERTICAL);
    Invalidate();
}

// Stops both orientation copies and makes the target the current offset, so later wheel steps add
// from there.
void CSurfScroll::StopScroll(int iKey)
{
    StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    const int o = iKey == AK_SCROLL_X1 || iKey == AK_SCROLL_Y1;
    if (iKey == KeyY(o))
        m_Target[o].y = m_Offset[o].y;
    else
        m_Target[o].x = m_Offset[o].x;
}

// Records the destination as the target; wheel steps add to this rather than to the moving offset.
void CSurfScroll::ScrollTo(int iKey, int iFrom, int iTo, unsigned int uDuration, ACCEL_PROFILE eProfile, int iFlags)
{
    Animate(iKey, iFrom, iTo, uDuration, 0, eProfile, iFlags);
    const int o = iKey == AK_SCROLL_X1 || iKey == AK_SCROLL_Y1;
    if (iKey == KeyY(o))
        m_Target[o].y = iTo;
    else
        m_Target[o].x = iTo;
}
