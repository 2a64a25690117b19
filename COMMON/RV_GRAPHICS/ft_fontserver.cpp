// CFT_FontServer: FreeType and its caches, size maps, glyph maps, layout and
// measuring. Rendering is in ft_fontserver_render.cpp.
#include "ft_fontserver.h"

#include "rvlog.h"
#include "rvutf8.h"

#include <string.h>

#include <algorithm>
#include <string>

namespace {

// Limits handed to FTC_Manager_New: faces, sizes and bytes kept in the cache. One face suffices
// because every lookup passes this server as its face ID.
const FT_ULong CACHE_BYTES = 1048576;
const int CACHE_FACES = 1;
const int CACHE_SIZES = 4;

// Load flags per use.
const FT_Int32 LOAD_LAYOUT = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
// Measuring may use embedded bitmaps; LOAD_LAYOUT excludes them with FT_LOAD_NO_BITMAP.
const FT_Int32 LOAD_MEASURE = FT_LOAD_TARGET_LIGHT;

// Spaces and CR/LF are where Layout may break a line, and they are the glyphs it skips at the
// start of the next line. Every other character, tab included, is ordinary.
int ClassOf(wchar_t c)
{
    if (c == L' ')
        return RVT_GLYPH_MAP::SPACE;
    if (c == L'\n' || c == L'\r')
        return RVT_GLYPH_MAP::LINE_END;
    return RVT_GLYPH_MAP::ORDINARY;
}

// Adds in long and caps the sum at 0x3FFFFFFF, so the int result and small sums built on it, such
// as a width plus an ellipsis, stay in range.
int Sum(const std::vector<RVT_GLYPH_MAP>& glyphs, int iFirst, int iCount)
{
    long n = 0;
    for (int i = iFirst; i < iFirst + iCount; i++)
        n += glyphs[i].iAdvance;
    return (int)std::min(n, 0x3FFFFFFFL);
}

}  // namespace

// If any cache cannot be created, the manager is closed, which in FreeType also frees the caches
// made under it. m_Manager is then null, which GlyphMap and IsUsable treat as unusable.
CFT_FontServer::CFT_FontServer() : CFontServer(FONTSERVER_TYPE_FT)
{
    m_szPath[0] = 0;
    if (FT_Init_FreeType(&m_Library)) {
        m_Library = nullptr;
        RVLog(RV_LOG_ERROR, "ERROR Initializing FT Library");
        return;
    }
    FT_Int iMajor, iMinor, iPatch;
    FT_Library_Version(m_Library, &iMajor, &iMinor, &iPatch);
    RVLog(RV_LOG_DEBUG, "FT_VERSION %d.%d.%d\n", iMajor, iMinor, iPatch);
    if (FTC_Manager_New(m_Library, CACHE_FACES, CACHE_SIZES, CACHE_BYTES, RequestFace, this, &m_Manager) ||
        FTC_CMapCache_New(m_Manager, &m_CMapCache) || FTC_SBitCache_New(m_Manager, &m_SBitCache) ||
        FTC_ImageCache_New(m_Manager, &m_ImageCache)) {
        RVLog(RV_LOG_ERROR, "ERROR Initializing FT Library");
        if (m_Manager)
            FTC_Manager_Done(m_Manager);
        m_Manager = nullptr;
    }
}

CFT_FontServer::~CFT_FontServer()
{
    if (m_Manager)
        FTC_Manager_Done(m_Manager);
    if (m_Library)
        FT_Done_FreeType(m_Library);
}

// The face ID is ignored: every face the cache asks for is face 0 of the file named in m_szPath.
// pData is the server registered in the constructor.
FT_Error CFT_FontServer::RequestFace(FTC_FaceID, FT_Library lib, FT_Pointer pData, FT_Face* pFace)
{
    // Called with the server's lock held: the path cannot change meanwhile.
    const CFT_FontServer* pServer = static_cast<const CFT_FontServer*>(pData);
    return FT_New_Face(lib, pServer->m_szPath, 0, pFace);
}

// A path longer than MAX_PATH_BYTES is refused and the previous path stays. Resetting the manager
// flushes cached faces and glyphs, so RequestFace reopens the new file. The size maps are cleared
// so that GetSizeMap measures the new file afresh.
int CFT_FontServer::Init(const CRVString& sPath)
{
    const std::string s = RVToUtf8(sPath);
    CRVHold hold(&m_Lock);
    if (s.size() > MAX_PATH_BYTES)
        return 0;
    memcpy(m_szPath, s.c_str(), s.size() + 1);
    // Another file: nothing cached from the old one may be used again.
    if (m_Manager)
        FTC_Manager_Reset(m_Manager);
    for (RVT_SIZE_MAP& map : m_SizeMaps)
        map = RVT_SIZE_MAP();
    return 1;
}

