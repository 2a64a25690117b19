// CClientAudioPlayer over a fake device whose buffers play when the test
// says so, with a clock the test moves.
#include <gtest/gtest.h>

#include "caplayer.h"
#include "fake_audio_device.h"
#include "msgids.h"
#include "rvmsg.h"
#include "sim_audio.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Clock the tests move by hand. It is atomic because writer threads read it through FakeTick while
// the main thread advances it, and SetUp puts it back to 1000 so no test inherits time another
// test advanced.
std::atomic<uint32_t> g_uNow {1000};
// Given to the player through SetClock, so stall, drain and recording-limit timing depend only on
// g_uNow and never on real time.
uint32_t FakeTick() { return g_uNow; }

// One message the player sent: its ID and a copy of its payload.
struct SENT
{
    int iID;
    std::vector<unsigned char> data;
    // Reads the i-th 4-byte field of the payload in host byte order; for example, Int(1) copies
    // bytes 4 to 7. A payload shorter than 4 * i + 4 bytes gives 0, so a missing field compares as
    // 0 instead of reading past the end.
    int Int(size_t i) const
    {
        int v = 0;
        if (data.size() >= 4 * i + 4)
            memcpy(&v, data.data() + 4 * i, 4);
        return v;
    }
};

// Player whose outgoing messages are kept for inspection instead of sent, so tests can check
// progress and recording messages.
class CTestPlayer : public CClientAudioPlayer
{
public:
    // Messages may come from writer threads and from the device's reports at the same time, hence
    // the lock; every message counts as sent (returns 1).
    int SendMSG(CRVMSG* pMsg) override
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        m_Sent.push_back(
            {pMsg->MessageID(), std::vector<unsigned char>(pMsg->Data(), pMsg->Data() + pMsg->DataSize())});
        return 1;
    }
    // Returns a copy taken under the lock, so a test can inspect it while the player keeps
    // sending.
    std::vector<SENT> Sent()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_Sent;
    }

private:
    std::mutex m_Mutex;
    std::vector<SENT> m_Sent;
};

class PlayerTest : public ::testing::Test
{
protected:
    // The clock is reset before it is installed, so the player never sees a time left over from an
    // earlier test.
    void SetUp() override
    {
        g_uNow = 1000;
        m_Player.SetClock(FakeTick);
    }
    // Asked anew on every call instead of cached, so it gives whatever output queue the fake
    // device holds at that moment.
    CFakeOutputQueue* Out() { return m_Audio.m_Device.Output(); }

    // Declared before m_Player, so the fake device is built before the player and destroyed after
    // it.
    CFakeAudioScope m_Audio;
    CTestPlayer m_Player;
};

// One byte per frame, so a 640-byte buffer holds 640 frames.
const WAVEFORMATEX kMono8 = WaveFormatPCM(1, 11025, 8, 1);
// Two bytes per frame: a 640-byte buffer is 320 frames, or 20 ms at 16000 Hz.
const WAVEFORMATEX kMono16 = WaveFormatPCM(1, 16000, 16, 2);

// A varying pattern, so any dropped, repeated or reordered byte shows up in Played(). Values wrap
// modulo 256: 0 gives 3, 1 gives 10, 36 gives 255 and 37 gives 6.
std::vector<unsigned char> Bytes(int n)
{
    std::vector<unsigned char> v((size_t)n);
    for (int i = 0; i < n; i++)
        v[(size_t)i] = (unsigned char)(i * 7 + 3);
    return v;
}

}  // namespace

TEST_F(PlayerTest, DataIsCutIntoBuffersOf640BytesAndPlaysUnchanged)
{
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    // 1378 bytes are 640 + 640 + 98, so three blocks, the last one short.
    std::vector<unsigned char> v = Bytes(1378);
    ASSERT_TRUE(m_Player.PlayData(v.data(), (int)v.size()));
    EXPECT_EQ(m_Player.NBlocksInOutput(), 3);
    Out()->PlayAll();
    EXPECT_EQ(Out()->Sizes(), (std::vector<int> {640, 640, 98}));
    EXPECT_EQ(Out()->Played(), v);
}

