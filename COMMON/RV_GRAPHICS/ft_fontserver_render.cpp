// CFT_FontServer: drawing laid-out text as coverage (small bitmaps, or
// outlines through FreeType's span rasteriser above 128 pixels) or with an
// outline stroke into premultiplied RGBA, and handing the result over as a
// texture (the caller's, when it is large enough) or a memory bitmap.
#include "ft_fontserver.h"

#include "gl_es.h"
#include "gl_thread.h"
#include "gl_trash.h"
#include "rvdebug.h"
#include "textcoverage.h"

#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_OUTLINE_H

#include <GL/gl.h>
#include <string.h>

#include <algorithm>

namespace {

// The small-bitmap cache gets glyphs already rendered to coverage with light hinting. The outline
// flag skips embedded bitmaps so that the image cache hands back outlines for the rasteriser and
// the stroker.
const FT_Int32 LOAD_BITMAP = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
const FT_Int32 LOAD_OUTLINE = FT_LOAD_NO_BITMAP;
// Hinting keeps small stroked text crisp; large text keeps its shapes.
const int MAX_HINTED_STROKE_SIZE = 63;
// Clamps the requested stroke width before it sizes the buffer and the stroker radius.
const int MAX_STROKE = 255;

// Rounds up to a multiple of 4, so 13 gives 16 and 16 stays 16. Both the stride and the new
// texture's height use it.
int Pad4(int n) { return (n + 3) & ~3; }

// Clips a span to the buffer's row; false when nothing is left.
bool ClipSpan(const RVT_RENDER_OUTPUT* pOut, int y, const FT_Span& span, int* pRow, int* pX0, int* pX1)
{
    *pRow = pOut->iBaseline - y;
    // Outline y grows upward while buffer rows grow downward, so the row is the baseline minus y:
    // baseline 20 and y = 3 give row 17. Columns are clamped to [0, stride).
    if (*pRow < 0 || *pRow >= pOut->iRows)
        return false;
    *pX0 = std::max(pOut->iPenX + span.x, 0);
    *pX1 = std::min(pOut->iPenX + span.x + (int)span.len, pOut->iStride);
    return *pX0 < *pX1;
}

// Coverage of an outline into an 8-bit buffer.
void RasterCallbackAlpha(int y, int iCount, const FT_Span* pSpans, void* pUser)
{
    const RVT_RENDER_OUTPUT* pOut = static_cast<const RVT_RENDER_OUTPUT*>(pUser);
    // Takes the larger coverage instead of adding, so where spans of neighbouring glyphs overlap
    // the value never passes 255.
    for (int i = 0; i < iCount; i++) {
        int iRow, x0, x1;
        if (!ClipSpan(pOut, y, pSpans[i], &iRow, &x0, &x1))
            continue;
        uint8_t* p = pOut->pBits + (size_t)iRow * pOut->iStride;
        for (int x = x0; x < x1; x++)
            p[x] = std::max(p[x], pSpans[i].coverage);
    }
}

// Pass 1: the stroke, at its alpha, wherever the widened outline covers.
void RasterCallback1(int y, int iCount, const FT_Span* pSpans, void* pUser)
{
    const RVT_RENDER_OUTPUT* pOut = static_cast<const RVT_RENDER_OUTPUT*>(pUser);
    const uint32_t c = pOut->uColor2;
    for (int i = 0; i < iCount; i++) {
        int iRow, x0, x1;
        if (!ClipSpan(pOut, y, pSpans[i], &iRow, &x0, &x1))
            continue;
        // The stroke alpha scales the span coverage: coverage 128 at alpha 200 gives a = 100. A
        // pixel that already holds an equal or higher alpha is left alone, so overlapping borders
        // do not build up.
        const int a = pSpans[i].coverage * pOut->iAlpha / 255;
        uint8_t* p = pOut->pBits + ((size_t)iRow * pOut->iStride + x0) * 4;
        for (int x = x0; x < x1; x++, p += 4) {
            if (a <= p[3])
                continue;
            // Premultiplied: each channel of the 0xRRGGBB stroke colour is scaled by a.
            p[0] = (uint8_t)(((c >> 16) & 0xFF) * a / 255);
            p[1] = (uint8_t)(((c >> 8) & 0xFF) * a / 255);
            p[2] = (uint8_t)((c & 0xFF) * a / 255);
            p[3] = (uint8_t)a;
        }
    }
}

// Pass 2: the fill over a full stroke, premultiplied.
void RasterCallback2(int y, int iCount, const FT_Span* pSpans, void* pUser)
{
    const RVT_RENDER_OUTPUT* pOut = static_cast<const RVT_RENDER_OUTPUT*>(pUser);
    const uint32_t t = pOut->uColor, s = pOut->uColor2;
    for (int i = 0; i < iCount; i++) {
        int iRow, x0, x1;
        if (!ClipSpan(pOut, y, pSpans[i], &iRow, &x0, &x1))
            continue;
        const int c = pSpans[i].coverage;
        // f is the part of the stroke that shows where the fill does not fully cover. At alpha
        // 255, c = 0 gives f = 255 and c = 255 gives f = 0. Because the alpha is clamped to 255, c
        // + f never exceeds 255.
        const int f = pOut->iAlpha * (255 - c) / 255;
        uint8_t* p = pOut->pBits + ((size_t)iRow * pOut->iStride + x0) * 4;
        for (int x = x0; x < x1; x++, p += 4) {
            // With k = 0, 1 and 2 the shift is 16, 8 and 0, which picks red, green and blue out of
            // the 0xRRGGBB colours.
            for (int k = 0; k < 3; k++) {
                const int iShift = 16 - 8 * k;
                p[k] = (uint8_t)(((t >> iShift) & 0xFF) * c / 255 + ((s >> iShift) & 0xFF) * f / 255);
            }
            p[3] = (uint8_t)(c + f);
        }
    }
}

void RenderOutline(FT_Library lib, FT_Outline* pOutline, FT_SpanFunc pFunc, RVT_RENDER_OUTPUT* pOut)
{
    FT_Raster_Params params;
    memset(&params, 0, sizeof(params));
    // Direct mode hands each run of coverage to the callback instead of writing a bitmap. The clip
    // flag limits the work to the box below.
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = pFunc;
    params.user = pOut;
    // Only what can land in the buffer, in outline pixels.
    params.clip_box.xMin = -pOut->iPenX;
    params.clip_box.xMax = pOut->iStride - pOut->iPenX;
    // Row iRows - 1 maps to outline y = baseline - iRows + 1, and row 0 maps to y = baseline. yMax
    // is one past that.
    params.clip_box.yMin = pOut->iBaseline - pOut->iRows + 1;
    params.clip_box.yMax = pOut->iBaseline + 1;
    FT_Outline_Render(lib, pOutline, &params);
}

// Releases the stroker on every return path of RenderStrokeLine.
struct StrokerHold
{
    FT_Stroker p = nullptr;
    ~StrokerHold()
    {
        if (p)
            FT_Stroker_Done(p);
    }
};

}  // namespace

