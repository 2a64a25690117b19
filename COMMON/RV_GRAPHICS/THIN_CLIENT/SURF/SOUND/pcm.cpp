#include "pcm.h"

#include <math.h>
#include <string.h>

namespace {

int ScaleOne(int s, int iVolume, int iMin, int iMax)
{
    // 64-bit: a volume of up to INT_MAX times a full-scale sample.
    long long v = (long long)s * iVolume / 100;
    return v < iMin ? iMin : (v > iMax ? iMax : (int)v);
}

}  // namespace

void PCMScale(unsigned char* pDst, const unsigned char* pSrc, int n, int iBits, int iVolume)
{
    if (n <= 0)
        return;
    if (iVolume < 0)
        iVolume = 0;
    if (iBits == 16) {
        int i = 0;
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
    } else if (pDst != pSrc) {
        memmove(pDst, pSrc, (size_t)n);
    }
}

RVT_AUDIO_LEVEL PCMLevel(const unsigned char* p, int n, int iBits)
{
    RVT_AUDIO_LEVEL level = {0.0f, 0.0f};
    int iCount = 0;
    int iPeak = 0;
    double dSum = 0.0;
    double dFull = 1.0;
    if (iBits == 16) {
        dFull = 32768.0;
        for (int i = 0; i + 1 < n; i += 2, iCount++) {
            int16_t s;
            memcpy(&s, p + i, 2);
            int a = s < 0 ? -(int)s : s;
            iPeak = a > iPeak ? a : iPeak;
            dSum += (double)s * s;
        }
    } else if (iBits == 8) {
        dFull = 128.0;
        for (int i = 0; i < n; i++, iCount++) {
            int s = (int)p[i] - 128;
            int a = s < 0 ? -s : s;
            iPeak = a > iPeak ? a : iPeak;
            dSum += (double)s * s;
        }
    }
    if (iCount == 0)
        return level;
    level.fPeak = (float)(iPeak / dFull);
    level.fRMS = (float)(sqrt(dSum / iCount) / dFull);
    if (level.fPeak > 1.0f)
        level.fPeak = 1.0f;
    return level;
}
