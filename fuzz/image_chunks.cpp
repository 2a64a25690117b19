// Image updates as the controller sends them to an image surface: chunked
// JPEG records (20140) with any offsets, lengths and totals, mixed with whole
// GIF and JPEG updates (20125), some announcing more bytes than they carry.
// No GL is needed: pictures are decoded and handed to the render object,
// which would upload them while drawing. Besides the sanitizers watching the
// chunk buffer, the surface must only ever report an encoding it was sent.
//
// Input: records of one op byte (its low two bits: 0 a chunk, 1 JPEG, 2 GIF,
// 3 JPEG in render mode 2), three little-endian ints (offset, length, total;
// whole updates use only the length), then up to length bytes of payload.
#include "fuzz_reader.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "surf_image_local.h"
#include "surfattrs.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        RVSetLogLevel(RV_LOG_OFF);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    FuzzReader in(data, size);
    std::unique_ptr<CSurfImageLocal> surf(
        new CSurfImageLocal(nullptr, 1, CRVRect(0, 0, 64, 48), CRVRect(0, 0, 64, 48)));
    static const int kEncodings[4] = {0, IMAGE_JPEG, IMAGE_GIF, IMAGE_JPEG_MODE_2};
    while (!in.Done()) {
        const int iOp = in.Byte() & 3;
        const int iOffset = in.Int(), iLength = in.Int(), iTotal = in.Int();
        size_t nGot = 0;
        const uint8_t* pPayload = in.Take(iLength > 0 ? (size_t)iLength : 0, &nGot);
        CRVMSG msg(0, iOp ? 20125 : 20140, 0, 1);
        if (iOp == 0) {
            msg.PutInt(iOffset);
            msg.PutInt(iLength);
            msg.PutInt(iTotal);
        } else {
            msg.PutInt(iLength);
        }
        msg.PutDataNoAlign(pPayload, (int)nGot);
        msg.ResetRead();
        if (iOp == 0)
            surf->UpdateImageDataSub(&msg);
        else
            surf->UpdateImageData(kEncodings[iOp], &msg);
        const int iEncoding = surf->Encoding();
        if (iEncoding != 0 && iEncoding != IMAGE_JPEG && iEncoding != IMAGE_GIF && iEncoding != IMAGE_JPEG_MODE_2)
            __builtin_trap();
    }
    return 0;
}
