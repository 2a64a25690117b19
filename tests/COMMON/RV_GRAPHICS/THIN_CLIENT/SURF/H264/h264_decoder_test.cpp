// CH264Decoder: real streams made by libx264 in-process, decoded unit by unit
// as the depacketizer hands them over; colour bars probed on the planes.
#include "h264_decoder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "h264_encode.h"
#include "rtp_build.h"

namespace {

// Feeds every NAL unit of the stream on its own and collects the pictures.
struct CDecodeRun
{
    explicit CDecodeRun(const std::vector<unsigned char>& startup = {})
        : dec(startup.empty() ? nullptr : startup.data(), (int)startup.size())
    {}

    // Returns how many pictures this call produced.
    int Feed(const std::vector<unsigned char>& annexB)
    {
        int n = 0;
        for (const BYTES& u : SplitAnnexB(annexB.data(), annexB.size())) {
            const BYTES unit = AnnexB(u);
            RVT_YUV_DATA pic = RVT_YUV_DATA();
            if (dec.DecodePacket(unit.data(), (int)unit.size(), &pic, 0) == 2) {
                last = pic;
                pictures++;
                n++;
            }
        }
        return n;
    }

    CH264Decoder dec;
    RVT_YUV_DATA last = RVT_YUV_DATA();
    int pictures = 0;
};

// Each bar's centre on all three planes, within the coder's rounding.
void ExpectBars(const RVT_YUV_DATA& p, int w, int h)
{
    ASSERT_EQ(p.iWidth, w);
    ASSERT_EQ(p.iHeight, h);
    ASSERT_TRUE(p.pY && p.pCb && p.pCr);
    EXPECT_GE(p.iStrideY, w);
    EXPECT_GE(p.iStrideCb, w / 2);
    const int y = h / 3;
    for (int bar = 0; bar < 7; bar++) {
        SCOPED_TRACE(testing::Message() << "bar " << bar);
        const int x = (2 * bar + 1) * w / 14;
        EXPECT_NEAR(p.pY[y * p.iStrideY + x], g_bars[bar].y, 6);
        EXPECT_NEAR(p.pCb[y / 2 * p.iStrideCb + x / 2], g_bars[bar].cb, 6);
        EXPECT_NEAR(p.pCr[y / 2 * p.iStrideCr + x / 2], g_bars[bar].cr, 6);
    }
}

TEST(H264Decoder, DecodesColourBarsOfEveryProfile)
{
    const struct
    {
        const char* name;
        const char* profile;
        int bframes;
        int slices;
        int width, height;
    } cases[] = {
        {"baseline", "baseline", 0, 1, 320, 240},
        {"main with B-frames", "main", 2, 1, 320, 240},
        {"high with B-frames and four slices", "high", 3, 4, 352, 288},
        {"baseline, odd size", "baseline", 0, 2, 322, 182},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        H264_OPTIONS o;
        o.profile = c.profile;
        o.bframes = c.bframes;
        o.slices = c.slices;
        o.width = c.width;
        o.height = c.height;
        o.frames = 12;
        const H264_STREAM s = EncodeBars(o);
        ASSERT_TRUE(s.ok) << "libx264 through libavcodec is needed";
        CDecodeRun run;
        ASSERT_TRUE(run.dec.Usable());
        run.Feed(s.annexB);
        // Reordering keeps up to as many pictures as there are B-frames in a row.
        EXPECT_GE(run.pictures, o.frames - c.bframes);
        EXPECT_LE(run.pictures, o.frames);
        ExpectBars(run.last, c.width, c.height);
    }
}

TEST(H264Decoder, PictureComesOutAtItsLastSlice)
{
    // Without B-frames, every picture is ready once its own last slice is in:
    // none waits for the next picture's first unit.
    H264_OPTIONS o;
    o.slices = 3;
    o.frames = 6;
    const H264_STREAM s = EncodeBars(o);
    ASSERT_TRUE(s.ok);
    CDecodeRun run;
    for (size_t i = 0; i < s.pictures.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.Feed(s.pictures[i]), 1);
    }
}

