// CJPEGDecoder: JPEG pictures held in memory (image-surface updates, camera
// frames) decoded through libjpeg-turbo into a CRGBBuf, ready for a CRGBDIB.
//
// Grey pictures come out as one byte per pixel, YCbCr and RGB ones as three
// bytes R, G, B (CMYK pictures are refused: no controller or camera sends
// them); rows lie at the buffer's stride (the width
// rounded up to a multiple of 4), so the decoder writes straight into the
// buffer the texture is made from. The library's default (accurate) DCT and
// smooth upsampling are used, as in its own command-line decoder, and every
// subsampling the format allows is taken.
//
// The input comes from the network: fewer than MIN_BYTES bytes, a side
// outside 1 to MAX_SIDE, a damaged or cut file (anything the library would
// only warn about included) and progressive files of more than MAX_SCANS
// scans all yield nothing, with one line logged at warn level.
//
// One decoder keeps the library's state between pictures; it is not
// thread-safe, so each thread that decodes holds its own.
#pragma once

#include "rgb.h"

class CJPEGDecoder
{
public:
    enum {
        MIN_BYTES = 1024,  // shorter data is no picture worth decoding
        MAX_SIDE = CRGBBuf::MAX_SIDE,
        MAX_SCANS = 500,  // a real progressive file has about ten
    };

    CJPEGDecoder();
    ~CJPEGDecoder();
    CJPEGDecoder(const CJPEGDecoder&) = delete;
    CJPEGDecoder& operator=(const CJPEGDecoder&) = delete;

    // The decoded picture in a new buffer owned by the caller, or null.
    CRGBBuf* Decode(const unsigned char* pData, int iLength);

    // The same with a decoder made for this one picture.
    static CRGBBuf* DecodeOnce(const unsigned char* pData, int iLength);

    struct STATE;

private:
    STATE* m_pState;  // the library's decompressor, made on first use
};
