// Shaded-control templates as a controller makes them: shade maps drawn from
// a rounded rectangle and coded in the compressed image format, wrapped in
// the template record, and the graphic-store messages that load a template
// (20173) and make images from it (20110 with format 11).
#pragma once

#include <stdint.h>

#include <vector>

class CRVMSG;

// What a template looks like.
struct SIM_SHADE_SHAPE
{
    int iWidth = 200;
    int iHeight = 60;
    int iRadius = 12;      // corner radius, pixels
    int iBevel = 3;        // rows lit at the top and darkened at the bottom
    int iBevelShade = 70;  // strength of the bevel
    bool bEdgeMap = true;  // a one-pixel halo around the shape as the edge layer
};

// The shading parameters a 20173 message carries after the template.
struct SIM_SHADING
{
    short sOffsetX = 0;
    short sOffsetY = 0;
    int iFlags = 0;
    unsigned short uShine0 = 90;  // shine at the top
    unsigned short uShine1 = 10;  // at the half height
    unsigned short uGlow = 0;     // at the bottom
    unsigned short uRounded = 4;  // rounded shine rows
};

// A plain shape: no bevel and no edge map; and shading without shine. Images
// of it show their colours flat, for tests that probe them.
SIM_SHADE_SHAPE SimFlatShape(int iWidth, int iHeight, int iRadius);
SIM_SHADING SimNoShine();

// Map pixels from their codes: coverage (0 outside, 1 to 15 sixteenths, 16+
// inside), light and shade.
inline uint32_t SimShadePixel(uint32_t uCoverage, uint32_t uLight, uint32_t uShade)
{
    return uCoverage | uLight << 16 | uShade << 24;
}

// The main map of the shape (iWidth x iHeight pixels, rows without padding):
// outline coverage from 4 x 4 samples per pixel, the bevel's light and shade.
std::vector<uint32_t> SimShadeMainMap(const SIM_SHADE_SHAPE& shape);
// The edge map: light and shade on the pixels just outside the shape.
std::vector<uint32_t> SimShadeEdgeMap(const SIM_SHADE_SHAPE& shape);

// The template record: sizes, width, height, then the maps in the
// compressed format. Empty when a map cannot be coded.
std::vector<unsigned char> SimShadeTemplate(const SIM_SHADE_SHAPE& shape);
// Any two maps (either may be empty) as a template of the given size.
std::vector<unsigned char> SimShadeTemplateOf(const std::vector<uint32_t>& main, const std::vector<uint32_t>& edge,
    int iMapWidth, int iMapHeight, int iWidth, int iHeight);

// 20173: primitive iID from the template and shading.
void SimPutPrimitive(CRVMSG& msg, int iID, const std::vector<unsigned char>& tmpl, const SIM_SHADING& shading);
// 20110 with format 11: image iImageID made by primitive iPrimitiveID in
// colours 1 and 2 (0x00RRGGBB), alpha and height (0: the template's). The
// colours go on the wire with red and blue swapped, as the viewer swaps them
// back when it paints. With margins (flags bit 0) buttons stretch only the
// middle of the image.
void SimPutPrimitiveImage(CRVMSG& msg, int iImageID, int iPrimitiveID, uint32_t uColor1, uint32_t uColor2, int iAlpha,
    int iHeight, int iMargin1 = 0, int iMargin2 = 0);