// At up to 128 pixels each glyph's cached coverage is merged with max, and the pen moves by the
// layout's advance. Above that the outline is rasterised, and the pen moves by the outline's own
// advance. A glyph whose lookup fails is skipped, but its layout advance still moves the pen.
void CFT_FontServer::RenderLine(
    const std::vector<RVT_GLYPH_MAP>& glyphs, const RVT_LINE_DESCRIPTOR& line, int iSize, RVT_RENDER_OUTPUT* pOut)
{
    const bool bBitmap = iSize <= MAX_BITMAP_SIZE;
    FTC_ImageTypeRec type = ImageType(iSize, bBitmap ? LOAD_BITMAP : LOAD_OUTLINE);
    for (int i = line.iFirst; i < line.iFirst + line.iCount; i++) {
        const RVT_GLYPH_MAP& g = glyphs[i];
        if (bBitmap) {
            FTC_SBit sbit;
            if (!FTC_SBitCache_Lookup(m_SBitCache, &type, g.uIndex, &sbit, nullptr) && sbit->buffer &&
                sbit->height > 0) {
                const int x = std::max(pOut->iPenX + sbit->left, 0);
                const int y = std::max(pOut->iBaseline - sbit->top, 0);
                const int iLen = std::min((int)sbit->width, pOut->iStride - x);
                // Rows stop at the buffer's last row, and columns stop at the stride. A glyph
                // whose start lies at or past the stride draws nothing.
                for (int r = 0; r < sbit->height && y + r < pOut->iRows && iLen > 0; r++) {
                    const uint8_t* pSrc = sbit->buffer + r * sbit->pitch;
                    uint8_t* pDst = pOut->pBits + (size_t)(y + r) * pOut->iStride + x;
                    for (int k = 0; k < iLen; k++)
                        pDst[k] = std::max(pDst[k], pSrc[k]);
                }
            }
            pOut->iPenX += g.iAdvance;
            continue;
        }
        FT_Glyph glyph;
        if (!FTC_ImageCache_Lookup(m_ImageCache, &type, g.uIndex, &glyph, nullptr) &&
            glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            RenderOutline(m_Library, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, RasterCallbackAlpha, pOut);
            // FT_Glyph advances are 16.16 fixed point, so 0x000A8000 (10.5 pixels) moves the pen
            // 10 pixels.
            pOut->iPenX += (int)(glyph->advance.x >> 16);
        } else {
            pOut->iPenX += g.iAdvance;
        }
    }
}

