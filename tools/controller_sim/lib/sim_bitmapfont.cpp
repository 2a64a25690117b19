// Encoding ZVIEWER.FONT from FreeType's rendering of a TrueType file.
#include "sim_bitmapfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// The glyph table has this many 32-bit entries, indexed by character code; only the Latin-1 codes
// in kRanges are filled, and every other entry stays 0.
const int GLYPHS = 65535;
// Widths are capped at 255 because a table entry keeps the width in its low 8 bits and puts the
// offset above them.
const int MAX_WIDTH = 255;
// Latin-1 printable characters.
const uint32_t kRanges[][2] = {{0x20, 0x7E}, {0xA0, 0xFF}};

// The destructor frees the face before the library it was created from. When Open fails partway,
// whatever was created is still released.
struct FTLibrary
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~FTLibrary()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    bool Open(const std::string& strTtf)
    {
        return FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, strTtf.c_str(), 0, &face) == 0;
    }
};

// Appends the value least significant byte first, so 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<uint8_t>* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p->push_back((uint8_t)(v >> (8 * i)));
}

// Writes the same byte order as Put32, but over 4 bytes already reserved in place.
void Set32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// The largest pixel size whose line (ascent + descent) fits the height.
SimBitmapFontPlacement Place(FT_Face face, int iHeight)
{
    SimBitmapFontPlacement place;
    // Pixel sizes are tried from iHeight downwards. FreeType metrics are 26.6 fixed point, so
    // adding 63 and shifting by 6 rounds up to whole pixels: an ascender of 700 (10.94 px) gives
    // 11. If no size can be set at all, the placement stays all zeros.
    for (int px = iHeight; px >= 1; px--) {
        if (FT_Set_Pixel_Sizes(face, 0, px))
            continue;
        const int iAscent = (int)((face->size->metrics.ascender + 63) >> 6);
        const int iDescent = (int)((-face->size->metrics.descender + 63) >> 6);
        // Size 1 is taken even when its line is still too tall, so that a placement is set
        // whenever size 1 can be set.
        if (iAscent + iDescent <= iHeight || px == 1) {
            place.iPixelSize = px;
            place.iBaseline = iAscent;
            break;
        }
    }
    return place;
}

// One glyph's box: width = advance, height rows, 8-bit coverage.
std::vector<uint8_t> GlyphBox(FT_Face face, uint32_t c, int iHeight, int iBaseline, int* pWidth)
{
    *pWidth = 0;
    // A missing glyph or a failed render returns an empty box with width 0, and Record skips that
    // character.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER))
        return {};
    FT_GlyphSlot g = face->glyph;
    // The advance is rounded to the nearest pixel by adding 32 before the shift: an advance of 450
    // (7.03 px) gives 7.
    const int w = std::min((int)((g->advance.x + 32) >> 6), MAX_WIDTH);
    if (w <= 0)
        return {};
    std::vector<uint8_t> box((size_t)w * iHeight, 0);
    const FT_Bitmap& bm = g->bitmap;
    for (int r = 0; r < (int)bm.rows; r++) {
        // bitmap_top is the height of the bitmap's top row above the baseline. With a baseline of
        // 11 and a top of 9, bitmap row 0 lands on box row 2.
        const int y = iBaseline - g->bitmap_top + r;
        if (y < 0 || y >= iHeight)
            continue;
        for (int col = 0; col < (int)bm.width; col++) {
            const int x = g->bitmap_left + col;
            if (x >= 0 && x < w)
                box[(size_t)y * w + x] = bm.buffer[r * bm.pitch + col];
        }
    }
    *pWidth = w;
    return box;
}

