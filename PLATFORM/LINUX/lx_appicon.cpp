#include "lx_appicon.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace {

// The drawing in the SVG's 64-unit box: a rounded square, a dark disc in it
// and a lit dot in the middle.
const double kBox = 64.0, kInset = 4.0, kCorner = 12.0, kRing = 15.0, kDot = 7.0;
const uint8_t kLit[3] = {0x4C, 0x8D, 0xFF}, kDark[3] = {0x0E, 0x11, 0x18};

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

// How much of a pixel of width px around (x, y) lies inside each shape.
double InTile(double x, double y, double px)
{
    const double lo = kInset + kCorner, hi = kBox - kInset - kCorner;
    const double cx = x < lo ? lo : x > hi ? hi : x, cy = y < lo ? lo : y > hi ? hi : y;
    return Clamp01((kCorner - std::hypot(x - cx, y - cy)) / px + 0.5);
}

double InDisc(double x, double y, double r, double px)
{
    return Clamp01((r - std::hypot(x - kBox / 2, y - kBox / 2)) / px + 0.5);
}

}  // namespace

void LxPaintAppIcon(int iSide, uint8_t* pRGBA)
{
    const double px = kBox / iSide;
    for (int j = 0; j < iSide; j++) {
        for (int i = 0; i < iSide; i++) {
            const double x = (i + 0.5) * px, y = (j + 0.5) * px;
            const double tile = InTile(x, y, px), ring = InDisc(x, y, kRing, px), dot = InDisc(x, y, kDot, px);
            // Inside the tile: lit, darkened by the disc, lit again by the dot.
            const double dark = ring * (1.0 - dot);
            uint8_t* p = pRGBA + ((size_t)j * iSide + i) * 4;
            for (int c = 0; c < 3; c++)
                p[c] = (uint8_t)std::lround(kLit[c] * (1.0 - dark) + kDark[c] * dark);
            p[3] = (uint8_t)std::lround(255.0 * tile);
        }
    }
}

void LxSetWindowIcon(SDL_Window* pWindow)
{
    enum { SIDE = 64 };
    std::vector<uint8_t> pixels((size_t)SIDE * SIDE * 4);
    LxPaintAppIcon(SIDE, pixels.data());
    SDL_Surface* pIcon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), SIDE, SIDE, 32, SIDE * 4, SDL_PIXELFORMAT_ABGR8888);
    if (pIcon == nullptr)
        return;
    SDL_SetWindowIcon(pWindow, pIcon);
    SDL_FreeSurface(pIcon);
}
