// From a mouse press on a button to its 20201 on the wire: the main window's
// input path (tree lock, hit, press handling, message, session send) up to
// the bare controller end reading the frame from loopback TCP. The
// reference writes the same 20-byte frame with send() on the same kind of
// connection and reads it the same way: the kernel's part alone. Each
// iteration is timed by hand; the median and the 99th percentile of all
// iterations are reported as counters (µs).
#include "../tests/support/frame_peer.h"
#include "mainwnd.h"
#include "rvserver.h"
#include "surf_button.h"

#include "bench_percentiles.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {
typedef std::chrono::steady_clock Clock;

void BM_PressTo20201(benchmark::State& state)
{
    char dir[] = "/tmp/zvbench.XXXXXX";
    if (!mkdtemp(dir))
        abort();
    {
        CRVServer session(dir);
        g_pRVServer = &session;
        CFramePeer peer;
        if (!session.CreateLoopbackConnection(peer.Port()) || !peer.Accept())
            abort();
        CMainWnd wnd(nullptr, 1, 800, 600, 800, 600, 1);
        CSurfButton* b = new CSurfButton(&wnd, 3, CRVRect(100, 100, 80, 40), CRVRect(100, 100, 80, 40), 4);
        b->Attribs(CSurfButton::SA_BUTTON_REPORT_PRESS | CSurfButton::SA_BUTTON_REPORT_RELEASE);
        wnd.AddChildTail(b);
        std::vector<double> us;
        RAW_FRAME f;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            wnd.OnMouseDown(120, 600 - 120);
            if (!peer.ReadFrame(&f) || f.sMessage != 20201)
                abort();
            const double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            state.SetIterationTime(d / 1e6);
            us.push_back(d);
            state.PauseTiming();
            wnd.OnMouseUp(120, 600 - 120);
            peer.ReadFrame(&f);
            state.ResumeTiming();
        }
        ReportPercentiles(state, us);
        g_pRVServer = nullptr;
    }
    rmdir(dir);
}
BENCHMARK(BM_PressTo20201)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_RawFrameOnLoopback(benchmark::State& state)
{
    CFramePeer peer;
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(peer.Port());
    if (connect(s, (sockaddr*)&a, sizeof a) != 0 || !peer.Accept())
        abort();
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The header (sender 0, message 20201, length 12) and three ints.
    unsigned char frame[20] = {0, 0, 0xE9, 0x4E, 12, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    std::vector<double> us;
    RAW_FRAME f;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (send(s, frame, sizeof frame, 0) != (ssize_t)sizeof frame || !peer.ReadFrame(&f))
            abort();
        const double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        state.SetIterationTime(d / 1e6);
        us.push_back(d);
    }
    ReportPercentiles(state, us);
    close(s);
}
BENCHMARK(BM_RawFrameOnLoopback)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
}  // namespace
