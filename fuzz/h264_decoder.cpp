// Arbitrary units through the libavcodec decoder wrapper: every picture it
// reports must have planes covering its size and strides.
//
// Input: a 16-bit big-endian length and that many bytes of start-up data,
// then units, each a 16-bit length and its bytes (cut at the end of input).
#include "h264_decoder.h"

#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

std::vector<unsigned char> Next(const uint8_t* data, size_t size, size_t* at)
{
    if (*at + 2 > size) {
        *at = size;
        return {};
    }
    size_t n = ((size_t)data[*at] << 8) | data[*at + 1];
    *at += 2;
    if (n > size - *at)
        n = size - *at;
    std::vector<unsigned char> out(data + *at, data + *at + n);
    *at += n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    const std::vector<unsigned char> startup = Next(data, size, &at);
    CH264Decoder dec(startup.data(), (int)startup.size());
    while (at < size) {
        const std::vector<unsigned char> unit = Next(data, size, &at);
        RVT_YUV_DATA pic = RVT_YUV_DATA();
        if (dec.DecodePacket(unit.data(), (int)unit.size(), &pic, 0) != 2)
            continue;
        if (pic.iWidth <= 0 || pic.iHeight <= 0 || pic.iStrideY < pic.iWidth || pic.iStrideCb < (pic.iWidth + 1) / 2)
            abort();
        // Touch the last sample of each plane: the address sanitizer sees a short plane.
        volatile unsigned char s = pic.pY[(pic.iHeight - 1) * pic.iStrideY + pic.iWidth - 1];
        s = pic.pCr[((pic.iHeight + 1) / 2 - 1) * pic.iStrideCr + (pic.iWidth + 1) / 2 - 1];
        (void)s;
    }
    return 0;
}
