// The FreeType font server against FreeType itself: glyph coverage equals
// FreeType's own rendering of the same glyph at the same pixel size, below
// and above the 128-pixel switch from small bitmaps to the span rasteriser;
// a stroked glyph has the stroke colour around it and the fill colour inside;
// layout cuts with three '.' glyphs and breaks at spaces; files FreeType
// rejects give no server.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ft_fontserver.h"
#include "gl_es.h"
#include "scoped_temp_dir.h"

namespace {

const std::string kFonts = std::string(ZV_TESTDATA_DIR) + "/fonts/";
const char* const kFiles[] = {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "NotoMono-Regular.ttf"};

std::unique_ptr<CFT_FontServer> Server(const std::string& strFile)
{
    std::unique_ptr<CFT_FontServer> server(new CFT_FontServer);
    EXPECT_EQ(1, server->Init(CRVString((kFonts + strFile).c_str())));
    return server;
}

struct Bitmap
{
    std::vector<uint8_t> bits;
    int w = 0, h = 0, stride = 0, rows = 0, center = 0;
    int ok = 0;
    int At(int x, int y) const { return bits[(size_t)y * stride + x]; }
};

Bitmap Render(CFT_FontServer* pServer, const std::wstring& s, int iSize, int bStroke = 0,
    RVT_TEXT_RENDER_PARAMS params = RVT_TEXT_RENDER_PARAMS())
{
    Bitmap b;
    params.iSize = iSize;
    if (!params.iMaxWidth)
        params.iMaxWidth = 100000;
    b.ok = pServer->RenderBitmap(
        s.data(), (int)s.size(), &params, bStroke, &b.bits, &b.w, &b.h, &b.stride, &b.rows, &b.center);
    return b;
}

// FreeType's own glyph, scaled as the server scales (its pixel size is the
// line height of the face fitted by its bounding box) and placed as the
// server places it (left bearing, baseline at the pixels per em).
struct Reference
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Reference(const std::string& strPath)
    {
        EXPECT_EQ(0, FT_Init_FreeType(&lib));
        EXPECT_EQ(0, FT_New_Face(lib, strPath.c_str(), 0, &face));
    }
    ~Reference()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    // Coverage at (x, y) of a stride x rows canvas.
    std::vector<uint8_t> Glyph(wchar_t c, int iSize, int iStride, int iRows)
    {
        FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_BBOX, iSize * 64, iSize * 64, 0, 0};
        EXPECT_EQ(0, FT_Request_Size(face, &request));
        const int iHeight = (int)(face->size->metrics.height / 64);
        const int iBaseline = face->size->metrics.y_ppem;
        EXPECT_EQ(0, FT_Set_Pixel_Sizes(face, iHeight, iHeight));
        const bool bBitmap = iSize <= 128;
        EXPECT_EQ(0, FT_Load_Char(face, c, bBitmap ? FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_BITMAP));
        if (!bBitmap)
            EXPECT_EQ(0, FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL));
        const FT_GlyphSlot g = face->glyph;
        std::vector<uint8_t> out((size_t)iStride * iRows, 0);
        const int x0 = bBitmap ? std::max(g->bitmap_left, 0) : g->bitmap_left;
        // The span rasteriser puts the scanline from y to y + 1 above the
        // baseline at row baseline - y: one row below where FreeType's own
        // bitmap puts it.
        const int y0 = bBitmap ? std::max(iBaseline - g->bitmap_top, 0) : iBaseline - g->bitmap_top + 1;
        for (int r = 0; r < (int)g->bitmap.rows; r++) {
            for (int col = 0; col < (int)g->bitmap.width; col++) {
                const int x = x0 + col, y = y0 + r;
                if (x >= 0 && x < iStride && y >= 0 && y < iRows)
                    out[(size_t)y * iStride + x] = g->bitmap.buffer[r * g->bitmap.pitch + col];
            }
        }
        return out;
    }
};

