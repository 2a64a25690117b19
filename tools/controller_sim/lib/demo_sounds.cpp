/*
 * Builds the demo's two sounds as sums of decaying sine notes, turns them into 16-bit mono WAVE
 * images and sends them to the viewer. DemoSendSounds uploads the click and stores the chime in
 * its slot. DemoSendChime then only asks for that slot to be played, so it relies on the upload
 * having happened first.
 */
#include "demo_sounds.h"

#include "rvmsg.h"
#include "sim_audio.h"

#include <math.h>

namespace {

// RATE places notes in samples and is also written into the WAVE header, so the two always match.
enum { RATE = 22050, MSG_CLICK_SOUND = 20128, MSG_SOUND_SLOT = 20159, MSG_SOUND_PLAY = 20160 };

// Adds a tone of hz starting at fStart seconds, lasting fLength, with a 2 ms
// attack and an exponential decay of time constant fDecay.
void AddNote(std::vector<double>& v, double hz, double fStart, double fLength, double fDecay, double fAmplitude)
{
    // Seconds are truncated to whole samples: 0.11 s becomes 2425. The buffer grows with zeros, so
    // a later note can extend it.
    const int first = (int)(fStart * RATE);
    const int n = (int)(fLength * RATE);
    if ((int)v.size() < first + n)
        v.resize((size_t)(first + n), 0.0);
    for (int i = 0; i < n; i++) {
        const double t = (double)i / RATE;
        // The 2 ms ramp (44 samples) starts the note from silence instead of with a jump.
        const double attack = t < 0.002 ? t / 0.002 : 1.0;
        // Notes are added into the buffer, so overlapping notes mix.
        v[(size_t)(first + i)] += fAmplitude * attack * exp(-t / fDecay) * sin(2.0 * M_PI * hz * t);
    }
}

std::vector<unsigned char> Image(const std::vector<double>& v)
{
    std::vector<unsigned char> pcm;
    for (double d : v) {
        // Sums are clamped to the 16-bit range before rounding so loud overlaps saturate instead
        // of wrapping. Each sample is then stored low byte first.
        const long s = lround(d < -32767 ? -32767 : d > 32767 ? 32767 : d);
        pcm.push_back((unsigned char)(s & 0xFF));
        pcm.push_back((unsigned char)((s >> 8) & 0xFF));
    }
    return SimWaveImage(1, RATE, 16, pcm);
}

void SendImage(short sID, int iFirst, const std::vector<unsigned char>& img, const DEMO_SEND& send)
{
    CRVMSG msg(0, sID, (unsigned int)(img.size() + 12), 1);
    // The first field is the click's volume for the click message and the slot number for the slot
    // message.
    msg.PutInt(iFirst);
    msg.PutInt((int)img.size());
    msg.PutData(img.data(), (int)img.size());
    send(msg);
}

}  // namespace

std::vector<unsigned char> DemoClickImage()
{
    // A short, dull tick: two damped partials, 25 ms.
    std::vector<double> v;
    AddNote(v, 1800.0, 0.0, 0.025, 0.004, 12000.0);
    AddNote(v, 3100.0, 0.0, 0.025, 0.002, 6000.0);
    return Image(v);
}

std::vector<unsigned char> DemoChimeImage()
{
    // Two bell-like notes a fifth apart.
    std::vector<double> v;
    AddNote(v, 880.0, 0.0, 0.35, 0.12, 12000.0);
    AddNote(v, 1760.0, 0.0, 0.2, 0.05, 3000.0);
    // The later pair starts at 0.11 s and lasts 0.45 s, so the chime is 2425 + 9922 = 12347
    // samples long.
    AddNote(v, 1318.5, 0.11, 0.45, 0.15, 12000.0);
    AddNote(v, 2637.0, 0.11, 0.2, 0.05, 3000.0);
    return Image(v);
}

void DemoSendSounds(const DEMO_SEND& send)
{
    SendImage(MSG_CLICK_SOUND, DEMO_CLICK_VOLUME, DemoClickImage(), send);
    SendImage(MSG_SOUND_SLOT, DEMO_CHIME_SLOT, DemoChimeImage(), send);
}

void DemoSendChime(const DEMO_SEND& send)
{
    CRVMSG msg(0, MSG_SOUND_PLAY, 8, 1);
    // Slot first, then volume.
    msg.PutInt(DEMO_CHIME_SLOT);
    msg.PutInt(DEMO_CHIME_VOLUME);
    send(msg);
}
