// CRVFont: one pixel height of the controller's own bitmap fonts.
//
// A record holds, for every 16-bit code point, an advance (which is also the
// glyph's box width, 0 = no glyph) and where the glyph's coverage starts in
// the record's bitmap. Coverage is kept either as 2 bits per pixel, one
// bitmap row per glyph row, or as run-length coded 4-bit levels that fill the
// glyph's width x height box row by row.
//
// Records come from a file the controller sent: Parse checks the header and
// sizes, and drawing checks every glyph read against the bitmap, so a damaged
// record draws less, never outside its buffers.
#pragma once

#include "rvstring.h"
#include "rvtypes.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

class CGLDIB;
struct RVT_TEXT_RENDER_PARAMS;

class CRVFont
{
public:
    enum {
        GLYPHS = 65535,            // code points 0 .. 65534
        HEADER_BYTES = 16,         // height, encoding, stride, rows
        TABLE_BYTES = GLYPHS * 4,  // one uint32 per code point
        ENCODING_RLE4 = 1,         // any other value: 2 bits per pixel
        MAX_HEIGHT = 255,          // no text is drawn taller
        MIN_RECORD = HEADER_BYTES + TABLE_BYTES,
    };

    // A record of iBytes bytes (after its length word); null when the header
    // is out of range or the bitmap it claims is not there.
    static CRVFont* Parse(const uint8_t* pRecord, size_t iBytes);

    int Height() const { return m_iHeight; }
    int Encoding() const { return m_iEncoding; }
    // Advance and box width of a code point; 0 when the font has no glyph.
    int GlyphWidth(uint32_t c) const { return c < GLYPHS ? (int)(m_Table[c] & 0xFF) : 0; }

    // Widest line and lines x height; lines are ended by U+000A, whose own
    // width counts toward the line it starts. Empty: 0 wide, one line high.
    SIZE GetTextExtent(const wchar_t* pText, int iCount) const;
    // How many characters fit in iWidth: the first U+000A or U+000D when
    // bStopAtNewline is set; else where the widths first exceed iWidth, moved
    // back to a space, comma, hyphen or slash within iLookBack characters.
    int MaxCharsInLine(const wchar_t* pText, int iCount, int iWidth, int iLookBack, int bStopAtNewline) const;
    // The text as it will be drawn: broken into lines or cut with "..." so it
    // fits the params' width.
    std::wstring Layout(const wchar_t* pText, int iCount, const RVT_TEXT_RENDER_PARAMS& params) const;
    // The text laid out and drawn as coverage (a texture, or memory when the
    // params ask); null when it measures less than 1 pixel either way.
    CGLDIB* CreateGLTexture(const CRVString& sText, const RVT_TEXT_RENDER_PARAMS* pParams) const;
    // Draws one line's glyphs from pRow (the line's top left) to the right:
    // iStride bytes from row to row, iRoom columns and iRows rows available.
    void GL_RenderLine(const wchar_t* pText, int iCount, uint8_t* pRow, int iStride, int iRoom, int iRows) const;
    // One glyph's coverage, 0..255, into a box of GlyphWidth x Height bytes at
    // pBox with iStride bytes per row; pixels outside the box are not drawn.
    void DecodeGlyph(uint32_t c, uint8_t* pBox, int iStride, int iBoxWidth, int iBoxRows) const;

private:
    CRVFont() = default;

    int m_iHeight = 0;
    int m_iEncoding = 0;
    int m_iStride = 0;
    int m_iRows = 0;
    std::vector<uint32_t> m_Table;
    std::vector<uint8_t> m_Bitmap;
};