TEST(FTFontServer, GlyphsAreFreeTypesOwnRendering)
{
    for (const char* pszFile : kFiles) {
        auto server = Server(pszFile);
        Reference ref(kFonts + pszFile);
        for (int iSize : {11, 64, 127, 128, 129, 199}) {
            for (wchar_t c : std::wstring(L"Ag@")) {
                SCOPED_TRACE(testing::Message() << pszFile << " size " << iSize << " char " << (char)c);
                Bitmap b = Render(server.get(), std::wstring(1, c), iSize);
                ASSERT_TRUE(b.ok);
                EXPECT_EQ(iSize, b.h);
                std::vector<uint8_t> expected = ref.Glyph(c, iSize, b.stride, b.rows);
                long iInk = 0;
                int iWorst = 0;
                for (size_t i = 0; i < expected.size(); i++) {
                    iInk += b.bits[i];
                    iWorst = std::max(iWorst, abs(b.bits[i] - expected[i]));
                }
                EXPECT_GT(iInk, 255L * iSize / 2);
                // Above 128 pixels the spans come from the rasteriser called
                // directly, which rounds a little differently.
                EXPECT_LE(iWorst, iSize <= 128 ? 1 : 6);
            }
        }
    }
}

TEST(FTFontServer, StrokedTextHasTheStrokeOutsideAndTheFillInside)
{
    auto server = Server("DejaVuSans.ttf");
    const int iSize = 48, iStroke = 3;
    Bitmap plain = Render(server.get(), L"H", iSize);
    RVT_TEXT_RENDER_PARAMS params;
    params.uColor = 0x0000FF;
    params.iStrokeWidth = iStroke;
    params.uStrokeColor = 0xFF0000;
    params.iStrokeAlpha = 255;
    Bitmap stroked = Render(server.get(), L"H", iSize, 1, params);
    ASSERT_TRUE(plain.ok);
    ASSERT_TRUE(stroked.ok);
    EXPECT_EQ(plain.w + 2 * iStroke, stroked.w);
    EXPECT_EQ(plain.h + 2 * iStroke, stroked.h);
    EXPECT_EQ(plain.center + iStroke, stroked.center);
    // Distance (in pixels, chessboard) from each plain pixel to the glyph.
    const auto distance = [&](int x, int y) {
        for (int d = 0; d <= 8; d++) {
            for (int dy = -d; dy <= d; dy++) {
                for (int dx = -d; dx <= d; dx++) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < plain.stride && py < plain.rows && plain.At(px, py) > 0)
                        return d;
                }
            }
        }
        return 9;
    };
    int iInside = 0, iRing = 0, iFar = 0;
    for (int y = 0; y < plain.rows; y++) {
        for (int x = 0; x < plain.stride; x++) {
            // Outlines go through the span rasteriser, one row below the
            // small bitmap of the plain rendering.
            if (y + iStroke + 1 >= stroked.rows)
                continue;
            const uint8_t* p = &stroked.bits[((size_t)(y + iStroke + 1) * stroked.stride + x + iStroke) * 4];
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const int d = distance(x, y);
            if (plain.At(x, y) == 255 && d == 0) {
                iInside++;
                EXPECT_LE(p[0], 5);
                EXPECT_GE(p[2], 250);
                EXPECT_EQ(255, p[3]);
            } else if (d >= 1 && d <= iStroke - 1) {
                // Stroke colour; corners of the round joins are a little
                // thinner.
                iRing++;
                EXPECT_GE(p[0], 230);
                EXPECT_LE(p[2], 5);
                EXPECT_EQ(p[0], p[3]);
            } else if (d >= iStroke + 2) {
                iFar++;
                EXPECT_EQ(0, p[3]);
            }
        }
    }
    EXPECT_GT(iInside, 100);
    EXPECT_GT(iRing, 100);
    EXPECT_GT(iFar, 100);
}

std::vector<RVT_GLYPH_MAP> Laid(CFT_FontServer* pServer, const std::wstring& s, RVT_TEXT_RENDER_PARAMS* pParams,
    std::vector<RVT_LINE_DESCRIPTOR>* pLines)
{
    std::vector<RVT_GLYPH_MAP> glyphs;
    if (!pServer->Layout(s.data(), (int)s.size(), pParams, &glyphs, pLines))
        pLines->clear();
    return glyphs;
}

