// CGradient1D: the row colours of shaded controls.
#include "colormap.h"

// Channel i takes the byte at shift 16 - 8 i, so index 0 holds bits 16 to 23 of each colour.
CGradient1D::CGradient1D(uint32_t uColor1, uint32_t uColor2)
{
    for (int i = 0; i < 3; ++i) {
        const int iShift = 16 - 8 * i;
        m_iChannel1[i] = (int)((uColor1 >> iShift) & 0xFF);
        m_iChannel2[i] = (int)((uColor2 >> iShift) & 0xFF);
    }
}

uint32_t CGradient1D::PIXELAt(int y, int h) const
{
    long long p = 0;
    if (h > 0) {
        // Example: y 5 of h 10 gives p 127; a y below 0 or past h is clamped to the nearest end.
        p = (long long)y * 255 / h;
        p = p < 0 ? 0 : (p > 255 ? 255 : p);
    }
    uint32_t uPixel = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = (uint32_t)((m_iChannel1[i] * (255 - p) + m_iChannel2[i] * p) / 256);
        uPixel |= v << (8 * i);
    }
    return uPixel;
}
