// GIF files as they arrive from the controller: arbitrary bytes through
// CGIFDecoder. Besides the sanitizers watching the LZW decoder and the block
// walk, a decoded image must lie within the limits and its canvas be its
// padded size; wherever giflib decodes the same bytes too, the last image's
// indexes and colours must match giflib's, and so must the transparent index
// where giflib saw a control block. (After an extension whose first data
// block is empty, giflib reads the following bytes as more of that
// extension, where the format ends it: a control block there is seen by us
// and not by giflib.)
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
    std::unique_ptr<CGIFDecoder> gif(CGIFDecoder::LoadGIF(copy, static_cast<int>(size), false));
    free(copy);
    if (!dib != !gif)
        __builtin_trap();
    if (!gif)
        return 0;
    const int w = gif->Width(), h = gif->Height();
    if (w < 4 || w % 4 || h < 1 || w > CGIFDecoder::MAX_SIDE + 3 || h > CGIFDecoder::MAX_SIDE || dib->Width() != w ||
        dib->Height() != h || (dib->AlphaDIB() != nullptr) != bTransparency)
        __builtin_trap();
    GIF_REFERENCE ref;
    if (!GiflibDecode(data, static_cast<int>(size), &ref))
        return 0;
    if (w != ((ref.iWidth + 3) & ~3) || h != ref.iHeight)
        __builtin_trap();
    if (ref.bControl && ref.iTransparent != gif->TransparentIndex())
        __builtin_trap();
    for (int y = 0; y < ref.iHeight; y++)
        for (int x = 0; x < ref.iWidth; x++) {
            const int i = ref.indexes[(size_t)y * ref.iWidth + x];
            if (gif->Row(y)[x] != i || gif->Palette()[i] != ref.palette[i])
                __builtin_trap();
        }
    return 0;
}