int CFT_FontServer::HasInit(const CRVString& sPath)
{
    const std::string s = RVToUtf8(sPath);
    CRVHold hold(&m_Lock);
    // Before any Init the stored path is empty, so no path matches.
    return m_szPath[0] && s == m_szPath;
}

int CFT_FontServer::IsFTType(const CRVString& sPath) { return HasInit(sPath); }

int CFT_FontServer::IsUsable(int bFace)
{
    CRVHold hold(&m_Lock);
    if (!m_Manager)
        return 0;
    FT_Face face;
    // With bFace set, the file at m_szPath must also open as a face through the cache.
    return !bFace || FTC_Manager_LookupFace(m_Manager, (FTC_FaceID)this, &face) == 0;
}

const RVT_SIZE_MAP* CFT_FontServer::GetSizeMap(int iSize)
{
    // Sizes outside 0..SIZE_MAPS - 1 are clamped, so every larger size shares the last map.
    iSize = std::min(std::max(iSize, 0), SIZE_MAPS - 1);
    CRVHold hold(&m_Lock);
    RVT_SIZE_MAP& map = m_SizeMaps[iSize];
    if (map.bValid)
        return &map;
    if (!m_Library || !m_szPath[0])
        return nullptr;
    // A face of its own, scaled so its bounding box fits the size.
    FT_Face face;
    // The face is opened outside the cache, measured and closed; the map keeps its results until
    // the next Init. A bbox request of iSize * 64 asks for iSize pixels in 26.6 units, and the
    // metrics are divided by 64 to get back to pixels.
    if (FT_New_Face(m_Library, m_szPath, 0, &face))
        return nullptr;
    FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_BBOX, iSize * 64, iSize * 64, 0, 0};
    const bool bOk = FT_Request_Size(face, &request) == 0;
    if (bOk) {
        map.iLineHeight = (int)(face->size->metrics.height / 64);
        map.iYPpem = face->size->metrics.y_ppem;
        map.iDescent = (int)(-face->size->metrics.descender / 64);
        map.bValid = true;
    }
    FT_Done_Face(face);
    return bOk ? &map : nullptr;
}

FTC_ImageTypeRec CFT_FontServer::ImageType(int iSize, FT_Int32 iLoadFlags)
{
    FTC_ImageTypeRec type;
    const RVT_SIZE_MAP* pMap = GetSizeMap(iSize);
    type.face_id = (FTC_FaceID)this;
    // The cache is keyed on the line height as pixel size, at least 1, or 1 when there is no size
    // map.
    type.width = type.height = pMap ? (FT_UInt)std::max(pMap->iLineHeight, 1) : 1;
    type.flags = iLoadFlags;
    return type;
}

// On a cache failure it returns 0 and leaves *piAdvance unchanged.
int CFT_FontServer::LookupAdvance(int iSize, FT_UInt uIndex, FT_Int32 iLoadFlags, bool bOutline, int* piAdvance)
{
    FTC_ImageTypeRec type = ImageType(iSize, iLoadFlags);
    if (bOutline) {
        FT_Glyph glyph;
        if (FTC_ImageCache_Lookup(m_ImageCache, &type, uIndex, &glyph, nullptr))
            return 0;
        *piAdvance = (int)(glyph->advance.x >> 16);
        return 1;
    }
    FTC_SBit sbit;
    if (FTC_SBitCache_Lookup(m_SBitCache, &type, uIndex, &sbit, nullptr))
        return 0;
    *piAdvance = sbit->xadvance;
    return 1;
}

int CFT_FontServer::GlyphMap(int iSize, const wchar_t* pText, int iCount, FT_Int32 iLoadFlags, bool bOutlineAdvance,
    std::vector<RVT_GLYPH_MAP>* pOut)
{
    pOut->clear();
    if (!m_Manager || !pText)
        return 0;
    pOut->reserve((size_t)std::max(iCount, 0));
    for (int i = 0; i < iCount; i++) {
        const wchar_t c = pText[i];
        RVT_GLYPH_MAP g;
        g.iClass = ClassOf(c);
        // Cmap index -1 uses the face's selected charmap.
        g.uIndex = FTC_CMapCache_Lookup(m_CMapCache, (FTC_FaceID)this, -1, (FT_UInt32)c);
        // A missing space or line end is left out, so pOut can be shorter than iCount and its
        // indices need not match pText. A missing ordinary character fails the whole map.
        if (g.uIndex == 0) {
            if (g.iClass != RVT_GLYPH_MAP::ORDINARY)
                continue;
            RVLog(RV_LOG_INFO, "FT_FontServer don't have character for 0x%04X bailing", (unsigned)c);
            return 0;
        }
        if (!LookupAdvance(iSize, g.uIndex, iLoadFlags, bOutlineAdvance, &g.iAdvance))
            return 0;
        pOut->push_back(g);
    }
    return 1;
}

