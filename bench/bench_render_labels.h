// One pass of the text benchmarks' inner loop: every label rendered by a font
// server into a coverage bitmap in memory, as the text atlas asks for it.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "FontServer.h"
#include "gl_es.h"

// False (and the benchmark skipped) when a label does not render.
inline bool RenderLabelsToMemory(
    benchmark::State& state, CFontServer* pServer, const std::vector<CRVString>& labels, RVT_TEXT_RENDER_PARAMS params)
{
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    for (const CRVString& s : labels) {
        RVT_TEXT_RENDER_PARAMS p = params;  // a server may write the natural width back
        CGLDIB* pDib = pServer->CreateGLDIB(s, &p);
        if (!pDib) {
            state.SkipWithError("a label did not render");
            return false;
        }
        benchmark::DoNotOptimize(pDib->Image());
        pDib->Release();
    }
    return true;
}
