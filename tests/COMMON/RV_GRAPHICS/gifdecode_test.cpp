// CGIFDecoder against giflib on every sample GIF, pixel for pixel with and
// without transparency, the stated edge cases, and hand-built hostile files:
// codes past the table, a full 12-bit table, clear storms, cut data, odd
// screens and sizes.
#include "gifdecode.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dibdc.h"
#include "file_text.h"
#include "gif_build.h"
#include "gif_reference.h"

namespace {

using namespace gifbuild;

const std::string kImages = std::string(ZV_TESTDATA_DIR) + "/images/";

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::unique_ptr<CRVDibDC> Canvas(const std::string& s, bool bTransparency)
{
    return std::unique_ptr<CRVDibDC>(CGIFDecoder::LoadRVGIF(Bytes(s), (int)s.size(), bTransparency, 0));
}

std::unique_ptr<CGIFDecoder> Indexes(const std::string& s, bool bTransparency = false)
{
    return std::unique_ptr<CGIFDecoder>(CGIFDecoder::LoadGIF(Bytes(s), (int)s.size(), bTransparency));
}

// Our canvas against giflib's last image by the viewer's rules, padding
// columns included. Empty when they agree.
// sReference: the file giflib decodes instead, where it refuses ours.
std::string CompareWithGiflib(const std::string& s, bool bTransparency, const std::string& sReference = "")
{
    GIF_REFERENCE ref;
    const std::string& r = sReference.empty() ? s : sReference;
    if (!GiflibDecode(Bytes(r), (int)r.size(), &ref))
        return "giflib refused the file";
    std::unique_ptr<CRVDibDC> pDib = Canvas(s, bTransparency);
    if (!pDib)
        return "no canvas";
    if (pDib->Width() != ((ref.iWidth + 3) & ~3) || pDib->Height() != ref.iHeight)
        return "size " + std::to_string(pDib->Width()) + " x " + std::to_string(pDib->Height());
    const int iPad = bTransparency && ref.iTransparent >= 1 ? ref.iTransparent : 0;
    for (int y = 0; y < ref.iHeight; y++)
        for (int x = 0; x < pDib->Width(); x++) {
            const int i = x < ref.iWidth ? ref.indexes[(size_t)y * ref.iWidth + x] : iPad;
            if (*pDib->Pixel(x, y) != ref.Colour(i, bTransparency))
                return "pixel " + std::to_string(x) + ", " + std::to_string(y);
        }
    return "";
}

std::vector<std::string> SampleGifs()
{
    std::vector<std::string> paths;
    for (const std::string& dir : {kImages, kImages + "gifcases/"}) {
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n.size() > 4 && n.compare(n.size() - 4, 4, ".gif") == 0)
                    paths.push_back(dir + n);
            }
            closedir(d);
        }
    }
    return paths;
}

TEST(GIFDecoder, EverySampleMatchesGiflib)
{
    const std::vector<std::string> paths = SampleGifs();
    ASSERT_GE(paths.size(), 9u);
    for (const std::string& sPath : paths)
        for (bool bTransparency : {false, true}) {
            SCOPED_TRACE(sPath + (bTransparency ? " with transparency" : ""));
            EXPECT_EQ("", CompareWithGiflib(ReadFileText(sPath), bTransparency));
        }
}