// cy is iSize itself, not the line height. cx stays 0 when any ordinary character has no glyph.
SIZE CFT_FontServer::GetTextExtent(int iSize, const wchar_t* pText, int iCount, THREAD_CTX)
{
    SIZE size = {0, iSize};
    if (iSize < 1 || iCount <= 0)
        return size;
    std::vector<RVT_GLYPH_MAP> glyphs;
    CRVHold hold(&m_Lock);
    // Small-bitmap advances only fit a byte: large sizes measure outlines.
    if (GlyphMap(iSize, pText, iCount, LOAD_MEASURE, iSize > MAX_BITMAP_LAYOUT_SIZE, &glyphs))
        size.cx = Sum(glyphs, 0, (int)glyphs.size());
    return size;
}

// Characters without a glyph add no width. The result is i - 1 for the glyph i at which the
// running sum first reaches iWidth: advances of 10 with iWidth 25 reach 30 at i = 2 and give 1.
// The last two arguments are unused.
int CFT_FontServer::MaxCharsInLine(int iSize, const wchar_t* pText, int iCount, int iWidth, int, int)
{
    if (iSize < 1 || !pText || iCount <= 0)
        return 0;
    CRVHold hold(&m_Lock);
    const bool bOutline = iSize > MAX_BITMAP_LAYOUT_SIZE;
    long iSum = 0;
    for (int i = 0; i < iCount; i++) {
        const FT_UInt uIndex = FTC_CMapCache_Lookup(m_CMapCache, (FTC_FaceID)this, -1, (FT_UInt32)pText[i]);
        int iAdvance = 0;
        if (uIndex && !LookupAdvance(iSize, uIndex, LOAD_LAYOUT, bOutline, &iAdvance))
            return 0;
        iSum += iAdvance;
        if (iSum >= iWidth)
            return std::max(i - 1, 0);
    }
    return iCount;
}

