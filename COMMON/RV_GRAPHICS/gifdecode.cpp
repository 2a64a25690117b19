// CGIFDecoder: the walk over a GIF file's blocks, and the canvas made from the
// last image's indexes.
#include "gifdecode.h"

#include "dibdc.h"
#include "rvlog.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

namespace {

// The screen's packed byte sits at offset 10, and blocks start at 13, after the 6-byte signature
// and the 7-byte screen descriptor. The image descriptor counts 10 bytes with its separator.
enum {
    BLOCK_EXTENSION = 0x21,
    BLOCK_IMAGE = 0x2C,
    BLOCK_TRAILER = 0x3B,
    LABEL_GRAPHIC_CONTROL = 0xF9,
    SCREEN_PACKED = 10,
    FIRST_BLOCK = 13,
    IMAGE_DESCRIPTOR_BYTES = 10,
    HAS_TABLE = 0x80,
    INTERLACED = 0x40,
};

// 2^bits RGB triples, first byte in the low byte; the rest of the 256
// entries black. 0 when the file ends inside the table.
int ReadColourTable(const unsigned char* p, int n, int* pPos, int iBits, uint32_t* pTable)
{
    // The bit count comes from the low 3 bits plus 1, so it is 1 to 8 and the table holds 2 to 256
    // entries. For example, 3 bits means 8 entries, or 24 bytes.
    const int iCount = 1 << iBits;
    if (n - *pPos < 3 * iCount)
        return 0;
    const unsigned char* c = p + *pPos;
    for (int i = 0; i < iCount; i++, c += 3)
        pTable[i] = c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16;
    for (int i = iCount; i < 256; i++)
        pTable[i] = 0;
    *pPos += 3 * iCount;
    return 1;
}

// Steps over a chain of sub-blocks up to and with its zero-length end; the
// file's end ends the chain too.
void SkipSubBlocks(const unsigned char* p, int n, int* pPos)
{
    while (*pPos < n) {
        const int iSize = p[(*pPos)++];
        if (iSize == 0)
            return;
        *pPos += iSize;
    }
    *pPos = n;
}

// The image data's sub-blocks joined, followed by the decoder's spare zero
// bytes. A chain cut by the file's end gives what is there.
void GatherSubBlocks(const unsigned char* p, int n, int* pPos, std::vector<unsigned char>* pOut)
{
    // The first pass only counts bytes to size the buffer, and the second copies them. Each
    // sub-block is cut to what the file still holds. For example, sub-blocks of 255 and 10 with
    // only 5 bytes left give 260.
    int iTotal = 0;
    int iPos = *pPos;
    while (iPos < n) {
        const int iSize = p[iPos++];
        if (iSize == 0)
            break;
        iTotal += iSize < n - iPos ? iSize : n - iPos;
        iPos += iSize;
    }
    // The vector is zero-filled, so the spare bytes after the data are zeros.
    pOut->assign((size_t)iTotal + CGIFDecoder::SPARE_BYTES, 0);
    unsigned char* pDst = pOut->data();
    while (*pPos < n) {
        const int iSize = p[(*pPos)++];
        if (iSize == 0)
            return;
        const int iTake = iSize < n - *pPos ? iSize : n - *pPos;
        memcpy(pDst, p + *pPos, (size_t)iTake);
        pDst += iTake;
        *pPos += iSize;
    }
    *pPos = n;
}

}  // namespace

// The stride is the width rounded up to 4: width 13 gives 16. Either allocation may fail, and
// LoadGIF checks both pointers before use.
CGIFDecoder::CGIFDecoder(int iWidth, int iHeight)
    : m_iWidth(iWidth),
      m_iHeight(iHeight),
      m_iTableBits(1),
      m_pIndexes(nullptr),
      m_pPalette(nullptr),
      m_iStride((iWidth + 3) & ~3),
      m_iTransparentIndex(-1)
{
    // Whole stride rows plus room for the longest LZW string to run past the
    // last pixel, which the decoder writes before it notices the end.
    m_pIndexes = static_cast<unsigned char*>(calloc((size_t)m_iStride * (size_t)iHeight + 4096 + 64, 1));
    m_pPalette = static_cast<uint32_t*>(calloc(256, sizeof(uint32_t)));
}

CGIFDecoder::~CGIFDecoder()
{
    free(m_pIndexes);
    free(m_pPalette);
}

