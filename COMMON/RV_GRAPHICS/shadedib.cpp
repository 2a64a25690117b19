// CShadeDIB: the virtual height, clipping, the edge layer and the colour
// painting.
#include "shadedib.h"

#include "colormap.h"
#include "rvrectmath.h"

namespace {
inline uint32_t Byte(uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }

// Colour channels (the three low bytes) of a pixel each through f; alpha a.
template <class F>
inline uint32_t MapChannels(uint32_t p, uint32_t a, F f)
{
    uint32_t out = a << 24;
    for (int i = 0; i < 3; ++i)
        out |= f(Byte(p, i)) << (8 * i);
    return out;
}

// The row colour shaded by one map pixel (light byte, shade byte), the shade
// weakened by the alpha when it is not opaque.
inline uint32_t Shade(uint32_t uRow, uint32_t uMap, int iAlpha)
{
    uint32_t t = Byte(uMap, 3);
    if (t == 0)
        return uRow;
    if (iAlpha != 255)
        t = t * (uint32_t)iAlpha / 256;
    const uint32_t uLight = Byte(uMap, 2);
    if (uLight) {
        const uint32_t k = t * uLight / 256;
        return MapChannels(uRow, Byte(uRow, 3), [k](uint32_t v) { return v + k > 255 ? 255 : v + k; });
    }
    return MapChannels(uRow, Byte(uRow, 3), [t](uint32_t v) { return v * (255 - t) / 256; });
}
}  // namespace

CShadeDIB::CShadeDIB(int iWidth, int iHeight, int iFlags)
    : CRVDibDC(iWidth, iHeight), m_iFlags(iFlags), m_iRealDY(Height()), m_iVirtualDY(Height())
{
    if (IsValid())
        Fill(0);
}

void CShadeDIB::SetVirtualDY(int iHeight)
{
    // An empty map has no rows to repeat: it stays empty at any height.
    m_iVirtualDY = (iHeight > 0 && m_iRealDY > 0) ? iHeight : m_iRealDY;
}

int CShadeDIB::StoredRow(int y) const
{
    const int V = m_iVirtualDY, H = m_iRealDY;
    if (V == H)
        return y;
    const int e = (V < H ? V : H) / 2;
    if (y <= e)
        return y;
    // The bottom rows keep their distance from the bottom edge.
    if (y > V - e && y + H - V >= H / 2)
        return y + H - V;
    return H / 2;
}

int CShadeDIB::Clip(const CRVDibDC* pCanvas, int& x, int& y, int& sx, int& sy, int& dx, int& dy) const
{
    if (!pCanvas || !IsValid() || !pCanvas->Bits())
        return 0;
    long long X = x, Y = y, SX = sx, SY = sy, DXs = dx, DYs = dy;
    rvrect::ClipSpan(&SX, &X, &DXs, Width());
    rvrect::ClipSpan(&SY, &Y, &DYs, m_iVirtualDY);
    rvrect::ClipSpan(&X, &SX, &DXs, pCanvas->Width());
    rvrect::ClipSpan(&Y, &SY, &DYs, pCanvas->DY());
    if (DXs < 1 || DYs < 1)
        return 0;
    x = (int)X, y = (int)Y, sx = (int)SX, sy = (int)SY, dx = (int)DXs, dy = (int)DYs;
    return 1;
}

void CShadeDIB::ApplyTo(CRVDibDC* pCanvas, int x, int y, int sx, int sy, int dx, int dy)
{
    if (!Clip(pCanvas, x, y, sx, sy, dx, dy))
        return;
    for (int r = 0; r < dy; ++r) {
        const uint32_t* pMap = Pixel(sx, sy + r);
        uint32_t* pOut = pCanvas->Pixel(x, y + r);
        for (int c = 0; c < dx; ++c) {
            const uint32_t uLight = Byte(pMap[c], 2), uShade = Byte(pMap[c], 3);
            const uint32_t uBoth = uLight | uShade;
            pOut[c] = uLight | uBoth << 8 | uBoth << 16 | uShade << 24;
        }
    }
}

void CShadeDIB::ApplyToWithColors(
    CRVDibDC* pCanvas, int x, int y, int, uint32_t uColor1, uint32_t uColor2, int iFlags, int iAlpha)
{
    int sx = 0, sy = 0, dx = Width(), dy = m_iVirtualDY;
    if (!Clip(pCanvas, x, y, sx, sy, dx, dy))
        return;
    iAlpha = iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha);
    const CGradient1D gradient(uColor1, uColor2);
    for (int r = 0; r < dy; ++r) {
        uint32_t uRow = gradient.PIXELAt(y + r, pCanvas->DY());
        if (iAlpha != 255)
            uRow = MapChannels(uRow, (uint32_t)iAlpha, [iAlpha](uint32_t v) { return v * (uint32_t)iAlpha / 256; });
        const uint32_t* pMap = Pixel(sx, sy + r);
        uint32_t* pOut = pCanvas->Pixel(x, y + r);
        for (int c = 0; c < dx; ++c) {
            const uint32_t uCoverage = Byte(pMap[c], 0);
            if (uCoverage == 0)
                continue;
            const uint32_t uShaded = Shade(uRow, pMap[c], iAlpha);
            if (uCoverage >= COVERAGE_FULL) {
                pOut[c] = (uShaded & 0xFFFFFFu) | (uint32_t)iAlpha << 24;
                continue;
            }
            // Outline: the coverage becomes the alpha, or the weight of a
            // blend with what the canvas holds.
            uint32_t w = uCoverage * 255 / 16;
            if (iAlpha != 255)
                w = w * (uint32_t)iAlpha / 256;
            if (!(iFlags & SHADE_BLEND_OUTLINE)) {
                pOut[c] = (uShaded & 0xFFFFFFu) | w << 24;
                continue;
            }
            const uint32_t d = pOut[c];
            uint32_t uOut = (255 * w + Byte(d, 3) * (255 - w)) / 256 << 24;
            for (int i = 0; i < 3; ++i)
                uOut |= (Byte(uShaded, i) * w + Byte(d, i) * (255 - w)) / 256 << (8 * i);
            pOut[c] = uOut;
        }
    }
}

void CShadeDIB::ApplyToWithColor(CRVDibDC* pCanvas, int x, int y, int iUnused, uint32_t uColor, int, int iAlpha)
{
    ApplyToWithColors(pCanvas, x, y, iUnused, uColor, uColor, 0, iAlpha);
}
