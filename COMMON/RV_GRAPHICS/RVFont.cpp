// CRVFont: parsing one bitmap font record, measuring, breaking lines and
// drawing coverage.
#include "RVFont.h"

#include "FontServer.h"
#include "textcoverage.h"

#include <string.h>

#include <algorithm>
#include <string>

namespace {

// Reads little-endian whatever the host order. The top byte is widened first so shifting it into
// bit 31 stays in unsigned arithmetic.
uint32_t LE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

bool IsLineEnd(wchar_t c) { return c == L'\n' || c == L'\r'; }

bool IsBreakChar(wchar_t c) { return c == L' ' || c == L',' || c == L'-' || c == L'/'; }

const wchar_t kEllipsis[] = L"...";

}  // namespace

// Layout: height at 0, encoding at 4, stride at 8, rows at 12, then GLYPHS table words, then
// stride x rows bitmap bytes. MIN_RECORD is 16 + 262140 = 262156 bytes, so stride 100 with 12 rows
// needs at least 263356.
CRVFont* CRVFont::Parse(const uint8_t* p, size_t iBytes)
{
    if (!p || iBytes < (size_t)MIN_RECORD)
        return nullptr;
    const int32_t iHeight = (int32_t)LE32(p);
    const int32_t iStride = (int32_t)LE32(p + 8);
    const int32_t iRows = (int32_t)LE32(p + 12);
    // The encoding is not range-checked: any value other than ENCODING_RLE4 decodes as 2 bits per
    // pixel.
    if (iHeight < 1 || iHeight > MAX_HEIGHT || iStride < 0 || iRows < 0)
        return nullptr;
    // The product is taken in 64 bits so a huge stride times rows cannot wrap below the bytes
    // present.
    const uint64_t iBitmap = (uint64_t)iStride * (uint64_t)iRows;
    if (iBitmap > iBytes - MIN_RECORD)
        return nullptr;
    CRVFont* pFont = new CRVFont;
    pFont->m_iHeight = iHeight;
    pFont->m_iEncoding = (int32_t)LE32(p + 4);
    pFont->m_iStride = iStride;
    pFont->m_iRows = iRows;
    // Each table word holds the width in its low 8 bits and the glyph's bitmap offset in the upper
    // 24 (see GlyphWidth and DecodeGlyph).
    pFont->m_Table.resize(GLYPHS);
    for (int i = 0; i < GLYPHS; i++)
        pFont->m_Table[i] = LE32(p + HEADER_BYTES + 4 * i);
    pFont->m_Bitmap.assign(p + MIN_RECORD, p + MIN_RECORD + iBitmap);
    return pFont;
}

SIZE CRVFont::GetTextExtent(const wchar_t* pText, int iCount) const
{
    // Example: "ab\nc" with widths 5, 6, 0, 7 and height 12 gives {11, 24}. Sums are clamped to
    // 0x7FFFFFFF before narrowing to int.
    long iWidest = 0, iLine = 0, iLines = 1;
    for (int i = 0; i < iCount; i++) {
        if (pText[i] == L'\n') {
            iWidest = std::max(iWidest, iLine);
            iLine = 0;
            iLines++;
        }
        iLine += GlyphWidth((uint32_t)pText[i]);
    }
    const long iMax = 0x7FFFFFFF;
    SIZE size = {(int)std::min(std::max(iWidest, iLine), iMax), (int)std::min(iLines * m_iHeight, iMax)};
    return size;
}

int CRVFont::MaxCharsInLine(const wchar_t* pText, int iCount, int iWidth, int iLookBack, int bStopAtNewline) const
{
    long iSum = 0;
    for (int i = 0; i < iCount; i++) {
        // The line end stops the count before its own width is added, so the returned index points
        // at it.
        if (bStopAtNewline && IsLineEnd(pText[i]))
            return i;
        iSum += GlyphWidth((uint32_t)pText[i]);
        if (iSum <= iWidth)
            continue;
        // Break at the nearest space or punctuation within the look-back.
        const int iFirst = std::max(0, i - std::max(iLookBack, 0));
        // With iLookBack 0 the range is empty and no break character is searched. When one is
        // found its own index is returned, so the break character is not counted in the line.
        for (int j = i - 1; j >= iFirst; j--) {
            if (IsBreakChar(pText[j]))
                return j;
        }
        if (iLookBack > 0 && i >= iLookBack)
            return i;
        return std::max(i - 1, 0);
    }
    return iCount;
}

