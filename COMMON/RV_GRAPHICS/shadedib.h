// CShadeDIB: a shade map, the per-pixel recipe from which shaped controls
// (buttons, panels) are painted in any colour and height.
//
// A map pixel is not a colour but four codes (byte 0 is the low byte):
//   0  coverage: 0 outside the shape (never touched), 1 to 15 an outline pixel
//      covered by that many sixteenths, 16 and above inside
//   1  not read here
//   2  light: 0 darkens by the shade byte, otherwise lightens scaled by this
//   3  shade: strength of the darkening or lightening, 0 the plain colour
//
// The map keeps its real rows but can be read at a virtual height: it grows
// by repeating its middle row and shrinks by dropping middle rows, so the
// rounded top and bottom keep their shape whatever the control's height.
//
// In every apply operation (x, y) is where map pixel (0, 0) lands on the
// canvas, in canvas pixels (the canvas origin is not applied). The map
// rectangle is clipped to the map (width x virtual height) and then to the
// canvas (width x DY), each cut moving the other rectangle's start alike.
#pragma once

#include "dibdc.h"

#include <stdint.h>

class CShadeDIB : public CRVDibDC
{
public:
    // Pixel bytes.
    enum { COVERAGE_FULL = 16 };
    // Colour flags: outline pixels blend onto what the canvas holds.
    enum { SHADE_BLEND_OUTLINE = 0x4 };

    // A cleared map; iFlags is kept and is 0 for every map the viewer loads.
    CShadeDIB(int iWidth, int iHeight, int iFlags);

    int Flags() const { return m_iFlags; }
    int RealDY() const { return m_iRealDY; }
    int VirtualDY() const { return m_iVirtualDY; }
    // 0 (or a negative height) restores the real height; a map without
    // rows keeps none.
    void SetVirtualDY(int iHeight);
    // The stored pixel that shows at (x, y) under the virtual height. No bounds
    // check: x within the width, y within the virtual height. It hides the
    // canvas's own Pixel on purpose: every read of a map goes through here.
    uint32_t* Pixel(int x, int y) { return CRVDibDC::Pixel(x, StoredRow(y)); }
    const uint32_t* Pixel(int x, int y) const { return CRVDibDC::Pixel(x, StoredRow(y)); }
    // The stored row that shows at virtual row y.
    int StoredRow(int y) const;

    // The edge map's layer: the map rectangle (sx, sy, dx, dy) converted and
    // written over the canvas at (x, y), every pixel, coverage 0 included:
    // bytes (light, light | shade, light | shade, shade).
    void ApplyTo(CRVDibDC* pCanvas, int x, int y, int sx, int sy, int dx, int dy);
    // Paints the shape with a vertical gradient from colour 1 at the top of
    // the canvas to colour 2 at its bottom (colours with their first channel
    // in bits 16 to 23, which lands in the canvas's first byte), shaded,
    // outline pixels by their coverage, at the given alpha (255 opaque; below
    // that the colour channels are scaled by it). With SHADE_BLEND_OUTLINE
    // outline pixels blend onto the canvas instead of replacing it.
    void ApplyToWithColors(
        CRVDibDC* pCanvas, int x, int y, int iUnused, uint32_t uColor1, uint32_t uColor2, int iFlags, int iAlpha);
    // One colour, flags 0: iFlags has no effect.
    void ApplyToWithColor(CRVDibDC* pCanvas, int x, int y, int iUnused, uint32_t uColor, int iFlags, int iAlpha);
    // The glossy shine over the top half of the canvas, from intensity s0 at
    // the top toward s1 at the half, its last iRounded rows narrowed along a
    // circle; and a glow growing from nothing at the middle to iGlow at the
    // bottom. Only pixels inside the shape are brightened.
    void ApplyShineyGradient(CRVDibDC* pCanvas, int x, int y, int s0, int s1, int iGlow, int iRounded);
    // One run of the shine's rounded end: the map run of n pixels from (mx,
    // my), narrowed for row i of m rounded rows, brightens the canvas run at
    // (cx, cy) by intensity g. Reads outside the map count as coverage 0 and
    // writes outside the canvas are dropped.
    void ApplyShineyScanLine(CRVDibDC* pCanvas, int mx, int my, int cx, int cy, int n, int g, int i, int m);

private:
    // The whole map clipped for a canvas: on success the map rectangle (sx,
    // sy, dx, dy) and its canvas position (x, y). 0 when nothing is left.
    int Clip(const CRVDibDC* pCanvas, int& x, int& y, int& sx, int& sy, int& dx, int& dy) const;
    // Brightens dx pixels of canvas row y from column x by intensity f
    // wherever map row sy has coverage from column sx.
    void BrightenRow(CRVDibDC* pCanvas, int x, int y, int sx, int sy, int dx, int f);
    // The coverage of map pixel (x, y) capped at 16; 0 outside the map.
    int Coverage16(int x, int y) const;

    int m_iFlags;
    int m_iRealDY;
    int m_iVirtualDY;
};
