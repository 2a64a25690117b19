// WAVEFORMATEX: the 20-byte audio format record exchanged with the
// controller (little-endian, the layout of the common wave header's "fmt "
// body followed by the extra-size field and two bytes of padding).
//
// Formats come from the network and from sound files: nothing divides by a
// field before WaveFormatPlayable has accepted the record, and the frame size
// is always derived from channels and bits, never from the block alignment
// (message 20129 sets it to bits / 8 whatever the channel count).
#pragma once

#include <stdint.h>

enum { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_BYTES = 20 };

struct WAVEFORMATEX
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

// The limits a format must keep to reach an audio queue.
enum {
    WAVE_MIN_RATE = 1000,
    WAVE_MAX_RATE = 192000,
    WAVE_MAX_CHANNELS = 8,
};

// 16 bytes of a "fmt " body (tag to bits); the extra size becomes 0.
void WaveFormatRead16(const unsigned char* p, WAVEFORMATEX* pFormat);
// The whole 20-byte record.
void WaveFormatRead(const unsigned char* p, WAVEFORMATEX* pFormat);
void WaveFormatWrite(const WAVEFORMATEX& format, unsigned char* p);
// Linear PCM as the viewer builds it itself (extra size 20).
WAVEFORMATEX WaveFormatPCM(int iChannels, int iRate, int iBits, int iBlockAlign);
// 1 when the record describes linear PCM an audio queue can take: tag 1,
// 1 to 8 channels, 1000 to 192000 samples per second, 8 or 16 bits, a
// non-zero block alignment.
int WaveFormatPlayable(const WAVEFORMATEX& format);
// Bytes of one sample frame (all channels); 0 for a format that is not playable.
int WaveFrameBytes(const WAVEFORMATEX& format);
// Bytes per second of a playable format (rate x frame), 0 otherwise.
int WaveBytesPerSecond(const WAVEFORMATEX& format);
