/*
 * Computes the reconnect wait: 1000 ms doubled once per attempt up to 30000, then scaled by 1 +
 * 0.2 × jitter and capped at 30000.
 */
#include "lx_backoff.h"

int LxReconnectDelayMs(int iAttempt, double dJitter)
{
    int iBase = LX_BACKOFF_FIRST_MS;
    for (int i = 0; i < iAttempt && iBase < LX_BACKOFF_LAST_MS; ++i)
        iBase *= 2;
    if (iBase > LX_BACKOFF_LAST_MS)
        iBase = LX_BACKOFF_LAST_MS;
    if (!(dJitter >= -1.0))  // also NaN
        dJitter = -1.0;
    if (dJitter > 1.0)
        dJitter = 1.0;
    const int iMs = (int)(iBase * (1.0 + 0.2 * dJitter));
    return iMs < LX_BACKOFF_LAST_MS ? iMs : LX_BACKOFF_LAST_MS;
}