TEST(GIFDecoder, StatedEdgeCases)
{
    // 5 x 3 with transparent index 2: a canvas 8 wide whose extra columns are
    // transparent, as is every index-2 pixel.
    const std::string s5x3 = ReadFileText(kImages + "gifcases/t5x3.gif");
    std::unique_ptr<CRVDibDC> pDib = Canvas(s5x3, true);
    ASSERT_TRUE(pDib);
    EXPECT_EQ(8, pDib->Width());
    for (int y = 0; y < 3; y++)
        for (int x = 5; x < 8; x++)
            EXPECT_EQ(0u, *pDib->Pixel(x, y)) << x << ", " << y;
    EXPECT_EQ(0u, *pDib->Pixel(2, 0));           // index 2
    EXPECT_EQ(0xFF0000FFu, *pDib->Pixel(1, 0));  // index 1, red
    ASSERT_TRUE(pDib->AlphaDIB());
    EXPECT_EQ(1, static_cast<CAlphaDIB*>(pDib.get())->AlphaFlags());
    // Without transparency: a plain canvas, the padding index 0.
    pDib = Canvas(s5x3, false);
    ASSERT_TRUE(pDib);
    EXPECT_FALSE(pDib->AlphaDIB());
    EXPECT_EQ(0x00FF00u, *pDib->Pixel(2, 0));
    EXPECT_EQ(0u, *pDib->Pixel(6, 1));
    EXPECT_EQ(2, Indexes(s5x3)->TransparentIndex());

    // The control block's flag clear: no transparent index, whatever its byte says.
    const std::string sNoFlag = ReadFileText(kImages + "gifcases/t5x3_noflag.gif");
    EXPECT_EQ(-1, Indexes(sNoFlag, true)->TransparentIndex());
    EXPECT_EQ(0xFF00FF00u, *Canvas(sNoFlag, true)->Pixel(2, 0));

    // Interlaced, 9 rows: row y holds index y only if the passes were undone.
    std::unique_ptr<CGIFDecoder> pInterlaced = Indexes(ReadFileText(kImages + "gifcases/interlaced9.gif"));
    ASSERT_TRUE(pInterlaced);
    ASSERT_EQ(9, pInterlaced->Height());
    for (int y = 0; y < 9; y++)
        EXPECT_EQ(y, pInterlaced->Row(y)[0]) << "row " << y;

    // An animation: the last frame as stored, which is not the first.
    const std::string sAnim = ReadFileText(kImages + "gifcases/anim2.gif");
    GIF_REFERENCE first, last;
    ASSERT_TRUE(GiflibDecode(Bytes(sAnim), (int)sAnim.size(), &first, 0));
    ASSERT_TRUE(GiflibDecode(Bytes(sAnim), (int)sAnim.size(), &last, 1));
    ASSERT_NE(first.indexes, last.indexes);
    std::unique_ptr<CGIFDecoder> pAnim = Indexes(sAnim);
    ASSERT_TRUE(pAnim);
    ASSERT_EQ(16, pAnim->Stride());
    EXPECT_EQ(0, memcmp(last.indexes.data(), pAnim->Row(0), last.indexes.size()));
}