TEST(FTFontServer, LayoutCutsWithDotsAndBreaksAtSpaces)
{
    auto server = Server("DejaVuSans.ttf");
    const int iSize = 20;
    const std::wstring sLong = L"the quick brown fox jumps over the lazy dog";
    const int g = server->GetTextExtent(iSize, sLong.data(), (int)sLong.size()).cx;
    const int m = server->GetTextExtent(iSize, L".", 1).cx;
    ASSERT_GT(m, 0);
    const struct
    {
        const char* pszName;
        int iWrap, iMaxWidth, iMaxLines, iMaxHeight;
        int iLines;      // -1: no result
        bool bEllipsis;  // the last line ends in three dots
    } cases[] = {
        {"fits", 0, g, 1, 20, 1, false},
        {"one line cut", 0, g / 2, 1, 20, 1, true},
        {"narrower than the dots", 0, 3 * m - 1, 1, 20, -1, false},
        {"never cut", 2, g / 2, 1, 20, 1, false},
        {"two lines, second cut", 1, g / 3, 2, 200, 2, true},
        {"room for all lines", 1, g / 3, 10, 200, 4, false},
        {"max height allows one line: cut", 1, g / 3, 10, 39, 1, true},
        {"max height limits the lines", 1, g / 3, 10, 60, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        RVT_TEXT_RENDER_PARAMS params;
        params.iSize = iSize;
        params.iWrapMode = c.iWrap;
        params.iMaxWidth = c.iMaxWidth;
        params.iMaxLines = c.iMaxLines;
        params.iMaxHeight = c.iMaxHeight;
        std::vector<RVT_LINE_DESCRIPTOR> lines;
        std::vector<RVT_GLYPH_MAP> glyphs = Laid(server.get(), sLong, &params, &lines);
        EXPECT_EQ(g, params.iMaxWidth);  // the natural width, on every path
        if (c.iLines < 0) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ((size_t)c.iLines, lines.size());
        int iGlyphs = 0;
        for (const auto& line : lines) {
            if (c.iWrap != 2)
                EXPECT_LE(line.iWidth, c.iMaxWidth);
            int iSum = 0;
            for (int i = line.iFirst; i < line.iFirst + line.iCount; i++)
                iSum += glyphs[i].iAdvance;
            EXPECT_EQ(iSum, line.iWidth);
            iGlyphs += line.iCount;
        }
        const RVT_LINE_DESCRIPTOR& last = lines.back();
        const bool bDots = last.iCount >= 3 && glyphs[last.iFirst + last.iCount - 1].iAdvance == m &&
            glyphs[last.iFirst + last.iCount - 2].iAdvance == m && glyphs[last.iFirst + last.iCount - 3].iAdvance == m;
        EXPECT_EQ(c.bEllipsis, bDots);
        // Lines after the first start with a word, not the space it broke at.
        for (size_t i = 1; i < lines.size(); i++)
            EXPECT_EQ(RVT_GLYPH_MAP::ORDINARY, glyphs[lines[i].iFirst].iClass);
        // A break comes after its space, so nothing is lost without a cut.
        if (!c.bEllipsis)
            EXPECT_EQ((int)sLong.size(), iGlyphs);
    }
    // Line feeds are places to break, not breaks.
    EXPECT_EQ(1, server->GetTextLines(iSize, 100000, 5, CRVString(L"ab\ncd")));
    EXPECT_EQ(1, server->GetTextLines(iSize, 10, 1, CRVString(sLong.c_str())));
    EXPECT_EQ(4, server->GetTextLines(iSize, g / 3, 10, CRVString(sLong.c_str())));
}

TEST(FTFontServer, MeasuringAndMissingCharacters)
{
    auto server = Server("DejaVuSans.ttf");
    const SIZE ab = server->GetTextExtent(20, L"ab", 2);
    const SIZE a = server->GetTextExtent(20, L"a", 1);
    const SIZE b = server->GetTextExtent(20, L"b", 1);
    EXPECT_EQ(20, ab.cy);
    EXPECT_GT(a.cx, 0);
    EXPECT_EQ(a.cx + b.cx, ab.cx);
    // Line ends without a glyph are skipped; other missing characters spoil
    // the whole text. DejaVu has no U+E000 (private use).
    EXPECT_EQ(ab.cx, server->GetTextExtent(20, L"a\nb", 3).cx);
    const SIZE missing = server->GetTextExtent(20, L"a\ue000b", 3);
    EXPECT_EQ(0, missing.cx);
    EXPECT_EQ(20, missing.cy);
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = 20;
    params.iMaxWidth = 1000;
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString(L"a\ue000b"), &params));
    EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString(L""), &params));
    // Memory bitmaps are for small text only.
    params.iSize = 128;
    EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString(L"ab"), &params));
    // Characters until the advances reach the width, one back.
    EXPECT_EQ(2, server->MaxCharsInLine(20, L"abcdef", 6, ab.cx + b.cx, 0, 0));
    EXPECT_EQ(6, server->MaxCharsInLine(20, L"abcdef", 6, 10000, 0, 0));
}