TEST_F(PlayerTest, StereoBuffersHoldWholeFrames)
{
    // 640 is no multiple of a 16-bit stereo frame of 4 bytes times 3 channels.
    ASSERT_TRUE(m_Player.PrepareToPlay(WaveFormatPCM(3, 8000, 16, 6), 100, 0, 0, 1));
    // 300 frames of 6 bytes (3 channels of 16 bits), 1800 bytes in all. The check below requires
    // every buffer to end on a frame boundary.
    std::vector<unsigned char> v = Bytes(6 * 300);
    m_Player.PlayData(v.data(), (int)v.size());
    Out()->PlayAll();
    for (int n : Out()->Sizes())
        EXPECT_EQ(n % 6, 0) << n;
    EXPECT_EQ(Out()->Played(), v);
}

TEST_F(PlayerTest, TheQueueStartsOnceEightBuffersWaitOrAtTheEnd)
{
    const struct
    {
        int iBuffers;
        int iStartedAt;
    } cases[] = {{1, 1}, {8, 8}, {9, 9}, {40, 9}};
    for (const auto& c : cases) {
        // Prepared again for each case, so every case starts with a fresh output.
        ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
        std::vector<unsigned char> v = Bytes(640 * c.iBuffers);
        m_Player.PlayData(v.data(), (int)v.size());
        EXPECT_EQ(Out()->StartedAt(), c.iStartedAt) << c.iBuffers;
        EXPECT_TRUE(m_Player.IsStarted());
    }
}

TEST_F(PlayerTest, AWriterWaitsWhileSevenOrFewerBuffersAreFree)
{
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    // 600 buffers are more than the queue takes, so the writer must block. It stops at 505 queued.
    std::vector<unsigned char> v = Bytes(640 * 600);
    std::atomic<int> done {0};
    std::thread writer([&] {
        m_Player.PlayData(v.data(), (int)v.size());
        done = 1;
    });
    // The writer fills the ring up to 7 free buffers and waits there.
    while (Out()->Queued() < 505)
        std::this_thread::yield();
    // Gives a writer that failed to wait time to queue more, which the next check would then
    // catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Out()->Queued(), 505u);
    EXPECT_EQ(done, 0);
    // The device stays a buffer behind the writer: running dry would close
    // the output (auto-close).
    while (!done) {
        // Playing only while more than one is queued keeps at least one buffer waiting until the
        // writer is done.
        if (Out()->Queued() > 1)
            Out()->PlayOne();
        std::this_thread::yield();
    }
    writer.join();
    Out()->PlayAll();
    // MostQueued shows the queue never went past 505, even while it was drained and refilled.
    EXPECT_EQ(Out()->MostQueued(), 505u);
    EXPECT_EQ(Out()->Played(), v);
}

TEST_F(PlayerTest, AWaitingWriterGivesUpWhenTheOutputIsReplacedOrStalls)
{
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    std::vector<unsigned char> v = Bytes(640 * 600);
    // Starts at -1, so a writer that had not returned could not pass as 0.
    std::atomic<int> result {-1};
    std::thread writer([&] { result = m_Player.PlayData(v.data(), (int)v.size()); });
    while (Out()->Queued() < 505)
        std::this_thread::yield();
    // Another caller (the key click) takes the output over.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 0, 0, 0));
    // This join returns only because the waiting writer noticed the new output and returned 0.
    writer.join();
    EXPECT_EQ(result, 0);

    // A device that stops playing: the writer gives up after the stall time.
    std::thread stalled([&] { result = m_Player.PlayData(v.data(), (int)v.size()); });
    while (Out()->Queued() < 505)
        std::this_thread::yield();
    // Nothing plays here; only the clock moving past STALL_MS releases the writer.
    g_uNow += CClientAudioPlayer::STALL_MS + 1;
    stalled.join();
    EXPECT_EQ(result, 0);
}

