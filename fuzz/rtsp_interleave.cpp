// Any bytes on an interleaved RTSP connection: frames are read until the
// connection ends; every frame returned fits the buffer.
//
// Input: byte 0 = the RTP channel; the rest arrives in pieces of 7 bytes.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "memory_source.h"
#include "rtsp_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<CMemorySource::CHUNK> chunks;
    for (size_t at = 1; at < size; at += 7)
        chunks.push_back({std::string((const char*)data + at, size - at < 7 ? size - at : 7), 3});
    CMemorySource src(chunks);
    std::vector<unsigned char> buf(2048);
    for (;;) {
        const int r = ReadInterleaved(&src, data[0], buf.data(), (int)buf.size(), 250);
        if (r > (int)buf.size())
            abort();
        if (r <= 0)
            break;
    }
    return 0;
}
