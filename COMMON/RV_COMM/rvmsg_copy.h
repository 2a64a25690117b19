// Hand-tuned copies for the message reader's string path: short labels and
// UTF-16 text are the bulk of what handlers read, so they avoid the
// library's memcpy call and per-unit loops. Internal to the message code.
#pragma once

#include "rvstring.h"
#include "rvwire.h"

#include <string.h>

// n (1 to 16) bytes as two fixed-size moves that may overlap, instead of a
// call into the library's memcpy; nothing when pDst is null.
inline void RVCopyShort(void* pDst, const unsigned char* pSrc, unsigned int n)
{
    unsigned char* d = static_cast<unsigned char*>(pDst);
    if (!d)
        return;
    if (n >= 8) {
        unsigned long long a, b;
        memcpy(&a, pSrc, 8);
        memcpy(&b, pSrc + n - 8, 8);
        memcpy(d, &a, 8);
        memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        unsigned int a, b;
        memcpy(&a, pSrc, 4);
        memcpy(&b, pSrc + n - 4, 4);
        memcpy(d, &a, 4);
        memcpy(d + n - 4, &b, 4);
    } else {
        for (unsigned int i = 0; i < n; ++i)
            d[i] = pSrc[i];
    }
}

// Eight UTF-16 units to wide characters; the fixed trip count lets the
// compiler use vector instructions.
inline void RVWiden8(wchar_t* pDst, const unsigned char* pSrc)
{
    unsigned short u[8];
    memcpy(u, pSrc, sizeof u);
    for (int k = 0; k < 8; ++k)
        pDst[k] = u[k];
}

// n UTF-16 units to wide characters, zero-extended; nothing when pDst is
// null. The last block of 8 overlaps the one before it rather than leaving a
// tail; shorter texts go one unit at a time.
inline void RVWiden(void* pDst, const unsigned char* pSrc, int n)
{
    wchar_t* w = static_cast<wchar_t*>(pDst);
    if (!w)
        return;
    if (n >= 8) {
        for (int i = 0; i < n - 8; i += 8)
            RVWiden8(w + i, pSrc + 2 * i);
        RVWiden8(w + n - 8, pSrc + 2 * (n - 8));
    } else {
        for (int i = 0; i < n; ++i)
            w[i] = RVLoad16(pSrc + 2 * i);
    }
}

// A label of 1 to 16 characters (count word as on the wire) into a string of
// its form, the common case; false (nothing done) for any other string.
inline bool RVFillShortString(CRVString* pString, const unsigned char* chars, unsigned int count)
{
    if (count - 1u < 16u) {  // narrow, 1 to 16 bytes
        if (pString->GetType() != TYPE_CHAR)
            return false;
        RVCopyShort(pString->GetBufferSetLength((int)count), chars, count);
        return true;
    }
    if (count - (RV_STRING_WIDE | 2u) < 31u) {  // wide, 2 to 32 bytes
        if (pString->GetType() != TYPE_WCHAR)
            return false;
        int n = (int)((count & ~RV_STRING_WIDE) / 2);
        auto* w = static_cast<wchar_t*>(pString->GetBufferSetLength(n));
        if (w && n >= 8) {
            // At most two blocks: RVWiden's loop is not needed.
            RVWiden8(w, chars);
            RVWiden8(w + n - 8, chars + 2 * (n - 8));
        } else {
            RVWiden(w, chars, n);
        }
        return true;
    }
    return false;
}
