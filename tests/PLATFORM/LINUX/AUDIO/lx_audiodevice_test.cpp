// The SDL audio device without a sound server: SDL's "disk" driver writes
// what the device plays to a file, its "dummy" driver captures silence, and a
// driver that does not exist stands for a machine without sound.
#include <gtest/gtest.h>

#include "lx_audiodevice.h"
#include "scoped_temp_dir.h"
#include "sim_audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

// Receives the callbacks of both an output queue and an input queue. The test thread reads these
// fields while callbacks write them, so every access holds m, and each callback calls notify_all
// so that WaitFor re-checks its predicate. Tags come in as void* and are narrowed back to int,
// undoing the (void*)(intptr_t) casts used when enqueuing.
class CCollector : public CAudioOutputClient, public CAudioInputClient
{
public:
    void OnBufferPlayed(CAudioOutputQueue* pQueue, void* pTag, const RVT_AUDIO_LEVEL& level) override
    {
        std::lock_guard<std::mutex> g(m);
        queues.push_back(pQueue);
        tags.push_back((int)(intptr_t)pTag);
        levels.push_back(level);
        cv.notify_all();
    }
    void OnBufferCaptured(CAudioInputQueue*, const unsigned char*, int n, const RVT_AUDIO_LEVEL&) override
    {
        std::lock_guard<std::mutex> g(m);
        captured.push_back(n);
        cv.notify_all();
    }
    // Waits until pDone holds; false after ms.
    template <class F>
    bool WaitFor(F done, int ms = 5000)
    {
        // The predicate runs with m held, so the lambdas the tests pass can read tags or captured
        // directly without taking the lock themselves.
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return done(); });
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<CAudioOutputQueue*> queues;
    std::vector<int> tags;
    std::vector<RVT_AUDIO_LEVEL> levels;
    std::vector<int> captured;
};

// Sets SDL's audio driver (and its file) for one test.
class AudioDriverScope
{
public:
    // Must be built before the device, so SDL sees these variables when the device opens.
    // SDL_DISKAUDIOFILE names the file the disk driver writes. SDL_DISKAUDIODELAY is set to 5 for
    // the disk driver.
    AudioDriverScope(const char* pszDriver, const std::string& sFile = std::string())
    {
        SDL_setenv("SDL_AUDIODRIVER", pszDriver, 1);
        SDL_setenv("SDL_DISKAUDIOFILE", sFile.c_str(), 1);
        SDL_setenv("SDL_DISKAUDIODELAY", "5", 1);
    }
    // Only the driver variable is cleared; the file variables stay set until the next scope
    // overwrites them.
    ~AudioDriverScope() { SDL_setenv("SDL_AUDIODRIVER", "", 1); }
};

// Gives an empty vector when the file cannot be opened.
std::vector<unsigned char> ReadAll(const std::string& sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Contains(const std::vector<unsigned char>& hay, const std::vector<unsigned char>& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// Mono, 16000 Hz, 16-bit, 2-byte frames; the argument pattern matches the stereo case below, 2
// channels at 16 bits giving 4-byte frames.
const WAVEFORMATEX kMono16 = WaveFormatPCM(1, 16000, 16, 2);

}  // namespace

TEST(LxAudioDevice, PlaysQueuedBuffersInOrderAndReportsEachWithItsLevel)
{
    // The same run is done twice. Unmuted, the played bytes must show up in the file; muted, each
    // buffer is still reported with its level, but the file must be all zeros.
    for (bool bMute : {false, true}) {
        ScopedTempDir dir;
        const std::string sFile = dir.path() + "/out.raw";
        std::vector<unsigned char> all;
        {
            AudioDriverScope driver("disk", sFile);
            CLxAudioDevice device(nullptr, bMute);
            CCollector c;
            CAudioOutputQueue* pQueue = device.OpenOutput(kMono16, &c);
            ASSERT_NE(pQueue, nullptr) << SDL_GetError();
            SIM_TONE t;
            t.iFrames = 960;
            // The tone is cut at bytes 640 and 1280 into three buffers.
            std::vector<unsigned char> tone = SimTonePCM(t);
            // Three buffers of different loudness.
            std::vector<std::vector<unsigned char>> bufs = {{tone.begin(), tone.begin() + 640},
                {tone.begin() + 640, tone.begin() + 1280}, {tone.begin() + 1280, tone.end()}};
            // Each sample's odd-indexed byte is divided by k+1. That is the high byte of
            // little-endian 16-bit PCM, so buffer 1 is about half as loud as buffer 0 and buffer 2
            // about a third. The three expected peaks therefore differ, and a level reported
            // against the wrong buffer would fail.
            for (size_t k = 0; k < bufs.size(); k++)
                for (size_t i = 0; i + 1 < bufs[k].size(); i += 2)
                    bufs[k][i + 1] = (unsigned char)(bufs[k][i + 1] / (k + 1));
            for (size_t i = 0; i < bufs.size(); i++)
                ASSERT_TRUE(pQueue->Enqueue(bufs[i].data(), (int)bufs[i].size(), (void*)(intptr_t)(i + 10)));
            // All three buffers are queued before Start, so playback begins with the whole
            // sequence in place.
            pQueue->Start();
            ASSERT_TRUE(c.WaitFor([&] { return c.tags.size() == 3; })) << "mute " << bMute;
            // Deleting the queue does not close SDL's output; the device keeps it until the device
            // itself is destroyed at the closing brace.
            delete pQueue;
            EXPECT_EQ(c.tags, (std::vector<int> {10, 11, 12}));
            for (size_t i = 0; i < 3; i++)
                EXPECT_NEAR(c.levels[i].fPeak, PCMLevel(bufs[i].data(), (int)bufs[i].size(), 16).fPeak, 1e-6);
            for (auto& b : bufs)
                all.insert(all.end(), b.begin(), b.end());
        }
        // The device (kept for the next sound until now) has closed its file.
        std::vector<unsigned char> written = ReadAll(sFile);
        // The file may hold more than was queued; the three buffers must appear in it back to back
        // and in order.
        ASSERT_GE(written.size(), all.size());
        EXPECT_EQ(Contains(written, all), !bMute);
        if (bMute) {
            EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](unsigned char b) { return b == 0; }));
        }
    }
}

