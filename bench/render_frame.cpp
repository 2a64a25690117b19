// One frame of a page of 200 quads at 1024 x 576 on an offscreen context:
// 100 textured (a 64 x 64 premultiplied picture) and 100 filled, alternating,
// each quad in its own vertex buffer, blending on.
//
//   Renderer     the engine's programs and vertex buffers (CShaderTexture,
//                CShaderFill), switching program between quads as a page of
//                images and rectangles does
//   MainWindow   the same page as surfaces: 100 rectangles (fill program)
//                and 100 textured quads, drawn by CMainWnd::RenderScreen
//   BareGL       the floor: the same 200 quads, vertex layouts, programs
//                (textured, and an untextured one-colour fill) and blend
//                factors, drawn with bare GL calls and no engine code
//
// Each frame is cleared and finished (glFinish), so the figures are what
// the GL takes to put the page on the screen.
//
// On llvmpipe on a busy machine, run with LP_NUM_THREADS=0 and
// --benchmark_enable_random_interleaving=true, and compare CPU times: the GL
// then does all its work on the benchmark thread, and the wall time no longer
// depends on when the scheduler runs its rasteriser threads.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_gl.h"
#include "gl_thread.h"
#include "gl_trash.h"
#include "gl_vbo.h"
#include "mainwnd.h"
#include "matrix.h"
#include "shaders.h"

namespace {

using namespace bench_gl;

const int kCols = 20, kRows = 10;  // 200 cells

CRVRect Cell(int i)
{
    const int w = kWidth / kCols, h = kHeight / kRows;
    return CRVRect((i % kCols) * w + 2, (i / kCols) * h + 2, w - 4, h - 4);
}

unsigned int CellColor(int i) { return 0x203040u + (unsigned int)(i * 0x010305); }

// ---- the engine's renderer ----

void BM_Renderer(benchmark::State& state)
{
    SCENE* pScene = SceneOrSkip(state);
    if (!pScene)
        return;
    SCENE& s = *pScene;
    CreateShaderPrograms();
    std::vector<std::unique_ptr<CVBO>> quads;
    std::vector<std::unique_ptr<CFillRectVBO>> fills;
    for (int i = 0; i < kCols * kRows; i += 2) {
        const CRVRect a = Cell(i), b = Cell(i + 1);
        quads.emplace_back(new CVBO);
        quads.back()->Init(a.x, a.y, a.width, a.height, 1.0f, 1.0f, 0);
        fills.emplace_back(new CFillRectVBO);
        fills.back()->Init(b);
    }
    for (auto _ : state) {
        BeginFrame();
        for (size_t i = 0; i < quads.size(); i++) {
            g_pShaderTexture->Render(nullptr, s.fMatrix, 255, quads[i]->BufferID(), (int)s.uTexture, quads[i]->Mode(),
                quads[i]->Count(), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            g_pShaderFill->Render1(nullptr, s.fMatrix, 255, CellColor((int)i), fills[i]->BufferID(), 12, GL_SRC_ALPHA,
                GL_ONE_MINUS_SRC_ALPHA);
        }
        glFinish();
    }
    quads.clear();
    fills.clear();
    DeleteShaderPrograms();
    GLFlushTrash();
    state.counters["quads"] = kCols * kRows;
}
BENCHMARK(BM_Renderer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ---- the same page as surfaces of a main window ----

void BM_MainWindow(benchmark::State& state)
{
    SCENE* pScene = SceneOrSkip(state);
    if (!pScene)
        return;
    SCENE& s = *pScene;
    const int bRenderGL = CSurf::g_bRenderGL;
    CSurf::g_bRenderGL = 1;
    std::unique_ptr<CMainWnd> wnd(new CMainWnd(nullptr, 1, kWidth, kHeight, kWidth, kHeight, 1));
    wnd->SetColor(ORIENT_0, 0x1A1A1A);
    for (int i = 0; i < kCols * kRows; i++) {
        const CRVRect rc = Cell(i);
        CSurf* p = (i % 2) ? (CSurf*)new CSurfRect(wnd.get(), i + 1, rc, rc, CellColor(i / 2))
                           : (CSurf*)new CQuadSurf(wnd.get(), i + 1, rc, s.uTexture);
        wnd->AddChildTail(p);
    }
    for (auto _ : state) {
        BeginFrame();
        wnd->RenderScreen();
        glFinish();
    }
    wnd.reset();
    CSurf::g_bRenderGL = bRenderGL;
    state.counters["quads"] = kCols * kRows;
}
BENCHMARK(BM_MainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ---- the reference: bare GL, the same draws with no engine around them ----

// The floor for the renderer: per quad only the calls the draw needs (the
// program, the blend factors, the buffer and its attributes, the texture or
// the colour), with the engine's programs, vertex formats and blending, and
// no stencil. Uniforms that never change are set once, outside the frame.
void BM_BareGL(benchmark::State& state)
{
    SCENE* pScene = SceneOrSkip(state);
    if (!pScene)
        return;
    SCENE& s = *pScene;
    const BARE_PROGRAMS programs(s.fMatrix);
    if (!programs.ok()) {
        state.SkipWithError("a reference program did not link");
        return;
    }

    // Textured quads as x, y, z, u, v; filled ones as x, y, z: the layouts
    // of the engine's buffers.
    std::vector<GLuint> buffers(kCols * kRows);
    glGenBuffers((GLsizei)buffers.size(), buffers.data());
    for (int i = 0; i < kCols * kRows; i++) {
        const CRVRect c = Cell(i);
        const float x0 = (float)c.x, y0 = (float)c.y, x1 = x0 + c.width, y1 = y0 + c.height;
        const float tex[20] = {x0, y0, 0, 0, 0, x0, y1, 0, 0, 1, x1, y0, 0, 1, 0, x1, y1, 0, 1, 1};
        const float pos[12] = {x0, y0, 0, x0, y1, 0, x1, y0, 0, x1, y1, 0};
        glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
        if (i % 2)
            glBufferData(GL_ARRAY_BUFFER, sizeof pos, pos, GL_STATIC_DRAW);
        else
            glBufferData(GL_ARRAY_BUFFER, sizeof tex, tex, GL_STATIC_DRAW);
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.uTexture);
    glEnableVertexAttribArray(0);
    for (auto _ : state) {
        BeginFrame();
        for (int i = 0; i < kCols * kRows; i++) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            if (i % 2) {
                const unsigned int c = CellColor(i / 2);
                programs.UseFill(c);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, (const void*)0);
                glDisableVertexAttribArray(1);
            } else {
                programs.UseTexture();
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, (const void*)0);
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, (const void*)12);
                glEnableVertexAttribArray(1);
            }
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDeleteBuffers((GLsizei)buffers.size(), buffers.data());
    state.counters["quads"] = kCols * kRows;
}
BENCHMARK(BM_BareGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
