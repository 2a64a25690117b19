#include "drifttrim.h"

#include <limits.h>

void CAudioDriftTrim::Reset(int iBytesPerSecond)
{
    m_iBytesPerSecond = iBytesPerSecond > 0 ? iBytesPerSecond : 0;
    m_llWindowBytes = 0;
    m_iTrough = INT_MAX;
    m_iWindows = 0;
    m_iTarget = -1;
    m_iPPM = 0;
    m_llIntegral = 0;
    m_llDebt = 0;
}

void CAudioDriftTrim::Observe(int iQueuedBytes, int iBytes, int bWaited)
{
    if (m_iBytesPerSecond <= 0)
        return;
    if (bWaited) {
        Reset(m_iBytesPerSecond);
        return;
    }
    if (iQueuedBytes < m_iTrough)
        m_iTrough = iQueuedBytes;
    m_llWindowBytes += iBytes > 0 ? iBytes : 0;
    if (m_llWindowBytes < (long long)m_iBytesPerSecond * WINDOW_MS / 1000)
        return;
    m_iWindows++;
    if (m_iWindows == 2)
        m_iTarget = m_iTrough;
    if (m_iTarget >= 0) {
        // Proportional and integral: the integral learns the clocks'
        // difference (a steady rate, once settled), the proportional part
        // pulls the depth back after a change. Troughs within the dead band
        // (scheduling jitter) change nothing.
        const long long llMs = ((long long)m_iTrough - m_iTarget) * 1000 / m_iBytesPerSecond;
        long long llOff = 0;
        if (llMs > DEAD_MS)
            llOff = llMs - DEAD_MS;
        else if (llMs < -DEAD_MS)
            llOff = llMs + DEAD_MS;
        // A jump (the device or the sound server stalled for a moment) is
        // no clock: it is drained by the proportional part alone, or the
        // integral would wind up and push the depth as far the other way.
        if (llOff <= LEARN_MS && llOff >= -LEARN_MS) {
            m_llIntegral += llOff * KI_PPM;
            m_llIntegral = m_llIntegral > MAX_LEARNT_PPM
                ? MAX_LEARNT_PPM
                : (m_llIntegral < -MAX_LEARNT_PPM ? -MAX_LEARNT_PPM : m_llIntegral);
        }
        const long long llPPM = m_llIntegral + llOff * KP_PPM;
        m_iPPM = (int)(llPPM > MAX_PPM ? MAX_PPM : (llPPM < -MAX_PPM ? -MAX_PPM : llPPM));
    }
    m_llWindowBytes = 0;
    m_iTrough = INT_MAX;
}

int CAudioDriftTrim::Next(int iFrames)
{
    if (m_iPPM == 0 || iFrames <= 0)
        return 0;
    const int iPPM = m_iPPM < 0 ? -m_iPPM : m_iPPM;
    m_llDebt += (long long)iPPM * iFrames;
    long long k = m_llDebt / 1000000;
    if (k > iFrames / 16)
        k = iFrames / 16;
    m_llDebt -= k * 1000000;
    // What a piece could not take is not saved up.
    if (m_llDebt > 1000000)
        m_llDebt = 1000000;
    return (int)(m_iPPM > 0 ? -k : k);
}
