/*
 * A small latch: a busy round re-arms it, and the first quiet round after that trims once.
 */
#include "lx_heaptrim.h"

#include <malloc.h>

bool CLxHeapTrim::Tick(bool bQuiet)
{
    if (!bQuiet) {
        m_bTrimmed = false;
        return false;
    }
    if (m_bTrimmed)
        return false;
    m_bTrimmed = true;
    Trim();
    return true;
}

void CLxHeapTrim::Trim() { malloc_trim(0); }

void LxLimitMallocArenas() { mallopt(M_ARENA_MAX, 2); }
