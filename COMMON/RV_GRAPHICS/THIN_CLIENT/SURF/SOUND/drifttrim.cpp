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
        // Proportional: KP_PPM per millisecond past the dead band, so that a
        // clock 0.5 % off settles about 70 ms from the target and a window
        // corrects a fifth of the distance (no overshoot). A stall of the
        // sound server is drained the same way. (A learning, integral part
        // was tried: on a loaded machine it learnt from the stalls' drains
        // and then ran the queue dry.)
        const long long llMs = ((long long)m_iTrough - m_iTarget) * 1000 / m_iBytesPerSecond;
        long long llPPM = 0;
        if (llMs > DEAD_MS)
            llPPM = (llMs - DEAD_MS) * KP_PPM;
        else if (llMs < -DEAD_MS)
            llPPM = (llMs + DEAD_MS) * KP_PPM;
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