TEST(FTFontServer, MemoryBitmapSizesAndCentreLine)
{
    auto server = Server("LiberationSans-Regular.ttf");
    const RVT_SIZE_MAP* pMap = server->GetSizeMap(16);
    ASSERT_NE(nullptr, pMap);
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = 16;
    params.iWrapMode = RVT_TEXT_RENDER_PARAMS::WRAP_LINES;
    params.iMaxWidth = 60;
    params.iMaxLines = 3;
    params.iMaxHeight = 100;
    params.bFlags = RVT_TEXT_RENDER_PARAMS::TEXT_CENTER;
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    CGLDIB* pDIB = server->CreateGLDIB(CRVString(L"one two three four"), &params);
    ASSERT_NE(nullptr, pDIB);
    const int iLines = pDIB->ImageHeight() / 16;
    EXPECT_EQ(3, iLines);
    EXPECT_EQ(16 * iLines, pDIB->ImageHeight());
    EXPECT_LE(pDIB->ImageWidth(), 60);
    EXPECT_EQ(0, pDIB->TextureWidth() % 4);
    EXPECT_GE(pDIB->TextureHeight(), 16 * iLines + 1);
    EXPECT_EQ((pMap->iYPpem / 2 + (iLines - 1) * 16 + iLines * 16 / 2) / 2, pDIB->TextCenterLine());
    EXPECT_NE(0, pDIB->Flags() & CGLDIB::GLDIB_ALPHA);
    // Every line has ink.
    for (int i = 0; i < iLines; i++) {
        int iInk = 0;
        for (int y = i * 16; y < (i + 1) * 16; y++)
            for (int x = 0; x < pDIB->TextureWidth(); x++)
                iInk += pDIB->Image()[y * pDIB->TextureWidth() + x] != 0;
        EXPECT_GT(iInk, 20) << "line " << i;
    }
    pDIB->Release();
}

// The main window asks for a server for the file it has; files FreeType does
// not take give none, with a log line, and it keeps the fonts it has.
TEST(FTFontServer, FilesFreeTypeRejectsGiveNoServer)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::ifstream in(kFonts + "DejaVuSans.ttf", std::ios::binary);
    std::string strTtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct
    {
        const char* pszName;
        std::string strContent;
        bool bWrite, bServer;
    } cases[] = {
        {"a real font", strTtf, true, true},
        {"missing", "", false, false},
        {"empty", "", true, false},
        {"not a font", std::string(5000, 'x'), true, false},
        {"first 100 bytes of a font", strTtf.substr(0, 100), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPath = dir / "font.ttf";
        ::remove(strPath.c_str());
        if (c.bWrite)
            std::ofstream(strPath, std::ios::binary) << c.strContent;
        std::unique_ptr<CFontServer> server(CFontServer::CreateFTFontServer(CRVString(strPath.c_str())));
        EXPECT_EQ(c.bServer, server != nullptr);
        if (server) {
            EXPECT_EQ(FONTSERVER_TYPE_FT, server->ServerType());
            EXPECT_TRUE(server->HasInit(CRVString(strPath.c_str())));
            EXPECT_FALSE(server->HasInit(CRVString("/elsewhere.ttf")));
        }
    }
}

// A server pointed at another file measures with it; one pointed at a file
// that is gone measures and draws nothing, and does not crash.
TEST(FTFontServer, ChangingThePathChangesTheFont)
{
    auto server = Server("DejaVuSans.ttf");
    const int iDejaVu = server->GetTextExtent(20, L"iiii", 4).cx;
    ASSERT_EQ(1, server->Init(CRVString((kFonts + "NotoMono-Regular.ttf").c_str())));
    const int iMono = server->GetTextExtent(20, L"iiii", 4).cx;
    EXPECT_GT(iDejaVu, 0);
    EXPECT_GT(iMono, 0);
    EXPECT_NE(iDejaVu, iMono);
    ASSERT_EQ(1, server->Init(CRVString("/nonexistent/font.ttf")));
    EXPECT_EQ(0, server->GetTextExtent(20, L"iiii", 4).cx);
    EXPECT_FALSE(Render(server.get(), L"iiii", 20).ok);
}

}  // namespace
