// A 720p RTP/JPEG camera frame (type 1, 4:2:0, Q 75, made in-process with
// libjpeg-turbo from a picture with ramps and noise), cut into 1400-byte
// fragments.
//
// - BM_RtpJpegFrame: the video surface's JPEG path per frame: every fragment
//   through CRTPJPEGAssembler (headers rebuilt), then CJPEGDecoder into the
//   CRGBBuf the render object takes. Reference BM_BareTjDecompress:
//   tjDecompress2 of the encoder's own file into an RGB buffer of the same
//   stride, with the library's default (accurate) DCT and upsampling, as
//   ours. Items are frames, per CPU second.
#include "jpegdecode.h"
#include "rtp.h"
#include "surf_rtsp_jpegframe.h"
#include "../tests/support/rtp_build.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {

const int kW = 1280, kH = 720, kQ = 75;

struct FRAME
{
    std::vector<unsigned char> jpeg;  // the encoder's file
    std::vector<BYTES> packets;       // the frame, then the next frame's first fragment
};

const FRAME& Frame()
{
    static FRAME f;
    if (!f.packets.empty())
        return f;
    std::vector<unsigned char> rgb((size_t)kW * kH * 3);
    unsigned int seed = 1;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            seed = seed * 1103515245u + 12345u;
            unsigned char* p = &rgb[((size_t)y * kW + x) * 3];
            p[0] = (unsigned char)(x * 255 / kW + (seed >> 28));
            p[1] = (unsigned char)(y * 255 / kH + (seed >> 27 & 7));
            p[2] = (unsigned char)(((x / 32 + y / 32) & 1) ? 180 : 60);
        }
    tjhandle h = tjInitCompress();
    unsigned char* pOut = nullptr;
    unsigned long n = 0;
    tjCompress2(h, rgb.data(), kW, 0, kH, TJPF_RGB, &pOut, &n, TJSAMP_420, kQ, 0);
    f.jpeg.assign(pOut, pOut + n);
    tjFree(pOut);
    tjDestroy(h);
    // The scan data: everything after the start-of-scan segment.
    size_t i = 2;
    while (i + 4 <= f.jpeg.size() && !(f.jpeg[i] == 0xFF && f.jpeg[i + 1] == 0xDA))
        i += 2 + ((size_t)f.jpeg[i + 2] << 8 | f.jpeg[i + 3]);
    i += 2 + ((size_t)f.jpeg[i + 2] << 8 | f.jpeg[i + 3]);
    const std::vector<unsigned char> scan(f.jpeg.begin() + (long)i, f.jpeg.end());
    int seq = 0;
    for (size_t off = 0; off < scan.size(); off += 1400) {
        BYTES payload = {
            0, (unsigned char)(off >> 16), (unsigned char)(off >> 8), (unsigned char)off, 1, kQ, kW / 8, kH / 8};
        payload.insert(payload.end(), scan.begin() + (long)off, scan.begin() + (long)std::min(scan.size(), off + 1400));
        f.packets.push_back(RtpPacket(seq++, payload, 26));
    }
    // The next frame's start completes this one (a stub the decoder refuses).
    f.packets.push_back(RtpPacket(seq, BYTES {0, 0, 0, 0, 1, kQ, kW / 8, kH / 8, 0xFF, 0xD9}, 26));
    return f;
}

void BM_RtpJpegFrame(benchmark::State& state)
{
    const FRAME& f = Frame();
    CRTPJPEGAssembler assembler;
    CJPEGDecoder decoder;
    int seq = 0;
    std::vector<BYTES> packets = f.packets;
    for (auto _ : state) {
        int completed = 0;
        for (BYTES& p : packets) {
            p[2] = (unsigned char)(seq >> 8);  // one continuous stream of frames
            p[3] = (unsigned char)seq++;
            if (assembler.PushPacket(p.data(), (int)p.size())) {
                std::unique_ptr<CRGBBuf> picture(decoder.Decode(assembler.Frame(), assembler.FrameLength()));
                completed += picture != nullptr;
            }
        }
        if (!completed)
            state.SkipWithError("no frame came out");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RtpJpegFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_BareTjDecompress(benchmark::State& state)
{
    const FRAME& f = Frame();
    tjhandle h = tjInitDecompress();
    const int iPitch = ((kW + 3) & ~3) * 3;
    std::vector<unsigned char> rgb((size_t)iPitch * kH);
    for (auto _ : state) {
        if (tjDecompress2(h, f.jpeg.data(), (unsigned long)f.jpeg.size(), rgb.data(), kW, iPitch, kH, TJPF_RGB, 0))
            state.SkipWithError(tjGetErrorStr2(h));
        benchmark::DoNotOptimize(rgb.data());
    }
    tjDestroy(h);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTjDecompress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
