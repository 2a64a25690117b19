// Sounds as a controller sends them: tones as linear PCM, G.711 mu-law bytes
// and RIFF/WAVE images with a canonical 44-byte header. For scripts (value
// types pcm:, ulaw:, wav:, wf:), tests and the demo.
#pragma once

#include <stdint.h>

#include <vector>

struct SIM_TONE
{
    double dHz = 440.0;
    int iFrames = 0;  // sample frames
    int iRate = 16000;
    int iChannels = 1;
    int iBits = 16;         // 8 or 16
    int iAmplitude = 8000;  // of full scale 32767 (8-bit samples are scaled down)
};

// The tone as little-endian PCM bytes (every channel the same).
std::vector<unsigned char> SimTonePCM(const SIM_TONE& tone);
// A 16-bit linear sample as G.711 mu-law.
unsigned char SimMuLawEncode(int16_t s);
// The tone (mono, 16-bit amplitude) as mu-law bytes, one per frame.
std::vector<unsigned char> SimToneMuLaw(const SIM_TONE& tone);
// A RIFF/WAVE image holding the samples in the given format.
std::vector<unsigned char> SimWaveImage(int iChannels, int iRate, int iBits, const std::vector<unsigned char>& samples);
// The 20-byte format record of linear PCM (extra size 0).
std::vector<unsigned char> SimWaveFormat(int iChannels, int iRate, int iBits);
