// Shaded primitives: loading templates (and refusing hostile ones), the
// shading parameters, and images made in given colours, alpha and height.
// Templates come from the simulated controller's own map encoder.
#include "dibprimitive.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "dibdc.h"
#include "rvmsg.h"
#include "shadedib.h"
#include "sim_shade.h"

namespace {
uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

std::vector<uint32_t> Uniform(int w, int h, uint32_t v) { return std::vector<uint32_t>((size_t)(w * h), v); }

// The shading parameters in wire order.
void LoadParams(CDIBPrimitive& prim, short x, short y, int flags, int s0, int s1, int glow, int rounded)
{
    CRVMSG msg(0, 1, 0, 1);
    msg.PutShort(x);
    msg.PutShort(y);
    msg.PutWORD(7);
    msg.PutInt(flags);
    msg.PutWORD((unsigned short)s0);
    msg.PutWORD((unsigned short)s1);
    msg.PutWORD((unsigned short)glow);
    msg.PutWORD((unsigned short)rounded);
    msg.PutWORD(0xFFFF);
    msg.ResetRead();
    prim.ReadShadingParams(&msg);
    EXPECT_FALSE(msg.Error());
    EXPECT_EQ(msg.BytesLeft(), 0);
}

std::vector<unsigned char> Header(int a, int b, int w, int h)
{
    std::vector<unsigned char> out;
    for (int v : {a, b, w, h})
        for (int i = 0; i < 4; ++i)
            out.push_back((unsigned char)((unsigned)v >> (8 * i)));
    return out;
}

TEST(DIBPrimitive, HostileTemplatesAreRefused)
{
    const std::vector<unsigned char> good = SimShadeTemplateOf(Uniform(2, 2, SimShadePixel(16, 0, 0)), {}, 2, 2, 2, 2);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"shorter than its header", std::vector<unsigned char>(15, 0)},
        {"negative map size", Header(-1, 0, 2, 2)},
        {"map larger than the record", Header(100, 0, 2, 2)},
        {"sizes that wrap when added", Header(INT_MAX, INT_MAX, 2, 2)},
        {"width 0", Header(0, 0, 0, 2)},
        {"negative width", Header(0, 0, -4, 2)},
        {"width past 4096", Header(0, 0, 4097, 2)},
        {"height 0", Header(0, 0, 2, 0)},
        {"height past 4096", Header(0, 0, 2, 100000)},
        {"map that is not a compressed image",
            [] {
                std::vector<unsigned char> v = Header(8, 0, 2, 2);
                v.insert(v.end(), 8, 0);  // width 0
                return v;
            }()},
    };
    for (const Case& c : cases) {
        CDIBPrimitive prim;
        EXPECT_EQ(prim.Load(c.bytes.data(), (int)c.bytes.size()), 0) << c.name;
        EXPECT_EQ(prim.MainMap(), nullptr) << c.name;
    }
    CDIBPrimitive prim;
    EXPECT_EQ(prim.Load(nullptr, 100), 0);
    EXPECT_EQ(prim.Load(good.data(), (int)good.size()), 1);
    EXPECT_EQ(prim.Load(good.data(), (int)good.size() - 1), 0);  // the map cut by one byte
}

