// Labels per second from each font server into a coverage bitmap in memory
// (what the text atlas packs): the system server (Pango), the own bitmap
// fonts (a file encoded from the same face), the FreeType server, and as the
// floor a bare FreeType loop over the same labels (FT_Load_Char with
// rendering, each glyph copied into a padded bitmap). Every server draws
// DejaVu Sans from the checkout at 20 pixels, cut at 400 pixels.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RVFontServer.h"
#include "bench_labels.h"
#include "bench_render_labels.h"
#include "ft_fontserver.h"
#include "gl_es.h"
#include "lx_fontserver.h"
#include "pinned_fonts.h"
#include "sim_bitmapfont.h"

namespace {

enum { SIZE_PX = 20, MAX_WIDTH = 400 };
const std::string kFace = std::string(ZV_TESTDATA_DIR) + "/fonts/DejaVuSans.ttf";

void RenderAll(benchmark::State& state, CFontServer* pServer)
{
    std::vector<CRVString> labels;
    for (const std::wstring& s : BenchLabels())
        labels.emplace_back(s.c_str());
    RVT_TEXT_RENDER_PARAMS p;
    p.iSize = SIZE_PX;
    p.iWrapMode = RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE;
    p.iMaxWidth = MAX_WIDTH;
    p.iMaxHeight = SIZE_PX * 2;
    for (auto _ : state)
        if (!RenderLabelsToMemory(state, pServer, labels, p))
            return;
    state.SetItemsProcessed(state.iterations() * (int64_t)labels.size());
}

void BM_SystemServer(benchmark::State& state)
{
    CPinnedFonts pinned(kFace.c_str());
    if (!pinned.ok()) {
        state.SkipWithError("fontconfig did not take the face");
        return;
    }
    CSysFontServer server;
    RenderAll(state, &server);
}
BENCHMARK(BM_SystemServer)->Unit(benchmark::kMillisecond);

void BM_BitmapFontServer(benchmark::State& state)
{
    SimBitmapFontOptions options;
    options.heights = {SIZE_PX};
    options.bRunLength = (int)state.range(0);
    std::vector<uint8_t> file;
    std::string strError;
    CRVFontServer server;
    if (!SimEncodeBitmapFont(kFace, options, &file, &strError) || !server.LoadFontImage(file.data(), file.size(), 0)) {
        state.SkipWithError("no bitmap font");
        return;
    }
    RenderAll(state, &server);
}
BENCHMARK(BM_BitmapFontServer)->Arg(0)->Arg(1)->ArgName("rle")->Unit(benchmark::kMillisecond);

void BM_FreeTypeServer(benchmark::State& state)
{
    CFT_FontServer server;
    server.Init(CRVString(kFace.c_str()));
    RenderAll(state, &server);
}
BENCHMARK(BM_FreeTypeServer)->Unit(benchmark::kMillisecond);

// The floor: FreeType alone, no cache, no layout rules: each character loaded
// and rendered, and its bitmap copied into the label's padded bitmap.
void BM_BareFreeType(benchmark::State& state)
{
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFace.c_str(), 0, &face)) {
        state.SkipWithError("FreeType cannot open the face");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, SIZE_PX);
    const int iBaseline = (int)(face->size->metrics.ascender >> 6);
    const std::vector<std::wstring>& labels = BenchLabels();
    std::vector<uint8_t> bits;
    for (auto _ : state) {
        for (const std::wstring& s : labels) {
            const int iStride = (MAX_WIDTH + 3) & ~3, iRows = (SIZE_PX + 1 + 3) & ~3;
            bits.assign((size_t)iStride * iRows, 0);
            int x = 0;
            for (wchar_t c : s) {
                if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
                    continue;
                const FT_GlyphSlot g = face->glyph;
                for (int r = 0; r < (int)g->bitmap.rows; r++) {
                    const int y = iBaseline - g->bitmap_top + r;
                    if (y < 0 || y >= iRows)
                        continue;
                    for (int col = 0; col < (int)g->bitmap.width; col++) {
                        const int px = x + g->bitmap_left + col;
                        if (px >= 0 && px < iStride)
                            bits[(size_t)y * iStride + px] = g->bitmap.buffer[r * g->bitmap.pitch + col];
                    }
                }
                x += (int)(g->advance.x >> 6);
            }
            benchmark::DoNotOptimize(bits.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)labels.size());
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_BareFreeType)->Unit(benchmark::kMillisecond);

}  // namespace
