// Shade maps: the virtual height, the edge layer, the colour painting with
// its shading and outline, and the shine. Expected pixels worked out by hand
// from the rules in shadedib.h and colormap.h.
#include "canvas_probe.h"
#include "colormap.h"
#include "shadedib.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// A map pixel from its codes.
uint32_t Map(uint32_t coverage, uint32_t light, uint32_t shade) { return coverage | light << 16 | shade << 24; }

void FillMap(CShadeDIB& map, uint32_t v)
{
    for (int y = 0; y < map.RealDY(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            *map.CRVDibDC::Pixel(x, y) = v;
}

TEST(Gradient1D, EndsComeOutOneStepDarker)
{
    // First channel (bits 16 to 23) to the low byte, the third to bits 16 to 23.
    const CGradient1D g(0xFF8001, 0x0000FF);
    EXPECT_EQ(g.PIXELAt(0, 4), Px(254, 127, 0, 255));
    // y 3 of 4: p = 191; first (255 * 64) / 256 = 63, second (128 * 64) / 256
    // = 32, third (1 * 64 + 255 * 191) / 256 = 190.
    EXPECT_EQ(g.PIXELAt(3, 4), Px(63, 32, 190, 255));
    EXPECT_EQ(g.PIXELAt(4, 4), Px(0, 0, 254, 255));
    EXPECT_EQ(g.PIXELAt(7, 0), Px(254, 127, 0, 255));  // no extent: colour 1
}

TEST(ShadeDIB, VirtualHeightKeepsTopAndBottom)
{
    CShadeDIB map(1, 20, 0);
    struct Case
    {
        int V;
        int y;
        int stored;
    } cases[] = {
        {20, 13, 13},                                                                      // real height: as stored
        {30, 0, 0}, {30, 10, 10}, {30, 11, 10}, {30, 20, 10}, {30, 21, 11}, {30, 29, 19},  // grown
        {12, 6, 6}, {12, 7, 15}, {12, 11, 19},                                             // squeezed
        {0, 13, 13},                                                                       // 0 restores
    };
    for (const Case& c : cases) {
        map.SetVirtualDY(c.V);
        EXPECT_EQ(map.StoredRow(c.y), c.stored) << "V " << c.V << " y " << c.y;
    }
    map.SetVirtualDY(-5);
    EXPECT_EQ(map.VirtualDY(), 20);
}

TEST(ShadeDIB, EdgeLayerWritesEveryPixelConverted)
{
    CShadeDIB map(2, 1, 0);
    *map.Pixel(0, 0) = 0xF0AB5500;  // shade F0, light AB, coverage 0
    *map.Pixel(1, 0) = 0x0F000077;  // shade 0F, light 0
    CRVDibDC canvas(2, 1);
    canvas.Fill(0x11111111);
    map.ApplyTo(&canvas, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(*canvas.Pixel(0, 0), Px(0xAB, 0xFB, 0xFB, 0xF0));
    EXPECT_EQ(*canvas.Pixel(1, 0), Px(0x00, 0x0F, 0x0F, 0x0F));
}

TEST(ShadeDIB, EdgeLayerIsClippedOnBothSides)
{
    // A 3 x 3 map at (-1, -1) of a 2 x 2 canvas: canvas (0, 0) shows map (1, 1).
    CShadeDIB map(3, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            *map.Pixel(x, y) = Map(0, 0, (uint32_t)(y * 3 + x + 1));
    CRVDibDC canvas(2, 2);
    canvas.Fill(0);
    map.ApplyTo(&canvas, -1, -1, 0, 0, 3, 3);
    EXPECT_EQ(*canvas.Pixel(0, 0) >> 24, 5u);
    EXPECT_EQ(*canvas.Pixel(1, 0) >> 24, 6u);
    EXPECT_EQ(*canvas.Pixel(0, 1) >> 24, 8u);
    EXPECT_EQ(*canvas.Pixel(1, 1) >> 24, 9u);
    // Entirely off the canvas: nothing.
    canvas.Fill(0x42);
    map.ApplyTo(&canvas, 2, 0, 0, 0, 3, 3);
    map.ApplyTo(&canvas, -3, 0, 0, 0, 3, 3);
    map.ApplyTo(&canvas, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(AllPixels(canvas), std::vector<uint32_t>(8, 0x42));
}

TEST(ShadeDIB, EdgeLayerFollowsTheVirtualHeight)
{
    // Stored rows marked by their shade byte; a virtual height of 6 of 4 rows
    // repeats stored row 2 in the middle.
    CShadeDIB map(1, 4, 0);
    for (int y = 0; y < 4; ++y)
        *map.CRVDibDC::Pixel(0, y) = Map(16, 0, (uint32_t)(y + 1));
    map.SetVirtualDY(6);
    CRVDibDC canvas(1, 6);
    canvas.Fill(0);
    map.ApplyTo(&canvas, 0, 0, 0, 0, 1, 6);
    const uint32_t want[6] = {1, 2, 3, 3, 3, 4};  // rows 0..2, then 3 and 4 repeat row 2, row 5 is row 3
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(*canvas.Pixel(0, y) >> 24, want[y]) << y;
}

// One map pixel painted onto a 1 x 4 canvas at row 0 (or the given row), from
// red (0xFF0000) at the top to blue at the bottom.
struct PaintCase
{
    const char* name;
    uint32_t map;
    int flags;
    int alpha;
    uint32_t before;
    uint32_t after;
    int row;
};

TEST(ShadeDIB, ColourPaintingByPixelTable)
{
    const uint32_t kCanvas = Px(10, 20, 30, 255);
    const PaintCase cases[] = {
        {"coverage 0 leaves the canvas", Map(0, 0, 200), 0, 255, kCanvas, kCanvas, 0},
        {"plain inside pixel is the row colour", Map(20, 0, 0), 0, 255, kCanvas, Px(254, 0, 0, 255), 0},
        // Row 3 of 4: p = 191: red 255 * 64 / 256 = 63, blue 255 * 191 / 256 = 190.
        {"bottom row of the gradient", Map(16, 0, 0), 0, 255, kCanvas, Px(63, 0, 190, 255), 3},
        // 254 * (255 - 128) / 256 = 126.
        {"shade darkens", Map(16, 0, 128), 0, 255, kCanvas, Px(126, 0, 0, 255), 0},
        // k = 255 * 255 / 256 = 254 on every channel.
        {"light 255 shade 255 adds 254", Map(16, 255, 255), 0, 255, kCanvas, Px(255, 254, 254, 255), 0},
        // k = 200 * 128 / 256 = 100.
        {"light scales the shade", Map(16, 128, 200), 0, 255, kCanvas, Px(255, 100, 100, 255), 0},
        // Row colour 254 * 128 / 256 = 127 with alpha 128.
        {"translucent inside pixel", Map(16, 0, 0), 0, 128, kCanvas, Px(127, 0, 0, 128), 0},
        // t = 128 * 128 / 256 = 64: 127 * 191 / 256 = 94.
        {"translucent shade is weakened", Map(16, 0, 128), 0, 128, kCanvas, Px(94, 0, 0, 128), 0},
        // w = 8 * 255 / 16 = 127 becomes the alpha; channels unscaled.
        {"outline coverage becomes alpha", Map(8, 0, 0), 0, 255, kCanvas, Px(254, 0, 0, 127), 0},
        // w = 127 * 128 / 256 = 63; row colour already scaled to 127.
        {"translucent outline", Map(8, 0, 0), 0, 128, kCanvas, Px(127, 0, 0, 63), 0},
        // Blend with w 127: red (254 * 127 + 10 * 128) / 256 = 131, green
        // 20 * 128 / 256 = 10, blue 15; alpha (255 * 127 + 255 * 128) / 256 = 254.
        {"outline blends onto the canvas", Map(8, 0, 0), 4, 255, kCanvas, Px(131, 10, 15, 254), 0},
        // Whatever the coverage, an opaque canvas ends at alpha 254; w = 15:
        // red (254 * 15 + 10 * 240) / 256 = 24.
        {"faint outline on opaque canvas", Map(1, 0, 0), 4, 255, kCanvas, Px(24, 18, 28, 254), 0},
    };
    for (const PaintCase& c : cases) {
        CShadeDIB map(1, 1, 0);
        *map.Pixel(0, 0) = c.map;
        CRVDibDC canvas(1, 4);
        canvas.Fill(c.before);
        map.ApplyToWithColors(&canvas, 0, c.row, 0, 0xFF0000, 0x0000FF, c.flags, c.alpha);
        EXPECT_EQ(*canvas.Pixel(0, c.row), c.after) << c.name;
    }
}

TEST(ShadeDIB, OneColourIgnoresItsFlags)
{
    CShadeDIB map(1, 1, 0);
    *map.Pixel(0, 0) = Map(8, 0, 0);
    CRVDibDC canvas(1, 1);
    canvas.Fill(Px(10, 20, 30, 255));
    // Flags 4 would blend; the one-colour form never does.
    map.ApplyToWithColor(&canvas, 0, 0, 0, 0x00FF00, 4, 255);
    EXPECT_EQ(*canvas.Pixel(0, 0), Px(0, 254, 0, 127));
}

// A w x h map with every pixel inside the shape, on an opaque canvas of the
// same size and colour v.
struct ShineFixture
{
    CShadeDIB map;
    CRVDibDC canvas;
    ShineFixture(int w, int h, uint32_t v, uint32_t coverage = 16) : map(w, h, 0), canvas(w, h)
    {
        FillMap(map, Map(coverage, 0, 0));
        canvas.Fill(Px(v, v, v, 255));
    }
    uint32_t Grey(int x, int y) { return *canvas.Pixel(x, y) & 0xFF; }
};

TEST(ShadeDIB, ShineWithoutIntensityChangesNothing)
{
    ShineFixture f(4, 4, 100);
    const std::vector<uint32_t> before = AllPixels(f.canvas);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 0, 0, 0, 3);
    EXPECT_EQ(AllPixels(f.canvas), before);
}

TEST(ShadeDIB, ShineBandCoversTheTopHalf)
{
    // Canvas of 4 rows: the band is 2 rows; f = r * (s1 - s0) / 2 + s0.
    ShineFixture f(4, 4, 100);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 0, 100, 0, 0);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(f.Grey(x, 0), 100u);
        EXPECT_EQ(f.Grey(x, 1), 150u);
        EXPECT_EQ(f.Grey(x, 2), 100u);
        EXPECT_EQ(f.Grey(x, 3), 100u);
        EXPECT_EQ(*f.canvas.Pixel(x, 1) >> 24, 255u);  // alpha unchanged
    }
}

TEST(ShadeDIB, ShineOnOutlineGetsItsShare)
{
    // Coverage 8 at alpha 255: k = (255 * 8 / 16) * 40 / 256 = 19.
    ShineFixture f(2, 2, 100, 8);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 40, 40, 0, 0);
    EXPECT_EQ(f.Grey(0, 0), 119u);
    EXPECT_EQ(f.Grey(1, 1), 100u);
}

TEST(ShadeDIB, ShineSaturates)
{
    ShineFixture f(1, 2, 250);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 40, 40, 0, 0);
    EXPECT_EQ(*f.canvas.Pixel(0, 0), Px(255, 255, 255, 255));
}

