/*
 * Builds test sound data from a sine tone. Sample gives each frame's value. SimTonePCM writes it
 * as little-endian PCM, and SimToneMuLaw passes it through SimMuLawEncode. SimWaveImage wraps
 * samples in a RIFF/WAVE image, taking the first 16 bytes of SimWaveFormat's record as its fmt
 * chunk. Put16 and Put32 write every multi-byte field low byte first.
 */
#include "sim_audio.h"

#include <math.h>
#include <string.h>

namespace {

void Put16(std::vector<unsigned char>& v, unsigned int x)
{
    v.push_back((unsigned char)(x & 0xFF));
    v.push_back((unsigned char)((x >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& v, unsigned int x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// The value is amplitude times sin(2π·f·i / rate). At 440 Hz and 16000 Hz, frame i has a phase of
// 2π·440·i / 16000.
double Sample(const SIM_TONE& t, int i) { return t.iAmplitude * sin(2.0 * M_PI * t.dHz * i / t.iRate); }

}  // namespace

std::vector<unsigned char> SimTonePCM(const SIM_TONE& t)
{
    std::vector<unsigned char> v;
    for (int i = 0; i < t.iFrames; i++) {
        long s = lround(Sample(t, i));
        for (int c = 0; c < t.iChannels; c++) {
            if (t.iBits == 8)
                v.push_back((unsigned char)(128 + s / 256));
            else
                Put16(v, (unsigned int)(s & 0xFFFF));
        }
    }
    return v;
}

unsigned char SimMuLawEncode(int16_t s)
{
    // The encoder of G.711: bias, sign, segment by the highest bit, four
    // step bits, all inverted.
    const int kBias = 0x84, kClip = 32635;
    int x = s;
    int sign = x < 0 ? 0x80 : 0;
    if (x < 0)
        x = -x;
    // The clip keeps x plus the bias within 15 bits, at most 32767, so the highest mask 0x4000 is
    // enough.
    if (x > kClip)
        x = kClip;
    x += kBias;
    int exponent = 7;
    // The exponent is the highest set bit's position less 7, floored at 0. For s = 0, x is 132,
    // whose top bit is 0x80, so the exponent is 0. The mantissa is (132 >> 3) & 15 = 0, and the
    // inverted byte is 0xFF.
    for (int mask = 0x4000; !(x & mask) && exponent > 0; mask >>= 1)
        exponent--;
    int mantissa = (x >> (exponent + 3)) & 0x0F;
    return (unsigned char)~(sign | exponent << 4 | mantissa);
}

std::vector<unsigned char> SimToneMuLaw(const SIM_TONE& t)
{
    std::vector<unsigned char> v;
    for (int i = 0; i < t.iFrames; i++)
        v.push_back(SimMuLawEncode((int16_t)lround(Sample(t, i))));
    return v;
}

std::vector<unsigned char> SimWaveFormat(int iChannels, int iRate, int iBits)
{
    std::vector<unsigned char> v;
    // For mono 16-bit at 16000 Hz, the block align is 2 bytes and the byte rate is 32000.
    int iAlign = iChannels * iBits / 8;
    Put16(v, 1);
    Put16(v, (unsigned int)iChannels);
    Put32(v, (unsigned int)iRate);
    Put32(v, (unsigned int)(iRate * iAlign));
    Put16(v, (unsigned int)iAlign);
    Put16(v, (unsigned int)iBits);
    Put32(v, 0);
    return v;
}

std::vector<unsigned char> SimWaveImage(int iChannels, int iRate, int iBits, const std::vector<unsigned char>& samples)
{
    std::vector<unsigned char> v;
    const char* riff = "RIFF";
    v.insert(v.end(), riff, riff + 4);
    // The 36 covers "WAVE", the fmt header and body (8 + 16) and the data header (8).
    Put32(v, (unsigned int)(36 + samples.size()));
    const char* wave = "WAVEfmt ";
    v.insert(v.end(), wave, wave + 8);
    Put32(v, 16);
    std::vector<unsigned char> fmt = SimWaveFormat(iChannels, iRate, iBits);
    // The trailing extra-size field is left out, since the fmt chunk is declared as 16 bytes.
    v.insert(v.end(), fmt.begin(), fmt.begin() + 16);
    const char* data = "data";
    v.insert(v.end(), data, data + 4);
    Put32(v, (unsigned int)samples.size());
    v.insert(v.end(), samples.begin(), samples.end());
    return v;
}