std::wstring CRVFont::Layout(const wchar_t* pText, int iCount, const RVT_TEXT_RENDER_PARAMS& params) const
{
    std::wstring s(pText, (size_t)std::max(iCount, 0));
    const int iMaxWidth = params.iMaxWidth;
    if (GetTextExtent(s.data(), (int)s.size()).cx <= iMaxWidth)
        return s;
    const int iMode = params.iWrapMode;
    if (iMode != RVT_TEXT_RENDER_PARAMS::WRAP_LINES && iMode != RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE)
        return s;  // one line, never cut
    const int e = GetTextExtent(kEllipsis, 3).cx;
    // Truncation keeps what fits in the width minus the ellipsis width. Mode WRAP_LINES with at
    // most one line is cut the same way.
    if (iMode == RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE || params.iMaxLines <= 1) {
        int iKeep = MaxCharsInLine(s.data(), (int)s.size(), iMaxWidth - e, 0, 0);
        return s.substr(0, (size_t)iKeep) + kEllipsis;
    }
    size_t iPos = 0;
    for (int iLine = 1;; iLine++) {
        const wchar_t* pRest = s.data() + iPos;
        const int iRest = (int)(s.size() - iPos);
        // iLine counts the line being built. On line iMaxLines the rest of the text becomes that
        // line, cut with "..." if too wide; e.g. 3 allowed lines means two breaks are made at
        // most.
        if (iLine >= params.iMaxLines) {
            if (GetTextExtent(pRest, iRest).cx > iMaxWidth) {
                int iKeep = MaxCharsInLine(pRest, iRest, iMaxWidth - e, 0, 0);
                s.resize(iPos + (size_t)iKeep);
                s += kEllipsis;
            }
            return s;
        }
        int iBreak = MaxCharsInLine(pRest, iRest, iMaxWidth, 8, 1);
        // A break at or past the end means the rest fits, so the text is done.
        if (iBreak >= iRest)
            return s;
        size_t iAt = iPos + (size_t)iBreak;
        const bool bBlank = IsLineEnd(s[iAt]) || s[iAt] == L' ';
        if (iBreak == 0 && !bBlank) {
            // A hyphen or slash that starts the line is no place to break:
            // cut where the width ran out, and never before the first glyph,
            // so that every line takes something and the text moves on.
            iBreak = std::max(MaxCharsInLine(pRest, iRest, iMaxWidth, 0, 1), 1);
            iAt = iPos + (size_t)iBreak;
        }
        // A blank break point (space, CR or LF) is turned into the line feed, and spaces after it
        // are erased. Otherwise a line feed is inserted, so a comma, hyphen or slash begins the
        // next line.
        if (bBlank) {
            s[iAt] = L'\n';
            size_t iEnd = iAt + 1;
            while (iEnd < s.size() && s[iEnd] == L' ')
                iEnd++;
            s.erase(iAt + 1, iEnd - iAt - 1);
        } else {
            s.insert(iAt, 1, L'\n');
        }
        // iPos always moves past the new line feed, so each pass advances and the loop ends.
        iPos = iAt + 1;
    }
}