TEST(ShadeDIB, GlowGrowsTowardTheBottom)
{
    // h = 2: row 2 gets 64 * 0 / 2 = 0, row 3 gets 64 * 1 / 2 = 32.
    ShineFixture f(3, 4, 100);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 0, 0, 64, 0);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(f.Grey(x, 0), 100u);
        EXPECT_EQ(f.Grey(x, 2), 100u);
        EXPECT_EQ(f.Grey(x, 3), 132u);
    }
}

TEST(ShadeDIB, RoundedShineRowsNarrowAlongACircle)
{
    // 6 x 4, black: band of 2 rows, both rounded (m = 2).
    // Row 0 (i 0): no inset; g = 64, k = 64 * 255 * 16 / 4096 = 63.
    // Row 1 (i 1, last, g = 32): o = isqrt(3 * 256) = 27, inset w = 5
    // sixteenths; the widened run of 8 compressed onto 7 pixels from column
    // -1. Column 0 samples coverage 0 and 16 at fraction 763: Q / 1024 = 11,
    // k = 32 * 255 * 11 / 4096 = 21; column 5 samples 16 and 0 at fraction
    // 173: 13, k = 25; between them full coverage, k = 31.
    ShineFixture f(6, 4, 0);
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 64, 64, 0, 2);
    const uint32_t row0[6] = {63, 63, 63, 63, 63, 63};
    const uint32_t row1[6] = {21, 31, 31, 31, 31, 25};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(f.Grey(x, 0), row0[x]) << x;
        EXPECT_EQ(f.Grey(x, 1), row1[x]) << x;
        EXPECT_EQ(f.Grey(x, 2), 0u) << x;
    }
}

