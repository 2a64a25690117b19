// Shaded-primitive templates and their shading parameters as they arrive
// from the network, then images made from them in hostile colours, alphas and
// heights. Besides ASan, a made image must have the template's width and the
// asked height (the default one for heights below 1), and a template that
// loads must hold maps that fit its declared sizes.
#include "dibdc.h"
#include "dibprimitive.h"
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "rvmsg.h"
#include "shadedib.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    const uint32_t c1 = in.U32(), c2 = in.U32();
    const int alpha = in.Int(), height = in.Int() % 600;
    // 18 bytes of shading parameters, read through a message as the store does.
    size_t nParams;
    const uint8_t* pParams = in.Take(18, &nParams);
    CRVMSG params(0, 1, 0, 1);
    params.PutDataNoAlign(pParams, (int)nParams);
    params.ResetRead();
    size_t n;
    const uint8_t* p = in.Take(in.Left(), &n);

    CDIBPrimitive prim;
    const int ok = prim.Load(p, (int)n);
    prim.ReadShadingParams(&params);
    if (ok)
        FuzzCheck(prim.Width() >= 1 && prim.Width() <= 4096 && prim.DefaultHeight() >= 1);
    // Keep the made image small: the paths are the same.
    if ((long long)prim.Width() * (height < 1 ? prim.DefaultHeight() : height) > 1 << 18)
        return 0;
    CAlphaDIB* pImage = prim.CreateImage(c1, c2, alpha, height);
    if (pImage) {
        FuzzCheck(pImage->Width() == prim.Width());
        FuzzCheck(pImage->DY() == (height < 1 ? prim.DefaultHeight() : height));
        delete pImage;
    }
    return 0;
}
