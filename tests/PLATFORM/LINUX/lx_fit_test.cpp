// Fitting the canvas into a resized, full-screen or HiDPI window, and
// mapping the window's points back to canvas pixels exactly.
#include "lx_fit.h"

#include <gtest/gtest.h>

namespace {

const int W = 1024, H = 576;

TEST(LxFit, KeepsTheAspectAndCentres)
{
    struct CASE
    {
        const char* pszHow;
        int iDrawW, iDrawH;
        LX_FIT want;
    } const cases[] = {
        {"the canvas's own size", W, H, {0, 0, W, H}},
        {"half the size", W / 2, H / 2, {0, 0, W / 2, H / 2}},
        {"taller: bars above and below", 1024, 800, {0, 112, 1024, 576}},
        {"wider: bars left and right", 1600, 576, {288, 0, 1024, 576}},
        {"a 16:10 screen", 1280, 800, {0, 40, 1280, 720}},
        {"HiDPI, twice the pixels", 2048, 1152, {0, 0, 2048, 1152}},
        {"a sliver", 1, 1000, {0, 499, 1, 1}},
        {"an empty drawable", 0, 576, {0, 0, 0, 0}},
    };
    for (const CASE& c : cases) {
        const LX_FIT f = LxFitCanvas(W, H, c.iDrawW, c.iDrawH);
        EXPECT_EQ(c.want.x, f.x) << c.pszHow;
        EXPECT_EQ(c.want.y, f.y) << c.pszHow;
        EXPECT_EQ(c.want.w, f.w) << c.pszHow;
        EXPECT_EQ(c.want.h, f.h) << c.pszHow;
    }
    // Sizes past what 32-bit products take still fit.
    const LX_FIT big = LxFitCanvas(2000000000, 1000000000, 2000000000, 2000000000);
    EXPECT_EQ(2000000000, big.w);
    EXPECT_EQ(1000000000, big.h);
    EXPECT_EQ(500000000, big.y);
}

// Every canvas pixel's centre, drawn in the window and clicked there, comes
// back as that pixel: at the canvas's size, scaled up, scaled down, with
// bars, and on a HiDPI display whose points are two pixels.
TEST(LxFit, WindowPointsMapBackToTheirCanvasPixels)
{
    struct CASE
    {
        const char* pszHow;
        int iDrawW, iDrawH, iPointW, iPointH;
    } const cases[] = {
        {"1:1", W, H, W, H},
        {"scaled up with bars", 1280, 800, 1280, 800},
        {"twice, exactly", 2 * W, 2 * H, 2 * W, 2 * H},
        {"HiDPI", 2 * W, 2 * H, W, H},
        {"HiDPI, letterboxed", 2560, 1600, 1280, 800},
    };
    for (const CASE& c : cases) {
        const LX_FIT fit = LxFitCanvas(W, H, c.iDrawW, c.iDrawH);
        const double k = (double)fit.w / W;               // drawable pixels per canvas pixel
        const double ppp = (double)c.iDrawW / c.iPointW;  // drawable pixels per point
        const int top = c.iDrawH - fit.y - fit.h;
        for (int cy = 0; cy < H; cy += 37) {
            for (int cx = 0; cx < W; cx += 41) {
                // The point whose area holds the canvas pixel's centre.
                const int px = (int)((fit.x + (cx + 0.5) * k) / ppp);
                const int py = (int)((top + (cy + 0.5) * k) / ppp);
                int gx = -1, gy = -1;
                ASSERT_EQ(1, LxWindowToCanvas(fit, W, H, c.iDrawW, c.iDrawH, c.iPointW, c.iPointH, px, py, &gx, &gy))
                    << c.pszHow << " at " << cx << "," << cy;
                // A point larger than a pixel lands within the pixels it covers.
                const int slack = k < ppp ? (int)(ppp / k) : 0;
                EXPECT_NEAR(cx, gx, slack) << c.pszHow;
                EXPECT_NEAR(cy, gy, slack) << c.pszHow;
            }
        }
    }
}

TEST(LxFit, PointsInTheBarsAreOffTheCanvasAndClampToItsEdge)
{
    const LX_FIT fit = LxFitCanvas(W, H, 1024, 800);  // bars of 112 rows
    struct CASE
    {
        int x, y;
        int bInside, cx, cy;
    } const cases[] = {
        {500, 20, 0, 500, 0},       // the top bar
        {500, 111, 0, 500, 0},      // its last row
        {500, 112, 1, 500, 0},      // the canvas's first row
        {500, 687, 1, 500, 575},    // its last
        {500, 688, 0, 500, 575},    // the bottom bar
        {-5, 300, 0, 0, 188},       // left of the window (a drag)
        {5000, 300, 0, 1023, 188},  // right of it
    };
    for (const CASE& c : cases) {
        int gx = -1, gy = -1;
        EXPECT_EQ(c.bInside, LxWindowToCanvas(fit, W, H, 1024, 800, 1024, 800, c.x, c.y, &gx, &gy))
            << c.x << "," << c.y;
        EXPECT_EQ(c.cx, gx) << c.x << "," << c.y;
        EXPECT_EQ(c.cy, gy) << c.x << "," << c.y;
    }
    int gx, gy;
    EXPECT_EQ(0, LxWindowToCanvas(LxFitCanvas(W, H, 0, 0), W, H, 0, 0, 0, 0, 1, 1, &gx, &gy));
}

}  // namespace
