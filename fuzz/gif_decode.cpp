// GIF files as they arrive from the controller: arbitrary bytes through
// CGIFDecoder with and without transparency. Besides the sanitizers watching
// the LZW decoder and the block walk, a canvas must be the padded size of an
// image within the limits, and wherever giflib decodes the same bytes too,
// the canvas must match its last image pixel for pixel.
#include "dibdc.h"
#include "gif_reference.h"
#include "gifdecode.h"
#include "rvlog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        RVSetLogLevel(RV_LOG_OFF);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20) || size < 1)
        return 0;
    const bool bTransparency = data[0] & 1;
    // An exact-size copy, so that any read past the input is seen.
    unsigned char* copy = static_cast<unsigned char*>(malloc(size));
    memcpy(copy, data, size);
    std::unique_ptr<CRVDibDC> dib(CGIFDecoder::LoadRVGIF(copy, static_cast<int>(size), bTransparency, 0));
    free(copy);
    if (!dib)
        return 0;
    if (dib->Width() < 4 || dib->Width() % 4 || dib->Height() < 1 || dib->Width() > CGIFDecoder::MAX_SIDE + 3 ||
        dib->Height() > CGIFDecoder::MAX_SIDE || (dib->AlphaDIB() != nullptr) != bTransparency)
        __builtin_trap();
    GIF_REFERENCE ref;
    if (!GiflibDecode(data, static_cast<int>(size), &ref))
        return 0;
    if (dib->Width() != ((ref.iWidth + 3) & ~3) || dib->Height() != ref.iHeight)
        __builtin_trap();
    for (int y = 0; y < ref.iHeight; y++)
        for (int x = 0; x < ref.iWidth; x++)
            if (*dib->Pixel(x, y) != ref.Colour(ref.indexes[(size_t)y * ref.iWidth + x], bTransparency))
                __builtin_trap();
    return 0;
}