TEST(LxAudioDevice, CapturesBuffersOfTheSizeAskedFor)
{
    // If the dummy driver cannot open capture in this SDL build, OpenInput returns null and the
    // test is skipped, not failed.
    AudioDriverScope driver("dummy");
    CLxAudioDevice device(nullptr, false);
    CCollector c;
    // 8-bit mono at 8000 Hz with 1-byte frames, so a 1000-byte buffer is 1000 samples; every
    // captured report must be exactly that size.
    CAudioInputQueue* pQueue = device.OpenInput(WaveFormatPCM(1, 8000, 8, 1), 1000, &c);
    if (!pQueue)
        GTEST_SKIP() << "SDL's dummy driver captures nothing here: " << SDL_GetError();
    pQueue->Start();
    ASSERT_TRUE(c.WaitFor([&] { return c.captured.size() >= 2; }));
    delete pQueue;
    for (int n : c.captured)
        EXPECT_EQ(n, 1000);
}

TEST(LxAudioDevice, WithoutASoundSystemEveryOpenFails)
{
    // A driver name SDL does not know leaves the device not Ready, and both opens return null.
    AudioDriverScope driver("no-such-driver");
    CLxAudioDevice device(nullptr, false);
    CCollector c;
    EXPECT_FALSE(device.Ready());
    EXPECT_EQ(device.OpenOutput(kMono16, &c), nullptr);
    EXPECT_EQ(device.OpenInput(kMono16, 1000, &c), nullptr);
}

TEST(LxAudioDevice, AnUnknownOutputNameFallsBackToTheDefaultAndBadFormatsAreRefused)
{
    ScopedTempDir dir;
    AudioDriverScope driver("disk", dir.path() + "/out.raw");
    // The output name matches nothing, yet OpenOutput still succeeds. Zero channels and 24-bit
    // samples are refused with null.
    CLxAudioDevice device("no such output", false);
    CCollector c;
    CAudioOutputQueue* pQueue = device.OpenOutput(kMono16, &c);
    EXPECT_NE(pQueue, nullptr);
    delete pQueue;
    EXPECT_EQ(device.OpenOutput(WaveFormatPCM(0, 16000, 16, 2), &c), nullptr);
    EXPECT_EQ(device.OpenOutput(WaveFormatPCM(1, 16000, 24, 3), &c), nullptr);
}

TEST(LxAudioDevice, ADeletedOutputIsKeptForTheNextOfItsFormat)
{
    ScopedTempDir dir;
    AudioDriverScope driver("disk", dir.path() + "/out.raw");
    CLxAudioDevice device(nullptr, false);
    std::vector<unsigned char> buf(640, 0x20);
    // Each round opens the same format. The output counts as parked only between the delete and
    // the next open.
    for (int i = 0; i < 3; i++) {
        CCollector c;
        CAudioOutputQueue* pQueue = device.OpenOutput(kMono16, &c);
        ASSERT_NE(pQueue, nullptr);
        EXPECT_FALSE(device.HasParked()) << "in use, not parked";
        ASSERT_TRUE(pQueue->Enqueue(buf.data(), (int)buf.size(), (void*)(intptr_t)i));
        pQueue->Start();
        ASSERT_TRUE(c.WaitFor([&] { return c.tags.size() == 1; })) << i;
        // Reports name what the engine holds, also from a reused device.
        EXPECT_EQ(c.queues[0], pQueue);
        EXPECT_EQ(c.tags[0], i);
        delete pQueue;
        EXPECT_TRUE(device.HasParked());
    }
    // Another format does not take the parked device; it goes.
    CCollector c;
    CAudioOutputQueue* pOther = device.OpenOutput(WaveFormatPCM(2, 22050, 16, 4), &c);
    ASSERT_NE(pOther, nullptr);
    // The parked output was dropped rather than reused, and the new one is in use, so nothing is
    // parked.
    EXPECT_FALSE(device.HasParked());
    delete pOther;
}
