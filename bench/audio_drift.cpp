// Drift of a long stream: 16 kHz mono PCM sent at exactly the nominal rate
// (5013 messages of 100 ms on an absolute clock, after 300 ms sent ahead) to
// the main window, played on the system's default output. Reports the
// underruns after the start and the queue depth (buffers of 640 bytes) over
// time: a device clock slower or faster than the sender's shows as a depth
// that grows or shrinks, and the drift trim's rate that holds it. Run by hand, for ZV_DRIFT_SECONDS (default 600),
// inside a sound server (a private PipeWire with a null sink, as
// tests/audio/pipewire_test.sh starts one):
//
//   ZV_DRIFT_SECONDS=600 build/bench/bench_audio_drift
#include "caplayer.h"
#include "lx_audiodevice.h"
#include "mainwnd.h"
#include "msgids.h"
#include "rvmsg.h"
#include "sim_audio.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

void AddNs(timespec* t, long ns)
{
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        t->tv_sec++;
    }
}

void BM_DriftStream(benchmark::State& state)
{
    const char* psz = getenv("ZV_DRIFT_SECONDS");
    const int iSeconds = psz ? atoi(psz) : 600;
    CLxAudioDevice device(nullptr, false);
    CAudioDevice* pOld = CAudioDevice::Install(&device);
    CSurf::g_bRenderGL = 0;
    CMainWnd* pWnd = new CMainWnd(nullptr, 1, 1024, 576, 576, 1024, 1);
    SIM_TONE t;
    t.iRate = 16000;
    t.iFrames = 1600;  // 100 ms: a whole number of 440 Hz periods is not needed for this
    std::vector<unsigned char> chunk = SimTonePCM(t);
    std::vector<unsigned char> fmt = SimWaveFormat(1, 16000, 16);
    std::vector<int> depth;
    uint32_t uUnderrunsAfterStart = 0;
    for (auto _ : state) {
        CRVMSG open(0, MSG_AUDIO_OPEN, 28, 1);
        open.PutDataNoAlign(fmt.data(), 20);
        open.PutInt(0);
        open.PutInt(0);
        pWnd->ProcessMessage(&open);
        if (!g_pPlayer->IsOutputOpen()) {
            state.SkipWithError("no audio output");
            break;
        }
        // Underruns are counted, not turned into a closed output.
        g_pPlayer->AutoCloseWaveOut(0);
        CRVMSG data(0, MSG_AUDIO_DATA, (unsigned int)chunk.size(), 1);
        data.PutDataNoAlign(chunk.data(), (int)chunk.size());
        for (int i = 0; i < 3; i++)
            pWnd->ProcessMessage(&data);
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        const uint32_t uStartUnderruns = g_pPlayer->Underruns();
        for (int i = 0; i < iSeconds * 10; i++) {
            AddNs(&next, 100000000L);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            pWnd->ProcessMessage(&data);
            g_pPlayer->OnIdle();
            if (i % 10 == 9) {
                depth.push_back(g_pPlayer->NBlocksInOutput());
                if (depth.size() % 10 == 0)
                    fprintf(stderr, "t=%zus queue %d buffers, underruns %u, trim %d ppm\n", depth.size(), depth.back(),
                        g_pPlayer->Underruns() - uStartUnderruns, g_pPlayer->DriftTrimPPM());
            }
        }
        uUnderrunsAfterStart = g_pPlayer->Underruns() - uStartUnderruns;
    }
    if (!depth.empty()) {
        state.counters["underruns"] = uUnderrunsAfterStart;
        state.counters["depth_first"] = depth.front();
        state.counters["depth_last"] = depth.back();
        state.counters["depth_min"] = *std::min_element(depth.begin(), depth.end());
        state.counters["depth_max"] = *std::max_element(depth.begin(), depth.end());
        // Growth in buffers per minute between the first and the last minute.
        const size_t n = std::min<size_t>(60, depth.size() / 2);
        double first = 0, last = 0;
        for (size_t i = 0; i < n; i++) {
            first += depth[i];
            last += depth[depth.size() - 1 - i];
        }
        if (n > 0 && depth.size() > n)
            state.counters["growth_per_min"] = (last - first) / n / ((depth.size() - n) / 60.0);
    }
    delete pWnd;
    CAudioDevice::Install(pOld);
}
BENCHMARK(BM_DriftStream)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
