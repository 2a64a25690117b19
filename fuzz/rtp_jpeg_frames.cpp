// RTP/JPEG reassembly and header rebuilding: packets of any length and
// content, each frame that comes out handed to the JPEG decoder as the video
// surface does. Besides ASan, a frame never passes the frame buffer.
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "jpegdecode.h"
#include "surf_rtsp_jpegframe.h"

#include <stdint.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    CRTPJPEGAssembler assembler;
    CJPEGDecoder decoder;
    while (!in.Done()) {
        size_t n;
        const uint8_t* p = in.Take(in.Word() % 2048, &n);
        if (assembler.PushPacket(p, (int)n)) {
            FuzzCheck(assembler.FrameLength() > 0 && assembler.FrameLength() <= CRTPJPEGAssembler::FRAME_BYTES);
            std::unique_ptr<CRGBBuf> picture(decoder.Decode(assembler.Frame(), assembler.FrameLength()));
        }
    }
    return 0;
}
