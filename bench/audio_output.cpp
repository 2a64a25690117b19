// Sound output.
//
// Cost: one second of 44.1 kHz stereo through the player (the ring with its
// volume copy, the queue, the callback copy, the reports and the level)
// against SDL's own queue of the same samples (SDL_AudioStream, the data
// queue SDL puts between a writer and its device: in by our 640-byte pieces,
// out by device periods; scaled by the cheapest volume loop when the volume
// is not 100). Both run on the benchmark's thread with SDL's "dummy" device
// paused, so no audio thread competes.
//
// Latency (µs, median and 99th percentile as counters): from a 6006 message
// arriving at the main window (output prepared by 5067 before) to its first
// sample leaving our queue for the device, and from a mouse press on a
// button to the first sample of the key click (which opens the output
// itself). These run on whatever device SDL picks: run them inside a
// private PipeWire with a null sink (tests/audio/pipewire_test.sh shows how)
// for the figures of a real sound server.
#include "caplayer.h"
#include "lx_audiodevice.h"
#include "lx_audioqueues.h"
#include "mainwnd.h"
#include "msgids.h"
#include "rvmsg.h"
#include "rvwav.h"
#include "sim_audio.h"
#include "surf_button.h"

#include <SDL.h>
#include <emmintrin.h>
#include "bench_percentiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

const int kRate = 44100;
const int kSecondBytes = kRate * 4;
const int kCallbackBytes = 2048 * 4;  // our device callback at 44.1 kHz

std::vector<unsigned char> OneSecond()
{
    SIM_TONE t;
    t.iFrames = kRate;
    t.iRate = kRate;
    t.iChannels = 2;
    return SimTonePCM(t);
}

// The Linux device, with every output paused right after it opens so that
// the benchmark calls the queue's callback itself.
class CPausedDevice : public CAudioDevice
{
public:
    CPausedDevice() : m_Device(nullptr, false) {}
    CAudioOutputQueue* OpenOutput(const WAVEFORMATEX& format, CAudioOutputClient* pClient) override
    {
        m_pQueue = m_Device.Ready() ? CLxOutputQueue::Open(nullptr, format, pClient, false) : nullptr;
        if (m_pQueue)
            SDL_PauseAudioDevice(m_pQueue->Device(), 1);
        return m_pQueue;
    }
    CAudioInputQueue* OpenInput(const WAVEFORMATEX&, int, CAudioInputClient*) override { return nullptr; }
    CLxAudioDevice m_Device;
    CLxOutputQueue* m_pQueue = nullptr;
};

void BM_PlayerSecondOf44kStereo(benchmark::State& state)
{
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    CPausedDevice device;
    CAudioDevice* pOld = CAudioDevice::Install(&device);
    std::vector<unsigned char> pcm = OneSecond();
    std::vector<unsigned char> out((size_t)kCallbackBytes);
    {
        CClientAudioPlayer player;
        player.AutoCloseWaveOut(0);
        if (!player.PrepareToPlay(WaveFormatPCM(2, kRate, 16, 4), 100, 0, 0, 0) || !device.m_pQueue) {
            state.SkipWithError("no SDL dummy device");
        } else {
            player.PlayerVolume(state.range(0));
            for (auto _ : state) {
                player.PlayData(pcm.data(), (int)pcm.size());
                for (int i = 0; i < kSecondBytes; i += kCallbackBytes)
                    device.m_pQueue->Fill(out.data(), std::min(kCallbackBytes, kSecondBytes - i));
                benchmark::DoNotOptimize(out.data());
            }
        }
    }
    CAudioDevice::Install(pOld);
    state.SetBytesProcessed((int64_t)state.iterations() * kSecondBytes);
}
BENCHMARK(BM_PlayerSecondOf44kStereo)->Arg(100)->Arg(50)->ArgName("volume");

// The floor of a volume: one fixed-point multiply and a shift per eight
// samples (not even our exact rounding toward zero).
void BareVolume(int16_t* pDst, const int16_t* pSrc, int iVolume)
{
    const __m128i m = _mm_set1_epi16((short)(iVolume * 32768 / 100));
    for (int i = 0; i < 320; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + i), _mm_slli_epi16(_mm_mulhi_epi16(v, m), 1));
    }
}

