// The camera path from RTP packets to YUV pictures, on a 1080p30 H.264
// stream made in-process with libx264 (60 pictures, one key frame, a moving
// texture for a camera-like bit rate), packetized at an MTU of 1400.
//
// - BM_DepacketizeDecode: CH264Depacketizer + CH264Decoder, packet by packet.
//   Reference BM_BareDecode: libavcodec decoding the same Annex-B stream,
//   one whole picture per call, one thread, with the engine's speed flag. Items are pictures, per CPU
//   second (the machine is shared, so wall time says less).
// - BM_Depacketize: the depacketizer alone; reference BM_MemcpyPayloads,
//   memcpy of every packet's payload. Items are packets.
// - BM_Latency: per picture, the time from handing over its last RTP packet
//   to its YUV record (counters latency_median_us, latency_p99_us), and how
//   many pictures came out on their own last packet (late_pictures counts
//   those that did not). A single-slice picture can only be decoded once
//   all of it is in, so the figure includes decoding its one slice.
#include "depacketizer.h"
#include "h264_decoder.h"
#include "../tests/support/h264_encode.h"
#include "../tests/support/rtp_build.h"
#include "bench_h264.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

struct STREAM
{
    H264_STREAM coded;
    std::vector<BYTES> packets;
    std::vector<size_t> lastPacket;  // index of each picture's last packet
    size_t payloadBytes = 0;
};

const STREAM& Stream()
{
    static STREAM s;
    if (!s.packets.empty())
        return s;
    s.coded = Camera1080p();
    int seq = 65000;  // the wrap is on the way
    for (const std::vector<unsigned char>& pic : s.coded.pictures) {
        std::vector<BYTES> p = Packetize(SplitAnnexB(pic.data(), pic.size()), 1400, seq);
        seq += (int)p.size();
        s.packets.insert(s.packets.end(), p.begin(), p.end());
        s.lastPacket.push_back(s.packets.size() - 1);
    }
    for (const BYTES& p : s.packets)
        s.payloadBytes += p.size() - 12;
    return s;
}

void BM_DepacketizeDecode(benchmark::State& state)
{
    const STREAM& s = Stream();
    int pictures = 0;
    for (auto _ : state) {
        CH264Depacketizer depack(96);
        CH264Decoder dec(nullptr, 0);
        pictures = 0;
        for (const BYTES& p : s.packets) {
            depack.PushNextPacket(p.data(), (int)p.size());
            while (CDataPacket* unit = depack.GetNextDataPacket()) {
                RVT_YUV_DATA pic = RVT_YUV_DATA();
                pictures += dec.DecodePacket(unit->m_pData, unit->m_iLength, &pic, 0) == 2;
                delete unit;
            }
        }
    }
    if (pictures != (int)s.coded.pictures.size())
        state.SkipWithError("pictures went missing");
    state.SetItemsProcessed(state.iterations() * pictures);
}

void BM_BareDecode(benchmark::State& state)
{
    const STREAM& s = Stream();
    int pictures = 0;
    for (auto _ : state)
        pictures = BareDecodeH264(s.coded.pictures, [](const AVFrame*) {});
    if (pictures != (int)s.coded.pictures.size())
        state.SkipWithError("pictures went missing");
    state.SetItemsProcessed(state.iterations() * pictures);
}

void BM_Depacketize(benchmark::State& state)
{
    const STREAM& s = Stream();
    CH264Depacketizer depack(96);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const BYTES& p : s.packets) {
            depack.PushNextPacket(p.data(), (int)p.size());
            while (CDataPacket* unit = depack.GetNextDataPacket()) {
                bytes += (size_t)unit->m_iLength;
                delete unit;
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * (int64_t)s.packets.size());
}

void BM_MemcpyPayloads(benchmark::State& state)
{
    const STREAM& s = Stream();
    std::vector<unsigned char> out(s.payloadBytes);
    for (auto _ : state) {
        size_t at = 0;
        for (const BYTES& p : s.packets) {
            memcpy(out.data() + at, p.data() + 12, p.size() - 12);
            at += p.size() - 12;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)s.packets.size());
}

void BM_Latency(benchmark::State& state)
{
    typedef std::chrono::steady_clock CLOCK;
    const STREAM& s = Stream();
    std::vector<double> us;
    int late = 0;
    for (auto _ : state) {
        CH264Depacketizer depack(96);
        CH264Decoder dec(nullptr, 0);
        size_t picture = 0;
        CLOCK::time_point lastIn;
        for (size_t i = 0; i < s.packets.size(); i++) {
            const bool last = picture < s.lastPacket.size() && i == s.lastPacket[picture];
            if (last)
                lastIn = CLOCK::now();
            depack.PushNextPacket(s.packets[i].data(), (int)s.packets[i].size());
            bool out = false;
            while (CDataPacket* unit = depack.GetNextDataPacket()) {
                RVT_YUV_DATA pic = RVT_YUV_DATA();
                out |= dec.DecodePacket(unit->m_pData, unit->m_iLength, &pic, 0) == 2;
                delete unit;
            }
            if (out && last)
                us.push_back(std::chrono::duration<double, std::micro>(CLOCK::now() - lastIn).count());
            else if (last)
                late++;
            if (last)
                picture++;
        }
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["latency_median_us"] = us[us.size() / 2];
        state.counters["latency_p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    state.counters["late_pictures"] = late;
    state.SetItemsProcessed(state.iterations() * (int64_t)s.coded.pictures.size());
}

}  // namespace

BENCHMARK(BM_DepacketizeDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Depacketize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyPayloads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Latency)->Unit(benchmark::kMillisecond)->Iterations(3);
