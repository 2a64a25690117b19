// The window icon drawn at run time matches its SVG: a transparent outside,
// the lit tile, the dark ring, the lit dot, and soft edges between.
#include "lx_appicon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LxAppIcon, PaintsTheTileRingAndDot)
{
    const int n = 64;
    std::vector<uint8_t> px((size_t)n * n * 4);
    LxPaintAppIcon(n, px.data());
    auto at = [&](int x, int y) { return &px[((size_t)y * n + x) * 4]; };
    const struct
    {
        const char* pszWhere;
        int x, y;
        int r, g, b, a;
    } cases[] = {
        {"outside, a corner", 0, 0, -1, -1, -1, 0},
        {"outside the rounded corner", 6, 6, -1, -1, -1, 0},
        {"the tile", 10, 32, 0x4C, 0x8D, 0xFF, 255},
        {"the dark ring", 32, 20, 0x0E, 0x11, 0x18, 255},
        {"the dot", 32, 32, 0x4C, 0x8D, 0xFF, 255},
    };
    for (const auto& c : cases) {
        const uint8_t* p = at(c.x, c.y);
        EXPECT_EQ(c.a, p[3]) << c.pszWhere;
        if (c.r >= 0) {
            EXPECT_EQ(c.r, p[0]) << c.pszWhere;
            EXPECT_EQ(c.g, p[1]) << c.pszWhere;
            EXPECT_EQ(c.b, p[2]) << c.pszWhere;
        }
    }
    // Along the rounded corner's diagonal the alpha rises through blends.
    int iSoft = 0;
    for (int k = 4; k < 12; k++)
        iSoft += at(k, k)[3] > 0 && at(k, k)[3] < 255;
    EXPECT_GE(iSoft, 1);
    // Twice the size draws the same picture: the centre and a corner agree.
    std::vector<uint8_t> big((size_t)4 * n * n * 4);
    LxPaintAppIcon(2 * n, big.data());
    EXPECT_EQ(0, big[3]);
    EXPECT_EQ(0x0E, big[((size_t)40 * 2 * n + 64) * 4]);
}

}  // namespace
