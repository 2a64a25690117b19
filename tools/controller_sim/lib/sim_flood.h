// A flood of surface traffic for stress runs: the simulated controller adds,
// updates, animates and removes surfaces as fast as the link takes them,
// with echoes between the rounds that show what the viewer handled, and in
// which order.
#pragma once

#include <vector>

class CControllerSim;

struct SIM_FLOOD
{
    int iRounds = 200;
    // Surfaces alive at once: each round adds one and removes the one added
    // this many rounds before.
    int iLive = 8;
    // Background mode is switched on and off every this many rounds (0:
    // never), so that both routes of the viewer's messages carry the flood.
    int iBackgroundEvery = 40;
    // The picture each image update carries (a PNG file's bytes).
    std::vector<unsigned char> picture;
    // IDs of the flood's surfaces: iFirstID + round for the images, and
    // their children (rectangles) iChildOffset above.
    int iFirstID = 5000;
    int iChildOffset = 100000;
};

// What the flood sent, for the checks of what came back.
struct SIM_FLOOD_SENT
{
    std::vector<int> echoes;        // first int of each echo (20155), in order
    std::vector<int> imageUpdates;  // surface of each image update (20125), in order
    std::vector<int> live;          // the flood's top-level surfaces left, oldest first
};

// Echoes carry this as their second int: keep-alives and test echoes differ.
enum { SIM_FLOOD_ECHO_TAG = 0x7E57 };

// Sends the flood on the calling thread; 1 when every message went out.
int SimFlood(CControllerSim& sim, const SIM_FLOOD& flood, SIM_FLOOD_SENT* pSent);