TEST_F(PlayerTest, AutoCloseDisposesTheQueueOnceEverythingPlayed)
{
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    // 2000 bytes make buffers of 640, 640, 640 and 80. The output stays open until the last of
    // them has played.
    std::vector<unsigned char> v = Bytes(2000);
    m_Player.PlayData(v.data(), (int)v.size());
    Out()->PlayOne();
    EXPECT_TRUE(m_Player.IsOutputOpen());
    Out()->PlayAll();
    EXPECT_FALSE(m_Player.IsOutputOpen());
    // The queue closes but is not deleted while the device is still reporting on it.
    EXPECT_EQ(m_Audio.m_Device.OutputsDeleted(), 0) << "deleted from inside its own report";
    // The device plays out what it was handed before the queue goes.
    g_uNow += CClientAudioPlayer::DRAIN_MS - 1;
    // At DRAIN_MS - 1 ms OnIdle keeps the queue; at exactly DRAIN_MS it deletes it.
    m_Player.OnIdle();
    EXPECT_EQ(m_Audio.m_Device.OutputsDeleted(), 0);
    g_uNow += 1;
    m_Player.OnIdle();
    EXPECT_EQ(m_Audio.m_Device.OutputsDeleted(), 1);
    // Once the queue is gone, data is refused until the next PrepareToPlay.
    EXPECT_EQ(m_Player.PlayData(v.data(), 10), 0);
    // Running dry with auto-close on does not count as an underrun.
    EXPECT_EQ(m_Player.Underruns(), 0u);
}

TEST_F(PlayerTest, WithoutAutoCloseAnUnderrunKeepsTheQueueAndPlaysTheReserve)
{
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    m_Player.AutoCloseWaveOut(0);
    // 700 bytes of 128, which is the middle value of 8-bit samples (as the PCM tests show).
    std::vector<unsigned char> reserve(700, 128);
    m_Player.PlayReserveData(reserve.data(), (int)reserve.size());
    // 1000 bytes make two buffers, 640 + 360. Playing both drains the queue, which is the first
    // underrun.
    std::vector<unsigned char> v = Bytes(1000);
    m_Player.PlayData(v.data(), (int)v.size());
    // (Never PlayAll here: the reserve comes back after every underrun.)
    EXPECT_TRUE(Out()->PlayOne());
    EXPECT_TRUE(Out()->PlayOne());
    EXPECT_EQ(m_Player.Underruns(), 1u);
    EXPECT_TRUE(m_Player.IsOutputOpen());
    // The reserve went in right behind: 640 + 60 bytes of it.
    EXPECT_EQ(Out()->Queued(), 2u);
    Out()->PlayOne();
    Out()->PlayOne();
    EXPECT_EQ(m_Player.Underruns(), 2u);
    std::vector<unsigned char> played = Out()->Played();
    // 1000 data bytes then 700 reserve bytes, so the reserve must sit at offset 1000.
    ASSERT_GE(played.size(), 1700u);
    EXPECT_TRUE(std::equal(reserve.begin(), reserve.end(), played.begin() + 1000));
    // The output stayed open through the underruns, so new data is still accepted.
    EXPECT_EQ(m_Player.PlayData(v.data(), 100), 1);
}

TEST_F(PlayerTest, ProgressIsReportedAfterEveryPlayedBuffer)
{
    // Total 10000 bytes, 2000 of them already played. After one buffer the progress is (2000 +
    // 640) * 100 / 10000 = 26 %.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 10000, 2000, 1));
    std::vector<unsigned char> v = Bytes(1500);
    m_Player.PlayData(v.data(), (int)v.size());
    Out()->PlayOne();
    EXPECT_EQ(m_Player.GetProgressPCT(), (2000 + 640) * 100 / 10000);
    Out()->PlayAll();
    std::vector<SENT> sent = m_Player.Sent();
    ASSERT_EQ(sent.size(), 3u);
    // The reports carry the bytes played from this data only, without the 2000 offset: 640, 1280,
    // then the final 1500.
    const int expected[3] = {640, 1280, 1500};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(sent[i].iID, MSG_AUDIO_PROGRESS);
        EXPECT_EQ(sent[i].Int(0), 10000);
        EXPECT_EQ(sent[i].Int(1), expected[i]);
    }
    // Without a total nothing is reported.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1));
    m_Player.PlayData(v.data(), (int)v.size());
    Out()->PlayAll();
    // With a total of 0 nothing new is sent, so the count stays at the 3 from before.
    EXPECT_EQ(m_Player.Sent().size(), 3u);
    EXPECT_EQ(m_Player.GetProgressPCT(), 0);
}

