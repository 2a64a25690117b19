#include "pcm.h"

#include <math.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string.h>

namespace {

int ScaleOne(int s, int iVolume, int iMin, int iMax)
{
    // 64-bit: a volume of up to INT_MAX times a full-scale sample.
    long long v = (long long)s * iVolume / 100;
    return v < iMin ? iMin : (v > iMax ? iMax : (int)v);
}

// 16-bit samples at a volume below 100, exactly as s * iVolume / 100 toward
// zero, without a division: with m = floor(iVolume * 65536 / 100), q =
// floor(s * m / 65536) is the floor of the quotient or one more (one more
// only for a negative s and an inexact quotient), and the remainder s *
// iVolume - 100 * q (between -100 and 200, so exact in 16 bits) tells
// whether to add one: at 100 or more for s >= 0, above 0 for s < 0 (toward
// zero). This runs on every streamed sample while the volume is not 100.
void Scale16Below100(unsigned char* pDst, const unsigned char* pSrc, int iCount, int iVolume)
{
    const int m = iVolume * 65536 / 100;
    int i = 0;
#if defined(__SSE2__)
    // The signed multiply takes m below 32768; above, it multiplies by
    // m - 65536 and s is added back.
    const __m128i vM = _mm_set1_epi16((short)(m < 32768 ? m : m - 65536));
    const __m128i vAddBack = _mm_set1_epi16(m < 32768 ? 0 : -1);
    const __m128i vVolume = _mm_set1_epi16((short)iVolume);
    const __m128i v100 = _mm_set1_epi16(100);
    const __m128i v99 = _mm_set1_epi16(99);
    for (; i + 8 <= iCount; i += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + 2 * i));
        __m128i q = _mm_add_epi16(_mm_mulhi_epi16(s, vM), _mm_and_si128(s, vAddBack));
        const __m128i r = _mm_sub_epi16(_mm_mullo_epi16(s, vVolume), _mm_mullo_epi16(q, v100));
        const __m128i limit = _mm_andnot_si128(_mm_srai_epi16(s, 15), v99);
        q = _mm_sub_epi16(q, _mm_cmpgt_epi16(r, limit));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 2 * i), q);
    }
#endif
    for (; i < iCount; i++) {
        int16_t s;
        memcpy(&s, pSrc + 2 * i, 2);
        int16_t d = (int16_t)(s * iVolume / 100);
        memcpy(pDst + 2 * i, &d, 2);
    }
    (void)m;
}

}  // namespace

void PCMScale(unsigned char* pDst, const unsigned char* pSrc, int n, int iBits, int iVolume)
{
    if (n <= 0)
        return;
    if (iVolume < 0)
        iVolume = 0;
    if (iVolume == 100 || (iBits != 8 && iBits != 16)) {
        if (pDst != pSrc)
            memmove(pDst, pSrc, (size_t)n);
        return;
    }
    if (iBits == 16) {
        int i = 0;
        if (iVolume < 100) {
            Scale16Below100(pDst, pSrc, n / 2, iVolume);
            i = n & ~1;
        }
        for (; i + 1 < n; i += 2) {
            int16_t s;
            memcpy(&s, pSrc + i, 2);
            int16_t d = (int16_t)ScaleOne(s, iVolume, -32768, 32767);
            memcpy(pDst + i, &d, 2);
        }
        if (i < n)
            pDst[i] = pSrc[i];
    } else if (iBits == 8) {
        for (int i = 0; i < n; i++)
            pDst[i] = (unsigned char)(ScaleOne((int)pSrc[i] - 128, iVolume, -128, 127) + 128);
    }
}

