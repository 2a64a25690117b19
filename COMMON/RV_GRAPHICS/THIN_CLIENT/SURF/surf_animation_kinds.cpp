// The smaller animation kinds: colour, deceleration and jog.
//
// Decelerations and jogs follow the user or a running command rather than a
// fixed script, so the main window never waits for them.
#include "surf_animation.h"

#include <limits.h>
#include <math.h>

namespace {

// Saturates before rounding, because casting a double outside int's range to int is undefined; for
// example 3e9 gives INT_MAX instead of a wrapped value.
int ClampToInt(double v)
{
    if (v >= (double)INT_MAX)
        return INT_MAX;
    if (v <= (double)INT_MIN)
        return INT_MIN;
    return (int)llround(v);
}

// Per colour channel (a * (100 - pct) + b * pct) / 100; the alpha byte is 0.
unsigned int BlendColorPCT(unsigned int a, unsigned int b, int pct)
{
    unsigned int result = 0;
    // The shifts 0, 8 and 16 take the three low bytes one at a time, so byte 24 is never written
    // and the result's alpha byte stays 0.
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned int ca = (a >> shift) & 0xFF;
        const unsigned int cb = (b >> shift) & 0xFF;
        // pct must lie in 0 .. 100, or (100 - pct) wraps as unsigned. For example, channel 0
        // blended towards 255 at pct 50 gives (0 * 50 + 255 * 50) / 100 = 127.
        result |= ((ca * (unsigned int)(100 - pct) + cb * (unsigned int)pct) / 100) << shift;
    }
    return result;
}

}  // namespace

// ---- colour ----

CSurfAnimationColor::CSurfAnimationColor(
    int iKey, unsigned int uFrom, unsigned int uTo, unsigned int uDuration, ORIENT eOrient, const timespec& now)
    : CSurfAnimation(iKey, 0, 100, uDuration, 0, ACCEL_LINEAR, 0, eOrient, ANIMATION_TERM_WAIT, now),
      m_uFrom(uFrom),
      m_uTo(uTo)
{}

unsigned int CSurfAnimationColor::Color()
{
    // Clamps to 0 .. 100 so that BlendColorPCT gets a percentage it can use.
    int pct = m_iValue < 0 ? 0 : (m_iValue > 100 ? 100 : m_iValue);
    return BlendColorPCT(m_uFrom, m_uTo, pct);
}

int CSurfAnimationColor::Reset(int, unsigned int) { return 0; }

// ---- deceleration ----

CSurfDecelAnimation::CSurfDecelAnimation(
    int iKey, int iStart, int iVelocity, int iDecel, int iLower, int iUpper, ORIENT eOrient, const timespec& now)
    : CSurfAnimation(iKey, iStart, iStart, 0, 0, ACCEL_LINEAR, 0, eOrient, ANIMATION_TERM_NO_WAIT, now),
      m_iVelocity(iVelocity),
      m_iDecel(iDecel),
      m_iLower(iLower),
      m_iUpper(iUpper)
{
    // Until the speed is gone; no deceleration ends at once.
    if (iDecel > 0) {
        // Widened to 64 bits so that negating INT_MIN and multiplying by 1000 cannot overflow. For
        // example, 1500 units/s at 3000 units/s² stops after 1500 * 1000 / 3000 = 500 ms.
        long long v = iVelocity < 0 ? -(long long)iVelocity : iVelocity;
        long long T = v * 1000 / iDecel;
        m_uDuration = T > (long long)UINT_MAX ? UINT_MAX : (unsigned int)T;
    }
}

int CSurfDecelAnimation::Reset(int, unsigned int) { return 0; }

int CSurfDecelAnimation::Update(const timespec& now)
{
    const unsigned int t = ElapsedMSEC(now);
    m_uElapsed = t;
    const double s = t / 1000.0;
    // The deceleration takes the velocity's sign, so it always opposes the motion: start + v·s -
    // a·s²/2. ElapsedMSEC stops at the duration, so the value never passes the turning point and
    // runs back. For example, start 0, v 1500 and a 3000 at 500 ms give 750 - 375 = 375.
    const double dDecel = m_iVelocity < 0 ? -(double)m_iDecel : (double)m_iDecel;
    int iValue = ClampToInt(m_iVelocity * s + m_iStart - dDecel * s * s / 2);
    int bFinished = t >= m_uDuration;
    // At a bound the motion stops: once there, it is over.
    if (iValue > m_iUpper) {
        // The first update past a bound only clamps the value to that bound. The animation ends at
        // the next update that is still past it, because by then the previous value already equals
        // the bound.
        bFinished |= m_iValue == m_iUpper;
        iValue = m_iUpper;
    } else if (iValue < m_iLower) {
        bFinished |= m_iValue == m_iLower;
        iValue = m_iLower;
    }
    if (bFinished)
        m_bFinished = 1;
    return SetValue(iValue);
}

int CSurfDecelAnimation::Velocity()
{
    if (m_bFinished)
        return 0;
    const double s = m_uElapsed / 1000.0;
    const double dDecel = m_iVelocity < 0 ? -(double)m_iDecel : (double)m_iDecel;
    // The speed at the last update's elapsed time, not at the current time: 1500 - 3000 * 0.5 = 0
    // at 500 ms.
    return ClampToInt(m_iVelocity - dDecel * s);
}

// ---- jog ----

CSurfJogAnimation::CSurfJogAnimation(
    ORIENT eOrient, int iKey, int iStart, int iEnd, int iSpeed, int iThreshold, const timespec& now)
    : CSurfAnimation(iKey, iStart, iEnd, 0, 0, ACCEL_LINEAR, 0, eOrient, ANIMATION_TERM_NO_WAIT, now),
      m_iSpeed(iSpeed),
      m_iThreshold(iThreshold)
{
    // Long enough to reach the end; the clock stops there.
    if (iSpeed > 0) {
        // The division rounds down, so 1 ms is added to reach the end. For example, distance 10 at
        // speed 3 gives 3334 ms, and 3334 * 3 / 1000 = 10.
        long long T = Distance() * 1000 / iSpeed + 1;
        m_uDuration = T > (long long)UINT_MAX ? UINT_MAX : (unsigned int)T;
    }
}

int CSurfJogAnimation::Reset(int, unsigned int) { return 0; }

int CSurfJogAnimation::Update(const timespec& now)
{
    const unsigned int t = ElapsedMSEC(now);
    m_uElapsed = t;
    // Without a positive speed the animation ends at once and the value does not change.
    if (m_iSpeed <= 0) {
        m_bFinished = 1;
        return 0;
    }
    const long long travelled = (long long)t * m_iSpeed / 1000;
    long long v;
    // The direction comes from the key, not from the sign of end - start. A jog left from 0 to 10
    // gives 0 <= 10 at the first update, so it jumps straight to the end.
    if (m_iKey == AK_JOG_LEFT) {
        v = m_iStart - travelled;
        if (v <= m_iEnd)
            v = m_iEnd;
    } else {
        v = m_iStart + travelled;
        if (v >= m_iEnd)
            v = m_iEnd;
    }
    if (v == m_iEnd || t >= m_uDuration) {
        v = m_iEnd;
        m_bFinished = 1;
    }
    return SetValue((int)v);
}

int CSurfJogAnimation::Velocity()
{
    if (m_bFinished || m_iSpeed <= 0)
        return 0;
    // Signed by direction: negative for key 23, positive for every other key.
    return m_iKey == AK_JOG_LEFT ? -m_iSpeed : m_iSpeed;
}
