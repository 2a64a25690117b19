// CGIFDecoder: GIF files held in memory (icons and pictures for the image
// surfaces) decoded with our own LZW decoder into a canvas.
//
// Only the last image of a file survives: an animation yields its last frame
// as stored, not composited over the earlier ones, and the image's position
// and the logical screen's size are not used. The canvas is as wide as the
// image rounded up to a multiple of 4; the extra columns hold the transparent
// index (with transparency, when that index is not 0) or index 0.
//
// With transparency the result is an alpha canvas (alpha flags 1, straight):
// the transparent index gives 0, every other index its colour with alpha
// 0xFF. Without it, a plain canvas whose pixels are the palette colours with
// alpha byte 0. Colours are R in the low byte; an index past the image's
// colour table gives black.
//
// The input comes from the network: an image side outside 1 to MAX_SIDE, a
// code size outside 1 to 8, an LZW code past the table, a table grown past
// MAX_TABLE entries without a clear code, and image data that ends before
// the image is complete all discard the image; a file without any good image
// yields nothing.
#pragma once

#include <stdint.h>

class CRVDibDC;

class CGIFDecoder
{
public:
    enum {
        MAX_SIDE = 1999,
        MAX_CODE_BITS = 12,
        MAX_TABLE = 8192,  // entries, codes 4096 and up counted but never read
        SPARE_BYTES = 4,   // zero bytes after the LZW data, for whole-word reads
    };

    ~CGIFDecoder();
    CGIFDecoder(const CGIFDecoder&) = delete;
    CGIFDecoder& operator=(const CGIFDecoder&) = delete;

    // The last image as a new canvas owned by the caller, or null. The last
    // int has no effect.
    static CRVDibDC* LoadRVGIF(const unsigned char* pData, int iLength, int bTransparency, int iUnused);
    // Parses the file: a decoder holding the last image's indexes and
    // palette (owned by the caller), or null.
    static CGIFDecoder* LoadGIF(const unsigned char* pData, int iLength, int bTransparency);
    // The indexes as a canvas (see above); null when out of memory.
    CRVDibDC* RVCreateRGB(int bTransparency) const;
    // Decodes one image's LZW data (iLength bytes followed by SPARE_BYTES
    // zero bytes) into the index rows, de-interlacing when asked. 1 when the
    // image was decoded.
    int LZWDecoder(const unsigned char* pData, int iLength, int iMinCodeSize, int bInterlaced);

    // After decoding the width is the padded width, the stride.
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    int TableBits() const { return m_iTableBits; }
    int Stride() const { return m_iStride; }
    int TransparentIndex() const { return m_iTransparentIndex; }
    const unsigned char* Row(int y) const { return m_pIndexes + (long)y * m_iStride; }
    // 256 entries: the image's 2^table bits colours, then black.
    const uint32_t* Palette() const { return m_pPalette; }

private:
    // Room for a w x h image: index rows and a palette.
    CGIFDecoder(int iWidth, int iHeight);

    int m_iWidth;
    int m_iHeight;
    int m_iTableBits;
    unsigned char* m_pIndexes;  // height rows of stride indexes
    uint32_t* m_pPalette;
    int m_iStride;
    int m_iTransparentIndex;  // -1 for none
};