TEST_F(PlayerTest, BuffersReportedTogetherCountOneByOne)
{
    // A device period spanning several buffers reports them at once: each
    // still counts for the progress, the level is the last one's, and the
    // output still closes once the last has played.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 10000, 0, 1));
    // 1280 bytes of silence (two buffers), then 300 frames of tone (600 bytes): buffers of 640,
    // 640 and 600, 1880 bytes in all.
    std::vector<unsigned char> v(1280, 0);
    SIM_TONE t;
    t.iFrames = 300;
    t.iAmplitude = 16384;
    std::vector<unsigned char> loud = SimTonePCM(t);
    v.insert(v.end(), loud.begin(), loud.end());
    m_Player.PlayData(v.data(), (int)v.size());
    EXPECT_EQ(Out()->PlayBatch(), 3);
    std::vector<SENT> sent = m_Player.Sent();
    ASSERT_EQ(sent.size(), 3u);
    const int expected[3] = {640, 1280, 1880};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(sent[i].Int(1), expected[i]);
    EXPECT_FALSE(m_Player.IsOutputOpen());
    EXPECT_EQ(m_Player.NBlocksInOutput(), 0);

    // Without auto-close the last buffer's level is the player's.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 0, 0, 0));
    m_Player.AutoCloseWaveOut(0);
    m_Player.PlayData(v.data(), (int)v.size());
    EXPECT_EQ(Out()->PlayBatch(), 3);
    int iLevel = -1;
    m_Player.GetLevel(&iLevel);
    // The last buffer is the loud one, so the level comes from the tone and not from the silence
    // before it.
    EXPECT_NEAR(iLevel, 35, 1);  // RMS of a half-scale sine
    // Without auto-close, playing the whole batch drains the queue, which counts as one underrun.
    EXPECT_EQ(m_Player.Underruns(), 1u);
}

TEST_F(PlayerTest, VolumeScalesTheSamplesAndLevelFollowsThem)
{
    SIM_TONE t;
    // 3200 frames at amplitude 16000. At volume 50 the peak is 8000; 8000 / 32768 / 1.414 is about
    // 0.17, read as 17.
    t.iFrames = 3200;
    t.iAmplitude = 16000;
    std::vector<unsigned char> v = SimTonePCM(t);
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 0, 0, 1));
    m_Player.PlayerVolume(50);
    m_Player.PlayData(v.data(), (int)v.size());
    Out()->PlayOne();
    int iLevel = -1;
    m_Player.GetLevel(&iLevel);
    // RMS of a sine of 8000 / 32768 peak.
    EXPECT_NEAR(iLevel, 17, 1);
    Out()->PlayAll();
    std::vector<unsigned char> played = Out()->Played();
    ASSERT_EQ(played.size(), v.size());
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        int16_t a, b;
        memcpy(&a, &v[i], 2);
        memcpy(&b, &played[i], 2);
        // Every sample is halved with division toward zero, for example -3 gives -1.
        ASSERT_EQ(b, a / 2) << i;
    }
    // A new output starts at full volume.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 0, 0, 1));
    EXPECT_EQ(m_Player.CurrentVolume(), 100);
}

TEST_F(PlayerTest, UnplayableFormatsNeverReachTheDevice)
{
    // Each format has one field outside what the player accepts.
    struct
    {
        const char* name;
        WAVEFORMATEX f;
    } cases[] = {
        {"0 channels", WaveFormatPCM(0, 8000, 16, 2)},
        {"0 samples per second", WaveFormatPCM(1, 0, 16, 2)},
        {"10^9 samples per second", WaveFormatPCM(1, 1000000000, 16, 2)},
        {"block align 0", WaveFormatPCM(1, 8000, 16, 0)},
        {"3 bits", WaveFormatPCM(1, 8000, 3, 1)},
        {"24 bits", WaveFormatPCM(1, 8000, 24, 3)},
        {"9 channels", WaveFormatPCM(9, 8000, 16, 18)},
    };
    for (auto& c : cases) {
        EXPECT_EQ(m_Player.PrepareToPlay(c.f, 100, 0, 0, 1), 0) << c.name;
        EXPECT_FALSE(m_Player.IsOutputOpen()) << c.name;
    }
    // None of the formats got as far as opening an output on the device.
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), 0);
    unsigned char b[4] = {};
    EXPECT_EQ(m_Player.PlayData(b, 4), 0);
}

