// Operations on linear PCM as the audio queues carry it: signed 16-bit
// little-endian samples, or unsigned 8-bit samples around 128.
#pragma once

#include <stdint.h>

// The level of one buffer: peak and root mean square of the samples, both
// 0 to 1 of full scale (all channels together).
struct RVT_AUDIO_LEVEL
{
    float fPeak;
    float fRMS;
};

// Scales n bytes of samples of iBits (8 or 16; other widths are copied) by
// iVolume / 100 from pSrc to pDst (may be the same), integer division toward
// zero, saturating at full scale. A trailing odd byte of 16-bit data is
// copied as it is. Volumes below 0 count as 0.
void PCMScale(unsigned char* pDst, const unsigned char* pSrc, int n, int iBits, int iVolume);
// PCMScale of n bytes (whole frames of iFrame bytes) while dropping
// (iTrim < 0) or repeating (iTrim > 0) |iTrim| frames spread evenly; pDst
// must hold n + iTrim * iFrame bytes and not overlap pSrc. The bytes written.
int PCMScaleTrimmed(
    unsigned char* pDst, const unsigned char* pSrc, int n, int iFrame, int iTrim, int iBits, int iVolume);
// The level of n bytes of iBits samples; zeros for no samples.
RVT_AUDIO_LEVEL PCMLevel(const unsigned char* p, int n, int iBits);
