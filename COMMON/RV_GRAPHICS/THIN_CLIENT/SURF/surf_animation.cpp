// CSurfAnimation: a scalar value along a trapezoid, ease-out or linear
// profile.
//
// The arithmetic is integer and truncating, in 64 bits (products in 128) so
// that any start, end and duration the controller sends stays defined.
#include "surf_animation.h"

#include "surf_timer.h"

namespace {

// Speeds are stored per second while times are in milliseconds.
const long long MS_PER_S = 1000;
// The trapezoid's ramps last a third of the time, at most this long.
const unsigned int RAMP_LIMIT_MS = 500;
// Durations under 1500 ms ramp for a third of the time, and longer ones ramp for a fixed 500 ms.
// For example, 900 gives 300 and 3000 gives 500.
const unsigned int RAMP_LIMIT_FROM_MS = 1500;

// The product is taken in 128 bits and the quotient truncates toward zero; c must be non-zero.
long long MulDiv(long long a, long long b, long long c) { return (long long)((__int128)a * b / c); }

long long Clamp(long long v, long long lo, long long hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CSurfAnimation::CSurfAnimation(int iKey, int iFrom, int iTo, unsigned int uDuration, unsigned int uDelay,
    ACCEL_PROFILE eProfile, int iFlags, ORIENT eOrient, ANIMATION_TERM eTerm, const timespec& now)
    : m_pNext(nullptr),
      m_uFlags((unsigned int)iFlags),
      m_iKey(iKey),
      m_iValue(iFrom),
      m_iStart(iFrom),
      m_iEnd(iTo),
      m_uDuration(iFrom == iTo ? 0 : uDuration),
      m_uDelay(uDelay),
      m_bFinished(0),
      m_bChanged(0),
      m_uTimeOffset(0),
      m_eProfile(eProfile),
      m_llAccel(0),
      m_llTopSpeed(0),
      m_llRampTime(0),
      m_llRampDistance(0),
      m_tStart(now),
      m_eOrient(eOrient),
      m_eTerm(eTerm),
      m_uElapsed(0)
{
    // Runs last because it reads the duration, start and end set above.
    InitProfile();
}

CSurfAnimation::~CSurfAnimation() = default;

// The base animation has no rectangle or colour, so it returns an empty rectangle and 0.
CRVRect CSurfAnimation::PosRect() { return CRVRect(); }

unsigned int CSurfAnimation::Color() { return 0; }

long long CSurfAnimation::Distance() const
{
    // Computed in 64 bits, so INT_MIN to INT_MAX gives 4294967295 without overflow.
    long long d = (long long)m_iEnd - m_iStart;
    return d < 0 ? -d : d;
}

void CSurfAnimation::InitProfile()
{
    m_llAccel = m_llTopSpeed = m_llRampTime = m_llRampDistance = 0;
    const long long T = m_uDuration;
    long long r = m_uDuration < RAMP_LIMIT_FROM_MS ? T / 3 : RAMP_LIMIT_MS;
    // Below 3 ms there is no ramp to speak of: such a step runs linearly.
    if (r == 0)
        return;
    m_llRampTime = r;
    // The trapezoid's area, top speed times (T − r), must equal the distance. For example, T=900
    // and d=600 give r=300, top speed 1000/s, acceleration 3333/s² and a ramp distance of 149.
    m_llTopSpeed = Distance() * MS_PER_S / (T - r);
    m_llAccel = m_llTopSpeed * MS_PER_S / r;
    m_llRampDistance = MulDiv(m_llAccel, r * r, 2000000);
}

void CSurfAnimation::Restart(const timespec& now)
{
    m_tStart = now;
    m_uDelay = 0;
    m_uTimeOffset = 0;
    m_uElapsed = 0;
    m_bFinished = 0;
    m_bChanged = 0;
}

int CSurfAnimation::Reset(int iTo, unsigned int uDuration)
{
    // The animation continues from its current value with no delay. For example, at value 40 on
    // the way from 0 to 100, Reset(0, 250) runs from 40 to 0 over 250 ms.
    m_iStart = m_iValue;
    m_iEnd = iTo;
    m_uDuration = m_iStart == m_iEnd ? 0 : uDuration;
    Restart(SurfNow());
    InitProfile();
    return 1;
}

// A scalar animation declines a rectangle, so the caller removes it and starts anew.
int CSurfAnimation::Reset(CRVRect, unsigned int) { return 0; }

unsigned int CSurfAnimation::ElapsedMSEC(const timespec& now) const
{
    unsigned int t = SurfTimeDiffMS(m_tStart, now);
    // The delay is subtracted with a floor of 0, and the offset only when it is smaller. For
    // example, 700 ms elapsed with a 200 ms delay and a 100 ms offset gives 400, then capped at
    // the duration.
    t = t < m_uDelay ? 0 : t - m_uDelay;
    if (m_uTimeOffset < t)
        t -= m_uTimeOffset;
    return t < m_uDuration ? t : m_uDuration;
}

int CSurfAnimation::SetValue(int iValue)
{
    if (iValue == m_iValue)
        return 0;
    m_iValue = iValue;
    // m_bChanged stops Sync from moving the start time once a value has been produced.
    m_bChanged = 1;
    return 1;
}

int CSurfAnimation::Update(const timespec& now)
{
    const unsigned int t = ElapsedMSEC(now);
    m_uElapsed = t;
    const long long T = m_uDuration;
    // A zero duration finishes on the first update, which also keeps the divisions below away from
    // zero.
    if (t >= m_uDuration) {
        m_bFinished = 1;
        return SetValue(m_iEnd);
    }
    const long long d = Distance();
    const int iSign = m_iEnd < m_iStart ? -1 : 1;
    long long travelled;
    if (m_eProfile == ACCEL_TRAPEZOID && m_llRampTime > 0) {
        const long long r = m_llRampTime;
        // The acceleration phase covers a·t²/2 (a per s², t in ms), and the deceleration phase
        // mirrors it from the end. In the example above, t=450 gives 149 + 150 = 299.
        if (t < r)
            travelled = MulDiv(m_llAccel, (long long)t * t, 2000000);
        else if (t > T - r)
            travelled = d - MulDiv(m_llAccel, (T - t) * (T - t), 2000000);
        else
            travelled = m_llRampDistance + (t - r) * m_llTopSpeed / MS_PER_S;
    } else if (m_eProfile == ACCEL_EASE_OUT) {
        // value = end -/+ d * (T - t)^2 / T^2
        const __int128 rest = T - t;
        // For example, T=250, t=125 and d=100 give 100 − 25 = 75.
        travelled = d - (long long)(d * rest * rest / ((__int128)T * T));
    } else {
        travelled = MulDiv(d, t, T);
    }
    // Clamping keeps truncation from overshooting either end.
    travelled = Clamp(travelled, 0, d);
    return SetValue((int)(m_iStart + iSign * travelled));
}

int CSurfAnimation::Velocity()
{
    // Speed is reported in units per second at the time of the last Update, signed by direction.
    if (m_bFinished || m_uDuration == 0)
        return 0;
    const long long T = m_uDuration;
    const long long d = Distance();
    const long long tNow = m_uElapsed;
    long long v;
    if (m_eProfile == ACCEL_TRAPEZOID && m_llRampTime > 0) {
        const long long r = m_llRampTime;
        if (tNow < r)
            v = m_llAccel * tNow / MS_PER_S;
        else if (tNow > T - r)
            v = m_llAccel * (T - tNow) / MS_PER_S;
        else
            v = m_llTopSpeed;
    } else if (m_eProfile == ACCEL_EASE_OUT) {
        // The slope of the ease-out curve, per second.
        v = (long long)((__int128)d * 2 * (T - tNow) * MS_PER_S / ((__int128)T * T));
    } else {
        v = d * MS_PER_S / T;
    }
    v = Clamp(v, 0, 0x7FFFFFFF);
    return (int)(m_iEnd < m_iStart ? -v : v);
}

int CSurfAnimation::HasAlphaFlag() const
{
    if (!(m_uFlags & (AF_ALPHA_ON_AT_MIDDLE | AF_ALPHA_OFF_AT_MIDDLE)))
        return 0;
    long long travelled = (long long)m_iValue - m_iStart;
    if (travelled < 0)
        travelled = -travelled;
    // True once the value has covered at least half the distance; zero distance is always true.
    return travelled * 2 >= Distance();
}

int CSurfAnimation::GetAlphaVal()
{
    // The flag is cleared so the alpha applies once. When both flags are set, ON is handled first.
    if (m_uFlags & AF_ALPHA_ON_AT_MIDDLE) {
        m_uFlags &= ~(unsigned int)AF_ALPHA_ON_AT_MIDDLE;
        return 255;
    }
    m_uFlags &= ~(unsigned int)AF_ALPHA_OFF_AT_MIDDLE;
    return 0;
}

void CSurfAnimation::Sync(const timespec& now)
{
    // Only an animation that has not changed its value yet is restarted from now.
    if (!m_bChanged)
        m_tStart = now;
}