CGLDIB* CRVFont::CreateGLTexture(const CRVString& sText, const RVT_TEXT_RENDER_PARAMS* pParams) const
{
    if (!pParams)
        return nullptr;
    CRVString sWide(sText);
    sWide.ConvertTowchar_t();
    const std::wstring s = Layout(static_cast<const wchar_t*>(sWide.GetData()), sWide.GetLength(), *pParams);
    const SIZE ext = GetTextExtent(s.data(), (int)s.size());
    if (ext.cx < 1 || ext.cy < 1)
        return nullptr;
    // Two spare columns and one spare row, as the glyph boxes may reach them.
    CTextCoverage cov(ext.cx, ext.cy, pParams->bOutputFlags & RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY,
        CTextCoverage::Pad(ext.cx + 2), ext.cy + 1);
    uint8_t* pBits = cov.Bits();
    if (!pBits)
        return nullptr;
    const int iStride = cov.Stride();
    const int iRows = cov.PaddedHeight();
    // A single line is always drawn from x = 0. Centring, and with it TEXT_LEFT, only matters when
    // there are several lines.
    const bool bOneLine = s.find_first_of(L"\r\n") == std::wstring::npos;
    size_t iStart = 0;
    // Using <= gives a trailing line feed an empty last line, matching the line count
    // GetTextExtent used for the height.
    for (int iLine = 0; iStart <= s.size(); iLine++) {
        size_t iEnd = s.find_first_of(L"\r\n", iStart);
        if (iEnd == std::wstring::npos)
            iEnd = s.size();
        const int n = (int)(iEnd - iStart);
        const int y = iLine * m_iHeight;
        if (y >= iRows)
            break;
        int x = 0;
        if (!bOneLine && !(pParams->bFlags & RVT_TEXT_RENDER_PARAMS::TEXT_LEFT))
            x = std::max(0, iStride / 2 - (int)GetTextExtent(s.data() + iStart, n).cx / 2);
        GL_RenderLine(s.data() + iStart, n, pBits + (size_t)y * iStride + x, iStride, iStride - x, iRows - y);
        iStart = iEnd + 1;
    }
    return cov.Finish();
}

void CRVFont::GL_RenderLine(const wchar_t* pText, int iCount, uint8_t* pRow, int iStride, int iRoom, int iRows) const
{
    int x = 0;
    // Zero-width code points are skipped without advancing. The last glyph is clipped to the room
    // left, and x advances by full widths, so the loop ends once the row is used.
    for (int i = 0; i < iCount && x < iRoom; i++) {
        const int w = GlyphWidth((uint32_t)pText[i]);
        if (w <= 0)
            continue;
        DecodeGlyph((uint32_t)pText[i], pRow + x, iStride, std::min(w, iRoom - x), std::min(m_iHeight, iRows));
        x += w;
    }
}

void CRVFont::DecodeGlyph(uint32_t c, uint8_t* pBox, int iStride, int iBoxWidth, int iBoxRows) const
{
    const int w = GlyphWidth(c);
    if (w <= 0 || iBoxWidth <= 0 || iBoxRows <= 0)
        return;
    // In RLE4 the offset indexes the bitmap's bytes; in 2-bit mode it is a byte column repeated in
    // every bitmap row.
    const size_t iOffset = m_Table[c] >> 8;
    const size_t iSize = m_Bitmap.size();
    const uint8_t* pBitmap = m_Bitmap.data();
    if (m_iEncoding == ENCODING_RLE4) {
        // Runs of (byte >> 4) + 1 pixels at level byte & 15 (8 = full) fill
        // the w x height box row by row; a level above 8 wraps in 8 bits.
        const int iRows = std::min(iBoxRows, m_iHeight);
        int x = 0, y = 0;
        for (size_t i = iOffset; i < iSize && y < iRows; i++) {
            const int iRun = (pBitmap[i] >> 4) + 1;
            // Level 8 gives 2040 >> 3 = 255 and level 4 gives 127.
            const uint8_t iLevel = (uint8_t)(((pBitmap[i] & 0x0F) * 255) >> 3);
            for (int k = 0; k < iRun && y < iRows; k++) {
                // Pixels beyond the box are consumed but not written, so later runs stay aligned
                // with the glyph's rows.
                if (x < iBoxWidth)
                    pBox[(size_t)y * iStride + x] = iLevel;
                if (++x == w) {
                    x = 0;
                    y++;
                }
            }
        }
        return;
    }
    // Two bits a pixel, least significant first; glyph row r is in bitmap row r.
    if (iOffset >= (size_t)m_iStride)
        return;
    // Limited to the bytes left in the bitmap row at four pixels each. Rows are limited to
    // m_iRows, which Parse checked against the bitmap size.
    const int iCols = std::min(iBoxWidth, (int)(((size_t)m_iStride - iOffset) * 4));
    const int iLines = std::min(iBoxRows, std::min(m_iHeight, m_iRows));
    for (int y = 0; y < iLines; y++) {
        const uint8_t* pSrc = pBitmap + (size_t)y * m_iStride + iOffset;
        uint8_t* pDst = pBox + (size_t)y * iStride;
        for (int x = 0; x < iCols; x++)
            pDst[x] = (uint8_t)(((pSrc[x >> 2] >> ((x & 3) * 2)) & 3) * 85);
    }
}
