// JPEG pictures as they arrive from the controller or a camera: arbitrary
// bytes through CJPEGDecoder. Besides the sanitizers watching the library and
// the scanline writes into the buffer, a decoded picture must have a size
// within the limits, the depth of its kind and black padding columns. The
// same decoder serves every input, as on the message thread, so state left
// over from a failed picture would show up in the next one.
#include "jpegdecode.h"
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
    static CJPEGDecoder decoder;
    if (size > (1u << 20))
        return 0;
    // An exact-size copy, so that any read past the input is seen.
    unsigned char* copy = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (size)
        memcpy(copy, data, size);
    std::unique_ptr<CRGBBuf> buf(decoder.Decode(copy, static_cast<int>(size)));
    free(copy);
    if (!buf)
        return 0;
    if (size < CJPEGDecoder::MIN_BYTES || buf->Width() < 1 || buf->Height() < 1 ||
        buf->Width() > CJPEGDecoder::MAX_SIDE || buf->Height() > CJPEGDecoder::MAX_SIDE ||
        (buf->BytesPerPixel() != 1 && buf->BytesPerPixel() != 3))
        __builtin_trap();
    for (int y = 0; y < buf->Height(); y++)
        for (int i = buf->Width() * buf->BytesPerPixel(); i < buf->RowBytes(); i++)
            if (buf->Pixel(0, y)[i] != 0)
                __builtin_trap();
    return 0;
}