TEST_F(PlayerTest, NoDeviceOrARefusingOneLeavesThePlayerClosed)
{
    // The device refuses outputs first. Then Install(nullptr) removes the device altogether and
    // returns the old one, which is put back before the test ends.
    m_Audio.m_Device.m_bRefuseOutput = true;
    EXPECT_EQ(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1), 0);
    CAudioDevice* pOld = CAudioDevice::Install(nullptr);
    EXPECT_EQ(m_Player.PrepareToPlay(kMono8, 100, 0, 0, 1), 0);
    unsigned char b[4] = {};
    EXPECT_EQ(m_Player.PlayData(b, 4), 0);
    // Recording 5 with start, data and end IDs 601, 602 and 603, and limit 0.
    EXPECT_EQ(m_Player.BeginLiveRecording(5, 601, 602, 603, 0), 0);
    CAudioDevice::Install(pOld);
    // The refused recording still ends for the controller.
    std::vector<SENT> sent = m_Player.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].iID, 603);
    EXPECT_EQ(sent[0].Int(0), 5);
}

TEST_F(PlayerTest, RecordingSendsStartDataAndEndWithTheGivenIDs)
{
    // An output is opened first, to show that starting a recording closes it.
    ASSERT_TRUE(m_Player.PrepareToPlay(kMono16, 100, 0, 0, 1));
    ASSERT_TRUE(m_Player.BeginLiveRecording(42, 701, 702, 703, 0));
    EXPECT_FALSE(m_Player.IsOutputOpen()) << "recording closes the output";
    CFakeInputQueue* pIn = m_Audio.m_Device.Input();
    ASSERT_NE(pIn, nullptr);
    EXPECT_EQ(pIn->BufferBytes(), 1000);
    EXPECT_EQ(pIn->Format().nSamplesPerSec, 16000u);
    std::vector<unsigned char> chunk = Bytes(1000);
    pIn->Capture(chunk);
    m_Player.EndLiveRecording();
    std::vector<SENT> sent = m_Player.Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].iID, 701);
    EXPECT_EQ(sent[0].Int(0), 42);
    // The start message holds the recording ID in its first 4 bytes and the format, read from
    // offset 4.
    ASSERT_EQ(sent[0].data.size(), 24u);
    WAVEFORMATEX f;
    WaveFormatRead(sent[0].data.data() + 4, &f);
    EXPECT_EQ(f.nSamplesPerSec, 16000u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(sent[1].iID, 702);
    EXPECT_EQ(sent[1].Int(0), 42);
    // The data message holds the ID, the byte count (1000), and the captured samples from offset
    // 8.
    EXPECT_EQ(sent[1].Int(1), 1000);
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), sent[1].data.begin() + 8));
    EXPECT_EQ(sent[2].iID, 703);
    EXPECT_EQ(sent[2].Int(0), 42);
    EXPECT_FALSE(m_Player.IsRecording());
}

TEST_F(PlayerTest, RecordingStopsCapturingPastItsLimitAndASecondRequestEndsTheFirst)
{
    // Limit of 2, which the capture below shows is seconds.
    ASSERT_TRUE(m_Player.BeginLiveRecording(1, 701, 702, 703, 2));
    CFakeInputQueue* pIn = m_Audio.m_Device.Input();
    std::vector<unsigned char> chunk = Bytes(1000);
    pIn->Capture(chunk);
    g_uNow += 1000;
    // 1000 ms of a 2 s limit gives 50 %.
    EXPECT_EQ(m_Player.GetProgressPCT(), 50);
    g_uNow += 1001;
    pIn->Capture(chunk);  // past 2 s: dropped, and capture stops
    m_Player.OnIdle();
    // By now 2001 ms have passed, past the limit: OnIdle has closed the input.
    EXPECT_EQ(m_Audio.m_Device.Input(), nullptr);
    ASSERT_TRUE(m_Player.BeginLiveRecording(2, 801, 802, 803, 0));
    std::vector<int> ids;
    for (const SENT& s : m_Player.Sent())
        ids.push_back(s.iID);
    // The second request ended the first recording (703) before its own start (801).
    EXPECT_EQ(ids, (std::vector<int> {701, 702, 703, 801}));
    m_Player.EndLiveRecording();
    m_Player.EndLiveRecording();
    EXPECT_EQ(m_Player.Sent().back().iID, 803);
    // The second EndLiveRecording sent nothing, so there are still 5 messages.
    EXPECT_EQ(m_Player.Sent().size(), 5u);
}
