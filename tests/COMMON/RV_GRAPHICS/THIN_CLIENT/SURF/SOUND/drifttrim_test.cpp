// A long stream sent at its nominal rate to devices whose clocks run slow,
// right and fast: the queue stays near the depth it settled at.
#include <gtest/gtest.h>

#include "caplayer.h"
#include "drifttrim.h"
#include "fake_audio_device.h"
#include "sim_audio.h"

#include <stdlib.h>

#include <algorithm>
#include <vector>

namespace {

std::atomic<uint32_t> g_uNow {1000};
uint32_t FakeTick() { return g_uNow; }

}  // namespace

TEST(DriftTrim, TheQueueOfALongStreamStaysWhereItSettled)
{
    const struct
    {
        const char* pszName;
        int iDevicePPM;  // how much faster the device plays than the sender sends
        int iStallMs;    // the device plays nothing this long at two minutes
    } cases[] = {
        {"exact clocks", 0, 0},
        {"device 0.5 % slow", -5000, 0},
        {"device 0.1 % slow", -1000, 0},
        {"device 0.1 % fast", 1000, 0},
        {"device 0.5 % fast", 5000, 0},
        // A stall is drained again, without the depth swinging as far the
        // other way afterwards.
        {"device 0.1 % slow, stalled for 600 ms", -1000, 600},
    };
    SIM_TONE t;
    t.iRate = 16000;
    t.iFrames = 1600;  // 100 ms
    const std::vector<unsigned char> chunk = SimTonePCM(t);
    const int kChunk = (int)chunk.size();
    const int kMinutes = 10;
    int iNominal = -1;  // the depth with exact clocks
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeAudioScope audio;
        CClientAudioPlayer player;
        player.SetClock(FakeTick);
        ASSERT_TRUE(player.PrepareToPlay(WaveFormatPCM(1, 16000, 16, 2), 100, 0, 0, 0));
        player.AutoCloseWaveOut(0);
        CFakeOutputQueue* pOut = audio.m_Device.Output();
        // 300 ms sent ahead, then 100 ms every 100 ms.
        for (int i = 0; i < 3; i++)
            player.PlayData(chunk.data(), kChunk);
        double dBudget = 0;
        std::vector<int> depth;
        for (int iStep = 0; iStep < kMinutes * 600; iStep++) {
            // A queue growing without bound would soon block this thread.
            ASSERT_LT(player.NBlocksInOutput(), 400) << "at " << iStep / 10 << " s";
            player.PlayData(chunk.data(), kChunk);
            dBudget += kChunk * (1.0 + c.iDevicePPM / 1e6);
            if (iStep == 1200)
                dBudget -= c.iStallMs * 32.0;
            while (pOut->FrontBytes() > 0 && dBudget >= pOut->FrontBytes()) {
                dBudget -= pOut->FrontBytes();
                pOut->PlayOne();
            }
            if (iStep % 10 == 9)
                depth.push_back(player.NBlocksInOutput());
        }
        EXPECT_EQ(player.Underruns(), 0u);
        // After the first minute (settling) the depth keeps within 160 ms
        // (8 buffers of 20 ms) of the one with exact clocks, but for the
        // stall's excess while it drains; uncorrected, 0.5 % is 135 buffers
        // more or less over the nine minutes.
        if (iNominal < 0)
            iNominal = depth.back();
        const auto mm = std::minmax_element(depth.begin() + 60, depth.end());
        EXPECT_GE(*mm.first, iNominal - 8);
        EXPECT_LE(*mm.second, iNominal + 8 + c.iStallMs / 20);
        const auto last = std::minmax_element(depth.end() - 240, depth.end());
        EXPECT_GE(*last.first, iNominal - 8);
        EXPECT_LE(*last.second, iNominal + 8);
        if (c.iDevicePPM == 0) {
            // Right clocks: not one frame dropped or repeated.
            EXPECT_EQ(player.DriftTrimPPM(), 0);
            const std::vector<unsigned char> played = pOut->Played();
            size_t iWrong = 0;
            for (size_t i = 0; i < played.size(); i++)
                iWrong += played[i] != chunk[i % (size_t)kChunk];
            EXPECT_EQ(iWrong, 0u);
        }
        pOut->PlayAll();
    }
}

TEST(DriftTrim, TrimmedCopiesDropOrRepeatWholeFramesSpreadOut)
{
    // Frames numbered 1..10 of two 16-bit channels (4 bytes each).
    std::vector<int16_t> src;
    for (int f = 1; f <= 10; f++) {
        src.push_back((int16_t)f);
        src.push_back((int16_t)-f);
    }
    const struct
    {
        int iTrim;
        std::vector<int> frames;  // the frames written, in order
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {-1, {1, 2, 3, 4, 6, 7, 8, 9, 10}},
        {-2, {1, 2, 4, 5, 6, 8, 9, 10}},
        {1, {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10}},
        {2, {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 10}},
        // More than the frames can spread: copied as they are.
        {-5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> dst(40, 0x7777);
        int n = PCMScaleTrimmed((unsigned char*)dst.data(), (const unsigned char*)src.data(), 40, 4, c.iTrim, 16, 100);
        ASSERT_EQ(n, (int)c.frames.size() * 4) << c.iTrim;
        for (size_t i = 0; i < c.frames.size(); i++) {
            EXPECT_EQ(dst[2 * i], c.frames[i]) << c.iTrim << " frame " << i;
            EXPECT_EQ(dst[2 * i + 1], -c.frames[i]) << c.iTrim << " frame " << i;
        }
    }
    // The volume applies on the way.
    std::vector<int16_t> dst(40);
    PCMScaleTrimmed((unsigned char*)dst.data(), (const unsigned char*)src.data(), 40, 4, -1, 16, 50);
    EXPECT_EQ(dst[16], 5);  // frame 10 at half volume, now the ninth
}

TEST(DriftTrim, AWriterHeldBackByAFullQueueIsNoDrift)
{
    // 100 ms writes at 32000 bytes a second; the trough jumps from 10 to 40
    // buffers after five seconds (the target was found at four).
    CAudioDriftTrim free;
    CAudioDriftTrim held;
    free.Reset(32000);
    held.Reset(32000);
    for (int i = 0; i < 100; i++) {
        free.Observe(i < 50 ? 640 * 10 : 640 * 40, 3200, 0);
        // A sender as far ahead as the back-pressure lets it.
        held.Observe(i < 50 ? 640 * 10 : 640 * 40, 3200, 1);
    }
    EXPECT_EQ(free.RatePPM(), (int)CAudioDriftTrim::MAX_PPM);
    EXPECT_EQ(free.Next(320), -3);
    EXPECT_EQ(held.RatePPM(), 0);
    EXPECT_EQ(held.Next(320), 0);
}
