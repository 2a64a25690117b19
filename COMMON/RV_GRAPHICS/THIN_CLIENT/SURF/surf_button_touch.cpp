// CSurfButton: touches, the repeat timer, sliders and the slide commands,
// and what they report to the controller (20201, 20207).
#include "surf_button.h"

#include "msgids.h"
#include "rvmsg.h"
#include "surf_animation.h"

#include <algorithm>

// Turns touches on a button into its pressed state and its reports to the controller. OnTouchDown
// offers the touch to the children first. If none takes it, the button raises the pressed level
// and sets m_bPressed; by attribute it also reports the press, starts the repeat callback that
// ExecuteTimer answers, and notes where a slider drag starts. OnTouchMove drags a slider through
// SliderMove, while OnTouchUp and OnTouchCancel stop the repeats, report the release and fade the
// pressed level. MoveCommand animates the button to an edge of its parent.
void CSurfButton::TXButton(int iState)
{
    CRVMSG msg(0, MSG_BUTTON, 12, 1);
    msg.PutInt(ParentID());
    msg.PutInt(m_iID);
    msg.PutInt(iState);
    SendMSG(&msg);
}

int CSurfButton::HitTest(ORIENT eOrient, POINT pt, CClipStack* pClip)
{
    // Once the push succeeds, every path pops the clip exactly once, including the return for a
    // child's hit.
    if (!IsVisible(eOrient) || !PushIfInside(eOrient, pClip, pt))
        return HIT_NONE;
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        const int iHit = p->HitTest(eOrient, ToChild(p, eOrient, pt), pClip);
        if (iHit) {
            pClip->PopClip();
            return iHit;
        }
    }
    pClip->PopClip();
    // A button answers for its whole rectangle once no child took the point.
    return (m_iAttribs & (SA_BUTTON_HIT_TAKES | SA_BUTTON_HIT_TAKES_2)) ? HIT_TAKES_TOUCH : HIT_TARGET;
}

int CSurfButton::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip)
{
    if (!IsVisible(eOrient) || !PushIfInside(eOrient, pClip, pt))
        return TOUCH_NOT_TAKEN;
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        const int iResult = p->OnTouchDown(eOrient, ToChild(p, eOrient, pt), uIndex, pClip);
        if (iResult != TOUCH_NOT_TAKEN) {
            pClip->PopClip();
            return iResult;
        }
    }
    pClip->PopClip();

    // A latching or quiet button shows no pressed highlight at touch-down.
    if (!(m_iAttribs & (SA_BUTTON_LATCH | SA_BUTTON_QUIET)))
        SetPressedLevel(LEVEL_FULL);
    // Set even when the touch is then not taken, so a touch-up that reaches the button still fades
    // it.
    m_bPressed = 1;
    if (!(m_iAttribs & (SA_BUTTON_NO_CLICK | SA_BUTTON_QUIET)))
        m_pContext->PlaySound();
    // A button that reports nothing shows the press but leaves the touch to
    // the root, which may track a swipe.
    if (!(m_iAttribs & (SA_BUTTON_REPEAT | SA_BUTTON_REPORT_PRESS | SA_BUTTON_SLIDER_X | SA_BUTTON_SLIDER_Y)))
        return TOUCH_NOT_TAKEN;
    if (m_iAttribs & SA_BUTTON_REPORT_PRESS) {
        // While an answer to an earlier press is awaited, no press is sent.
        if (!m_pContext->IsPendingAnimation()) {
            TXButton(BUTTON_PRESSED);
            if (m_iAttribs & SA_BUTTON_EXPECT_ANIMATION)
                m_pContext->SetPendingAnimation();
        }
    }
    // While m_bPressed holds, ExecuteTimer answers this callback with another press; touch-up and
    // cancel stop it.
    if (m_iAttribs & SA_BUTTON_REPEAT)
        m_pContext->SetDelayCallback(this, REPEAT_MS, 1);
    if (m_iAttribs & (SA_BUTTON_SLIDER_X | SA_BUTTON_SLIDER_Y)) {
        // The touch point in the parent's coordinates: the button moves under
        // the finger, so its own coordinates would move with it.
        const CRVRect& pos = m_rcPos[OrientIndex(eOrient)];
        // SliderMove adds the finger's travel to this start position.
        m_iSliderX = pos.x;
        m_iSliderY = pos.y;
        m_ptSliderTouch = POINT {pt.x + pos.x, pt.y + pos.y};
    }
    return 1;
}

void CSurfButton::ExecuteTimer()
{
    if (m_bPressed)
        TXButton(BUTTON_PRESSED);
}

int CSurfButton::SliderRange(ORIENT eOrient, int bVertical) const
{
    if (!m_pParent)
        return 0;
    const CRVRect parent = m_pParent->Position(eOrient);
    const CRVRect& own = m_rcPos[OrientIndex(eOrient)];
    // Computed in 64 bits so the subtraction cannot overflow; a button larger than its parent gets
    // 0.
    const long long range = bVertical ? (long long)parent.height - own.height : (long long)parent.width - own.width;
    return (int)std::clamp(range, 0LL, (long long)INT32_MAX);
}

