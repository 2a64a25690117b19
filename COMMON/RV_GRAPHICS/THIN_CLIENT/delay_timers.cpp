// CDelayTimers: the timer list.
#include "delay_timers.h"

#include "surf_timer.h"

CDelayTimers::~CDelayTimers()
{
    CRVHold hold(&m_Lock);
    while (m_pTimers) {
        CSurfTimer* pNext = m_pTimers->m_pNext;
        delete m_pTimers;
        m_pTimers = pNext;
    }
}

void CDelayTimers::Set(CSurf* pSurf, unsigned int uDelay, int bRepeat)
{
    // The timer is allocated before the lock is taken, and new timers go at the head of the list.
    CSurfTimer* pTimer = new CSurfTimer(pSurf, uDelay, bRepeat);
    CRVHold hold(&m_Lock);
    pTimer->m_pNext = m_pTimers;
    m_pTimers = pTimer;
}

void CDelayTimers::Cancel(CSurf* pSurf)
{
    CRVHold hold(&m_Lock);
    // Walking through a pointer to each link lets a match be unlinked without tracking the
    // previous node.
    CSurfTimer** ppLink = &m_pTimers;
    while (*ppLink) {
        CSurfTimer* p = *ppLink;
        if (p->Surf() != pSurf) {
            ppLink = &p->m_pNext;
        } else if (m_bRunning) {
            // A timer callback cancelling: the round unlinks it afterwards.
            p->Cancel();
            ppLink = &p->m_pNext;
        } else {
            *ppLink = p->m_pNext;
            delete p;
        }
    }
}

int CDelayTimers::Any()
{
    CRVHold hold(&m_Lock);
    return m_pTimers != nullptr;
}

void CDelayTimers::Run(const timespec& now)
{
    CRVHold hold(&m_Lock);
    // While this flag is set, a Cancel made from a callback only marks its timers, so this walk
    // never meets a deleted node.
    m_bRunning = 1;
    for (CSurfTimer* p = m_pTimers; p; p = p->m_pNext) {
        // Timers cancelled earlier in this round are skipped.
        if (!p->IsDone())
            p->CheckExecute(now);
    }
    m_bRunning = 0;
    // A second pass, after the callbacks have run, unlinks and deletes every timer that reports
    // done.
    CSurfTimer** ppLink = &m_pTimers;
    while (*ppLink) {
        CSurfTimer* p = *ppLink;
        if (p->IsDone()) {
            *ppLink = p->m_pNext;
            delete p;
        } else {
            ppLink = &p->m_pNext;
        }
    }
}
