// Button faces made from shaded templates. CreateImage of a 200 x 60 button
// from a template with both maps and a rounded shine, µs per image, next to
// memcpy of the finished pixels (the least any way of getting the image
// costs). Then a page of 40 such buttons becoming drawable: 40 format-11
// images (made, premultiplied and stored by the graphic store from the
// controller's messages), against memcpy of the same 40 images' pixels.
// Texture upload is measured by bench_texture_upload.
#include "bench_memcpy.h"
#include "dibdc.h"
#include "dibprimitive.h"
#include "graphstore.h"
#include "rvmsg.h"
#include "sim_shade.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <vector>

namespace {
const int kW = 200, kH = 60, kButtons = 40;
const size_t kImageBytes = (size_t)kW * kH * 4;

SIM_SHADE_SHAPE Shape()
{
    SIM_SHADE_SHAPE s;
    s.iWidth = kW;
    s.iHeight = kH;
    s.iRadius = 12;
    return s;
}

SIM_SHADING Shading()
{
    SIM_SHADING sh;
    sh.iFlags = 0x4;
    sh.uShine0 = 90;
    sh.uShine1 = 10;
    sh.uGlow = 30;
    sh.uRounded = 6;
    return sh;
}

void BM_CreateImage_200x60(benchmark::State& state)
{
    const std::vector<unsigned char> t = SimShadeTemplate(Shape());
    CDIBPrimitive prim;
    CRVMSG params(0, 0, 0, 1);
    SimPutPrimitive(params, 1, t, Shading());
    if (!prim.Load(t.data(), (int)t.size()))
        abort();
    // The shading parameters follow the template in the message.
    params.ResetRead();
    params.AdvanceReadIndex(16 + ((int)(t.size() + 3) & ~3));
    prim.ReadShadingParams(&params);
    for (auto _ : state) {
        CAlphaDIB* p = prim.CreateImage(0x3366CC, 0x112244, 255, 0);
        benchmark::DoNotOptimize(p->Bits());
        delete p;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)kImageBytes);
}
BENCHMARK(BM_CreateImage_200x60)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_200x60(benchmark::State& state)
{
    TimeMemcpy(state, kImageBytes);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)kImageBytes);
}
BENCHMARK(BM_Memcpy_200x60)->Unit(benchmark::kMicrosecond);

void BM_PageOf40Buttons(benchmark::State& state)
{
    CGraphicStore store;
    CRVMSG msg(0, 0, 0, 1);
    SimPutPrimitive(msg, 1, SimShadeTemplate(Shape()), Shading());
    store.ProcessMessage(&msg);
    std::vector<std::unique_ptr<CRVMSG>> page;
    for (int i = 0; i < kButtons; i++) {
        page.emplace_back(new CRVMSG(0, 0, 0, 1));
        SimPutPrimitiveImage(*page.back(), 100 + i, 1, 0x3366CC + i, 0x112244, 255, 0, 20, 20);
    }
    for (auto _ : state) {
        for (auto& m : page)
            store.ProcessMessage(m.get());
        if (store.Count() != kButtons)
            abort();
    }
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_PageOf40Buttons)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_40x200x60(benchmark::State& state)
{
    TimeMemcpy(state, kImageBytes * kButtons);
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_Memcpy_40x200x60)->Unit(benchmark::kMicrosecond);
}  // namespace