int CSurfButton::SliderMove(ORIENT eOrient, POINT pt)
{
    const int bVertical = !(m_iAttribs & SA_BUTTON_SLIDER_X);
    CRVRect rc = m_rcPos[OrientIndex(eOrient)];
    // pt is in the button's coordinates; adding the position makes it a parent coordinate like
    // m_ptSliderTouch. Worked: start x 40, touch-down at parent x 50, finger now at 70, so v is 60
    // before clamping to 0..range.
    const long long touch = bVertical ? (long long)pt.y + rc.y : (long long)pt.x + rc.x;
    const long long start = bVertical ? m_iSliderY : m_iSliderX;
    const long long startTouch = bVertical ? m_ptSliderTouch.y : m_ptSliderTouch.x;
    const int iRange = SliderRange(eOrient, bVertical);
    const int v = (int)std::clamp(start + touch - startTouch, 0LL, (long long)iRange);
    int& cur = bVertical ? rc.y : rc.x;
    // A drag that does not move the button sends nothing but still counts as taken.
    if (v == cur)
        return 1;
    cur = v;
    // A slider without room to move stays at 0 and sets no volume.
    if (!bVertical && (m_iAttribs & SA_BUTTON_VOLUME) && iRange > 0)
        m_pContext->SetStreamVolume((int)((long long)v * 100 / iRange));
    SetPosition(eOrient, rc);
    Invalidate();
    TXPosition(eOrient, 0);
    return 1;
}

int CSurfButton::OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    // When the button is not pressed, the move goes to the first child that takes it.
    if (!m_bPressed) {
        for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
            const int iResult = p->OnTouchMove(eOrient, ToChild(p, eOrient, pt), uIndex);
            if (iResult != TOUCH_NOT_TAKEN)
                return iResult;
        }
        return TOUCH_NOT_TAKEN;
    }
    if (m_iAttribs & (SA_BUTTON_SLIDER_X | SA_BUTTON_SLIDER_Y))
        return SliderMove(eOrient, pt);
    return TOUCH_NOT_TAKEN;
}

int CSurfButton::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    // Children hear the release first, even while the button itself is pressed.
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        const int iResult = p->OnTouchUp(eOrient, ToChild(p, eOrient, pt), uIndex);
        if (iResult != TOUCH_NOT_TAKEN)
            return iResult;
    }
    if (!m_bPressed)
        return TOUCH_NOT_TAKEN;
    if (m_iAttribs & SA_BUTTON_REPEAT)
        m_pContext->CancelDelayCallback(this);
    const CRVRect& pos = m_rcPos[OrientIndex(eOrient)];
    // Judged in the button's own coordinates against its size.
    const int bInside = pt.x >= 0 && pt.y >= 0 && pt.x < pos.width && pt.y < pos.height;
    if ((m_iAttribs & SA_BUTTON_LATCH) && bInside)
        AnimateLevel(AK_ON_LEVEL, &m_iOnLevel, LEVEL_FULL, 0);
    m_bPressed = 0;
    // The release is reported only with this attribute; the pressed level fades either way.
    if (m_iAttribs & SA_BUTTON_REPORT_RELEASE)
        TXButton(bInside ? BUTTON_RELEASED : BUTTON_RELEASED_OUTSIDE);
    AnimateLevel(AK_PRESSED_LEVEL, &m_iPressedLevel, 0, FADE_MS);
    return 1;
}

int CSurfButton::OnTouchCancel(ORIENT eOrient, POINT pt)
{
    // A cancel reports state 2 whether or not releases are reported.
    if (m_bPressed) {
        // A latching button never raised the pressed level at touch-down, so it is not faded.
        if (!(m_iAttribs & SA_BUTTON_LATCH))
            AnimateLevel(AK_PRESSED_LEVEL, &m_iPressedLevel, 0, FADE_MS);
        // The repeats stop with the press.
        if (m_iAttribs & SA_BUTTON_REPEAT)
            m_pContext->CancelDelayCallback(this);
        TXButton(BUTTON_RELEASED_OUTSIDE);
        m_bPressed = 0;
    }
    int iResult = TOUCH_NOT_TAKEN;
    // Every child is cancelled; the last one that answered gives the result.
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        const int r = p->OnTouchCancel(eOrient, ToChild(p, eOrient, pt));
        if (r != TOUCH_NOT_TAKEN)
            iResult = r;
    }
    return iResult;
}

void CSurfButton::MoveCommand(ORIENT eOrient, int iType, int iValue, CRVRect)
{
    StopAnimation(AK_POSITION, eOrient);
    if (iType == -1) {
        TXPosition(eOrient, 0);
        m_pContext->CancelDelayCallback(this);
        return;
    }
    m_pContext->SetDelayCallback(this, REPEAT_MS, 1);
    const CRVRect from = m_rcPos[OrientIndex(eOrient)];
    CRVRect to = from;
    const int iRangeY = SliderRange(eOrient, 1), iRangeX = SliderRange(eOrient, 0);
    long long distance = 0, range = 0;
    switch (iType) {
    case 0:
        to.y = 0, distance = from.y, range = iRangeY;
        break;
    case 1:
        to.y = iRangeY, distance = (long long)iRangeY - from.y, range = iRangeY;
        break;
    case 2:
        to.x = 0, distance = from.x, range = iRangeX;
        break;
    case 3:
        to.x = iRangeX, distance = (long long)iRangeX - from.x, range = iRangeX;
        break;
    // An unknown type leaves the target equal to the start, with no distance, so the animation
    // stays in place for 250 ms.
    default:
        break;
    }
    if (distance < 0)
        distance = -distance;
    // iValue is the time for the whole range, scaled by the distance: 1000 ms and 50 of 200 px
    // gives 250 ms. A negative iValue gives 0, and no distance or no range gives 250 ms.
    const long long duration =
        (distance > 0 && range > 0) ? (long long)std::max(iValue, 0) * distance / range : (long long)REPEAT_MS;
    Animate(eOrient, AK_POSITION, from, to, 0, (unsigned int)std::min(duration, (long long)INT32_MAX), 0, ACCEL_LINEAR,
        ANIMATION_TERM_WAIT);
}
