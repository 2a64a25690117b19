// Reliable-UDP throughput on loopback through the seeded forwarder at 0, 1,
// 5 and 20 % loss, next to TCP on loopback carrying the same bytes in the
// same run (the floor: the kernel's own reliable stream).
//
// ZV_RUDP_BENCH_MB sets the bytes per run (default 50). At high loss the
// link is slow (each loss at the head of the window waits for a fast
// retransmit of 100 ms or a time-out of at least 500 ms), so the lossy runs
// carry a share of it: 1 % a fifth, 5 % and 20 % a fiftieth.
#include "loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "rudp_client.h"
#include "udp_forwarder.h"

namespace {

// Reads the size in MiB from ZV_RUDP_BENCH_MB and shifts it into bytes, so "8" gives 8 << 20 =
// 8388608. If the variable is unset, or atol reads it as zero or less (for example a non-number),
// the size falls back to 50 MiB.
size_t BenchBytes()
{
    const char* p = getenv("ZV_RUDP_BENCH_MB");
    const long mb = p ? atol(p) : 50;
    return (size_t)(mb > 0 ? mb : 50) << 20;
}

// Both benchmarks share one static buffer. It is refilled only when the size asked for changes, so
// going from a full run to a lossy share rebuilds it, and the returned reference stays valid until
// a call with another size. Byte i is the low 8 bits of i * 131.
const std::vector<char>& Payload(size_t n)
{
    static std::vector<char> data;
    if (data.size() != n) {
        data.resize(n);
        for (size_t i = 0; i < n; i++)
            data[i] = (char)(i * 131);
    }
    return data;
}

// Each iteration builds a fresh listener and connection, so connection setup falls inside the
// timed region along with the transfer.
void TcpLoopback(benchmark::State& state)
{
    const size_t nBytes = BenchBytes();
    const std::vector<char>& data = Payload(nBytes);
    for (auto _ : state) {
        sockaddr_in addr;
        const int listener = BoundLoopbackSocket(SOCK_STREAM, &addr);
        listen(listener, 1);
        const int tx = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(tx, (sockaddr*)&addr, sizeof addr);
        const int rx = accept(listener, nullptr, nullptr);
        // Sending runs on its own thread because loopback send blocks once the socket buffers
        // fill, and only the recv loop below drains them.
        std::thread sender([&] {
            for (size_t off = 0; off < nBytes;) {
                const ssize_t n = send(tx, data.data() + off, nBytes - off, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                off += (size_t)n;
            }
        });
        std::vector<char> buf(1 << 16);
        size_t got = 0;
        while (got < nBytes) {
            const ssize_t n = recv(rx, buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            got += (size_t)n;
        }
        sender.join();
        close(tx);
        close(rx);
        close(listener);
        if (got != nBytes)
            state.SkipWithError("TCP stream cut short");
    }
    // Bytes per run times iterations lets the library print throughput in bytes per second.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)nBytes);
}

void RudpThroughForwarder(benchmark::State& state)
{
    const int iLoss = (int)state.range(0);
    // With the default 50 MiB, 1 % loss carries 10 MiB, and 5 % or 20 % carry 50 / 50 = 1 MiB.
    size_t nBytes = BenchBytes();
    if (iLoss >= 5)
        nBytes /= 50;
    else if (iLoss >= 1)
        nBytes /= 5;
    const std::vector<char>& data = Payload(nBytes);
    uint64_t nRetransmits = 0, nTransmits = 0;
    for (auto _ : state) {
        sockaddr_in a, b;
        const int fdA = BoundLoopbackSocket(SOCK_DGRAM, &a), fdB = BoundLoopbackSocket(SOCK_DGRAM, &b);
        CUdpForwarder fwd;
        UDP_FORWARDER_OPTIONS o;
        o.uSeed = 42;
        o.iLossPct = iLoss;
        fwd.Start(a, b, o);
        const sockaddr_in toB = fwd.SideA(), toA = fwd.SideB();
        std::unique_ptr<CRUDPClient> pB(new CRUDPClient(fdB, &toA, 1));
        std::unique_ptr<CRUDPClient> pA(new CRUDPClient(fdA, &toB, 0));
        const RVT_RUDP_PARAMS punched = RUDP_PunchedParams();
        if (!pA->SetParams(&punched)) {
            state.SkipWithError("parameters not accepted");
            break;
        }
        pA->Start();
        // SendUDP runs on a second thread so this thread can drain B while A is still sending.
        std::thread sender([&] { pA->SendUDP(data.data(), (int)nBytes, SEND_CTX_NORMAL); });
        std::vector<char> buf(1 << 16);
        size_t got = 0;
        // The loop ends when every byte has arrived or B drops the connection. A 1000 ms wait that
        // sees nothing just rechecks both conditions.
        while (got < nBytes && pB->IsConnected()) {
            if (!pB->WaitReadState(1000))
                continue;
            const int n = pB->RecvUDP(buf.data(), (int)buf.size());
            if (n > 0)
                got += (size_t)n;
        }
        sender.join();
        // The counts are summed over all iterations. For example, 30 retransmits out of 1000
        // transmits reports 3.0, and zero transmits reports 0.
        nTransmits += pA->Transmits();
        nRetransmits += pA->Retransmits();
        pA.reset();
        pB.reset();
        fwd.Stop();
        if (got != nBytes)
            state.SkipWithError("reliable-UDP stream cut short");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)nBytes);
    state.counters["MB"] = (double)nBytes / (1 << 20);
    state.counters["retransmit_pct"] = nTransmits ? 100.0 * (double)nRetransmits / (double)nTransmits : 0;
}

}  // namespace

// Each benchmark runs exactly one transfer and is timed by wall clock, because the sending and
// forwarding happen on other threads, whose CPU time this thread's clock would not count.
BENCHMARK(TcpLoopback)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(RudpThroughForwarder)
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
