// CDelayTimers: the surfaces' delayed and repeating callbacks (CSurfTimer),
// run once per animation round. The list has its own lock, which guards the
// list only: the round holds the tree lock before it, as timer callbacks
// touch their surfaces.
#pragma once

#include "rvcritical.h"

#include <time.h>

class CSurf;
class CSurfTimer;

class CDelayTimers
{
public:
    CDelayTimers() = default;
    // Deletes the timers that are left.
    ~CDelayTimers();
    CDelayTimers(const CDelayTimers&) = delete;
    CDelayTimers& operator=(const CDelayTimers&) = delete;

    // Delay in milliseconds; bRepeat non-zero fires every delay, 0 once.
    void Set(CSurf* pSurf, unsigned int uDelay, int bRepeat);
    // Every timer of the surface; one cancelled by a callback of the round
    // only stops, and the round unlinks it.
    void Cancel(CSurf* pSurf);
    int Any();
    // Fires what is due at now and drops the timers that are done. The
    // caller holds the tree lock.
    void Run(const timespec& now);

private:
    CRVCritical m_Lock;
    CSurfTimer* m_pTimers = nullptr;
    int m_bRunning = 0;  // under the lock: the round walks the list
};
