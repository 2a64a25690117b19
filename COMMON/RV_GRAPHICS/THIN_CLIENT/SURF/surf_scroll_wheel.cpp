// CSurfScroll: the mouse wheel and two-finger touchpad scrolling. Steps add
// up on the target offsets, so a quick run of notches goes as far as their
// sum however far the eased motion has got.
#include "surf_scroll.h"

#include <algorithm>

namespace {

const unsigned int kNotchMS = 100;

int Clamp(long long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : (int)v); }

}  // namespace

int CSurfScroll::CanScroll(ORIENT eOrient, int dx, int dy) const
{
    const int o = OrientIndex(eOrient);
    if (m_iTouchState != 0)
        return 0;
    return (dx != 0 && m_ContentSize[o].cx > ViewW(o)) || (dy != 0 && m_ContentSize[o].cy > ViewH(o));
}

int CSurfScroll::OnWheel(ORIENT eOrient, int dx, int dy, int bSmooth)
{
    if (!CanScroll(eOrient, dx, dy))
        return 0;
    const int o = OrientIndex(eOrient);
    const int iX = Clamp((long long)m_Target[o].x + dx, RangeLow(ViewW(o), m_ContentSize[o].cx), 0);
    const int iY = Clamp((long long)m_Target[o].y + dy, RangeLow(ViewH(o), m_ContentSize[o].cy), 0);
    if (iX == m_Target[o].x && iY == m_Target[o].y)
        return 0;
    const unsigned int uTime = bSmooth ? 0 : kNotchMS;
    ScrollTo(KeyX(o), m_Offset[o].x, iX, uTime, ACCEL_EASE_OUT, 1);
    ScrollTo(KeyY(o), m_Offset[o].y, iY, uTime, ACCEL_EASE_OUT, 1);
    m_iYReportDelta = 0;
    SetLocalScrollAlpha(BAR_SHOWN_ALPHA);
    return 1;
}
