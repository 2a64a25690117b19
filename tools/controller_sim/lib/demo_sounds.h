// The demo's sounds: a soft key click for button presses and a chime, kept
// in a sound slot, for a light switched on or off. Quiet on purpose: the demo
// is a thing to look at that also makes sounds, not a loud one.
#pragma once

#include "demo_ui.h"

enum {
    DEMO_CHIME_SLOT = 0,
    DEMO_CLICK_VOLUME = 30,
    DEMO_CHIME_VOLUME = 35,
};

// The click sound (20128) and the chime into its slot (20159); after the panel.
void DemoSendSounds(const DEMO_SEND& send);
// Plays the chime (20160).
void DemoSendChime(const DEMO_SEND& send);
// The sounds as RIFF/WAVE images (22050 Hz, 16-bit mono).
std::vector<unsigned char> DemoClickImage();
std::vector<unsigned char> DemoChimeImage();