// Draws the same line twice from the same pen start. Pass 1 paints every glyph's widened border in
// the stroke colour. Pass 2 then lays the fill over it, so a fill never lies under a later glyph's
// stroke.
void CFT_FontServer::RenderStrokeLine(const std::vector<RVT_GLYPH_MAP>& glyphs, const RVT_LINE_DESCRIPTOR& line,
    int iSize, int iStroke, RVT_RENDER_OUTPUT* pOut)
{
    StrokerHold stroker;
    if (FT_Stroker_New(m_Library, &stroker.p))
        return;
    // The radius is in 26.6 fixed point: a stroke of 3 gives 192. Caps and joins are round.
    FT_Stroker_Set(stroker.p, iStroke * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Int32 iFlags = LOAD_OUTLINE;
    if (iSize <= MAX_HINTED_STROKE_SIZE)
        iFlags |= FT_LOAD_TARGET_LIGHT;
    FTC_ImageTypeRec type = ImageType(iSize, iFlags);
    // Each pass restarts from the same pen so that border and fill line up.
    const int iPenStart = pOut->iPenX;
    for (int iPass = 1; iPass <= 2; iPass++) {
        pOut->iPenX = iPenStart;
        for (int i = line.iFirst; i < line.iFirst + line.iCount; i++) {
            FT_Glyph glyph;
            if (FTC_ImageCache_Lookup(m_ImageCache, &type, glyphs[i].uIndex, &glyph, nullptr) ||
                glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                pOut->iPenX += glyphs[i].iAdvance;
                continue;
            }
            if (iPass == 2) {
                RenderOutline(m_Library, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, RasterCallback2, pOut);
            } else {
                // The cached glyph stays as it is: the border is made from a copy.
                FT_Glyph border;
                if (!FT_Glyph_Copy(glyph, &border)) {
                    // The arguments 0 and 1 ask for the outer border and replace the copy in
                    // place. Only that border is rasterised.
                    if (!FT_Glyph_StrokeBorder(&border, stroker.p, 0, 1) && border->format == FT_GLYPH_FORMAT_OUTLINE)
                        RenderOutline(
                            m_Library, &reinterpret_cast<FT_OutlineGlyph>(border)->outline, RasterCallback1, pOut);
                    FT_Done_Glyph(border);
                }
            }
            pOut->iPenX += (int)(glyph->advance.x >> 16);
        }
    }
}

int CFT_FontServer::RenderBitmap(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams, int bStroke,
    std::vector<uint8_t>* pBits, int* piWidth, int* piHeight, int* piStride, int* piRows, int* piCenterLine)
{
    const int iSize = pParams->iSize;
    // Memory output is refused above the small-bitmap layout size.
    if (iSize > MAX_BITMAP_LAYOUT_SIZE && (pParams->bOutputFlags & RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY))
        return 0;
    // The lock covers layout and drawing, because both use FreeType's caches.
    CRVHold hold(&m_Lock);
    std::vector<RVT_GLYPH_MAP> glyphs;
    std::vector<RVT_LINE_DESCRIPTOR> lines;
    if (!Layout(pText, iCount, pParams, &glyphs, &lines))
        return 0;
    const RVT_SIZE_MAP* pMap = GetSizeMap(iSize);
    int iWidth = 0;
    for (const RVT_LINE_DESCRIPTOR& line : lines)
        iWidth = std::max(iWidth, line.iWidth);
    const int iLines = (int)lines.size();
    // The product is taken in 64 bits so that a huge line count times size cannot wrap before the
    // check.
    if (!pMap || iWidth < 1 || (int64_t)iLines * iSize > CGLDIB::MAX_SIDE)
        return 0;
    // Wider strokes than this are damage, not design.
    const int iStroke = bStroke ? std::min(std::max(pParams->iStrokeWidth, 0), MAX_STROKE) : 0;
    // The stroke adds its width on both sides plus one column. A width of 100 with stroke 3 gives
    // 107, padded to 108. Rows for 2 lines of 24 with stroke 3 are 6 + 48 + 1 = 55.
    const int iStride = Pad4(iWidth + (bStroke ? 2 * iStroke + 1 : 0));
    const int iRows = 2 * iStroke + iLines * iSize + 1;
    if (iStride > CGLDIB::MAX_SIDE || iRows > CGLDIB::MAX_SIDE)
        return 0;
    // The buffer starts zeroed, at 1 byte per pixel for coverage and 4 for RGBA.
    pBits->assign((size_t)iStride * iRows * (bStroke ? 4 : 1), 0);
    RVT_RENDER_OUTPUT out;
    out.pBits = pBits->data();
    out.iStride = iStride;
    out.iRows = iRows;
    out.uColor = pParams->uColor;
    out.uColor2 = pParams->uStrokeColor;
    out.iAlpha = std::min(std::max(pParams->iStrokeAlpha, 0), 255);
    for (int i = 0; i < iLines; i++) {
        const RVT_LINE_DESCRIPTOR& line = lines[i];
        int x = 0;
        if (pParams->bFlags & RVT_TEXT_RENDER_PARAMS::TEXT_CENTER)
            x = iWidth / 2 - line.iWidth / 2;
        out.iPenX = iStroke + x;
        // Each line takes iSize rows, and its baseline lies ppem rows below its top, below the
        // stroke margin.
        out.iBaseline = iStroke + pMap->iYPpem + i * iSize;
        if (bStroke)
            RenderStrokeLine(glyphs, line, iSize, iStroke, &out);
        else
            RenderLine(glyphs, line, iSize, &out);
    }
    *piWidth = iWidth + (bStroke ? 2 * iStroke : 0);
    *piHeight = iLines * iSize + 2 * iStroke;
    *piStride = iStride;
    *piRows = iRows;
    *piCenterLine = (pMap->iYPpem / 2 + (iLines - 1) * iSize + iLines * iSize / 2) / 2 + iStroke;
    return 1;
}

CGLDIB* CFT_FontServer::CreateGLDIB(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams)
{
    if (!pParams || !pText || iCount <= 0)
        return nullptr;
    const bool bMemory = (pParams->bOutputFlags & RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY) != 0;
    // A stroke is drawn only into a texture, and only when both width and alpha are positive.
    const bool bStroke = !bMemory && pParams->iStrokeWidth > 0 && pParams->iStrokeAlpha > 0;
    std::vector<uint8_t> bits;
    int w, h, iStride, iRows, iCenter;
    if (!RenderBitmap(pText, iCount, pParams, bStroke, &bits, &w, &h, &iStride, &iRows, &iCenter))
        return nullptr;
    const int iReuse = pParams->iTextureID;
    if (bMemory) {
        // The memory path never uses the caller's texture, so that texture is discarded.
        if (iReuse >= 0)
            GLTrashTexture((unsigned int)iReuse);
        CTextCoverage cov(w, h, 1, iStride, iRows);
        if (!cov.Bits())
            return nullptr;
        // The copy goes row by row because the coverage object's stride may differ from the
        // buffer's.
        for (int y = 0; y < iRows; y++)
            memcpy(cov.Bits() + (size_t)y * cov.Stride(), &bits[(size_t)y * iStride], (size_t)iStride);
        CGLDIB* pDIB = cov.Finish();
        if (pDIB)
            pDIB->SetTextCenterLine(iCenter);
        return pDIB;
    }
    RV_ASSERT(GLIsDrawingThread());
    const int iFormat = bStroke ? GL_RGBA : GL_ALPHA;
    unsigned int uTexture;
    int iTexWidth, iTexHeight;
    // Reuse needs room for the full padded stride and all rows. The sub-image is then written at
    // the origin, and the caller's texture size is kept for the texture object.
    if (iReuse >= 0 && pParams->iTextureWidth >= iStride && pParams->iTextureHeight >= iRows) {
        // The caller's texture is large enough: write into it.
        uTexture = (unsigned int)iReuse;
        iTexWidth = pParams->iTextureWidth;
        iTexHeight = pParams->iTextureHeight;
        glBindTexture(GL_TEXTURE_2D, uTexture);
        GLTexWrite(iFormat, 0, 0, iStride, iRows, iStride, bits.data());
    } else {
        if (iReuse >= 0)
            GLTrashTexture((unsigned int)iReuse);
        iTexWidth = iStride;
        iTexHeight = Pad4(iRows);
        if (iTexWidth > GLMaxTextureSide() || iTexHeight > GLMaxTextureSide())
            return nullptr;
        uTexture = GLNewTexture(0);
        if (uTexture == CGLDIB::NO_TEXTURE)
            return nullptr;
        // The extra rows added by padding the height are zero-filled before the whole texture is
        // allocated from the buffer.
        bits.resize((size_t)iTexWidth * iTexHeight * (bStroke ? 4 : 1), 0);
        if (!GLTexAllocate(iFormat, iFormat, iTexWidth, iTexHeight, iTexWidth, bits.data())) {
            GLTrashTexture(uTexture);
            return nullptr;
        }
    }
    CGLDIB* pDIB = new CGLDIB(uTexture, w, h, iTexWidth, iTexHeight);
    // The alpha flag marks coverage-only textures. Stroked text is full RGBA.
    pDIB->SetFlags(bStroke ? 0 : CGLDIB::GLDIB_ALPHA);
    pDIB->SetTextCenterLine(iCenter);
    return pDIB;
}
