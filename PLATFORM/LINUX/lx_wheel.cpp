#include "lx_wheel.h"

#include <math.h>

namespace {

// Whole pixels of v plus the rest carried; a turn of direction drops the rest.
int Take(float v, float* pRest)
{
    if ((v > 0 && *pRest < 0) || (v < 0 && *pRest > 0))
        *pRest = 0;
    float total = v + *pRest;
    if (!isfinite(total))
        total = 0;
    // Far beyond any screen: a broken event must not overflow an int.
    if (total > 1e6f)
        total = 1e6f;
    if (total < -1e6f)
        total = -1e6f;
    const float whole = truncf(total);
    *pRest = total - whole;
    return (int)whole;
}

}  // namespace

LX_WHEEL_STEP CLxWheel::Step(float fX, float fY, int bFlipped)
{
    if (!isfinite(fX))
        fX = 0;
    if (!isfinite(fY))
        fY = 0;
    if (bFlipped) {
        fX = -fX;
        fY = -fY;
    }
    LX_WHEEL_STEP step;
    step.bSmooth = fX != truncf(fX) || fY != truncf(fY);
    // Away from the user shows what lies above: the offset grows towards 0.
    step.dy = Take(fY * NOTCH_PX, &m_fRestY);
    step.dx = Take(-fX * NOTCH_PX, &m_fRestX);
    return step;
}
