// Sample operations: mu-law decoding, volume scaling and the level meter.
#include <gtest/gtest.h>

#include "pcm.h"
#include "sim_audio.h"
#include "ulaw.h"

#include <string.h>

#include <vector>

TEST(MuLaw, DecodesTheG711Table)
{
    // Values of the standard's decoding table.
    const struct
    {
        unsigned char u;
        int16_t s;
    } cases[] = {
        {0xFF, 0},
        {0x7F, 0},
        {0x00, -32124},
        {0x80, 32124},
        {0x01, -31100},
        {0x10, -15996},
        {0x70, -120},
        {0x7E, -8},
        {0xFE, 8},
        {0x90, 15996},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MuLawDecode(c.u), c.s) << (int)c.u;
}

TEST(MuLaw, DecodingUndoesAnIndependentEncoderWithinItsStep)
{
    for (int x = -32000; x <= 32000; x += 37) {
        int d = MuLawDecode(SimMuLawEncode((int16_t)x));
        // The step grows with the segment: 1/16 of the value plus the bias.
        int tolerance = (x < 0 ? -x : x) / 16 + 8;
        EXPECT_NEAR(d, x, tolerance) << x;
    }
    const unsigned char in[3] = {0xFF, 0x00, 0x80};
    int16_t out[3];
    MuLawDecode(in, 3, out);
    EXPECT_EQ(out[1], -32124);
    EXPECT_EQ(out[2], 32124);
}

TEST(PCM, ScalesAndSaturates)
{
    const struct
    {
        int16_t in;
        int iVolume;
        int16_t out;
    } cases[] = {
        {1000, 50, 500},
        {-999, 50, -499},
        {20000, 200, 32767},
        {-20000, 200, -32768},
        {1234, 100, 1234},
        {1234, 0, 0},
        {1234, -5, 0},
    };
    for (const auto& c : cases) {
        int16_t s = c.in;
        PCMScale((unsigned char*)&s, (const unsigned char*)&s, 2, 16, c.iVolume);
        EXPECT_EQ(s, c.out) << c.in << " at " << c.iVolume;
    }
    // 8-bit samples scale around their middle, 128.
    unsigned char b[3] = {228, 28, 128};
    PCMScale(b, b, 3, 8, 50);
    EXPECT_EQ(b[0], 178);
    EXPECT_EQ(b[1], 78);
    EXPECT_EQ(b[2], 128);
}

TEST(PCM, EverySampleAtEveryVolumeIsTheQuotientTowardZero)
{
    // The fast path for volumes below 100 avoids the division: compare it
    // with the division for every 16-bit sample, at odd offsets and lengths
    // so that the eight-at-a-time part and the tail both run.
    std::vector<int16_t> all(65536 + 3);
    for (int i = 0; i < 65536; i++)
        all[(size_t)i] = (int16_t)(i - 32768);
    std::vector<int16_t> out(all.size());
    for (int iVolume = 0; iVolume <= 101; iVolume++) {
        const int iSkip = iVolume % 3;
        const int nBytes = (int)(all.size() - (size_t)iSkip) * 2;
        PCMScale((unsigned char*)(out.data() + iSkip), (const unsigned char*)(all.data() + iSkip), nBytes, 16, iVolume);
        int iWrong = 0;
        for (size_t i = (size_t)iSkip; i < all.size(); i++) {
            long long q = (long long)all[i] * iVolume / 100;
            q = q > 32767 ? 32767 : (q < -32768 ? -32768 : q);
            if (out[i] != q && iWrong++ < 3)
                ADD_FAILURE() << all[i] << " at " << iVolume << " gave " << out[i] << ", not " << q;
        }
        EXPECT_EQ(iWrong, 0) << "volume " << iVolume;
    }
}

TEST(PCM, LevelOfASineIsItsPeakAndPeakOverRootTwo)
{
    SIM_TONE t;
    t.iFrames = 1600;
    t.iAmplitude = 16384;
    std::vector<unsigned char> v = SimTonePCM(t);
    RVT_AUDIO_LEVEL l = PCMLevel(v.data(), (int)v.size(), 16);
    EXPECT_NEAR(l.fPeak, 0.5, 0.001);
    EXPECT_NEAR(l.fRMS, 0.5 / 1.41421, 0.002);
    t.iBits = 8;
    v = SimTonePCM(t);
    l = PCMLevel(v.data(), (int)v.size(), 8);
    EXPECT_NEAR(l.fPeak, 0.5, 0.01);
    RVT_AUDIO_LEVEL none = PCMLevel(v.data(), 0, 16);
    EXPECT_EQ(none.fPeak, 0.0f);
    EXPECT_EQ(none.fRMS, 0.0f);
}