TEST(DIBPrimitive, AnEdgeMapThatFailsIsDroppedAndLoadingFails)
{
    std::vector<unsigned char> t = Header(0, 12, 2, 2);
    // A 2 x 2 image with a palette of one and no codes: the first code is
    // read past the end.
    const unsigned char bad[12] = {2, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    t.insert(t.end(), bad, bad + 12);
    CDIBPrimitive prim;
    EXPECT_EQ(prim.Load(t.data(), (int)t.size()), 0);
    EXPECT_EQ(prim.EdgeMap(), nullptr);
}

TEST(DIBPrimitive, ImageInTheTemplatesColours)
{
    // 2 x 2 inside pixels, no shading: the colours arrive with red and blue
    // swapped, so 0x0000FF paints red, at 254 (the gradient's division by 256).
    const std::vector<unsigned char> t = SimShadeTemplateOf(Uniform(2, 2, SimShadePixel(16, 0, 0)), {}, 2, 2, 2, 2);
    CDIBPrimitive prim;
    ASSERT_EQ(prim.Load(t.data(), (int)t.size()), 1);
    LoadParams(prim, 0, 0, 0, 0, 0, 0, 0);
    struct Case
    {
        uint32_t c1, c2;
        int alpha;
        uint32_t top, bottom;
    } cases[] = {
        {0x0000FF, 0x0000FF, 255, Px(254, 0, 0, 255), Px(254, 0, 0, 255)},
        // Row 1 of 2: p = 127; red 255 * 128 / 256 = 127, blue 255 * 127 / 256 = 126.
        {0x0000FF, 0xFF0000, 255, Px(254, 0, 0, 255), Px(127, 0, 126, 255)},
        {0x00FF00, 0x00FF00, 128, Px(0, 127, 0, 128), Px(0, 127, 0, 128)},
    };
    for (const Case& c : cases) {
        CAlphaDIB* pImage = prim.CreateImage(c.c1, c.c2, c.alpha, 0);
        ASSERT_NE(pImage, nullptr);
        EXPECT_EQ(pImage->Width(), 2);
        EXPECT_EQ(pImage->DY(), 2);
        EXPECT_EQ(*pImage->Pixel(1, 0), c.top);
        EXPECT_EQ(*pImage->Pixel(1, 1), c.bottom);
        delete pImage;
    }
    // Flag 0x10 paints black whatever the colours.
    LoadParams(prim, 0, 0, CDIBPrimitive::SHADE_BLACK, 0, 0, 0, 0);
    CAlphaDIB* pBlack = prim.CreateImage(0xFFFFFF, 0xFFFFFF, 255, 0);
    ASSERT_NE(pBlack, nullptr);
    EXPECT_EQ(*pBlack->Pixel(0, 0), Px(0, 0, 0, 255));
    delete pBlack;
}

TEST(DIBPrimitive, OffsetsPlaceTheMaps)
{
    const std::vector<unsigned char> t = SimShadeTemplateOf(Uniform(2, 2, SimShadePixel(16, 0, 0)), {}, 2, 2, 3, 3);
    CDIBPrimitive prim;
    ASSERT_EQ(prim.Load(t.data(), (int)t.size()), 1);
    LoadParams(prim, 1, 1, 0, 0, 0, 0, 0);
    CAlphaDIB* pImage = prim.CreateImage(0xFFFFFF, 0xFFFFFF, 255, 0);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(*pImage->Pixel(0, 0), 0u);
    EXPECT_EQ(*pImage->Pixel(2, 0), 0u);
    EXPECT_EQ(*pImage->Pixel(1, 1), Px(254, 254, 254, 255));
    EXPECT_EQ(*pImage->Pixel(2, 2), Px(254, 254, 254, 255));
    delete pImage;
}

TEST(DIBPrimitive, HeightStretchesTheMiddleAndKeepsTheEnds)
{
    // Stored rows dark (shade 255) at the top and bottom, plain in between:
    // at twice the height the plain middle is repeated and the dark rows stay
    // at both ends.
    const int w = 1, h = 5;
    std::vector<uint32_t> main = Uniform(w, h, SimShadePixel(16, 0, 0));
    main[0] = main[4] = SimShadePixel(16, 0, 255);
    const std::vector<unsigned char> t = SimShadeTemplateOf(main, {}, w, h, w, h);
    CDIBPrimitive prim;
    ASSERT_EQ(prim.Load(t.data(), (int)t.size()), 1);
    const uint32_t kDark = Px(0, 0, 0, 255);
    CAlphaDIB* pTall = prim.CreateImage(0xFFFFFF, 0xFFFFFF, 255, 10);
    ASSERT_NE(pTall, nullptr);
    ASSERT_EQ(pTall->DY(), 10);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(*pTall->Pixel(0, y) == kDark, y == 0 || y == 9) << y;
    delete pTall;
    // Back at the default height with 0.
    CAlphaDIB* pDefault = prim.CreateImage(0xFFFFFF, 0xFFFFFF, 255, 0);
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->DY(), 5);
    EXPECT_EQ(*pDefault->Pixel(0, 4), kDark);
    delete pDefault;
}

TEST(DIBPrimitive, EdgeLayerOnlyWithAnEdgeMap)
{
    SIM_SHADE_SHAPE shape;
    shape.iWidth = 20;
    shape.iHeight = 10;
    shape.iRadius = 4;
    for (bool bEdge : {false, true}) {
        shape.bEdgeMap = bEdge;
        const std::vector<unsigned char> t = SimShadeTemplate(shape);
        CDIBPrimitive prim;
        ASSERT_EQ(prim.Load(t.data(), (int)t.size()), 1);
        EXPECT_EQ(prim.EdgeMap() != nullptr, bEdge);
        CAlphaDIB* pImage = prim.CreateImage(0x808080, 0x808080, 255, 0);
        ASSERT_NE(pImage, nullptr);
        // The corner pixel lies outside the shape: only the edge layer reaches it.
        const uint32_t uCorner = *pImage->Pixel(0, 0);
        EXPECT_EQ(uCorner, bEdge ? Px(40, 40, 40, 40) : 0u) << bEdge;
        delete pImage;
    }
}

TEST(DIBPrimitive, WithoutMapsTheImageIsTransparent)
{
    const std::vector<unsigned char> t = Header(0, 0, 3, 2);
    CDIBPrimitive prim;
    ASSERT_EQ(prim.Load(t.data(), (int)t.size()), 1);
    CAlphaDIB* pImage = prim.CreateImage(0xFFFFFF, 0xFFFFFF, 255, 0);
    ASSERT_NE(pImage, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(*pImage->Pixel(x, y), 0u);
    delete pImage;
    EXPECT_EQ(prim.CreateImage(0, 0, 255, 4097), nullptr);
    EXPECT_EQ(prim.CreateImage(0, 0, 255, INT_MAX), nullptr);
    CDIBPrimitive empty;
    EXPECT_EQ(empty.CreateImage(0, 0, 255, 0), nullptr);
}

TEST(DIBPrimitive, SwapRGB)
{
    EXPECT_EQ(CDIBPrimitive::SwapRGB(0x00123456), 0x00563412u);
    EXPECT_EQ(CDIBPrimitive::SwapRGB(0xAB0000FF), 0xABFF0000u);
}
}  // namespace
