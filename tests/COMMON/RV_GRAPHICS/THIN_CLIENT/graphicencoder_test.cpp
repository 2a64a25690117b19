// Reading vector drawings: every primitive type with its geometry, unknown
// types, and drawings that announce more than they hold. Nothing is drawn:
// the buffers wait in memory until the first draw.
#include "graphicencoder.h"

#include <gtest/gtest.h>
#include <string.h>

#include <climits>

#include "vector_drawing.h"

namespace {
std::unique_ptr<CRVMSG> Drawing(const std::vector<VECTOR_ENTRY>& entries, int iCount = INT_MIN)
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 1, 0, 1));
    PutVectorDrawing(*msg, entries, iCount);
    msg->ResetRead();
    return msg;
}

// Vertex k of a buffer: x, y, and the colour bytes of a coloured vertex.
struct VERTEX
{
    float x, y;
    unsigned int rgba;
};
VERTEX At(CPrimitiveBuffer& b, int k, int iStride)
{
    VERTEX v {};
    const unsigned char* p = b.Bytes().data() + k * iStride;
    memcpy(&v.x, p, 4);
    memcpy(&v.y, p + 4, 4);
    if (iStride == 16)
        v.rgba = p[12] | p[13] << 8 | p[14] << 16 | (unsigned)p[15] << 24;
    return v;
}

TEST(GraphicEncoder, EveryTypeInMessageOrder)
{
    CGraphicEncoder enc;
    ASSERT_TRUE(enc.Read(Drawing({
                                     {1, {0x112233}, 128, {1, 2, 3, 4}},
                                     {2, {0xFF0000, 0x0000FF}, 255, {0, 0, 10, 20, 5, 5, 1, 1}},
                                     {3, {0x00FF00}, 255, {0, 0, 5, 5, 10, 0}},
                                     {4, {0xFF0000, 0x0000FF, 0xFFFFFF}, 255, {0, 0, 10, 10}},
                                     {5, {0xFF0000, 0x0000FF}, 255, {0, 0, 4, 4}},
                                     {6, {0xFF0000, 0x0000FF, 0x00FF00}, 255, {0, 0, 4, 4}},
                                 })
                             .get()));
    ASSERT_EQ(enc.Count(), 6);
    CGraphicPrimitive* p = enc.First();
    auto* fill = dynamic_cast<CFillRectPrimitive*>(p);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->m_uColor, 0x112233u);
    EXPECT_EQ(fill->m_iAlpha, 128);
    ASSERT_EQ(fill->m_Buffer.Count(12), 6);
    // Two triangles: (x, y), (x + w, y), (x, y + h), (x, y + h), (x + w, y), (x + w, y + h).
    const float want[6][2] = {{1, 2}, {4, 2}, {1, 6}, {1, 6}, {4, 2}, {4, 6}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(At(fill->m_Buffer, k, 12).x, want[k][0]) << k;
        EXPECT_EQ(At(fill->m_Buffer, k, 12).y, want[k][1]) << k;
    }

    auto* grad = dynamic_cast<CGradientPrimitive*>(p = p->m_pNext);
    ASSERT_NE(grad, nullptr);
    EXPECT_EQ(grad->m_Buffer.Count(16), 12);
    EXPECT_EQ(At(grad->m_Buffer, 0, 16).rgba, 0xFF0000FFu);  // top: colour 1, bytes R G B 255
    EXPECT_EQ(At(grad->m_Buffer, 2, 16).rgba, 0xFFFF0000u);  // bottom: colour 2

    auto* line = dynamic_cast<CPLinePrimitive*>(p = p->m_pNext);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_iPoints, 3);
    EXPECT_EQ(At(line->m_Buffer, 2, 12).x, 10.0f);

    auto* border = dynamic_cast<CGradientPrimitive*>(p = p->m_pNext);
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->m_Buffer.Count(16), 12);
    EXPECT_EQ(At(border->m_Buffer, 0, 16).rgba, 0xFFFFFFFFu);  // the border under all of it
    EXPECT_EQ(At(border->m_Buffer, 6, 16).x, 1.0f);            // the gradient one pixel in
    EXPECT_EQ(At(border->m_Buffer, 7, 16).x, 9.0f);

    auto* fix = dynamic_cast<CGradientPrimitiveFixDY*>(p = p->m_pNext);
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->m_Fill.Count(16), 6);
    EXPECT_EQ(fix->m_Outline.Count(12), 0);
    // (x, y) c1, (x, y + h) c2, (x + w, y) c1, (x, y + h) c2, (x + w, y + h) c2, (x + w, y) c1.
    EXPECT_EQ(At(fix->m_Fill, 1, 16).y, 4.0f);
    EXPECT_EQ(At(fix->m_Fill, 1, 16).rgba, 0xFFFF0000u);
    EXPECT_EQ(At(fix->m_Fill, 5, 16).x, 4.0f);

    auto* outlined = dynamic_cast<CGradientPrimitiveFixDY*>(p = p->m_pNext);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->m_Outline.Count(12), 8);
    EXPECT_EQ(outlined->m_uOutline, 0x00FF00u);
    EXPECT_EQ(p->m_pNext, nullptr);
}

TEST(GraphicEncoder, UnknownTypesAndEmptyDrawings)
{
    CGraphicEncoder enc;
    // Type 9 carries nothing: the fill after it is read.
    ASSERT_TRUE(enc.Read(Drawing({{9, {}, 255, {}}, {1, {0xFFFFFF}, 255, {0, 0, 1, 1}}}).get()));
    EXPECT_EQ(enc.Count(), 1);
    ASSERT_TRUE(enc.Read(Drawing({}).get()));
    EXPECT_EQ(enc.Count(), 0);
}

TEST(GraphicEncoder, DrawingsThatDoNotHoldWhatTheyAnnounce)
{
    struct Case
    {
        const char* name;
        std::vector<VECTOR_ENTRY> entries;
        int iCount;
        int iKept;  // primitives read before the fault
    } cases[] = {
        {"negative primitive count", {}, -1, 0},
        {"more primitives than present", {{1, {0}, 255, {0, 0, 1, 1}}}, 3, 1},
        {"rectangle count past the message", {{1, {0}, 255, {0, 0, 1, 1}, 100000}}, INT_MIN, 0},
        {"negative rectangle count", {{2, {0, 0}, 255, {}, -5}}, INT_MIN, 0},
        {"100,000 points announced, 2 sent", {{3, {0}, 255, {1, 1, 2, 2}, 100000}}, INT_MIN, 0},
        {"rectangles cut after a good entry", {{3, {0}, 255, {1, 1}}, {6, {0, 0, 0}, 255, {0, 0}, 1}}, INT_MIN, 1},
    };
    for (const Case& c : cases) {
        CGraphicEncoder enc;
        EXPECT_FALSE(enc.Read(Drawing(c.entries, c.iCount).get())) << c.name;
        EXPECT_EQ(enc.Count(), c.iKept) << c.name;
    }
}

TEST(GraphicEncoder, ManyPointsThatAreThereAreRead)
{
    VECTOR_ENTRY e {3, {0xFFFFFF}, 255, std::vector<short>(200000, 7)};
    CGraphicEncoder enc;
    ASSERT_TRUE(enc.Read(Drawing({e}).get()));
    auto* line = dynamic_cast<CPLinePrimitive*>(enc.First());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_iPoints, 100000);
}
}  // namespace
