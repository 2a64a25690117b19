// Pixel probes of a screenshot: where, which colour, how close, and what the
// pixel shows, checked channel by channel with the probe's tolerance.
#pragma once

#include <gtest/gtest.h>

#include "png_read.h"

struct PROBE
{
    int x, y;
    unsigned int expected;  // 0x00RRGGBB
    int tolerance;
    const char* what;
};

template <size_t N>
void ExpectProbes(const PNG_RGB& png, const PROBE (&probes)[N])
{
    for (const PROBE& p : probes) {
        const unsigned int got = png.At(p.x, p.y);
        for (int shift = 0; shift <= 16; shift += 8)
            EXPECT_NEAR((int)((got >> shift) & 0xFF), (int)((p.expected >> shift) & 0xFF), p.tolerance)
                << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex << got;
    }
}
