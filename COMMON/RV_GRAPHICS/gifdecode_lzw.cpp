// CGIFDecoder::LZWDecoder: GIF's variable-width LZW.
//
// The pixels are decoded into one run of width x height bytes. Every string
// in the table is a stretch of what was already decoded (a string is the
// previous string plus one byte, and that byte was decoded right after the
// previous string), so an entry is kept as a position and a length in the
// output and a code expands by copying that stretch forward, instead of
// walking a chain of prefixes one byte at a time.
#include "gifdecode.h"

#include <stdlib.h>
#include <string.h>

namespace {

enum { READABLE_CODES = 1 << CGIFDecoder::MAX_CODE_BITS, OVERRUN = 4096 + 64 };

struct ENTRY
{
    uint32_t uPos;  // of the string in the output
    uint32_t uLength;
};

inline uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;  // little-endian hosts
}

// Copies a string found earlier in the output to its end. Up to 15 bytes
// past the string may be written: they lie in the output's overrun and are
// overwritten by the strings that follow.
inline void CopyString(unsigned char* pDst, const unsigned char* pSrc, uint32_t uLength)
{
    if (pDst - pSrc >= 16) {
        for (uint32_t i = 0; i < uLength; i += 16)
            memcpy(pDst + i, pSrc + i, 16);
    } else {
        for (uint32_t i = 0; i < uLength; i++)
            pDst[i] = pSrc[i];
    }
}

// Decodes into pOut (uTotal bytes plus OVERRUN). 1 when the image is whole or
// the end code came first (the rest is then zero).
int Decode(const unsigned char* pData, int iLength, int iMinCodeSize, unsigned char* pOut, uint32_t uTotal)
{
    static thread_local ENTRY table[READABLE_CODES];
    const uint32_t uClear = 1u << iMinCodeSize;
    const uint32_t uEnd = uClear + 1;
    uint32_t uNext = uClear + 2;
    int iWidth = iMinCodeSize + 1;
    uint32_t uMask = (1u << iWidth) - 1;
    const uint64_t ullBits = (uint64_t)iLength * 8;
    uint64_t ullBit = 0;
    uint32_t uOut = 0;
    int bPrevious = 0;
    uint32_t uPrevPos = 0, uPrevLength = 0;

    while (uOut < uTotal) {
        if (ullBit + (uint64_t)iWidth > ullBits)
            return 0;  // the data ends inside the image
        const uint32_t uCode = (Load32(pData + (ullBit >> 3)) >> (ullBit & 7)) & uMask;
        ullBit += (uint64_t)iWidth;

        uint32_t uLength;
        if (uCode < uClear) {
            pOut[uOut] = (unsigned char)uCode;
            uLength = 1;
        } else if (uCode == uClear) {
            iWidth = iMinCodeSize + 1;
            uMask = (1u << iWidth) - 1;
            uNext = uClear + 2;
            bPrevious = 0;
            continue;
        } else if (uCode == uEnd) {
            break;
        } else if (uCode < uNext) {
            const ENTRY& e = table[uCode];
            CopyString(pOut + uOut, pOut + e.uPos, e.uLength);
            uLength = e.uLength;
        } else if (uCode == uNext && bPrevious) {
            // The string being defined: the previous one plus its own first byte.
            CopyString(pOut + uOut, pOut + uPrevPos, uPrevLength);
            pOut[uOut + uPrevLength] = pOut[uPrevPos];
            uLength = uPrevLength + 1;
        } else {
            return 0;  // a code past the table
        }

        if (bPrevious) {
            if (uNext >= (uint32_t)CGIFDecoder::MAX_TABLE)
                return 0;
            if (uNext < (uint32_t)READABLE_CODES)
                table[uNext] = ENTRY {uPrevPos, uPrevLength + 1};
            uNext++;
            if (uNext == (1u << iWidth) && iWidth < CGIFDecoder::MAX_CODE_BITS) {
                iWidth++;
                uMask = (1u << iWidth) - 1;
            }
        }
        bPrevious = 1;
        uPrevPos = uOut;
        uPrevLength = uLength;
        uOut += uLength;
    }
    if (uOut < uTotal)
        memset(pOut + uOut, 0, uTotal - uOut);
    return 1;
}

// The row the n-th decoded row of an interlaced image goes to: rows 0, 8,
// 16, ...; then 4, 12, ...; then 2, 6, ...; then 1, 3, ....
int InterlacedRow(int n, int iHeight)
{
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int iPass = 0; iPass < 4; iPass++) {
        const int iRows = iHeight > kStart[iPass] ? (iHeight - kStart[iPass] + kStep[iPass] - 1) / kStep[iPass] : 0;
        if (n < iRows)
            return kStart[iPass] + n * kStep[iPass];
        n -= iRows;
    }
    return -1;
}

}  // namespace

int CGIFDecoder::LZWDecoder(const unsigned char* pData, int iLength, int iMinCodeSize, int bInterlaced)
{
    if (!pData || iLength < 0 || iMinCodeSize < 1 || iMinCodeSize > 8 || !m_pIndexes)
        return 0;
    const uint32_t uTotal = (uint32_t)m_iWidth * (uint32_t)m_iHeight;
    // Rows without padding, in order: straight into place.
    if (!bInterlaced && m_iStride == m_iWidth)
        return Decode(pData, iLength, iMinCodeSize, m_pIndexes, uTotal);
    unsigned char* pRun = static_cast<unsigned char*>(malloc((size_t)uTotal + OVERRUN));
    if (!pRun)
        return 0;
    const int bDone = Decode(pData, iLength, iMinCodeSize, pRun, uTotal);
    if (bDone) {
        for (int n = 0; n < m_iHeight; n++) {
            const int y = bInterlaced ? InterlacedRow(n, m_iHeight) : n;
            memcpy(m_pIndexes + (long)y * m_iStride, pRun + (long)n * m_iWidth, (size_t)m_iWidth);
        }
    }
    free(pRun);
    return bDone;
}
