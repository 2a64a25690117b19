// CShadeDIB: the glossy shine and the glow.
#include "shadedib.h"

#include <algorithm>

#include "rvisqrt.h"

namespace {
// Each colour channel raised by k, saturating at 255; alpha unchanged.
inline uint32_t AddSaturated(uint32_t p, long long k)
{
    uint32_t out = p & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const long long v = (p >> (8 * i)) & 0xFF;
        out |= (uint32_t)(v < 255 - k ? v + k : 255) << (8 * i);
    }
    return out;
}
}  // namespace

int CShadeDIB::Coverage16(int x, int y) const
{
    if (x < 0 || x >= Width() || y < 0 || y >= m_iVirtualDY)
        return 0;
    const int q = (int)(*Pixel(x, y) & 0xFF);
    return q < COVERAGE_FULL ? q : COVERAGE_FULL;
}

void CShadeDIB::BrightenRow(CRVDibDC* pCanvas, int x, int y, int sx, int sy, int dx, int f)
{
    if (f <= 0)
        return;
    const uint32_t* pMap = Pixel(sx, sy);
    uint32_t* pOut = pCanvas->Pixel(x, y);
    for (int c = 0; c < dx; ++c) {
        const long long q = pMap[c] & 0xFF;
        if (q == 0)
            continue;
        const long long a = pOut[c] >> 24;
        // Partly covered or translucent pixels get a share of the shine.
        const long long k = (q < COVERAGE_FULL || a < 255) ? (a * (q < 16 ? q : 16) / 16) * f / 256 : f;
        if (k > 0)
            pOut[c] = AddSaturated(pOut[c], k);
    }
}

void CShadeDIB::ApplyShineyGradient(CRVDibDC* pCanvas, int x, int y, int s0, int s1, int iGlow, int iRounded)
{
    const int y0 = y;
    int sx = 0, sy = 0, W = Width(), Hc = m_iVirtualDY;
    if (!Clip(pCanvas, x, y, sx, sy, W, Hc))
        return;
    // The shine covers at most the top half of the canvas.
    const int count = Hc < pCanvas->DY() / 2 ? Hc : pCanvas->DY() / 2;
    int d = -1;
    for (int r = 0; r < count && d < 0; ++r)
        for (int c = 0; c < W; ++c)
            if (*Pixel(sx + c, sy + r) & 0xFF) {
                d = r;
                break;
            }
    long long m = (long long)count - d;
    if (iRounded < m)
        m = iRounded;
    m = m < 0 ? 0 : (m > count ? count : m);

    const long long span = (long long)s1 - s0;
    for (int r = 0; r < count - m; ++r)
        BrightenRow(pCanvas, x, y + r, sx, sy + r, W, (int)(r * span / count + s0));
    for (int i = 0; i < m; ++i) {
        const int r = (int)(count - m + i);
        long long g = r * span / count + s0;
        if (i == m - 1)
            g /= 2;
        const uint32_t* pMap = Pixel(sx, sy + r);
        for (int c = 0; c < W;) {
            if (!(pMap[c] & 0xFF)) {
                ++c;
                continue;
            }
            int n = 0;
            while (c + n < W && (pMap[c + n] & 0xFF))
                ++n;
            // The run widened by one pixel on each side.
            ApplyShineyScanLine(pCanvas, sx + c - 1, sy + r, x + c - 1, y + r, n + 2, (int)g, i, (int)m);
            c += n;
        }
    }

    if (iGlow < 1 || pCanvas->DY() < 2)
        return;
    // The glow grows from nothing at the middle of the canvas to iGlow at its bottom.
    const int h = pCanvas->DY() / 2;
    for (int f = 0; f < h; ++f) {
        const long long mr = (long long)f + pCanvas->DY() - h;
        if (mr < sy || mr >= sy + Hc)
            continue;
        BrightenRow(pCanvas, x, (int)(y0 + mr), sx, (int)mr, W, (int)((long long)iGlow * f / h));
    }
}

void CShadeDIB::ApplyShineyScanLine(CRVDibDC* pCanvas, int mx, int my, int cx, int cy, int n, int g, int i, int m)
{
    if (!pCanvas || !pCanvas->Bits() || !IsValid() || n <= 0 || m <= 0 || i < 0 || i >= m || g <= 0)
        return;
    if (my < 0 || my >= m_iVirtualDY || cy < 0 || cy >= pCanvas->DY())
        return;
    // The row is narrower than the run by an inset that follows a circle of
    // radius m, in sixteenths of a pixel.
    const long long mm = m, ii = i, nn = n;
    // m and i come from the controller: the square fits 64 bits, the
    // sixteenths of it only 128.
    const long long o = (long long)RVISqrt((unsigned __int128)(mm * mm - ii * ii) * 256);
    long long w = 16 * mm - o;
    if (nn * 8 < w)
        w = nn * 8;
    if (2 * w >= 16 * nn)
        return;
    const long long denom = 16 * nn - 2 * w;
    const long long nOut = denom / 16;
    const long long start = cx + w / 16;
    // Only the part of the run on the canvas: a hostile run length must cost
    // neither time nor overflow in the position below.
    const long long kFirst = start < 0 ? -start : 0;
    const long long kEnd = std::min(nOut, (long long)pCanvas->Width() - start);
    for (long long k = kFirst; k < kEnd; ++k) {
        const long long col = start + k;
        // Map position of output pixel k, with a 10-bit fraction.
        long long pos = ((16 * k - w % 16) * nn * 1024) / denom;
        if (pos < 0)
            pos = 0;
        const long long idx = pos >> 10, frac = pos & 1023;
        const long long Q =
            Coverage16((int)(mx + idx), my) * (1024 - frac) + Coverage16((int)(mx + idx + 1), my) * frac;
        if (Q < 1024)
            continue;
        uint32_t* p = pCanvas->Pixel((int)col, cy);
        const long long a = *p >> 24;
        const long long add = (long long)g * a * (Q / 1024) / 4096;
        uint32_t out = *p & 0xFF000000u;
        for (int b = 0; b < 3; ++b) {
            const long long v = ((*p >> (8 * b)) & 0xFF) + add;
            out |= (uint32_t)(v < a ? v : a) << (8 * b);
        }
        *p = out;
    }
}
