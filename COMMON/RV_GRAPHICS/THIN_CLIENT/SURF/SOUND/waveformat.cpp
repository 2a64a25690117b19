/*
 * Converts the format record between its little-endian wire bytes and WAVEFORMATEX, builds PCM
 * records, and decides which records the audio queues may take. The frame and rate helpers answer
 * 0 for any record WaveFormatPlayable refuses, so their results are non-zero only for accepted
 * records.
 */
#include "waveformat.h"

#include "rvwire.h"

#include <string.h>

void WaveFormatRead16(const unsigned char* p, WAVEFORMATEX* pFormat)
{
    pFormat->wFormatTag = RVLoad16(p);
    pFormat->nChannels = RVLoad16(p + 2);
    pFormat->nSamplesPerSec = RVLoad32(p + 4);
    pFormat->nAvgBytesPerSec = RVLoad32(p + 8);
    pFormat->nBlockAlign = RVLoad16(p + 12);
    pFormat->wBitsPerSample = RVLoad16(p + 14);
    pFormat->cbSize = 0;
}

void WaveFormatRead(const unsigned char* p, WAVEFORMATEX* pFormat)
{
    WaveFormatRead16(p, pFormat);
    pFormat->cbSize = RVLoad16(p + 16);
}

void WaveFormatWrite(const WAVEFORMATEX& format, unsigned char* p)
{
    // Clears the two padding bytes after cbSize, which no store writes.
    memset(p, 0, WAVE_FORMAT_BYTES);
    RVStore16(p, format.wFormatTag);
    RVStore16(p + 2, format.nChannels);
    RVStore32(p + 4, format.nSamplesPerSec);
    RVStore32(p + 8, format.nAvgBytesPerSec);
    RVStore16(p + 12, format.nBlockAlign);
    RVStore16(p + 14, format.wBitsPerSample);
    RVStore16(p + 16, format.cbSize);
}

WAVEFORMATEX WaveFormatPCM(int iChannels, int iRate, int iBits, int iBlockAlign)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (uint16_t)iChannels;
    f.nSamplesPerSec = (uint32_t)iRate;
    // Rate times block alignment: 44100 at 4 gives 176400.
    f.nAvgBytesPerSec = (uint32_t)iRate * (uint32_t)iBlockAlign;
    f.nBlockAlign = (uint16_t)iBlockAlign;
    f.wBitsPerSample = (uint16_t)iBits;
    f.cbSize = WAVE_FORMAT_BYTES;
    return f;
}

int WaveFormatPlayable(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels >= 1 && f.nChannels <= WAVE_MAX_CHANNELS &&
        f.nSamplesPerSec >= WAVE_MIN_RATE && f.nSamplesPerSec <= WAVE_MAX_RATE &&
        (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign != 0;
}

// Channels times bytes per sample, with block alignment ignored: 2 channels of 16 bits give 4.
int WaveFrameBytes(const WAVEFORMATEX& f) { return WaveFormatPlayable(f) ? f.nChannels * (f.wBitsPerSample / 8) : 0; }

// 48000 at a 4-byte frame gives 192000. The largest, 8 channels of 16 bits at 192000, is 3072000
// and fits an int.
int WaveBytesPerSecond(const WAVEFORMATEX& f) { return WaveFrameBytes(f) * (int)f.nSamplesPerSec; }
