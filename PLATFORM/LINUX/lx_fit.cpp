// Canvas fitting: integer arithmetic in 64 bits, so that huge drawables or
// canvases cannot overflow and a point maps back to the pixel it was drawn
// from.
#include "lx_fit.h"

#include <stdint.h>

LX_FIT LxFitCanvas(int iCanvasW, int iCanvasH, int iDrawW, int iDrawH)
{
    if (iCanvasW < 1 || iCanvasH < 1 || iDrawW < 1 || iDrawH < 1)
        return LX_FIT {0, 0, 0, 0};
    // Full width unless that makes the canvas taller than the drawable.
    int64_t w = iDrawW;
    int64_t h = (int64_t)iDrawW * iCanvasH / iCanvasW;
    if (h > iDrawH) {
        h = iDrawH;
        w = (int64_t)iDrawH * iCanvasW / iCanvasH;
    }
    if (w < 1)
        w = 1;
    if (h < 1)
        h = 1;
    return LX_FIT {(int)((iDrawW - w) / 2), (int)((iDrawH - h) / 2), (int)w, (int)h};
}

namespace {

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int LxWindowToCanvas(const LX_FIT& fit, int iCanvasW, int iCanvasH, int iDrawW, int iDrawH, int iPointW, int iPointH,
    int xPoint, int yPoint, int* pxCanvas, int* pyCanvas)
{
    *pxCanvas = *pyCanvas = 0;
    if (fit.w < 1 || fit.h < 1 || iPointW < 1 || iPointH < 1 || iCanvasW < 1 || iCanvasH < 1)
        return 0;
    // The point's centre in drawable pixels, in halves to stay exact: a point
    // covers iDrawW / iPointW pixels.
    const int64_t x2 = ((int64_t)xPoint * 2 + 1) * iDrawW / iPointW;
    const int64_t y2 = ((int64_t)yPoint * 2 + 1) * iDrawH / iPointH;
    // The fit rectangle's top in window rows (GL's y runs up).
    const int64_t top = (int64_t)iDrawH - fit.y - fit.h;
    // Drawable pixel centre -> canvas pixel: floor((p - origin) * canvas / fit).
    const int64_t dx2 = x2 - 2 * (int64_t)fit.x;
    const int64_t dy2 = y2 - 2 * top;
    const int64_t cx = dx2 < 0 ? -1 : dx2 * iCanvasW / (2 * (int64_t)fit.w);
    const int64_t cy = dy2 < 0 ? -1 : dy2 * iCanvasH / (2 * (int64_t)fit.h);
    const int bInside = cx >= 0 && cy >= 0 && cx < iCanvasW && cy < iCanvasH;
    *pxCanvas = (int)Clamp(cx, 0, iCanvasW - 1);
    *pyCanvas = (int)Clamp(cy, 0, iCanvasH - 1);
    return bInside;
}