TEST(H264Decoder, StartupDataConfiguresTheDecoder)
{
    H264_OPTIONS o;
    o.globalHeader = true;
    o.frames = 4;
    const H264_STREAM s = EncodeBars(o);
    ASSERT_TRUE(s.ok);
    ASSERT_FALSE(s.extradata.empty());
    // The stream alone lacks its parameter sets.
    CDecodeRun bare;
    bare.Feed(s.annexB);
    EXPECT_EQ(bare.pictures, 0);
    CDecodeRun configured(s.extradata);
    configured.Feed(s.annexB);
    EXPECT_EQ(configured.pictures, o.frames);
    ExpectBars(configured.last, o.width, o.height);
}

TEST(H264Decoder, GarbageIsRefusedAndTheNextKeyFrameDecodes)
{
    H264_OPTIONS o;
    o.frames = 3;
    const H264_STREAM s = EncodeBars(o);
    ASSERT_TRUE(s.ok);
    srand(7);
    BYTES noise(5000);
    for (unsigned char& b : noise)
        b = (unsigned char)rand();
    BYTES slice = s.pictures[0];
    BYTES cut(slice.begin(), slice.begin() + slice.size() / 2);
    const struct
    {
        const char* name;
        BYTES bytes;
    } cases[] = {
        {"random bytes", noise},
        {"random bytes behind a start code",
            [&] {
                BYTES b {0, 0, 1, 0x65};
                b.insert(b.end(), noise.begin(), noise.end());
                return b;
            }()},
        {"half a key frame", cut},
        {"a start code alone", BYTES {0, 0, 1}},
        {"one byte", BYTES {0x65}},
        {"an SPS of zeros", BYTES {0, 0, 1, 0x67, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDecodeRun run;
        RVT_YUV_DATA pic = RVT_YUV_DATA();
        EXPECT_EQ(run.dec.DecodePacket(c.bytes.data(), (int)c.bytes.size(), &pic, 0), 0);
        run.Feed(s.annexB);
        EXPECT_GE(run.pictures, o.frames - 1);
        ExpectBars(run.last, o.width, o.height);
    }
    CDecodeRun run;
    RVT_YUV_DATA pic = RVT_YUV_DATA();
    EXPECT_EQ(run.dec.DecodePacket(nullptr, 10, &pic, 0), 0);
    EXPECT_EQ(run.dec.DecodePacket(noise.data(), 0, &pic, 0), 0);
    EXPECT_EQ(run.dec.DecodePacket(noise.data(), -5, &pic, 0), 0);
}

TEST(H264Decoder, RestartAtTheKeyFrameAfterALostLastSlice)
{
    // Two slices per picture, a key frame every 5 pictures. Picture 2 loses
    // its last slice: it is never finished, and the library refuses the
    // slices of later pictures, key frame included, until it is restarted.
    H264_OPTIONS o;
    o.slices = 2;
    o.frames = 10;
    o.gop = 5;
    const H264_STREAM s = EncodeBars(o);
    ASSERT_TRUE(s.ok);
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restarted at the key frame" : "not restarted");
        CDecodeRun run;
        int after = 0;
        for (size_t i = 0; i < s.pictures.size(); i++) {
            std::vector<BYTES> units = SplitAnnexB(s.pictures[i].data(), s.pictures[i].size());
            if (i == 2)
                units.pop_back();
            // The key frame comes with its parameter sets: restart before them.
            ASSERT_EQ(units[0][0] & 0x1F, i % 5 == 0 ? 7 : 1);
            if (restart && i == 5)
                run.dec.Restart();
            for (const BYTES& u : units) {
                const BYTES unit = AnnexB(u);
                RVT_YUV_DATA pic = RVT_YUV_DATA();
                if (run.dec.DecodePacket(unit.data(), (int)unit.size(), &pic, 0) == 2 && i >= 5) {
                    after++;
                    run.last = pic;
                }
            }
        }
        if (restart) {
            EXPECT_EQ(after, 5);
            ExpectBars(run.last, o.width, o.height);
        } else {
            EXPECT_LT(after, 5);
        }
    }
}

TEST(H264Decoder, BrokenStartupDataLeavesAWorkingDecoder)
{
    // Parameter sets in the stream still configure it.
    H264_OPTIONS o;
    o.frames = 2;
    const H264_STREAM s = EncodeBars(o);
    ASSERT_TRUE(s.ok);
    const BYTES junk {0, 0, 1, 0x67, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0x68, 0xFF};
    CDecodeRun run(junk);
    run.Feed(s.annexB);
    EXPECT_EQ(run.pictures, o.frames);
}

}  // namespace
