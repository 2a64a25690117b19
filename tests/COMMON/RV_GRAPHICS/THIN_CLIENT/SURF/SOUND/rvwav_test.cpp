// CRVWAV: reading RIFF/WAVE images as the controller sends them, hostile
// ones included, and the volume-scaled copy.
#include <gtest/gtest.h>

#include "rvwav.h"
#include "sim_audio.h"

#include <string.h>

#include <vector>

namespace {

// Packs the values in host byte order, 2 bytes each.
std::vector<unsigned char> Samples16(std::initializer_list<int16_t> s)
{
    std::vector<unsigned char> v(s.size() * 2);
    memcpy(v.data(), s.begin(), v.size());
    return v;
}

// Overwrites 4 bytes at offset at; the vector must already hold at + 4 bytes.
void Store32(std::vector<unsigned char>& v, size_t at, unsigned int x) { memcpy(v.data() + at, &x, 4); }

// A canonical image with a "fact" chunk between "fmt " and "data".
std::vector<unsigned char> WithFact(const std::vector<unsigned char>& samples)
{
    // A header with no samples, cut to 36 bytes, which keeps the RIFF header and the format chunk
    // but drops the data chunk header, so the fact chunk can go in before it.
    std::vector<unsigned char> img = SimWaveImage(1, 8000, 16, {});
    img.resize(36);
    // A fact chunk with a 4-byte body, followed by the data tag.
    const unsigned char fact[] = {'f', 'a', 'c', 't', 4, 0, 0, 0, 9, 9, 0, 0, 'd', 'a', 't', 'a'};
    img.insert(img.end(), fact, fact + sizeof fact);
    img.resize(img.size() + 4);
    // Adds the data size field, then the samples.
    Store32(img, img.size() - 4, (unsigned int)samples.size());
    img.insert(img.end(), samples.begin(), samples.end());
    return img;
}

}  // namespace

TEST(RVWAV, ReadsFormatAndSamplesOfACanonicalImage)
{
    std::vector<unsigned char> s = Samples16({100, -200, 300});
    // 44 header bytes plus 6 sample bytes.
    CRVWAV wav(100, SimWaveImage(1, 22050, 16, s).data(), 44 + 6);
    ASSERT_TRUE(wav.IsReady());
    EXPECT_EQ(wav.Format().nSamplesPerSec, 22050u);
    EXPECT_EQ(wav.Format().nChannels, 1);
    EXPECT_EQ(wav.Format().wBitsPerSample, 16);
    EXPECT_EQ(wav.Format().cbSize, 0);
    ASSERT_EQ(wav.SampleBytes(), 6);
    EXPECT_EQ(0, memcmp(wav.Samples(), s.data(), 6));
    // At volume 100 the played samples are the stored ones, the same pointer with no scaled copy.
    EXPECT_EQ(wav.PlayedSamples(), wav.Samples());
}

TEST(RVWAV, DataAfterAFactChunk)
{
    std::vector<unsigned char> s = Samples16({7, 8, 9, 10});
    std::vector<unsigned char> img = WithFact(s);
    CRVWAV wav(100, img.data(), (int)img.size());
    ASSERT_TRUE(wav.IsReady());
    ASSERT_EQ(wav.SampleBytes(), 8);
    EXPECT_EQ(0, memcmp(wav.Samples(), s.data(), 8));
}

// Each case damages a good 16-bit mono image of 4 samples; the sound either
// stays not ready or keeps only the bytes the image really holds.
struct HOSTILE_WAV
{
    const char* name;
    void (*damage)(std::vector<unsigned char>& img);
    // Whether IsReady is expected to be true.
    int bReady;
    // The sample byte count the sound is expected to keep.
    int iBytes;
};