int PCMScaleTrimmed(
    unsigned char* pDst, const unsigned char* pSrc, int n, int iFrame, int iTrim, int iBits, int iVolume)
{
    const int iFrames = iFrame > 0 ? n / iFrame : 0;
    const int k = iTrim < 0 ? -iTrim : iTrim;
    if (iTrim == 0 || iFrames < 2 * k + 1) {
        PCMScale(pDst, pSrc, n, iBits, iVolume);
        return n;
    }
    // k + 1 runs of source frames; between two runs one frame is skipped
    // (drop) or the last one written goes again (repeat).
    const int iRuns = k + 1;
    const int iKept = iTrim < 0 ? iFrames - k : iFrames;
    int iIn = 0;
    int iOut = 0;
    for (int r = 0; r < iRuns; r++) {
        const int iRun = iKept * (r + 1) / iRuns - iKept * r / iRuns;
        PCMScale(pDst + iOut, pSrc + iIn, iRun * iFrame, iBits, iVolume);
        iIn += iRun * iFrame;
        iOut += iRun * iFrame;
        if (r + 1 == iRuns)
            break;
        if (iTrim < 0) {
            iIn += iFrame;
        } else {
            memcpy(pDst + iOut, pDst + iOut - iFrame, (size_t)iFrame);
            iOut += iFrame;
        }
    }
    // A partial frame at the end goes as it is.
    PCMScale(pDst + iOut, pSrc + iIn, n - iIn, iBits, iVolume);
    return iOut + (n - iIn);
}

namespace {

// Peak and sum of squares of 16-bit samples. With SSE2, eight samples at a
// time: the squares of the samples halved (so that two of them sum within 32
// bits), widened to 64-bit sums, times four at the end; a meter does not
// miss the lowest bit.
void Level16(const unsigned char* p, int iCount, int* piPeak, long long* pllSum)
{
    int iMax = 0;
    int iMin = 0;
    long long llSum = 0;
    int i = 0;
#if defined(__SSE2__)
    __m128i vMax = _mm_setzero_si128();
    __m128i vMin = _mm_setzero_si128();
    __m128i vSum = _mm_setzero_si128();
    const __m128i vZero = _mm_setzero_si128();
    for (; i + 8 <= iCount; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
        vMax = _mm_max_epi16(vMax, v);
        vMin = _mm_min_epi16(vMin, v);
        const __m128i h = _mm_srai_epi16(v, 1);
        const __m128i sq = _mm_madd_epi16(h, h);  // four sums of two squares, each below 2^30
        vSum = _mm_add_epi64(vSum, _mm_unpacklo_epi32(sq, vZero));
        vSum = _mm_add_epi64(vSum, _mm_unpackhi_epi32(sq, vZero));
    }
    int16_t mx[8], mn[8];
    long long sums[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mx), vMax);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mn), vMin);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), vSum);
    for (int k = 0; k < 8; k++) {
        iMax = mx[k] > iMax ? mx[k] : iMax;
        iMin = mn[k] < iMin ? mn[k] : iMin;
    }
    llSum = 4 * (sums[0] + sums[1]);
#endif
    for (; i < iCount; i++) {
        int16_t s;
        memcpy(&s, p + 2 * i, 2);
        iMax = s > iMax ? s : iMax;
        iMin = s < iMin ? s : iMin;
        llSum += (long long)s * s;
    }
    *piPeak = -iMin > iMax ? -iMin : iMax;
    *pllSum = llSum;
}

}  // namespace

RVT_AUDIO_LEVEL PCMLevel(const unsigned char* p, int n, int iBits)
{
    // This runs on the audio thread for every buffer played or captured.
    RVT_AUDIO_LEVEL level = {0.0f, 0.0f};
    int iCount = 0;
    int iPeak = 0;
    long long llSum = 0;
    double dFull = 1.0;
    if (iBits == 16) {
        dFull = 32768.0;
        iCount = n / 2;
        Level16(p, iCount, &iPeak, &llSum);
    } else if (iBits == 8) {
        dFull = 128.0;
        iCount = n;
        for (int i = 0; i < n; i++) {
            const int v = (int)p[i] - 128;
            const int a = v < 0 ? -v : v;
            iPeak = a > iPeak ? a : iPeak;
            llSum += v * v;
        }
    }
    if (iCount <= 0)
        return level;
    level.fPeak = (float)(iPeak / dFull);
    level.fRMS = (float)(sqrt((double)llSum / iCount) / dFull);
    if (level.fPeak > 1.0f)
        level.fPeak = 1.0f;
    return level;
}
