// Vector drawings (image update encoding 7) as they arrive from the network.
// Besides ASan, every primitive read must hold the geometry its counts call
// for, and no more primitives than the message had room to describe.
#include "fuzz_check.h"
#include "graphicencoder.h"
#include "rvmsg.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CRVMSG msg(0, 20125, 0, 1);
    msg.PutDataNoAlign(data, (int)size);
    msg.ResetRead();
    CGraphicEncoder enc;
    enc.Read(&msg);
    // Each entry takes at least its two-byte type after the 8-byte head.
    FuzzCheck(enc.Count() <= (int)(size / 2));
    for (CGraphicPrimitive* p = enc.First(); p; p = p->m_pNext) {
        if (auto* f = dynamic_cast<CFillRectPrimitive*>(p))
            FuzzCheck(f->m_Buffer.Count(12) == 6 * f->m_iRects && f->m_iAlpha >= 0 && f->m_iAlpha <= 255);
        else if (auto* g = dynamic_cast<CGradientPrimitive*>(p))
            FuzzCheck(g->m_Buffer.Count(16) == (g->m_iType == 4 ? 12 : 6) * g->m_iRects);
        else if (auto* d = dynamic_cast<CGradientPrimitiveFixDY*>(p))
            FuzzCheck(d->m_Fill.Count(16) == 6 * d->m_iRects &&
                d->m_Outline.Count(12) == (d->m_iType == 6 ? 8 : 0) * d->m_iRects);
        else if (auto* l = dynamic_cast<CPLinePrimitive*>(p))
            FuzzCheck(l->m_Buffer.Count(12) == l->m_iPoints);
        else
            FuzzCheck(false);
    }
    return 0;
}
