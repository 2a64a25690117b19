// The own bitmap font server: files made by the simulated controller's
// encoder from a real TrueType font load and draw FreeType's glyphs (within
// the 2-bit and 4-bit quantisation); sizes, measuring, line breaking and the
// ellipsis follow the font list; damaged files fail to load before they can
// make the viewer allocate what they claim, and damaged glyph data draws
// nothing outside its box.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RVFontServer.h"
#include "gl_es.h"
#include "scoped_temp_dir.h"
#include "sim_bitmapfont.h"

namespace {

// Tests CRVFontServer and CRVFont using font files made two ways: SimEncodeBitmapFont encodes a
// TrueType font, and MakeFile with MakeRecord assembles files by hand so every header field and
// glyph entry can be set to any value. A hand-made file is a face name with its length word, two
// zero words, the record count, the inflated and compressed sizes, then a zlib stream of records,
// each preceded by its length. A record is height, encoding, stride and rows, a table of
// CRVFont::GLYPHS words, then bitmap bytes. The tests compare decoded glyphs with FreeType's
// rendering and check size choice, measuring, line breaking, layout, drawing into GL DIBs,
// rejection of damaged data and loading from the font directory.
const std::string kDejaVu = std::string(ZV_TESTDATA_DIR) + "/fonts/DejaVuSans.ttf";

// Writes the lowest byte first, so every word in these files is little-endian.
void Put32(std::vector<uint8_t>* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p->push_back((uint8_t)(v >> (8 * i)));
}

// A record by hand: every glyph in `widths` gets its width and offset.
struct Glyph
{
    wchar_t c;
    int iWidth;
    uint32_t uOffset;
};
std::vector<uint8_t> MakeRecord(int iHeight, int iEncoding, int iStride, int iRows, const std::vector<Glyph>& glyphs,
    const std::vector<uint8_t>& bitmap)
{
    std::vector<uint8_t> rec;
    Put32(&rec, (uint32_t)iHeight);
    Put32(&rec, (uint32_t)iEncoding);
    Put32(&rec, (uint32_t)iStride);
    Put32(&rec, (uint32_t)iRows);
    // One word per character code, all zero, so any character not listed has width 0 and offset 0.
    std::vector<uint32_t> table(CRVFont::GLYPHS, 0);
    for (const Glyph& g : glyphs)
        table[g.c] = (uint32_t)g.iWidth | (g.uOffset << 8);
    for (uint32_t v : table)
        Put32(&rec, v);
    rec.insert(rec.end(), bitmap.begin(), bitmap.end());
    return rec;
}

// A file around records: header values as given, so tests can lie in them.
struct FileHeader
{
    int32_t iCount = -1;         // -1: the number of records
    int64_t iUncompressed = -1;  // -1: the real size
    int64_t iCompressed = -1;    // -1: the real size
    std::string strFace = "Arial";
};
std::vector<uint8_t> MakeFile(const std::vector<std::vector<uint8_t>>& records, const FileHeader& h = FileHeader())
{
    std::vector<uint8_t> block;
    for (const auto& r : records) {
        Put32(&block, (uint32_t)r.size());
        block.insert(block.end(), r.begin(), r.end());
    }
    // compressBound gives the largest possible compressed size; compress2 then sets n to the real
    // size, and the buffer is trimmed to it.
    uLongf n = compressBound(block.size());
    std::vector<uint8_t> packed(n);
    EXPECT_EQ(Z_OK, compress2(packed.data(), &n, block.data(), block.size(), 6));
    packed.resize(n);
    std::vector<uint8_t> out;
    Put32(&out, (uint32_t)h.strFace.size());
    out.insert(out.end(), h.strFace.begin(), h.strFace.end());
    Put32(&out, 0);
    Put32(&out, 0);
    // A negative field means the real value; any other value is written as given, which lets a
    // test put a false count or size into the header.
    Put32(&out, (uint32_t)(h.iCount >= 0 ? h.iCount : (int32_t)records.size()));
    Put32(&out, (uint32_t)(h.iUncompressed >= 0 ? h.iUncompressed : (int64_t)block.size()));
    Put32(&out, (uint32_t)(h.iCompressed >= 0 ? h.iCompressed : (int64_t)packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// Every glyph 10 pixels wide, full coverage, 2 bits a pixel.
std::vector<uint8_t> MonoRecord(int iHeight)
{
    std::vector<Glyph> glyphs;
    for (wchar_t c = 0x20; c < 0x7F; c++)
        glyphs.push_back({c, 10, 0});
    glyphs.push_back({L'\n', 0, 0});
    // Encoding 0 with a stride of 3 bytes gives 12 two-bit pixels per row, enough for the 10-pixel
    // glyphs; every glyph uses offset 0, so all of them share the one block of 0xFF rows.
    return MakeRecord(iHeight, 0, 3, iHeight, glyphs, std::vector<uint8_t>((size_t)3 * iHeight, 0xFF));
}

std::unique_ptr<CRVFontServer> Load(const std::vector<uint8_t>& file)
{
    std::unique_ptr<CRVFontServer> server(new CRVFontServer);
    // The return value is ignored, so a file that fails to load still gives a server, with
    // FontCount 0; flag 0 asks for no expected-file check.
    server->LoadFontImage(file.data(), file.size(), 0);
    return server;
}

std::wstring Layout(CRVFontServer* pServer, const std::wstring& s, int iWrap, int iMaxWidth, int iMaxLines)
{
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = 16;
    params.iWrapMode = iWrap;
    params.iMaxWidth = iMaxWidth;
    params.iMaxLines = iMaxLines;
    // The font is the one SizeIndexOf picks for size 16; the other fields come from the caller.
    return pServer->FontAt(pServer->SizeIndexOf(16))->Layout(s.data(), (int)s.size(), params);
}

// FreeType's own rendering of one glyph, placed in its box the way a record
// of that height places it.
std::vector<int> FreeTypeBox(FT_Face face, wchar_t c, int iWidth, int iHeight, const SimBitmapFontPlacement& place)
{
    std::vector<int> box((size_t)iWidth * iHeight, 0);
    // The pixel size and baseline come from the placement worked out for this record height, not
    // from the height itself, so the box matches the encoder's layout.
    EXPECT_EQ(0, FT_Set_Pixel_Sizes(face, 0, place.iPixelSize));
    EXPECT_EQ(0, FT_Load_Char(face, c, FT_LOAD_RENDER));
    const FT_GlyphSlot g = face->glyph;
    // The advance is in 26.6 fixed point, and adding 32 before shifting by 6 rounds to the nearest
    // pixel: 704 gives (704 + 32) >> 6 = 11.
    EXPECT_EQ(iWidth, (int)((g->advance.x + 32) >> 6));
    for (int r = 0; r < (int)g->bitmap.rows; r++) {
        for (int col = 0; col < (int)g->bitmap.width; col++) {
            // Rows are placed from the baseline down by bitmap_top, and pixels that fall outside
            // the box are dropped, as the record's box would clip them.
            const int x = g->bitmap_left + col, y = place.iBaseline - g->bitmap_top + r;
            if (x >= 0 && x < iWidth && y >= 0 && y < iHeight)
                box[(size_t)y * iWidth + x] = g->bitmap.buffer[r * g->bitmap.pitch + col];
        }
    }
    return box;
}

TEST(RVFontServer, EncodedFontDrawsFreeTypesGlyphs)
{
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(0, FT_Init_FreeType(&lib));
    ASSERT_EQ(0, FT_New_Face(lib, kDejaVu.c_str(), 0, &face));
    const struct
    {
        int bRunLength;
        int iTolerance;  // half a quantisation step, rounded up
    } encodings[] = {{0, 43}, {1, 17}};
    for (const auto& enc : encodings) {
        SimBitmapFontOptions options;
        options.bRunLength = enc.bRunLength;
        // Three heights give three fonts, which the count check below relies on.
        options.heights = {11, 16, 32};
        std::vector<uint8_t> file;
        std::string strError;
        ASSERT_TRUE(SimEncodeBitmapFont(kDejaVu, options, &file, &strError)) << strError;
        auto server = Load(file);
        ASSERT_EQ(3, server->FontCount());
        for (int i = 0; i < server->FontCount(); i++) {
            const CRVFont* pFont = server->FontAt(i);
            SimBitmapFontPlacement place;
            ASSERT_TRUE(SimBitmapFontPlace(kDejaVu, pFont->Height(), &place));
            for (wchar_t c : std::wstring(L"AgW@\u00e9%")) {
                SCOPED_TRACE(testing::Message()
                    << "encoding " << enc.bRunLength << " height " << pFont->Height() << " char " << (char)c);
                const int w = pFont->GlyphWidth(c);
                const int h = pFont->Height();
                ASSERT_GT(w, 0);
                std::vector<int> expected = FreeTypeBox(face, c, w, h, place);
                // Drawn one column in, with a guard column each side.
                const int iStride = w + 2;
                std::vector<uint8_t> drawn((size_t)iStride * h, 0);
                pFont->DecodeGlyph(c, drawn.data() + 1, iStride, w, h);
                int iInk = 0, iWorst = 0;
                for (int y = 0; y < h; y++) {
                    EXPECT_EQ(0, drawn[(size_t)y * iStride]);
                    EXPECT_EQ(0, drawn[(size_t)y * iStride + w + 1]);
                    for (int x = 0; x < w; x++) {
                        const int d = drawn[(size_t)y * iStride + 1 + x];
                        iInk += d;
                        iWorst = std::max(iWorst, abs(d - expected[(size_t)y * w + x]));
                    }
                }
                // Total ink above 765 keeps a blank glyph from passing just because FreeType's
                // glyph is faint.
                EXPECT_GT(iInk, 255 * 3);
                EXPECT_LE(iWorst, enc.iTolerance);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(RVFontServer, SizesComeFromTheFontList)
{
    auto server = Load(MakeFile({MonoRecord(12), MonoRecord(16), MonoRecord(20)}));
    ASSERT_EQ(3, server->FontCount());
    const struct
    {
        int iSize, iClosest, iIndex;
    } cases[] = {{15, 12, 0}, {16, 16, 1}, {10, 12, 0}, {30, 20, 2}, {19, 16, 1}, {-5, 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iSize);
        EXPECT_EQ(c.iClosest, server->ClosestHeight(c.iSize));
        EXPECT_EQ(c.iIndex, server->SizeIndexOf(c.iSize));
    }
    EXPECT_EQ(16, server->FontSizeAtIndex(1));
    // An index past the end, or a negative one, gives size 0.
    EXPECT_EQ(0, server->FontSizeAtIndex(3));
    EXPECT_EQ(0, server->FontSizeAtIndex(-1));
    // Measuring clamps to 11..199 first, then takes the closest font.
    const struct
    {
        int iSize;
        const wchar_t* psz;
        int cx, cy;
    } extents[] = {
        {16, L"abc", 30, 16},
        {5, L"abc", 30, 12},
        {500, L"ab\ncdef", 40, 40},
        {16, L"", 0, 16},
    };
    for (const auto& e : extents) {
        SCOPED_TRACE(testing::Message() << e.iSize << " " << e.psz);
        // Each glyph is 10 wide: size 5 clamps to 11 and takes the 12 font, so "abc" is 30 by 12;
        // size 500 clamps to 199 and takes the 20 font, so two lines whose widest has four
        // characters are 40 by 40; empty text still has one line's height.
        SIZE size = server->GetTextExtent(e.iSize, e.psz, (int)wcslen(e.psz));
        EXPECT_EQ(e.cx, size.cx);
        EXPECT_EQ(e.cy, size.cy);
    }
}

TEST(RVFontServer, MaxCharsInLineBreaksAtSpacesAndPunctuation)
{
    auto server = Load(MakeFile({MonoRecord(16)}));
    const struct
    {
        const wchar_t* psz;
        int iWidth, iLookBack, bStop, iExpect;
    } cases[] = {
        {L"hello world", 200, 8, 1, 11},   // everything fits
        {L"hello world", 80, 8, 1, 5},     // back to the space
        {L"hello,world", 80, 8, 1, 5},     // back to the comma
        {L"a-b/cdefgh", 75, 8, 1, 3},      // the nearest of hyphen and slash
        {L"abcdefghijkl", 100, 8, 1, 10},  // 8 searched, none: where it overflowed
        {L"abcdefghijkl", 50, 8, 1, 4},    // fewer than 8 to search: one before
        {L"abcdefghijkl", 50, 0, 0, 4},    // no look-back: one before
        {L"abc\ndefgh", 200, 8, 1, 3},     // stops at the line feed
        {L"abc\rdefgh", 200, 8, 1, 3},     // and at a carriage return
        {L"abc\ndefgh", 200, 8, 0, 9},     // unless told not to
        {L"abcdef", 5, 8, 1, 0},           // not even one character fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.psz << " in " << c.iWidth);
        // With 10-pixel glyphs, a width of 80 fits 8 characters of "hello world"; the look-back
        // then moves the break to the space at index 5.
        EXPECT_EQ(c.iExpect, server->MaxCharsInLine(16, c.psz, (int)wcslen(c.psz), c.iWidth, c.iLookBack, c.bStop));
    }
}

TEST(RVFontServer, LayoutWrapsAndEllipsises)
{
    auto server = Load(MakeFile({MonoRecord(16)}));
    const std::wstring sLong = L"the quick brown fox jumps over the lazy dog";
    const struct
    {
        const char* pszName;
        std::wstring sText;
        int iWrap, iMaxWidth, iMaxLines;
        // As the cases show, mode 2 returns the text whole however wide it is, while mode 1 splits
        // it at line feeds and adds an ellipsis to the last allowed line.
        std::wstring sExpect;
    } cases[] = {
        {"fits", L"short", 0, 100, 1, L"short"},
        {"one line cut", L"ABCDEFGHIJ", 0, 60, 1, L"AB..."},
        {"never cut", sLong, 2, 60, 1, sLong},
        {"two lines, second cut", sLong, 1, 100, 2, L"the quick\nbrown ..."},
        {"back to the space", L"ab cd ef", 1, 50, 5, L"ab\ncd ef"},
        {"spaces after a break go", L"abcd    efgh", 1, 50, 3, L"abcd\nefgh"},
        {"hyphen starts the next line", L"abc-defghi", 1, 50, 3, L"abc\n-def\nghi"},
        {"one line allowed", sLong, 1, 60, 1, L"th..."},
        {"a line feed breaks", L"ab\ncdefghijkl", 1, 80, 3, L"ab\ncdefghij\nkl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.sExpect, Layout(server.get(), c.sText, c.iWrap, c.iMaxWidth, c.iMaxLines));
    }
}

struct DIBRelease
{
    // The DIB is freed through its own Release, so the unique_ptr is given this deleter in place
    // of delete.
    void operator()(CGLDIB* p) const { p->Release(); }
};
typedef std::unique_ptr<CGLDIB, DIBRelease> DIBPtr;

// Inked columns of one row, as [first, last + 1).
std::pair<int, int> InkSpan(CGLDIB* pDIB, int y)
{
    // The texture holds one byte per pixel and each row is TextureWidth bytes long; a row without
    // ink gives (-1, -1).
    const uint8_t* pRow = pDIB->Image() + (size_t)y * pDIB->TextureWidth();
    int iFirst = -1, iEnd = -1;
    for (int x = 0; x < pDIB->TextureWidth(); x++) {
        if (pRow[x]) {
            if (iFirst < 0)
                iFirst = x;
            iEnd = x + 1;
        }
    }
    return {iFirst, iEnd};
}

TEST(RVFontServer, LinesAreCentredOrLeftAligned)
{
    auto server = Load(MakeFile({MonoRecord(16)}));
    const struct
    {
        const char* pszName;
        const wchar_t* psz;
        uint8_t bFlags;
        int iWidth, iHeight, iTexWidth, iTexHeight;
        std::pair<int, int> line0, line1;  // ink of the rows at 0 and 16
    } cases[] = {
        // Stride (40 + 2 rounded up) = 44: lines centred on column 22.
        {"centred", L"abcd\nef", 0, 40, 32, 44, 36, {2, 42}, {12, 32}},
        {"left", L"abcd\nef", RVT_TEXT_RENDER_PARAMS::TEXT_LEFT, 40, 32, 44, 36, {0, 40}, {0, 20}},
        // One line is drawn from the left edge whatever the flags say.
        {"one line", L"abc", 0, 30, 16, 32, 20, {0, 30}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        RVT_TEXT_RENDER_PARAMS params;
        params.iSize = 16;
        params.bFlags = c.bFlags;
        // Mode 2 with a width of 1000 means only the line feed in the text splits lines.
        params.iWrapMode = 2;
        params.iMaxWidth = 1000;
        params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
        DIBPtr dib(server->CreateGLDIB(CRVString(c.psz), &params));
        ASSERT_NE(nullptr, dib);
        EXPECT_EQ(c.iWidth, dib->ImageWidth());
        EXPECT_EQ(c.iHeight, dib->ImageHeight());
        EXPECT_EQ(c.iTexWidth, dib->TextureWidth());
        EXPECT_EQ(c.iTexHeight, dib->TextureHeight());
        // The text centre line is half the image height: 16 for two lines, 8 for one.
        EXPECT_EQ(c.iHeight / 2, dib->TextCenterLine());
        EXPECT_EQ(c.line0, InkSpan(dib.get(), 0));
        EXPECT_EQ(c.line1, InkSpan(dib.get(), 16));
        // The row just below the image lies in the texture's padding, which must stay blank.
        EXPECT_EQ(std::make_pair(-1, -1), InkSpan(dib.get(), c.iHeight));
    }
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = 16;
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    // Empty text gives no DIB.
    EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString(""), &params));
    // Characters without glyphs measure 0 wide: nothing to draw.
    EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString(L"\u4e00\u4e01"), &params));
}

// Glyph data that points past the bitmap, or runs that go past the glyph's
// box, draw what is there and nothing outside the box (AddressSanitizer
// watches the reads).
TEST(RVFontServer, DamagedGlyphDataStaysInsideItsBox)
{
    const struct
    {
        const char* pszName;
        int iEncoding, iStride, iRows;
        uint32_t uOffset;
        std::vector<uint8_t> bitmap;
        int iInkA;  // pixels of 'A' (6 x 4 box) inked
    } cases[] = {
        {"2-bit offset past the row", 0, 2, 4, 2, std::vector<uint8_t>(8, 0xFF), 0},
        {"2-bit offset past the bitmap", 0, 2, 4, 0xFFFFFF, std::vector<uint8_t>(8, 0xFF), 0},
        {"2-bit glyph wider than the row", 0, 1, 4, 0, std::vector<uint8_t>(4, 0xFF), 16},
        {"2-bit rows fewer than the height", 0, 2, 2, 0, std::vector<uint8_t>(4, 0xFF), 12},
        {"runs past the box", 1, 4, 1, 0, {0xF8, 0xF8, 0xF8, 0xF8}, 24},
        {"runs cut short by the bitmap", 1, 1, 1, 0, {0x48}, 5},
        {"run offset past the bitmap", 1, 1, 1, 0xFFFFFF, {0xF8}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<uint8_t> rec =
            MakeRecord(4, c.iEncoding, c.iStride, c.iRows, {{L'A', 6, c.uOffset}, {L'B', 6, 0}}, c.bitmap);
        std::unique_ptr<CRVFont> font(CRVFont::Parse(rec.data(), rec.size()));
        ASSERT_NE(nullptr, font);
        // 'A' in the middle of a 14 x 12 canvas: everything around stays 0.
        std::vector<uint8_t> canvas(14 * 12, 0);
        // The glyph is drawn at (4, 4) on a canvas 14 bytes wide, so its box covers columns 4 to 9
        // and rows 4 to 7.
        font->DecodeGlyph(L'A', canvas.data() + 4 * 14 + 4, 14, 6, 4);
        int iInside = 0, iOutside = 0;
        for (int y = 0; y < 12; y++) {
            for (int x = 0; x < 14; x++) {
                const bool bBox = x >= 4 && x < 10 && y >= 4 && y < 8;
                (bBox ? iInside : iOutside) += canvas[y * 14 + x] != 0;
            }
        }
        EXPECT_EQ(c.iInkA, iInside);
        EXPECT_EQ(0, iOutside);
        // A line keeps to the room it is given: "B" is cut at column 10.
        std::vector<uint8_t> line(16 * 4, 0);
        // The two glyphs need 12 columns but only 10 are given, so 'B' gets columns 6 to 9, and
        // columns 10 to 15 of the 16-wide buffer must stay 0.
        font->GL_RenderLine(L"AB", 2, line.data(), 16, 10, 4);
        for (int y = 0; y < 4; y++) {
            for (int x = 10; x < 16; x++)
                EXPECT_EQ(0, line[y * 16 + x]) << x << "," << y;
        }
    }
}

TEST(RVFontServer, DamagedFilesDoNotLoad)
{
    const std::vector<uint8_t> good = MakeFile({MonoRecord(12), MonoRecord(16)});
    // The size of the inflated block: each record plus its 4-byte length word.
    const size_t iBlock = (4 + MonoRecord(12).size()) + (4 + MonoRecord(16).size());
    const auto header = [](int32_t n, int64_t u, int64_t c) {
        FileHeader h;
        h.iCount = n;
        h.iUncompressed = u;
        h.iCompressed = c;
        return h;
    };
    const auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    std::vector<uint8_t> junk = good;
    // The header is 4 + 5 bytes for "Arial" plus five words, 29 bytes in all, so only the zlib
    // stream is garbled.
    for (size_t i = 29; i < junk.size(); i++)
        junk[i] ^= 0x5A;
    std::vector<uint8_t> longName = good;
    longName[3] = 0x7F;  // the face name's count word claims 2 GB
    const struct
    {
        const char* pszName;
        std::vector<uint8_t> file;
    } cases[] = {
        {"header cut short", cut(good, 20)},
        {"stream cut short", cut(good, good.size() - 10)},
        {"stream not zlib", junk},
        {"face name longer than the file", longName},
        {"claims a shorter stream", MakeFile({MonoRecord(12), MonoRecord(16)}, header(-1, -1, 20))},
        {"inflates past its claim", MakeFile({MonoRecord(12), MonoRecord(16)}, header(-1, (int64_t)iBlock - 1, -1))},
        {"inflates short of its claim", MakeFile({MonoRecord(12)}, header(-1, (int64_t)iBlock, -1))},
        {"10^9 fonts", MakeFile({MonoRecord(12)}, header(1000000000, -1, -1))},
        {"no fonts", MakeFile({MonoRecord(12)}, header(0, -1, -1))},
        {"inflated size above its limit", MakeFile({MonoRecord(12)}, header(-1, 40000001, -1))},
        {"compressed size above its limit", MakeFile({MonoRecord(12)}, header(-1, -1, 20000001))},
        {"more than zlib can inflate", MakeFile({MonoRecord(12)}, header(-1, 39000000, -1))},
        {"height 0", MakeFile({MakeRecord(0, 0, 1, 1, {{L'A', 4, 0}}, {0xFF})})},
        {"height 65535", MakeFile({MakeRecord(65535, 0, 1, 1, {{L'A', 4, 0}}, {0xFF})})},
        {"bitmap larger than the record", MakeFile({MakeRecord(16, 0, 1000, 1000, {{L'A', 4, 0}}, {0xFF})})},
        {"negative rows", MakeFile({MakeRecord(16, 0, -1, -1, {{L'A', 4, 0}}, {0xFF})})},
        {"record shorter than its table", MakeFile({std::vector<uint8_t>(100, 1)}, header(-1, -1, -1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto server = Load(c.file);
        EXPECT_EQ(0, server->FontCount());
        // A new server returns 0 from LoadFontImage for each damaged file, as well as holding no
        // fonts.
        EXPECT_EQ(0, CRVFontServer().LoadFontImage(c.file.data(), c.file.size(), 0));
    }
    // The unchanged file loads (so each case above fails for its own fault).
    CRVFontServer ok;
    // The same file without changes returns 1 and loads both of its fonts.
    EXPECT_EQ(1, ok.LoadFontImage(good.data(), good.size(), 0));
    EXPECT_EQ(2, ok.FontCount());
}

TEST(RVFontServer, CheckedLoadWantsTheExpectedFile)
{
    const std::vector<uint8_t> file = MakeFile({MonoRecord(12)});
    const struct
    {
        const char* pszName;
        int64_t iLength;
        const char* pszFace;
        int iExpect;
    } cases[] = {
        {"any length, same face", -1, "ARIAL", 1},
        {"length and face", (int64_t)file.size(), "arial", 1},
        {"other length", (int64_t)file.size() + 1, "Arial", 0},
        {"other face", -1, "Helvetica", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CRVFontServer server;
        server.SetExpected(c.iLength, CRVString(c.pszFace));
        EXPECT_EQ(c.iExpect, server.LoadFontImage(file.data(), file.size(), 1));
        // Unchecked, anything well formed loads.
        EXPECT_EQ(1, server.LoadFontImage(file.data(), file.size(), 0));
    }
}

// The main window makes the server from ZVIEWER.FONT in the font directory;
// a file that does not load gives no server (the main window keeps the
// system's fonts).
TEST(RVFontServer, ServerComesFromTheFontDirectory)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    // The font directory is global and is set back to empty at the end, so other tests do not see
    // the temporary directory.
    CFontServer::SetFontDirectory(CRVString(dir.path().c_str()));
    std::vector<uint8_t> encoded;
    std::string strError;
    SimBitmapFontOptions options;
    options.bRunLength = 1;
    ASSERT_TRUE(SimEncodeBitmapFont(kDejaVu, options, &encoded, &strError)) << strError;
    const struct
    {
        const char* pszName;
        std::vector<uint8_t> file;
        bool bWrite;
        int iFonts;  // -1: no server
    } cases[] = {
        {"no file", {}, false, -1},
        {"empty file", {}, true, -1},
        {"encoded file", encoded, true, 3},
        {"truncated file", std::vector<uint8_t>(encoded.begin(), encoded.begin() + encoded.size() / 2), true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = dir / "ZVIEWER.FONT";
        ::remove(strPath.c_str());
        if (c.bWrite)
            std::ofstream(strPath, std::ios::binary).write((const char*)c.file.data(), (std::streamsize)c.file.size());
        std::unique_ptr<CFontServer> server(CFontServer::CreateBitmapFontServer());
        if (c.iFonts < 0) {
            EXPECT_EQ(nullptr, server);
            continue;
        }
        ASSERT_NE(nullptr, server);
        EXPECT_EQ(c.iFonts, static_cast<CRVFontServer*>(server.get())->FontCount());
        // 17 picks 16 under the largest-not-above rule, which holds only if the default options
        // include height 16.
        EXPECT_EQ(16, server->ClosestHeight(17));
        EXPECT_GT(server->GetTextExtent(16, CRVString("Hello")).cx, 20);
    }
    // Restores the empty font directory.
    CFontServer::SetFontDirectory(CRVString(""));
}

}  // namespace
