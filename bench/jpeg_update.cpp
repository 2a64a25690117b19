// A JPEG image update of a 1280 x 720 camera-sized frame (message 20125 to an
// image surface: the record read, the picture decoded into an upload buffer
// and handed to the render object) against bare libjpeg-turbo
// (tjDecompress2 into a buffer made once) decoding the same file, in the same
// run. The frame is a user-interface picture encoded at quality 85, 4:2:0.
// Items are pixels.
#include "rvmsg.h"
#include "surf_image_local.h"
#include "surfattrs.h"
#include "../tests/support/ui_art.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {

const int kWidth = 1280;
const int kHeight = 720;

const std::vector<unsigned char>& File()
{
    static std::vector<unsigned char> file;
    if (!file.empty())
        return file;
    const std::vector<uint32_t> px = ui_art::MakeUIArt(kWidth, kHeight);
    tjhandle t = tjInitCompress();
    unsigned char* pOut = nullptr;
    unsigned long n = 0;
    if (t &&
        tjCompress2(t, reinterpret_cast<const unsigned char*>(px.data()), kWidth, 0, kHeight, TJPF_RGBX, &pOut, &n,
            TJSAMP_420, 85, 0) == 0)
        file.assign(pOut, pOut + n);
    tjFree(pOut);
    if (t)
        tjDestroy(t);
    return file;
}

void BM_JPEGUpdate(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File();
    CRVMSG msg(0, 20125, 0, 1);
    msg.PutInt((int)bytes.size());
    msg.PutData(bytes.data(), (int)bytes.size());
    std::unique_ptr<CSurfImageLocal> surf(
        new CSurfImageLocal(nullptr, 1, CRVRect(0, 0, kWidth, kHeight), CRVRect(0, 0, kWidth, kHeight)));
    for (auto _ : state) {
        msg.ResetRead();
        surf->UpdateImageData(IMAGE_JPEG, &msg);
        if (surf->Encoding() != IMAGE_JPEG) {
            state.SkipWithError("decode failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_TurboJPEG(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File();
    std::vector<unsigned char> out((size_t)kWidth * kHeight * 3);
    tjhandle t = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(t, bytes.data(), bytes.size(), out.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB, 0) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(t);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

BENCHMARK(BM_JPEGUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJPEG)->Unit(benchmark::kMillisecond);