TEST(ShadeDIB, ShineOnTranslucentCanvasStaysPremultipliable)
{
    // The rounded rows never raise a channel above the pixel's alpha.
    ShineFixture f(4, 2, 0);
    f.canvas.Fill(Px(90, 90, 90, 100));
    f.map.ApplyShineyGradient(&f.canvas, 0, 0, 1000, 1000, 0, 1);
    EXPECT_EQ(*f.canvas.Pixel(1, 0), Px(100, 100, 100, 100));
}

TEST(ShadeDIB, HostileArgumentsDrawNothingOrStayInside)
{
    CShadeDIB map(4, 4, 0);
    FillMap(map, Map(16, 255, 255));
    CRVDibDC canvas(3, 3);
    canvas.Fill(0);
    map.SetVirtualDY(INT_MAX);
    map.ApplyToWithColors(&canvas, INT_MIN, INT_MIN, 0, 0xFFFFFF, 0, 4, 255);
    map.ApplyToWithColors(nullptr, 0, 0, 0, 0xFFFFFF, 0, 4, 255);
    map.ApplyShineyGradient(&canvas, -2, -2, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    map.ApplyShineyScanLine(&canvas, -5, 0, -5, 0, INT_MAX, INT_MAX, 0, INT_MAX);
    map.ApplyShineyScanLine(&canvas, 0, 0, 0, 0, 4, 10, 5, 3);  // row index past the rounded rows
    CShadeDIB empty(0, 0, 0);
    empty.SetVirtualDY(40);
    EXPECT_EQ(empty.VirtualDY(), 0);
    empty.ApplyToWithColors(&canvas, 0, 0, 0, 0xFFFFFF, 0, 0, 255);
    empty.ApplyShineyGradient(&canvas, 0, 0, 10, 10, 10, 10);
    // Nothing lands at INT_MIN, and shine over a transparent canvas adds
    // nothing: every pixel is still 0, with no wrapped arithmetic showing.
    EXPECT_EQ(AllPixels(canvas), std::vector<uint32_t>(12, 0));
}
}  // namespace
