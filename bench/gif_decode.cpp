// CGIFDecoder against giflib on the same 1024 x 576 file, in the same run:
// LoadGIF (our LZW into index rows) next to DGifSlurp (giflib's LZW into its
// raster), and LoadRVGIF (indexes to an alpha canvas) next to DGifSlurp plus
// the same colour lookup. The files are a user-interface picture quantized
// to 256 colours and written by giflib's encoder, plain (long runs, long LZW
// strings) and with a little noise in every pixel (short strings, the LZW
// decoder's worst case). Before timing, our indexes are checked against
// giflib's. Items are pixels.
#include "dibdc.h"
#include "gifdecode.h"
#include "../tests/support/gif_reference.h"
#include "../tests/support/ui_art.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every benchmark's item count uses these sizes, not the decoded file's: 1024 * 576 = 589,824
// pixels per iteration.
const int kWidth = 1024;
const int kHeight = 576;

// giflib's output callback: UserData is the vector handed to EGifOpen, and returning n tells
// giflib that every byte was written.
int WriteToVector(GifFileType* gif, const GifByteType* p, int n)
{
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), p, p + n);
    return n;
}

// Indexed by state.range(0), the same value that File takes: 0 is plain and 1 is noisy.
const char* const kNames[] = {"plain", "noisy"};

// Each variant is encoded once and cached; an empty vector means the build failed.
const std::vector<unsigned char>& File(int iNoisy)
{
    static std::vector<unsigned char> files[2];
    std::vector<unsigned char>& file = files[iNoisy];
    if (!file.empty())
        return file;
    const std::vector<uint32_t> px = ui_art::MakeUIArt(kWidth, kHeight);
    std::vector<GifByteType> r(px.size()), g(px.size()), b(px.size()), indexes(px.size());
    // A fixed-seed linear congruential generator, so the noisy file is the same in every run.
    uint32_t uSeed = 12345;
    for (size_t i = 0; i < px.size(); i++) {
        uSeed = uSeed * 1103515245u + 12345u;
        // The top five bits give 0..31, so the noise lies in -16..15 and is added to all three
        // channels of a pixel alike.
        const int iNoise = iNoisy ? (int)(uSeed >> 27) - 16 : 0;
        // Clamps to a byte: a channel of 250 with noise +10 becomes 255, not 4.
        const auto Channel = [iNoise](uint32_t v) { return (GifByteType)std::min(255, std::max(0, (int)v + iNoise)); };
        // The red channel comes from the low byte of each pixel, green from the next byte and blue
        // from the one after that.
        r[i] = Channel(px[i] & 0xFF);
        g[i] = Channel((px[i] >> 8) & 0xFF);
        b[i] = Channel((px[i] >> 16) & 0xFF);
    }
    int nColours = 256;
    GifColorType colours[256];
    if (GifQuantizeBuffer(kWidth, kHeight, &nColours, r.data(), g.data(), b.data(), indexes.data(), colours) != GIF_OK)
        return file;
    int iError = 0;
    // Every encoded byte goes through WriteToVector into this variant's cached vector.
    GifFileType* gif = EGifOpen(&file, WriteToVector, &iError);
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // One 8-bit screen with a 256-entry global map, then a single full-frame image with no
    // interlace and no local map.
    bool bOk = gif && map && EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    // Stops at the first row giflib rejects.
    for (int y = 0; bOk && y < kHeight; y++)
        bOk = EGifPutLine(gif, indexes.data() + (size_t)y * kWidth, kWidth) == GIF_OK;
    if (gif)
        EGifCloseFile(gif, &iError);
    GifFreeMapObject(map);
    // A partly written file is dropped, so callers get either a whole GIF or nothing.
    if (!bOk)
        file.clear();
    return file;
}

void BM_LoadGIF(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File((int)state.range(0));
    GIF_REFERENCE ref;
    // The check compares all of giflib's indexes against one block starting at Row(0), so our rows
    // must lie one after another without gaps.
    std::unique_ptr<CGIFDecoder> check(CGIFDecoder::LoadGIF(bytes.data(), (int)bytes.size(), 0));
    if (!check || !GiflibDecode(bytes.data(), (int)bytes.size(), &ref) ||
        memcmp(check->Row(0), ref.indexes.data(), ref.indexes.size()) != 0) {
        state.SkipWithError("not the same indexes as giflib");
        return;
    }
    for (auto _ : state) {
        // A fresh decode in each iteration; the unique_ptr frees it inside the timed loop, so
        // freeing counts too.
        std::unique_ptr<CGIFDecoder> gif(CGIFDecoder::LoadGIF(bytes.data(), (int)bytes.size(), 0));
        if (!gif) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(gif->Row(kHeight - 1));
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetLabel(kNames[state.range(0)]);
}

void BM_GiflibSlurp(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File((int)state.range(0));
    for (auto _ : state) {
        // The read position is reset each time, so every iteration reads from byte 0.
        GIF_MEMORY mem = {bytes.data(), (int)bytes.size(), 0};
        int iError = 0;
        GifFileType* gif = DGifOpen(&mem, GifMemoryRead, &iError);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        // Closing inside the loop times giflib's freeing as well, matching the delete in
        // BM_LoadGIF.
        DGifCloseFile(gif, &iError);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetLabel(kNames[state.range(0)]);
}

void BM_LoadRVGIF(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File((int)state.range(0));
    for (auto _ : state) {
        std::unique_ptr<CRVDibDC> dib(CGIFDecoder::LoadRVGIF(bytes.data(), (int)bytes.size(), 1, 0));
        if (!dib) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(dib->Bits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetLabel(kNames[state.range(0)]);
}

// DGifSlurp, then each index through the colour table into RGBA pixels.
void BM_GiflibSlurpToRGBA(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = File((int)state.range(0));
    std::vector<uint32_t> out((size_t)kWidth * kHeight);
    for (auto _ : state) {
        GIF_MEMORY mem = {bytes.data(), (int)bytes.size(), 0};
        int iError = 0;
        GifFileType* gif = DGifOpen(&mem, GifMemoryRead, &iError);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1 || !gif->SColorMap) {
            state.SkipWithError("decode failed");
            return;
        }
        // Zeroed, so any index beyond ColorCount maps to 0.
        uint32_t lut[256] = {};
        for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; i++) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            // Red goes in the low byte and opaque alpha in the top byte: (0x12, 0x34, 0x56)
            // becomes 0xFF563412.
            lut[i] = c.Red | c.Green << 8 | (uint32_t)c.Blue << 16 | 0xFF000000u;
        }
        const GifByteType* p = gif->SavedImages[0].RasterBits;
        for (size_t i = 0; i < out.size(); i++)
            out[i] = lut[p[i]];
        benchmark::DoNotOptimize(out.data());
        DGifCloseFile(gif, &iError);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

// DenseRange(0, 1) runs each benchmark once on the plain file and once on the noisy one.
BENCHMARK(BM_LoadGIF)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurp)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRVGIF)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurpToRGBA)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