int CFT_FontServer::Layout(const wchar_t* pText, int iCount, RVT_TEXT_RENDER_PARAMS* pParams,
    std::vector<RVT_GLYPH_MAP>* pGlyphs, std::vector<RVT_LINE_DESCRIPTOR>* pLines)
{
    pLines->clear();
    const int iSize = pParams->iSize;
    if (iSize < 1 || iCount <= 0)
        return 0;
    CRVHold hold(&m_Lock);
    if (!GetSizeMap(iSize)) {
        RVLog(RV_LOG_INFO, "Sizemap NULL for size %d", iSize);
        return 0;
    }
    const bool bOutline = iSize > MAX_BITMAP_LAYOUT_SIZE;
    std::vector<RVT_GLYPH_MAP> in;
    if (!GlyphMap(iSize, pText, iCount, LOAD_LAYOUT, bOutline, &in))
        return 0;
    const int g = Sum(in, 0, (int)in.size());
    const int w = pParams->iMaxWidth;
    pParams->iMaxWidth = g;  // the natural width goes back on every path
    std::vector<RVT_GLYPH_MAP>& out = *pGlyphs;
    out.clear();
    // Text that fits, or any mode other than line wrap and truncation, becomes one line holding
    // all glyphs.
    if (g <= w ||
        (pParams->iWrapMode != RVT_TEXT_RENDER_PARAMS::WRAP_LINES &&
            pParams->iWrapMode != RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE)) {
        out = in;
        pLines->push_back({0, (int)out.size(), g});
        return 1;
    }
    int iMode = pParams->iWrapMode;
    // Line wrap with room for fewer than two lines of iSize is handled as truncation.
    if (iMode == RVT_TEXT_RENDER_PARAMS::WRAP_LINES && pParams->iMaxHeight / iSize < 2)
        iMode = RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE;
    // The ellipsis: three '.' glyphs.
    RVT_GLYPH_MAP dot;
    dot.uIndex = FTC_CMapCache_Lookup(m_CMapCache, (FTC_FaceID)this, -1, (FT_UInt32)L'.');
    // Without a '.' glyph, each dot keeps index 0 and an advance of 1.
    dot.iAdvance = 1;
    if (dot.uIndex && !LookupAdvance(iSize, dot.uIndex, LOAD_LAYOUT, bOutline, &dot.iAdvance))
        return 0;
    const int m = dot.iAdvance;

    if (iMode == RVT_TEXT_RENDER_PARAMS::WRAP_TRUNCATE) {
        if (w < 3 * m)
            return 0;
        int n = (int)in.size();
        int iKept = g;
        // Glyphs come off the end until the rest plus three dots fit. With w = 100, a dot advance
        // of 5 and six glyphs of 20 (g = 120), four glyphs are kept: 80 + 15 = 95.
        while (n > 0 && iKept > w - 3 * m)
            iKept -= in[--n].iAdvance;
        out.assign(in.begin(), in.begin() + n);
        out.insert(out.end(), 3, dot);
        pLines->push_back({0, (int)out.size(), iKept + 3 * m});
        return 1;
    }

    // Several lines: at most the max lines (any number when not given) and
    // what the max height holds.
    int iLimit = pParams->iMaxHeight / iSize;
    if (pParams->iMaxLines > 0)
        iLimit = std::min(iLimit, pParams->iMaxLines);
    iLimit = std::max(iLimit, 1);
    const int n = (int)in.size();
    int i = 0;
    while (i < n && (int)pLines->size() < iLimit) {
        RVT_LINE_DESCRIPTOR line;
        line.iFirst = (int)out.size();
        const int iStart = i;
        int iWidth = 0;
        // Greedy fill: glyphs are taken while the line still fits within w.
        while (i < n && iWidth + in[i].iAdvance <= w)
            iWidth += in[i++].iAdvance;
        // A glyph wider than the whole box still takes a line of its own, so
        // the text always moves on.
        if (i == iStart)
            iWidth += in[i++].iAdvance;
        // True when this is the last line the limit allows.
        const bool bLast = (int)pLines->size() + 1 == iLimit;
        if (i < n && bLast) {
            // The last line that may be: cut, and end in the ellipsis.
            int iEnd = i;
            while (iEnd > iStart && iWidth > w - 3 * m)
                iWidth -= in[--iEnd].iAdvance;
            out.insert(out.end(), in.begin() + iStart, in.begin() + iEnd);
            out.insert(out.end(), 3, dot);
            line.iCount = (int)out.size() - line.iFirst;
            line.iWidth = iWidth + 3 * m;
            pLines->push_back(line);
            break;
        }
        if (i < n) {
            // Break after the nearest space or line end within the look-back.
            const int iLook = std::min(i - iStart - 1, (int)BREAK_LOOK_BACK);
            for (int k = i - 1; k >= i - iLook && k > iStart; k--) {
                if (in[k].iClass != RVT_GLYPH_MAP::ORDINARY) {
                    iWidth -= Sum(in, k + 1, i - k - 1);
                    i = k + 1;
                    break;
                }
            }
        }
        out.insert(out.end(), in.begin() + iStart, in.begin() + i);
        line.iCount = i - iStart;
        line.iWidth = iWidth;
        pLines->push_back(line);
        // Spaces and line ends at the break are skipped so that no line starts with them.
        while (i < n && in[i].iClass != RVT_GLYPH_MAP::ORDINARY)
            i++;
    }
    return pLines->empty() ? 0 : 1;
}

// Returns one line when iMaxLines is at most 1 or layout fails. The height is set to iMaxLines
// sizes, so only iMaxLines bounds the count, and two or more lines never fall back to truncation.
int CFT_FontServer::GetTextLines(int iSize, int iWidth, int iMaxLines, const wchar_t* pText, int iCount)
{
    if (iMaxLines <= 1)
        return 1;
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = iSize;
    params.iWrapMode = RVT_TEXT_RENDER_PARAMS::WRAP_LINES;
    params.iMaxWidth = iWidth;
    params.iMaxLines = iMaxLines;
    params.iMaxHeight = iMaxLines * std::max(iSize, 1);
    std::vector<RVT_GLYPH_MAP> glyphs;
    std::vector<RVT_LINE_DESCRIPTOR> lines;
    if (!Layout(pText, iCount, &params, &glyphs, &lines))
        return 1;
    return (int)lines.size();
}

int CFT_FontServer::GetTextLines(int iSize, int iWidth, int iMaxLines, const CRVString& sText)
{
    // Converts to wide characters and forwards them with the converted length.
    CRVString s(sText);
    s.ConvertTowchar_t();
    return GetTextLines(iSize, iWidth, iMaxLines, static_cast<const wchar_t*>(s.GetData()), s.GetLength());
}

CGLDIB* CFT_FontServer::CreateGLDIB(const CRVString& sText, RVT_TEXT_RENDER_PARAMS* pParams)
{
    CRVString s(sText);
    s.ConvertTowchar_t();
    return CreateGLDIB(static_cast<const wchar_t*>(s.GetData()), s.GetLength(), pParams);
}