// One CRVFont record, without its length word.
std::vector<uint8_t> Record(FT_Face face, int iHeight, int bRunLength)
{
    const SimBitmapFontPlacement place = Place(face, iHeight);
    std::vector<uint32_t> table(GLYPHS, 0);
    // Run-length mode builds one byte stream for all glyphs. 2-bit mode builds one stream per
    // pixel row, with the glyphs side by side in each row.
    std::vector<std::vector<uint8_t>> rows(bRunLength ? 1 : iHeight);
    size_t iOffset = 0;
    for (const auto& range : kRanges) {
        for (uint32_t c = range[0]; c <= range[1]; c++) {
            int w;
            std::vector<uint8_t> box = GlyphBox(face, c, iHeight, place.iBaseline, &w);
            if (w <= 0)
                continue;
            // The entry holds the width in its low 8 bits and the byte offset above them: width 7
            // at offset 120 gives 0x7807. In 2-bit mode the offset is the same byte column in
            // every row.
            table[c] = (uint32_t)w | (uint32_t)(iOffset << 8);
            if (bRunLength) {
                // Runs over the whole box, row after row.
                std::vector<uint8_t>& out = rows[0];
                size_t i = 0;
                while (i < box.size()) {
                    // Coverage is rounded to a level from 0 to 8: 255 gives 8 and 128 gives (1024
                    // + 127) / 255 = 4.
                    const int iLevel = (box[i] * 8 + 127) / 255;
                    size_t n = 1;
                    // A run is capped at 16 pixels so that its length minus 1 fits in the high
                    // nibble. A run can cross row ends because the box is walked as one flat
                    // array.
                    while (n < 16 && i + n < box.size() && (box[i + n] * 8 + 127) / 255 == iLevel)
                        n++;
                    // The high nibble holds the count minus 1 and the low nibble the level, so 5
                    // pixels at level 8 give 0x48.
                    out.push_back((uint8_t)(((n - 1) << 4) | iLevel));
                    i += n;
                }
                iOffset = out.size();
            } else {
                // Four pixels fit in a byte, rounded up: a width of 7 takes 2 bytes.
                const int iBytes = (w + 3) / 4;
                for (int y = 0; y < iHeight; y++) {
                    std::vector<uint8_t>& out = rows[y];
                    // Each row grows by the same iBytes for each glyph, so all rows keep one
                    // length.
                    out.resize(iOffset + iBytes, 0);
                    for (int x = 0; x < w; x++) {
                        // Coverage is rounded to 0..3: 255 gives 3 and 100 gives 427 / 255 = 1.
                        const int q = (box[(size_t)y * w + x] * 3 + 127) / 255;
                        // Pixel x takes bits (x & 3) * 2, so the leftmost pixel sits in the lowest
                        // two bits.
                        out[iOffset + x / 4] |= (uint8_t)(q << ((x & 3) * 2));
                    }
                }
                iOffset += iBytes;
            }
        }
    }
    // Record layout: a 16-byte header (height, mode, stride, row count), then the 65535-entry
    // table, then each row padded to the stride.
    const size_t iStride = rows[0].size();
    std::vector<uint8_t> rec;
    Put32(&rec, (uint32_t)iHeight);
    Put32(&rec, bRunLength ? 1 : 0);
    Put32(&rec, (uint32_t)iStride);
    Put32(&rec, (uint32_t)rows.size());
    rec.resize(16 + 4 * (size_t)GLYPHS);
    for (int i = 0; i < GLYPHS; i++)
        Set32(&rec[16 + 4 * (size_t)i], table[i]);
    for (auto& row : rows) {
        row.resize(iStride, 0);
        rec.insert(rec.end(), row.begin(), row.end());
    }
    return rec;
}

}  // namespace

// Opens its own FreeType instance, which is released on return.
int SimBitmapFontPlace(const std::string& strTtf, int iHeight, SimBitmapFontPlacement* pOut)
{
    FTLibrary ft;
    if (!ft.Open(strTtf))
        return 0;
    *pOut = Place(ft.face, iHeight);
    return 1;
}

int SimEncodeBitmapFont(
    const std::string& strTtf, const SimBitmapFontOptions& options, std::vector<uint8_t>* pOut, std::string* pError)
{
    FTLibrary ft;
    if (!ft.Open(strTtf)) {
        *pError = "FreeType cannot open " + strTtf;
        return 0;
    }
    std::vector<uint8_t> block;
    std::vector<int> heights = options.heights;
    // Records are written in ascending height order. Duplicate heights are not removed, so each
    // one produces its own record.
    std::sort(heights.begin(), heights.end());
    for (int iHeight : heights) {
        std::vector<uint8_t> rec = Record(ft.face, iHeight, options.bRunLength);
        // Each record is preceded by its length word, which lets the records be walked in
        // sequence.
        Put32(&block, (uint32_t)rec.size());
        block.insert(block.end(), rec.begin(), rec.end());
    }
    // compressBound gives the worst-case size. compress2 then writes the real compressed size back
    // into iPacked, which is why only that many bytes are copied below.
    uLongf iPacked = compressBound(block.size());
    std::vector<uint8_t> packed(iPacked);
    if (compress2(packed.data(), &iPacked, block.data(), block.size(), 9) != Z_OK) {
        *pError = "zlib cannot compress the fonts";
        return 0;
    }
    std::vector<uint8_t>& out = *pOut;
    out.clear();
    // File layout: the face name's length and bytes (no terminator), two zero words, the record
    // count, the uncompressed size, the compressed size, then the compressed block.
    Put32(&out, (uint32_t)options.strFace.size());
    out.insert(out.end(), options.strFace.begin(), options.strFace.end());
    Put32(&out, 0);
    Put32(&out, 0);
    Put32(&out, (uint32_t)heights.size());
    Put32(&out, (uint32_t)block.size());
    Put32(&out, (uint32_t)iPacked);
    out.insert(out.end(), packed.begin(), packed.begin() + iPacked);
    return 1;
}
