/*
 * Measures elapsed time on a replaceable monotonic clock and runs surface timers. CheckExecute
 * starts a timer on its first call; on each later call it either returns the milliseconds left or
 * fires the surface's ExecuteTimer, then restarts or finishes the timer.
 */
#include "surf_timer.h"

#include "surf.h"

#include <atomic>

unsigned int SurfTimeDiffMS(const timespec& start, const timespec& now)
{
    // For example, start 5.900 s and now 7.100 s give (7 - 5) * 1000 - 800 = 1200.
    long long ms = (long long)(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (ms < 0)
        return 0;
    return ms > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (unsigned int)ms;
}

namespace {

std::atomic<timespec (*)()> g_pfnSurfClock {nullptr};

}  // namespace

timespec SurfNow()
{
    // An installed clock wins; the acquire load pairs with the release store in SurfSetClock.
    if (timespec(*pfn)() = g_pfnSurfClock.load(std::memory_order_acquire))
        return pfn();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

void SurfSetClock(timespec (*pfnNow)()) { g_pfnSurfClock.store(pfnNow, std::memory_order_release); }

CSurfTimer::CSurfTimer(CSurf* pSurf, unsigned int uDelay, int bRepeat)
    : m_pNext(nullptr), m_pSurf(pSurf), m_uDelay(uDelay), m_bRepeat(bRepeat), m_tStart(), m_bStarted(0), m_bDone(0)
{}

CSurfTimer::~CSurfTimer() = default;

unsigned int CSurfTimer::CheckExecute(const timespec& now)
{
    if (m_bDone)
        return 0;
    if (!m_bStarted) {
        m_bStarted = 1;
        m_tStart = now;
        return m_uDelay;
    }
    unsigned int elapsed = SurfTimeDiffMS(m_tStart, now);
    if (elapsed < m_uDelay)
        return m_uDelay - elapsed;
    // Mark a one-shot timer done before the callback, so a callback that
    // starts a fresh timer for the same surface is never mistaken for this one.
    if (m_bRepeat)
        m_tStart = now;
    else
        m_bDone = 1;
    if (m_pSurf)
        m_pSurf->ExecuteTimer();
    return m_bRepeat ? m_uDelay : 0;
}