std::vector<int> Literals(int n, int iMinCodeSize)
{
    std::vector<int> codes;
    for (int i = 0; i < n; i++)
        codes.push_back(i % (1 << iMinCodeSize));
    return codes;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Whole files around one image of w x h with code size 2 and a global table
// of 4 colours.
std::string OneImage(int w, int h, const std::vector<int>& codes, int iMinCodeSize = 2)
{
    return Screen(w, h, 2) + Image(0, 0, w, h, iMinCodeSize, Codes(iMinCodeSize, codes)) + ";";
}

TEST(GIFDecoder, HostileFilesDecodeLikeGiflibOrNotAtAll)
{
    const std::vector<int> k4x2 = {4, 0, 1, 6, 2, 3, 1, 0, 5};  // clear, 0, 1, "01", 2, 3, 1, 0, end
    std::vector<int> storm(5000, 4);
    std::vector<int> kwkwk = {4, 1, 6, 6, 5};  // 1, "11", "11": the code being defined
    const struct
    {
        const char* pszCase;
        std::string sFile;
        bool bDecodes;
        std::string sReference = "";  // what giflib decodes alike, where it refuses the file
    } cases[] = {
        {"plain", OneImage(4, 2, k4x2), true},
        {"the code being defined", OneImage(5, 1, kwkwk), true},
        {"a clear code storm first", OneImage(4, 2, Join(storm, k4x2)), true},
        {"clear codes between all codes", OneImage(4, 1, {4, 0, 4, 1, 4, 2, 4, 3, 5}), true},
        {"no end code, image whole", OneImage(4, 2, {4, 0, 1, 6, 2, 3, 1, 0}), true},
        {"a code size of 8, table filled to 4096 and kept (7000 codes)",
            OneImage(100, 70, Join({256}, Literals(7000, 8)), 8), true},
        {"frame far outside the screen", Screen(2, 2, 2) + Image(60000, 60000, 4, 2, 2, Codes(2, k4x2)) + ";", true},
        {"0 x 0 screen", Screen(0, 0, 2) + Image(0, 0, 4, 2, 2, Codes(2, k4x2)) + ";", true},
        {"65535 x 65535 screen", Screen(65535, 65535, 2) + Image(0, 0, 4, 2, 2, Codes(2, k4x2)) + ";", true},
        {"no global table: grey", Screen(4, 2, 0) + Image(0, 0, 4, 2, 2, Codes(2, k4x2)) + ";", true},
        {"an index past a 2-colour table", Screen(4, 1, 1) + Image(0, 0, 4, 1, 2, Codes(2, {4, 3, 2, 1, 0, 5})) + ";",
            true},
        {"no trailer, no block end", Screen(4, 2, 2) + Image(0, 0, 4, 2, 2, Codes(2, k4x2), false, false), true,
            OneImage(4, 2, k4x2)},
        {"1999 wide", OneImage(1999, 1, Join({256}, Literals(1999, 8)), 8), true},
        {"a code past the table", OneImage(4, 2, {4, 0, 7, 1, 2, 3, 5}), false},
        {"a string code first after a clear", OneImage(4, 2, {4, 6, 0, 1, 5}), false},
        {"the data ends inside the image", OneImage(4, 2, {4, 0, 1, 2}), false},
        {"the table grown past 8192 entries", OneImage(100, 90, Join({256}, Literals(9000, 8)), 8), false},
        {"2000 wide", OneImage(2000, 1, Join({256}, Literals(2000, 8)), 8), false},
        {"2000 high", OneImage(1, 2000, Join({256}, Literals(2000, 8)), 8), false},
        {"0 wide", OneImage(0, 2, k4x2), false},
        {"code size 0", Screen(4, 2, 2) + Image(0, 0, 4, 2, 0, Codes(2, k4x2)) + ";", false},
        {"code size 9", Screen(4, 2, 2) + Image(0, 0, 4, 2, 9, Codes(2, k4x2)) + ";", false},
        {"code size 12", Screen(4, 2, 2) + Image(0, 0, 4, 2, 12, Codes(2, k4x2)) + ";", false},
        {"no image", Screen(4, 2, 2) + ControlBlock(1, 0) + ";", false},
        {"cut in the global table", Screen(4, 2, 8).substr(0, 100), false},
        {"not GIF", "PNG" + OneImage(4, 2, k4x2).substr(3), false},
        {"6 bytes", "GIF89a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        if (!c.bDecodes) {
            EXPECT_FALSE(Canvas(c.sFile, true));
            continue;
        }
        for (bool bTransparency : {false, true})
            EXPECT_EQ("", CompareWithGiflib(c.sFile, bTransparency, c.sReference));
    }
}

TEST(GIFDecoder, EarlyEndCodeLeavesTheRestIndexZero)
{
    std::unique_ptr<CGIFDecoder> p = Indexes(OneImage(4, 2, {4, 3, 2, 5}));
    ASSERT_TRUE(p);
    const unsigned char expected[2][4] = {{3, 2, 0, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 2; y++)
        EXPECT_EQ(0, memcmp(expected[y], p->Row(y), 4)) << "row " << y;
}

// A damaged later image is dropped and an earlier one does not come back; a
// good later image replaces a damaged earlier one.
TEST(GIFDecoder, OnlyTheLastImageCounts)
{
    const std::string sGood = Image(0, 0, 4, 1, 2, Codes(2, {4, 0, 1, 2, 3, 5}));
    const std::string sBad = Image(0, 0, 4, 1, 2, Codes(2, {4, 0, 7, 5}));
    EXPECT_FALSE(Indexes(Screen(4, 1, 2) + sGood + sBad + ";"));
    std::unique_ptr<CGIFDecoder> p = Indexes(Screen(4, 1, 2) + sBad + sGood + ";");
    ASSERT_TRUE(p);
    EXPECT_EQ(3, p->Row(0)[3]);
    // A control block applies to the next image only.
    p = Indexes(Screen(4, 1, 2) + ControlBlock(1, 2) + sGood + sGood + ";");
    ASSERT_TRUE(p);
    EXPECT_EQ(-1, p->TransparentIndex());
}

// Every prefix of a real file: a clean answer each time, and never an image
// of another size.
TEST(GIFDecoder, CutAnywhere)
{
    for (const char* pszName : {"video-001.gif", "video-001.interlaced.gif"}) {
        const std::string s = ReadFileText(kImages + pszName);
        ASSERT_FALSE(s.empty());
        int iDecoded = 0;
        for (size_t n = 0; n < s.size(); n++) {
            std::unique_ptr<CGIFDecoder> p = Indexes(s.substr(0, n));
            if (p) {
                iDecoded++;
                ASSERT_EQ(152, p->Width()) << n;
                ASSERT_EQ(103, p->Height()) << n;
            }
        }
        // Only the file short of its last bytes (block end, trailer) still
        // holds the whole image.
        EXPECT_LE(iDecoded, 4) << pszName;
        EXPECT_TRUE(Indexes(s));
    }
}

}  // namespace
