// A full-screen vertical list (1024 x 576) of rows 60 high, each a filled row
// with a text strip (300 x 20) and an icon (48 x 48), drawn as a text
// surface and an image surface draw theirs: one textured quad each. The
// list is flung from top to bottom over and over (7500 px/s, slowing by
// 600 px/s², flung again where it stops, back to the top at the end), one
// 20 ms animation round per frame, on an offscreen context.
//
//   FlingFrame/rows   a round of the animation thread and the frame it asks
//                     for, at 200, 2,000 and 20,000 rows; "round_us" is the
//                     round's share, "draws" the draw calls per frame, which
//                     must not grow with the rows off screen
//   BareGL            the floor: the rows on the screen at the same offsets,
//                     the same quads uploaded and drawn with bare GL calls
//                     and no engine code
//
// Run with LP_NUM_THREADS=0 on llvmpipe and compare CPU times (see
// render_frame.cpp).
#include <benchmark/benchmark.h>

#include <time.h>

#include "bench_gl.h"
#include "gl_trash.h"
#include "gl_vbo.h"
#include "mainwnd.h"
#include "shaders.h"
#include "surf_animation.h"
#include "surf_rect.h"
#include "surf_scroll.h"
#include "surf_test_clock.h"

namespace {

using namespace bench_gl;

enum { ROW_H = 60, ROUND_MS = 20, SPEED = 7500, DECEL = 600 };
const CRVRect kText(72, 20, 300, 20);
const CRVRect kIcon(12, 6, 48, 48);

int g_iDraws = 0;  // draw calls of the current frame

unsigned int RowColor(int i) { return i % 2 ? 0x1A2130u : 0x121720u; }

// A filled row, counted.
class CRowSurf : public CSurfRect
{
public:
    CRowSurf(CSurf* pParent, int iID, CRVRect rc, unsigned int uColor) : CSurfRect(pParent, iID, rc, rc, uColor) {}
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override
    {
        g_iDraws++;
        return CSurfRect::RenderThis(iAlpha, pClip, pMatrix, pConfig);
    }
};

// The fling's driver: the next offset of a list of iRows, as the engine's
// deceleration gives it, for the reference to draw the same frames.
struct FLING
{
    int iRows;
    int iOffset = 0;
    int iStart = 0;
    long long llStartMs = 0;

    int Low() const { return kHeight - iRows * ROW_H; }
    // Offset after one more round at ms.
    int Step(long long ms)
    {
        const double s = (ms - llStartMs) / 1000.0;
        const double T = (double)SPEED / DECEL;
        if (s >= T || iOffset <= Low()) {
            // Stopped: fling again, or start over from the top.
            iStart = iOffset <= Low() ? 0 : iOffset;
            llStartMs = ms;
            iOffset = iStart;
            return iOffset;
        }
        const double v = -SPEED * s + DECEL * s * s / 2;
        iOffset = std::max(Low(), (int)(iStart + v));
        return iOffset;
    }
};

void BM_FlingFrame(benchmark::State& state)
{
    SCENE* pScene = SceneOrSkip(state);
    if (!pScene)
        return;
    SCENE& s = *pScene;
    const int iRows = (int)state.range(0);
    const int bRenderGL = CSurf::g_bRenderGL;
    CSurf::g_bRenderGL = 1;
    CSurfTestClock clock;
    std::unique_ptr<CMainWnd> wnd(new CMainWnd(nullptr, 1, kWidth, kHeight, kWidth, kHeight, 1));
    wnd->SetColor(ORIENT_0, 0x0E1118);
    const CRVRect full(0, 0, kWidth, kHeight);
    CSurfScroll* list = new CSurfScroll(wnd.get(), 2, full, full);
    list->Attribs(CSurfScroll::SA_STENCIL_CLIP | CSurfScroll::SA_VERTICAL_LIST);
    wnd->AddChildTail(list);
    list->SetAttributeExt(CSurfScroll::ATTR_CONTENT_0, kWidth, iRows * ROW_H, 0);
    for (int i = 0; i < iRows; i++) {
        const CRVRect rc(0, i * ROW_H, kWidth, ROW_H);
        CSurf* row = new CRowSurf(list, 10 + 3 * i, rc, RowColor(i));
        row->AddChildTail(new CQuadSurf(row, 11 + 3 * i, kText, s.uTexture, &g_iDraws));
        row->AddChildTail(new CQuadSurf(row, 12 + 3 * i, kIcon, s.uTexture, &g_iDraws));
        list->AddChildTail(row);
    }
    const int iLow = kHeight - iRows * ROW_H;
    long long llRoundNs = 0;
    long long llFrames = 0;
    long long llDraws = 0;
    for (auto _ : state) {
        clock.Set(clock.Get() + ROUND_MS);
        if (!list->FindAnimation(CSurfScroll::AK_SCROLL_Y0)) {
            const int y = list->Offset(ORIENT_0).y <= iLow ? 0 : list->Offset(ORIENT_0).y;
            list->SetAttribute(CSurfScroll::ATTR_Y_0, y, 0);
            list->AnimateWithDecel(CSurfScroll::AK_SCROLL_Y0, y, -SPEED, DECEL, iLow, 0);
        }
        timespec a, b;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        wnd->AnimationRound();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        llRoundNs += (b.tv_sec - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
        g_iDraws = 0;
        BeginFrame();
        wnd->RenderScreen();
        glFinish();
        llDraws += g_iDraws;
        llFrames++;
    }
    wnd.reset();
    CSurf::g_bRenderGL = bRenderGL;
    GLFlushTrash();
    state.counters["round_us"] = llFrames ? llRoundNs / 1000.0 / llFrames : 0;
    state.counters["draws"] = llFrames ? (double)llDraws / llFrames : 0;
}
BENCHMARK(BM_FlingFrame)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: the rows on the screen at the fling's offsets, each frame the
// same three quads per visible row uploaded and drawn, with the engine's
// vertex layouts, programs and blending.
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
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.uTexture);
    glEnableVertexAttribArray(0);
    FLING fling;
    fling.iRows = 2000;
    long long ms = 0;
    long long llDraws = 0, llFrames = 0;
    for (auto _ : state) {
        ms += ROUND_MS;
        const int off = fling.Step(ms);
        BeginFrame();
        const int iFirst = std::max(0, -off / ROW_H - 1);
        for (int i = iFirst; i < fling.iRows && i * ROW_H + off <= kHeight; i++) {
            const float y = (float)(i * ROW_H + off);
            const float row[12] = {0, y, 0, 0, y + ROW_H, 0, kWidth, y, 0, kWidth, y + ROW_H, 0};
            const unsigned int c = RowColor(i);
            programs.UseFill(c);
            glBufferData(GL_ARRAY_BUFFER, sizeof row, row, GL_STREAM_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, (const void*)0);
            glDisableVertexAttribArray(1);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            programs.UseTexture();
            glEnableVertexAttribArray(1);
            for (const CRVRect& q : {kText, kIcon}) {
                const float x0 = (float)q.x, y0 = y + q.y, x1 = x0 + q.width, y1 = y0 + q.height;
                const float quad[20] = {x0, y0, 0, 0, 0, x0, y1, 0, 0, 1, x1, y0, 0, 1, 0, x1, y1, 0, 1, 1};
                glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, (const void*)0);
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, (const void*)12);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            llDraws += 3;
        }
        glFinish();
        llFrames++;
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDeleteBuffers(1, &buffer);
    state.counters["draws"] = llFrames ? (double)llDraws / llFrames : 0;
}
BENCHMARK(BM_BareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
