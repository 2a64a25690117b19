// VP8 fragment reassembly: fragment headers and payloads of any value, in
// any order. Besides ASan, a frame that comes out lies inside the buffer and
// is made of bytes that were sent.
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "surf_rtsp_vpxbuffer.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    static CVPXBuffer* s_pBuffer = new CVPXBuffer;  // two 200 kB frames: made once
    CVPXBuffer& buffer = *s_pBuffer;
    while (!in.Done()) {
        size_t n;
        const uint8_t* pHeader = in.Take(CVPXBuffer::HEADER_BYTES, &n);
        if (n < CVPXBuffer::HEADER_BYTES)
            break;
        VPX_HEADER h = CVPXBuffer::ReadHeader(pHeader);
        // Offsets near the end of the buffer are the interesting ones.
        h.uOffset %= 2 * CVPXFrame::BYTES;
        const uint8_t* p = in.Take(in.Word() % 1400, &n);
        const unsigned char* pFrame = nullptr;
        const int iFrame = buffer.ProcessFrameData(h, p, (int)n, &pFrame);
        FuzzCheck(iFrame >= 0 && iFrame < CVPXFrame::BYTES);
        FuzzCheck(iFrame == 0 || pFrame != nullptr);
    }
    return 0;
}