CGIFDecoder* CGIFDecoder::LoadGIF(const unsigned char* p, int n, int bTransparency)
{
    // Only the first two signature bytes are checked.
    if (!p || n < 7 || p[0] != 'G' || p[1] != 'I')
        return nullptr;
    if (n < FIRST_BLOCK)
        return nullptr;
    uint32_t global[256];
    const int iScreenPacked = p[SCREEN_PACKED];
    const int iGlobalBits = (iScreenPacked & 7) + 1;
    int iPos = FIRST_BLOCK;
    if (iScreenPacked & HAS_TABLE) {
        if (!ReadColourTable(p, n, &iPos, iGlobalBits, global))
            return nullptr;
    } else {
        // Without a global table, index i maps to a grey: index 5 gives 0x050505.
        for (int i = 0; i < 256; i++)
            global[i] = (uint32_t)i * 0x010101u;
    }

    int bControlSeen = 0, iControlPacked = 0, iControlIndex = 0;
    CGIFDecoder* pImage = nullptr;
    std::vector<unsigned char> lzw;
    while (iPos < n) {
        const int iBlock = p[iPos];
        if (iBlock == BLOCK_TRAILER)
            break;
        if (iBlock == BLOCK_EXTENSION) {
            if (n - iPos < 2)
                break;
            const int iLabel = p[iPos + 1];
            iPos += 2;
            // In a graphic control block, the byte after the block size holds the transparency
            // flag in bit 0, and the byte at offset 4 holds the transparent index. These are kept
            // until the next image descriptor.
            if (iLabel == LABEL_GRAPHIC_CONTROL && n - iPos >= 5 && p[iPos] >= 4) {
                iControlPacked = p[iPos + 1];
                iControlIndex = p[iPos + 4];
                bControlSeen = 1;
            }
            SkipSubBlocks(p, n, &iPos);
            continue;
        }
        if (iBlock != BLOCK_IMAGE) {
            // Any other byte between blocks is stepped over one at a time.
            iPos++;
            continue;
        }
        if (n - iPos < IMAGE_DESCRIPTOR_BYTES)
            break;
        // The earlier image is dropped as soon as a new descriptor is reached, so a refused later
        // image leaves none.
        delete pImage;
        pImage = nullptr;
        // Width and height are little-endian, after the separator and the left and top positions.
        const int w = p[iPos + 5] | p[iPos + 6] << 8;
        const int h = p[iPos + 7] | p[iPos + 8] << 8;
        const int iPacked = p[iPos + 9];
        iPos += IMAGE_DESCRIPTOR_BYTES;
        const int iBits = (iPacked & HAS_TABLE) ? (iPacked & 7) + 1 : iGlobalBits;
        uint32_t local[256];
        if ((iPacked & HAS_TABLE) && !ReadColourTable(p, n, &iPos, iBits, local))
            break;
        const int iTransparent = bControlSeen && (iControlPacked & 1) ? iControlIndex : -1;
        // The control block applies to this image only.
        bControlSeen = 0;
        if (iPos >= n)
            break;
        const int iMinCodeSize = p[iPos++];
        // The data is gathered before the size check, so a refused image is still stepped over and
        // parsing goes on.
        GatherSubBlocks(p, n, &iPos, &lzw);

        if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) {
            RVLog(RV_LOG_WARN, "GIF image refused: size %d x %d out of range", w, h);
            continue;
        }
        CGIFDecoder* pNew = new (std::nothrow) CGIFDecoder(w, h);
        if (!pNew || !pNew->m_pIndexes || !pNew->m_pPalette) {
            delete pNew;
            continue;
        }
        pNew->m_iTableBits = iBits;
        pNew->m_iTransparentIndex = iTransparent;
        const uint32_t* pTable = (iPacked & HAS_TABLE) ? local : global;
        // Only 2^bits entries are copied. The rest keep calloc's zeros, which is black.
        for (int i = 0; i < (1 << iBits); i++)
            pNew->m_pPalette[i] = pTable[i];
        if (bTransparency && iTransparent >= 0 && iTransparent < (1 << iBits))
            pNew->m_pPalette[iTransparent] = 0;
        // The length excludes the spare zero bytes at the end of the buffer.
        if (!pNew->LZWDecoder(lzw.data(), (int)lzw.size() - SPARE_BYTES, iMinCodeSize, iPacked & INTERLACED)) {
            RVLog(RV_LOG_WARN, "GIF image refused: damaged image data");
            delete pNew;
            continue;
        }
        pImage = pNew;
    }
    if (!pImage)
        return nullptr;

    // The columns past the image up to the stride.
    const int iPad = bTransparency && pImage->m_iTransparentIndex >= 1 ? pImage->m_iTransparentIndex : 0;
    if (pImage->m_iStride > pImage->m_iWidth) {
        for (int y = 0; y < pImage->m_iHeight; y++)
            memset(pImage->m_pIndexes + (long)y * pImage->m_iStride + pImage->m_iWidth, iPad,
                (size_t)(pImage->m_iStride - pImage->m_iWidth));
    }
    // From here on the padded columns are part of the image, and Width() reports the stride.
    pImage->m_iWidth = pImage->m_iStride;
    return pImage;
}

CRVDibDC* CGIFDecoder::RVCreateRGB(int bTransparency) const
{
    CRVDibDC* pDib = bTransparency ? new (std::nothrow) CAlphaDIB(m_iWidth, m_iHeight, 0, 0, 0, 1)
                                   : new (std::nothrow) CRVDibDC(m_iWidth, m_iHeight);
    if (!pDib || !pDib->IsValid()) {
        delete pDib;
        return nullptr;
    }
    uint32_t lut[256];
    // The lookup table is built once. With transparency each colour gets alpha 0xFF, and the
    // transparent index then becomes 0.
    for (int i = 0; i < 256; i++)
        lut[i] = bTransparency ? (m_pPalette[i] | 0xFF000000u) : m_pPalette[i];
    if (bTransparency && m_iTransparentIndex >= 0 && m_iTransparentIndex < 256)
        lut[m_iTransparentIndex] = 0;
    for (int y = 0; y < m_iHeight; y++) {
        const unsigned char* pIndex = Row(y);
        uint32_t* pOut = pDib->Pixel(0, y);
        for (int x = 0; x < m_iWidth; x++)
            pOut[x] = lut[pIndex[x]];
    }
    return pDib;
}

CRVDibDC* CGIFDecoder::LoadRVGIF(const unsigned char* pData, int iLength, int bTransparency, int)
{
    CGIFDecoder* pImage = LoadGIF(pData, iLength, bTransparency);
    if (!pImage)
        return nullptr;
    // The decoder is freed once its indexes are converted, and the caller owns the canvas.
    CRVDibDC* pDib = pImage->RVCreateRGB(bTransparency);
    delete pImage;
    return pDib;
}
