// Glyph data of the controller's bitmap fonts: a record built from the input
// (its header, the table entries of 'a' to 'h', then the bitmap) is drawn
// glyph by glyph into a guarded box and as lines of text. A glyph must never
// write outside its box, and drawing must never read outside the record
// (ASan).
#include "fuzz_check.h"
#include "RVFont.h"
#include "FontServer.h"
#include "gl_es.h"
#include "rvlog.h"

#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

namespace {

const int kGlyphs = 8;  // 'a' .. 'h'
const uint8_t kGuard = 0xA5;

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RVSetLogLevel(RV_LOG_OFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // height (1 byte), encoding (1), stride (2), rows (2), 8 table entries.
    const size_t kHead = 6 + 4 * kGlyphs;
    if (size < kHead)
        return 0;
    const int iHeight = data[0];
    const int iEncoding = data[1] & 1;
    const int iStride = data[2] | (data[3] << 8);
    const int iRows = data[4] | (data[5] << 8);
    std::vector<uint8_t> rec(CRVFont::MIN_RECORD, 0);
    Put32(&rec[0], (uint32_t)iHeight);
    Put32(&rec[4], (uint32_t)iEncoding);
    Put32(&rec[8], (uint32_t)iStride);
    Put32(&rec[12], (uint32_t)iRows);
    for (int i = 0; i < kGlyphs; i++)
        memcpy(&rec[CRVFont::HEADER_BYTES + 4 * ('a' + i)], data + 6 + 4 * i, 4);
    rec.insert(rec.end(), data + kHead, data + size);
    std::unique_ptr<CRVFont> font(CRVFont::Parse(rec.data(), rec.size()));
    if (!font)
        return 0;
    // Exactly the bitmap the header claims, so reads past it are caught.
    for (int i = 0; i < kGlyphs; i++) {
        const wchar_t c = L'a' + i;
        const int w = font->GlyphWidth(c);
        const int h = font->Height();
        const int iStrideBox = w + 2;
        std::vector<uint8_t> box((size_t)iStrideBox * (h + 2), kGuard);
        for (int y = 1; y <= h; y++)
            memset(&box[(size_t)y * iStrideBox + 1], 0, (size_t)w);
        font->DecodeGlyph(c, &box[(size_t)iStrideBox + 1], iStrideBox, w, h);
        for (int y = 0; y < h + 2; y++) {
            for (int x = 0; x < iStrideBox; x++) {
                const bool bInside = y >= 1 && y <= h && x >= 1 && x <= w;
                if (!bInside)
                    FuzzCheck(box[(size_t)y * iStrideBox + x] == kGuard);
            }
        }
    }
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = font->Height();
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    const int iWraps[][3] = {{0, 30, 1}, {1, 40, 3}, {1, 1, 50}, {2, 0, 0}};
    for (const auto& w : iWraps) {
        params.iWrapMode = w[0];
        params.iMaxWidth = w[1];
        params.iMaxLines = w[2];
        CGLDIB* pDIB = font->CreateGLTexture(CRVString(L"abc defgh,ab-cd/ef\rgh\nhgfedcba"), &params);
        if (pDIB) {
            FuzzCheck(pDIB->Image() != nullptr);
            pDIB->Release();
        }
    }
    return 0;
}
