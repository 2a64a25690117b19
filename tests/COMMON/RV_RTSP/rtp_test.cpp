// JPEG headers for RTP/JPEG frames against libjpeg-turbo's encoder: the
// quantisation tables of every Q, and complete files rebuilt from a cjpeg
// file's scan data alone that decode to the very same pixels.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cjpeg_run.h"
#include "jpegdecode.h"
#include "rtp.h"

namespace {

TEST(RtpJpeg, TablesMatchCjpegForEveryQ)
{
    if (!HaveCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is missing";
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<unsigned char> rgb = TestPicture(16, 16);
    for (int q = 1; q <= 99; q++) {
        SCOPED_TRACE(q);
        const JPEG_SEGMENTS s = ReadSegments(Cjpeg(dir, rgb, 16, 16, "-quality " + std::to_string(q) + " -baseline"));
        unsigned char luma[64], chroma[64];
        MakeTables(q, luma, chroma);
        EXPECT_EQ(s.quant[0], std::vector<unsigned char>(luma, luma + 64));
        EXPECT_EQ(s.quant[1], std::vector<unsigned char>(chroma, chroma + 64));
    }
}

TEST(RtpJpeg, QIsClampedTo1To99)
{
    const struct
    {
        int q, same;
    } cases[] = {{0, 1}, {-40, 1}, {100, 99}, {255, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        unsigned char l1[64], c1[64], l2[64], c2[64];
        MakeTables(c.q, l1, c1);
        MakeTables(c.same, l2, c2);
        EXPECT_EQ(0, memcmp(l1, l2, 64));
        EXPECT_EQ(0, memcmp(c1, c2, 64));
    }
    unsigned char luma[64], chroma[64];
    MakeTables(1, luma, chroma);
    EXPECT_EQ(255, luma[63]) << "5000 x 99 / 100 clamped";
    MakeTables(50, luma, chroma);
    EXPECT_EQ(16, luma[0]);
    EXPECT_EQ(17, chroma[0]);
}

TEST(RtpJpeg, HeadersRebuildCjpegFilesFromTheirScans)
{
    if (!HaveCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is missing";
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    const struct
    {
        const char* name;
        const char* options;
        int type;  // RTP/JPEG type
        int headerBytes;
        unsigned char sampling;
    } cases[] = {
        {"type 0, 4:2:2", "-sample 2x1", 0, 623, 0x21},
        {"type 1, 4:2:0", "-sample 2x2", 1, 623, 0x22},
        {"type 64, 4:2:2 with restart markers", "-sample 2x1 -restart 1", 64, 629, 0x21},
        {"type 65, 4:2:0 with restart markers", "-sample 2x2 -restart 1", 65, 629, 0x22},
    };
    const int w = 96, h = 64, q = 70;
    const std::vector<unsigned char> rgb = TestPicture(w, h);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> original =
            Cjpeg(dir, rgb, w, h, std::string("-quality 70 -baseline ") + c.options);
        const JPEG_SEGMENTS s = ReadSegments(original);
        ASSERT_GT(s.iScan, 0);
        EXPECT_EQ(c.type >= 64, s.iInterval > 0);

        unsigned char luma[64], chroma[64];
        MakeTables(q, luma, chroma);
        std::vector<unsigned char> rebuilt(JPEG_HEADERS_MAX);
        const int n = MakeJPEGHeaders(rebuilt.data(), c.type, w / 8, h / 8, luma, chroma, (unsigned short)s.iInterval);
        ASSERT_EQ(c.headerBytes, n);
        rebuilt.resize((size_t)n);
        // SOF0 after SOI, APP0, two DQT and the DRI: component 1's sampling.
        const size_t sof = 2 + 18 + 2 * 69 + (c.type >= 64 ? 6 : 0);
        ASSERT_EQ(0xC0, rebuilt[sof + 1]);
        EXPECT_EQ(c.sampling, rebuilt[sof + 11]);
        rebuilt.insert(rebuilt.end(), original.begin() + s.iScan, original.end());

        std::unique_ptr<CRGBBuf> a(CJPEGDecoder::DecodeOnce(original.data(), (int)original.size()));
        std::unique_ptr<CRGBBuf> b(CJPEGDecoder::DecodeOnce(rebuilt.data(), (int)rebuilt.size()));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->Width(), b->Width());
        ASSERT_EQ(a->Height(), b->Height());
        for (int y = 0; y < h; y++)
            ASSERT_EQ(0, memcmp(a->Pixel(0, y), b->Pixel(0, y), (size_t)w * 3)) << "row " << y;
    }
}

}  // namespace