TEST(RVWAV, HostileImages)
{
    // The damage uses the standard 44-byte layout: format tag at 20, channels at 22, sample rate
    // at 24, block align at 32, bits at 34, data tag at 36, data size at 40. A data size of 7
    // keeps 6 bytes (whole samples only). An image cut at 49 bytes keeps 4 of the 5 sample bytes
    // it holds. A cut at 44 is still ready but has 0 bytes.
    const HOSTILE_WAV cases[] = {
        {"intact", [](std::vector<unsigned char>&) {}, 1, 8},
        {"data size past the image", [](std::vector<unsigned char>& v) { Store32(v, 40, 0xFFFFFFF0u); }, 1, 8},
        {"data size of an odd byte count", [](std::vector<unsigned char>& v) { Store32(v, 40, 7); }, 1, 6},
        {"image cut inside the samples", [](std::vector<unsigned char>& v) { v.resize(44 + 5); }, 1, 4},
        {"image cut before the data", [](std::vector<unsigned char>& v) { v.resize(44); }, 1, 0},
        {"image cut inside the data header", [](std::vector<unsigned char>& v) { v.resize(42); }, 0, 0},
        {"image cut inside the format", [](std::vector<unsigned char>& v) { v.resize(30); }, 0, 0},
        {"empty image", [](std::vector<unsigned char>& v) { v.clear(); }, 0, 0},
        {"no data chunk", [](std::vector<unsigned char>& v) { memcpy(v.data() + 36, "junk", 4); }, 0, 0},
        {"0 channels", [](std::vector<unsigned char>& v) { v[22] = 0; }, 0, 0},
        {"0 samples per second", [](std::vector<unsigned char>& v) { Store32(v, 24, 0); }, 0, 0},
        {"10^9 samples per second", [](std::vector<unsigned char>& v) { Store32(v, 24, 1000000000u); }, 0, 0},
        {"block align 0", [](std::vector<unsigned char>& v) { v[32] = v[33] = 0; }, 0, 0},
        {"3 bits", [](std::vector<unsigned char>& v) { v[34] = 3; }, 0, 0},
        {"24 bits", [](std::vector<unsigned char>& v) { v[34] = 24; }, 0, 0},
        {"format tag 3 (float)", [](std::vector<unsigned char>& v) { v[20] = 3; }, 0, 0},
    };
    for (const HOSTILE_WAV& c : cases) {
        std::vector<unsigned char> img = SimWaveImage(1, 8000, 16, Samples16({1, 2, 3, 4}));
        c.damage(img);
        // Volume 50 does not change how many bytes are kept.
        CRVWAV wav(50, img.data(), (int)img.size());
        EXPECT_EQ(wav.IsReady(), c.bReady) << c.name;
        EXPECT_EQ(wav.SampleBytes(), c.iBytes) << c.name;
    }
    // A null image is not ready, even with a nonzero length.
    CRVWAV none(100, nullptr, 100);
    EXPECT_FALSE(none.IsReady());
}

TEST(RVWAV, VolumeScalesACopyTowardZero)
{
    // Includes both 16-bit extremes. Halving rounds toward zero: 1001 gives 500, -1001 gives -500,
    // 32767 gives 16383, and -32768 gives -16384.
    std::vector<unsigned char> s = Samples16({1001, -1001, 32767, -32768});
    std::vector<unsigned char> img = SimWaveImage(1, 8000, 16, s);
    CRVWAV wav(100, img.data(), (int)img.size());
    wav.Volume(50);
    const int16_t* p = (const int16_t*)wav.PlayedSamples();
    EXPECT_EQ(p[0], 500);
    EXPECT_EQ(p[1], -500);
    EXPECT_EQ(p[2], 16383);
    EXPECT_EQ(p[3], -16384);
    // The original stays as it was.
    EXPECT_EQ(((const int16_t*)wav.Samples())[0], 1001);
    wav.Volume(100);
    // Going back to 100 returns the stored samples again, the same pointer.
    EXPECT_EQ(wav.PlayedSamples(), wav.Samples());
    // The volume given at construction applies as well.
    CRVWAV quiet(30, img.data(), (int)img.size());
    // 30 % of 1001 is 300.3, kept as 300.
    EXPECT_EQ(((const int16_t*)quiet.PlayedSamples())[0], 300);
}

#include "caplayer.h"
#include "fake_audio_device.h"

TEST(RVWAV, PlaysItsScaledSamplesInItsFormatWithAutoClose)
{
    CFakeAudioScope audio;
    CClientAudioPlayer player;
    SIM_TONE t;
    // 800 frames at 8000 Hz: 100 ms, 1600 bytes.
    t.iFrames = 800;
    t.iRate = 8000;
    t.iAmplitude = 20000;
    std::vector<unsigned char> s = SimTonePCM(t);
    std::vector<unsigned char> img = SimWaveImage(1, 8000, 16, s);
    CRVWAV wav(100, img.data(), (int)img.size());
    wav.Volume(50);
    ASSERT_TRUE(wav.Play(&player));
    CFakeOutputQueue* pOut = audio.m_Device.Output();
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut->Format().nSamplesPerSec, 8000u);
    pOut->PlayAll();
    std::vector<unsigned char> played = pOut->Played();
    ASSERT_EQ(played.size(), s.size());
    RVT_AUDIO_LEVEL in = PCMLevel(s.data(), (int)s.size(), 16);
    RVT_AUDIO_LEVEL out = PCMLevel(played.data(), (int)played.size(), 16);
    // Only the peak is compared, since volume 50 halves every sample.
    EXPECT_NEAR(out.fPeak, in.fPeak / 2, 0.0001);
    EXPECT_FALSE(player.IsOutputOpen()) << "auto-close";

    std::vector<unsigned char> bad = img;
    // Zeroes the channel count, so this image cannot be played.
    bad[22] = 0;
    CRVWAV broken(100, bad.data(), (int)bad.size());
    EXPECT_EQ(broken.Play(&player), 0);
    // Playing needs a player: with none the call fails.
    EXPECT_EQ(wav.Play(nullptr), 0);
}
