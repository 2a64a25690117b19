// CFT_FontServer: the font server for a TrueType/OpenType file the
// controller supplies, drawn with FreeType.
//
// Glyphs come from FreeType's cache manager (one face, four sizes, 1 MiB):
// the character-map cache finds glyph indices, the small-bitmap cache holds
// rendered glyphs up to 128 pixels and advances for layout up to 127, the
// outline cache the outlines above that and for strokes. Each pixel size has
// a size map (line height, baseline, descent) made once from the face
// scaled so its bounding box fits the size.
//
// Text is laid out into lines with an ellipsis of three '.' glyphs, drawn
// as coverage, or with an outline stroke in two passes (stroke, then fill)
// into premultiplied RGBA.
//
// FreeType's caches are not thread-safe: measuring threads and the drawing
// thread take the server's lock around every use.
#pragma once

#include "FontServer.h"
#include "rvcritical.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include <stdint.h>

#include <vector>

// Metrics of one pixel size.
struct RVT_SIZE_MAP
{
    int iLineHeight = 0;  // the scaled face's height, in pixels
    int iYPpem = 0;       // pixels per em, used as the baseline's row
    int iDescent = 0;     // below the baseline, in pixels
    bool bValid = false;
};

// One glyph of a laid-out text.
struct RVT_GLYPH_MAP
{
    enum { ORDINARY = 0, SPACE = 1, LINE_END = 2 };
    FT_UInt uIndex = 0;
    int iAdvance = 0;
    int iClass = ORDINARY;
};

struct RVT_LINE_DESCRIPTOR
{
    int iFirst = 0;  // index of its first glyph map entry
    int iCount = 0;
    int iWidth = 0;
};

// Where the span callbacks draw: a 32-bit (RGBA bytes) or 8-bit buffer.
struct RVT_RENDER_OUTPUT
{
    uint8_t* pBits = nullptr;  // row 0, column 0
    int iStride = 0;           // pixels from row to row
    int iRows = 0;
    int iBaseline = 0;  // the row of y = 0 in outline coordinates
    int iPenX = 0;
    uint32_t uColor = 0;   // 0xRRGGBB: fill
    uint32_t uColor2 = 0;  // 0xRRGGBB: stroke
    int iAlpha = 0;        // stroke alpha
};

class CFT_FontServer : public CFontServer
{
public:
    enum {
        MAX_PATH_BYTES = 511,
        SIZE_MAPS = 256,
        // Up to this size glyphs are drawn from the small-bitmap cache;
        // above, their outlines are rasterised.
        MAX_BITMAP_SIZE = 128,
        // Up to this size layout takes advances from the small-bitmap cache.
        MAX_BITMAP_LAYOUT_SIZE = 127,
        // Line breaks look back over at most this many glyphs.
        BREAK_LOOK_BACK = 20,
    };

    CFT_FontServer();
    ~CFT_FontServer() override;

    int HasInit(const CRVString& sPath) override;
    int Init(const CRVString& sPath) override;
    int IsFTType(const CRVString& sPath) override;
    int GetTextLines(int iSize, int iWidth, int iMaxLines, const CRVString& sText) override;
    using CFontServer::GetTextExtent;
    SIZE GetTextExtent(int iSize, const wchar_t* pText, int iCount, THREAD_CTX ctx = nullptr) override;
    int MaxCharsInLine(
        int iSize, const wchar_t* pText, int iCount, int iWidth, int iLookBack, int bStopAtNewline) override;
    CGLDIB* CreateGLDIB(const CRVString& sText, RVT_TEXT_RENDER_PARAMS* pParams) override;
    virtual int GetTextLines(int iSize, int iWidth, int iMaxLines, const wchar_t* pText, int iCount);
    virtual CGLDIB* CreateGLDIB(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams);

    // Whether FreeType started (and the face opens, when bFace is set).
    int IsUsable(int bFace = 0);
    // The size map of a pixel size (clamped to 255); null when the face does
    // not open.
    const RVT_SIZE_MAP* GetSizeMap(int iSize);

    // The text laid out for the params as CreateGLDIB lays it out; 0 when it
    // cannot be (missing glyph, no face). The natural width goes to
    // pParams->iMaxWidth. For tests and the coverage renderers.
    int Layout(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams, std::vector<RVT_GLYPH_MAP>* pGlyphs,
        std::vector<RVT_LINE_DESCRIPTOR>* pLines);
    // Coverage (stride bytes a row) or, with bStroke, premultiplied RGBA
    // bytes (stride x 4 a row) of a laid-out text, as CreateGLDIB uploads it.
    // 0 when nothing can be drawn.
    int RenderBitmap(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams, int bStroke,
        std::vector<uint8_t>* pBits, int* piWidth, int* piHeight, int* piStride, int* piRows, int* piCenterLine);

private:
    static FT_Error RequestFace(FTC_FaceID faceID, FT_Library lib, FT_Pointer pData, FT_Face* pFace);
    int GlyphMap(int iSize, const wchar_t* pText, int iCount, FT_Int32 iLoadFlags, bool bOutlineAdvance,
        std::vector<RVT_GLYPH_MAP>* pOut);
    int LookupAdvance(int iSize, FT_UInt uIndex, FT_Int32 iLoadFlags, bool bOutline, int* piAdvance);
    FTC_ImageTypeRec ImageType(int iSize, FT_Int32 iLoadFlags);
    void RenderLine(
        const std::vector<RVT_GLYPH_MAP>& glyphs, const RVT_LINE_DESCRIPTOR& line, int iSize, RVT_RENDER_OUTPUT* pOut);
    void RenderStrokeLine(const std::vector<RVT_GLYPH_MAP>& glyphs, const RVT_LINE_DESCRIPTOR& line, int iSize,
        int iStroke, RVT_RENDER_OUTPUT* pOut);

    CRVCritical m_Lock;
    char m_szPath[MAX_PATH_BYTES + 1];
    FT_Library m_Library = nullptr;
    FTC_Manager m_Manager = nullptr;
    FTC_CMapCache m_CMapCache = nullptr;
    FTC_SBitCache m_SBitCache = nullptr;
    FTC_ImageCache m_ImageCache = nullptr;
    RVT_SIZE_MAP m_SizeMaps[SIZE_MAPS];
};
