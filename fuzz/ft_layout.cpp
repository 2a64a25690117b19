// The FreeType font server over arbitrary text and render parameters, with a
// fixed font (DejaVu Sans from the test data): layout, line counting,
// measuring, and drawing with and without a stroke. Besides ASan watching
// the span callbacks' writes, each layout must keep its promises: lines
// index the glyphs they were given, each line's width is the sum of its
// advances, and the natural width is written back.
//
// Input: size, wrap mode, max width (2 bytes), max lines, max height (2
// bytes), flags, stroke width, stroke alpha; then the text as 16-bit units.
#include "fuzz_check.h"
#include "ft_fontserver.h"
#include "rvlog.h"

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace {

CFT_FontServer* g_pServer = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RVSetLogLevel(RV_LOG_OFF);
    g_pServer = new CFT_FontServer;
    g_pServer->Init(CRVString(ZV_TESTDATA_DIR "/fonts/DejaVuSans.ttf"));
    if (!g_pServer->IsUsable(1))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t kHead = 11;
    if (size < kHead)
        return 0;
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = data[0];
    params.iWrapMode = data[1] % 3;
    params.iMaxWidth = data[2] | (data[3] << 8);
    params.iMaxLines = data[4] % 16;
    params.iMaxHeight = data[5] | (data[6] << 8);
    params.bFlags = data[7];
    params.iStrokeWidth = data[8] % 8;
    params.iStrokeAlpha = data[9];
    params.uColor = 0x3366CC;
    params.uStrokeColor = 0xFFFFFF;
    params.bOutputFlags = data[10] & 1;
    std::wstring s;
    for (size_t i = kHead; i + 1 < size && s.size() < 200; i += 2)
        s += (wchar_t)(data[i] | (data[i + 1] << 8));
    const int n = (int)s.size();

    const int iWidth = params.iMaxWidth;
    std::vector<RVT_GLYPH_MAP> glyphs;
    std::vector<RVT_LINE_DESCRIPTOR> lines;
    RVT_TEXT_RENDER_PARAMS laid = params;
    if (g_pServer->Layout(s.data(), n, &laid, &glyphs, &lines)) {
        for (const RVT_LINE_DESCRIPTOR& line : lines) {
            FuzzCheck(line.iFirst >= 0 && line.iCount >= 0 && line.iFirst + line.iCount <= (int)glyphs.size());
            int iSum = 0;
            for (int i = line.iFirst; i < line.iFirst + line.iCount; i++)
                iSum += glyphs[i].iAdvance;
            FuzzCheck(iSum == line.iWidth);
        }
        FuzzCheck(laid.iMaxWidth == g_pServer->GetTextExtent(params.iSize, s.data(), n).cx || params.iSize > 127);
    }
    g_pServer->GetTextLines(params.iSize, iWidth, params.iMaxLines, s.data(), n);
    g_pServer->MaxCharsInLine(params.iSize, s.data(), n, iWidth, 0, 0);
    for (int bStroke = 0; bStroke <= 1; bStroke++) {
        RVT_TEXT_RENDER_PARAMS p = params;
        std::vector<uint8_t> bits;
        int w, h, iStride, iRows, iCenter;
        if (g_pServer->RenderBitmap(s.data(), n, &p, bStroke, &bits, &w, &h, &iStride, &iRows, &iCenter))
            FuzzCheck(bits.size() == (size_t)iStride * iRows * (bStroke ? 4 : 1) && w <= iStride && h <= iRows);
    }
    return 0;
}
