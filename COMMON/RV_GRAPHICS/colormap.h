// CGradient1D: a straight blend between two colours, sampled by position.
// Shaded controls take the colour of each row from it. Only the linear curve
// exists here: the controller never asks for another.
#pragma once

#include <stdint.h>

class CGradient1D
{
public:
    // Colours with their first channel in bits 16 to 23, the second in bits 8
    // to 15 and the third in bits 0 to 7.
    CGradient1D(uint32_t uColor1, uint32_t uColor2);

    // The colour at position y of an extent h as a canvas pixel: p = y * 255 /
    // h, each channel (c1 * (255 - p) + c2 * p) / 256; the first channel lands
    // in the low byte, the third in bits 16 to 23, alpha 0xFF. The division by
    // 256 keeps the raster code's shifts, so the ends come out one step darker
    // (255 gives 254). An extent below 1 gives colour 1.
    uint32_t PIXELAt(int y, int h) const;

private:
    int m_iChannel1[3];
    int m_iChannel2[3];
};
