// Video surface properties and commands as the controller sends them: the
// fallback ID, the presence byte, a stream profile and crop insets, then
// hostile attribute commands, source-address messages and pinch results.
// The surface sits under a hidden root, so no stream thread ever starts
// (and no fuzzed address is ever connected to); the fixed-port switch is
// left out for the same reason. Besides ASan, the obscure level must stay
// within 0 to 255 and a profile, when kept, must be whole.
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "rtsp_data.h"
#include "rvmsg.h"
#include "surf_rtsp.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    const CRVRect rc(0, 0, 64, 48);
    CSurf root(nullptr, 1, rc, rc);
    root.Attribs(CSurf::SA_HIDE_ORIENT_0 | CSurf::SA_HIDE_ORIENT_1);
    auto* pVideo = new CSurfRTSP(&root, 2, rc, rc);
    root.AddChildTail(pVideo);
    pVideo->Attribs(in.Int() & ~(CSurfRTSP::SA_VIDEO_FIXED_PORT | CSurfRTSP::SA_VIDEO_RELAY));

    for (int round = 0; round < 2 && !in.Done(); round++) {
        size_t n;
        const uint8_t* p = in.Take(in.Word() % 600, &n);
        CRVMSG props(0, 20117, 0, 1);
        props.PutDataNoAlign(p, (int)n);
        props.ResetRead();
        pVideo->SetSurfaceProps(&props, 0);
        if (pVideo->HasProfile())
            FuzzCheck(pVideo->Profile()->m_startup.size() <= CRTSPProfile::MAX_STARTUP);
        FuzzCheck(!pVideo->StreamRunning());
    }
    while (!in.Done()) {
        const int a = in.Int(), b = in.Int(), t = in.Word() % 300;
        switch (in.Byte() % 4) {
        case 0:
            if (a != CSurf::SA_KIND_SWITCH_B)
                pVideo->SetAttribute(a, b, t);
            break;
        case 1: {
            size_t n;
            const uint8_t* p = in.Take(40, &n);
            CRVMSG stun(0, 20300, 0, 1);
            stun.PutInt(a);
            stun.PutDataNoAlign(p, (int)n);
            stun.ResetRead();
            pVideo->ProcessSTUN_MSG(&stun);
            break;
        }
        case 2:
            pVideo->OnTouchScale(a, b, in.Int(), in.Int(), t, ORIENT_0);
            break;
        default:
            pVideo->SetAlpha(b & 0xFF);
            break;
        }
        FuzzCheck(pVideo->Obscure() >= 0 && pVideo->Obscure() <= 255);
        FuzzCheck(!pVideo->StreamRunning());
    }
    return 0;
}