void BM_SDLQueueSecondOf44kStereo(benchmark::State& state)
{
    std::vector<unsigned char> pcm = OneSecond();
    std::vector<unsigned char> out((size_t)kCallbackBytes);
    int16_t scaled[320];
    const int iVolume = (int)state.range(0);
    SDL_AudioStream* pStream = SDL_NewAudioStream(AUDIO_S16LSB, 2, kRate, AUDIO_S16LSB, 2, kRate);
    // The writer hands SDL the same 640-byte pieces our ring takes, scaled
    // on the way when the volume is not 100.
    for (auto _ : state) {
        for (int i = 0; i < kSecondBytes; i += 640) {
            const int n = std::min(640, kSecondBytes - i);
            const unsigned char* p = pcm.data() + i;
            if (iVolume != 100 && n == 640) {
                BareVolume(scaled, reinterpret_cast<const int16_t*>(p), iVolume);
                p = reinterpret_cast<const unsigned char*>(scaled);
            }
            SDL_AudioStreamPut(pStream, p, n);
        }
        while (SDL_AudioStreamGet(pStream, out.data(), kCallbackBytes) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    SDL_FreeAudioStream(pStream);
    state.SetBytesProcessed((int64_t)state.iterations() * kSecondBytes);
}
BENCHMARK(BM_SDLQueueSecondOf44kStereo)->Arg(100)->Arg(50)->ArgName("volume");

// The player, noting when the first buffer after Arm() leaves for the device.
class CTimedPlayer : public CClientAudioPlayer
{
public:
    void Arm() { m_bArmed = 1; }
    void OnBuffersPlayed(CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, int iBits) override
    {
        if (m_bArmed.exchange(0))
            m_First = Clock::now();
        CClientAudioPlayer::OnBuffersPlayed(pQueue, pBuffers, n, iBits);
        m_bPlayed = 1;
    }
    std::atomic<int> m_bArmed {0};
    std::atomic<int> m_bPlayed {0};
    Clock::time_point m_First;
};

bool WaitPlayed(CTimedPlayer* p)
{
    for (int i = 0; i < 2000 && p->m_bArmed; i++)
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    return !p->m_bArmed;
}

struct LATENCY_SETUP
{
    LATENCY_SETUP() : device(nullptr, false)
    {
        pOld = CAudioDevice::Install(&device);
        CSurf::g_bRenderGL = 0;
        pWnd = new CMainWnd(nullptr, 1, 1024, 576, 576, 1024, 1);
        delete g_pPlayer;
        g_pPlayer = pPlayer = new CTimedPlayer;
    }
    ~LATENCY_SETUP()
    {
        delete pWnd;
        CAudioDevice::Install(pOld);
    }
    CLxAudioDevice device;
    CAudioDevice* pOld;
    CMainWnd* pWnd;
    CTimedPlayer* pPlayer;
};

void BM_ULawToFirstSample(benchmark::State& state)
{
    LATENCY_SETUP s;
    std::vector<double> us;
    SIM_TONE t;
    t.iRate = 8000;
    t.iFrames = 160;  // 20 ms
    std::vector<unsigned char> ulaw = SimToneMuLaw(t);
    std::vector<unsigned char> fmt = SimWaveFormat(1, 8000, 16);
    for (auto _ : state) {
        CRVMSG open(0, MSG_AUDIO_OPEN, 28, 1);
        open.PutDataNoAlign(fmt.data(), 20);
        open.PutInt(0);
        open.PutInt(0);
        s.pWnd->ProcessMessage(&open);
        if (!g_pPlayer->IsOutputOpen()) {
            state.SkipWithError("no audio output");
            break;
        }
        CRVMSG data(0, MSG_AUDIO_ULAW, 4 + (unsigned int)ulaw.size(), 1);
        data.PutInt((int)ulaw.size());
        data.PutDataNoAlign(ulaw.data(), (int)ulaw.size());
        s.pPlayer->Arm();
        const Clock::time_point t0 = Clock::now();
        s.pWnd->ProcessMessage(&data);
        if (!WaitPlayed(s.pPlayer)) {
            state.SkipWithError("the output never played");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(s.pPlayer->m_First - t0).count());
    }
    ReportPercentiles(state, us);
}
BENCHMARK(BM_ULawToFirstSample)->Iterations(50)->UseRealTime();

void BM_KeyClickToFirstSample(benchmark::State& state)
{
    LATENCY_SETUP s;
    std::vector<double> us;
    std::vector<unsigned char> click = SimWaveImage(1, 22050, 16, std::vector<unsigned char>(2200, 0x10));
    {
        CRVHold sounds(s.pWnd->SoundLock());
        s.pWnd->m_pClickSound = new CRVWAV(30, click.data(), (int)click.size());
    }
    // A button over the whole screen.
    CSurfButton* pButton = new CSurfButton(s.pWnd, 5, CRVRect(0, 0, 1024, 576), CRVRect(0, 0, 576, 1024), 4);
    pButton->Attribs(CSurfButton::SA_BUTTON_REPORT_PRESS | CSurfButton::SA_BUTTON_REPORT_RELEASE);
    {
        CRVHold tree(s.pWnd->TreeLock());
        s.pWnd->AddChildTail(pButton);
    }
    for (auto _ : state) {
        s.pPlayer->Arm();
        const Clock::time_point t0 = Clock::now();
        s.pWnd->OnMouseDown(100, 100);
        s.pWnd->OnMouseUp(100, 100);
        if (!WaitPlayed(s.pPlayer)) {
            state.SkipWithError("the click never played");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(s.pPlayer->m_First - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    ReportPercentiles(state, us);
}
BENCHMARK(BM_KeyClickToFirstSample)->Iterations(50)->UseRealTime();

}  // namespace
