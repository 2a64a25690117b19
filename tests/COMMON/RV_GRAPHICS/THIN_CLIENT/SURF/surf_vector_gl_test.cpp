// Vector drawings (update encoding 7) on an offscreen context: every
// primitive type drawn where the surface is, alphas combined, a drawing
// replaced by a picture and a picture by a drawing.
#include <memory>
#include <vector>

#include "drawn_fixture.h"
#include "graphicencoder.h"
#include "png_encode.h"
#include "surf_image_local.h"
#include "surfattrs.h"
#include "vector_drawing.h"

namespace {
const unsigned int kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

class SurfVectorGL : public DrawnGL
{
protected:
    void TearDown() override
    {
        if (!IsSkipped()) {
            wnd->DeleteAllSubSurf();
            wnd->CleanupGarbage();
        }
        DrawnGL::TearDown();
    }
    // A surface at (10, 10) of 80 x 50 showing the drawing.
    CSurfImageLocal* Show(const std::vector<VECTOR_ENTRY>& entries, int iID = 1)
    {
        CSurfImageLocal* p = Add<CSurfImageLocal>(wnd.get(), iID, CRVRect(10, 10, 80, 50));
        p->UpdateImageData(IMAGE_PRIMITIVE, VectorUpdate(entries).get());
        return p;
    }
};

TEST_F(SurfVectorGL, FilledRectanglesWithTheirAlpha)
{
    CSurfImageLocal* p = Show({{1, {kRed}, 255, {0, 0, 20, 10}}, {1, {kBlue}, 128, {30, 0, 20, 10}}});
    Frame();
    ASSERT_NE(p->Encoder(), nullptr);
    EXPECT_EQ(p->Encoder()->Count(), 2);
    EXPECT_TRUE(Near(15, 15, kRed));
    EXPECT_TRUE(Near(28, 15, kRed));
    EXPECT_TRUE(Near(32, 15, kBack));  // between them
    EXPECT_TRUE(Near(45, 15, Mix(kBlue, 128 / 255.0, kBack, 1 - 128 / 255.0)));
    // The surface at half alpha: the second rectangle at 128 * 128 / 255 = 64.
    p->SetAlpha(128);
    Frame();
    EXPECT_TRUE(Near(45, 15, Mix(kBlue, 64 / 255.0, kBack, 1 - 64 / 255.0)));
}

TEST_F(SurfVectorGL, GradientsTopToBottomAndTheBorder)
{
    // Type 2 at the left, type 4 (width 10, white border) in the middle, type
    // 5 and type 6 (green outline) at the right.
    Show({{2, {kRed, kBlue}, 255, {0, 0, 10, 40}}, {4, {kRed, kRed, kWhite}, 255, {20, 0, 10, 40}},
        {5, {kBlue, kRed}, 255, {40, 0, 10, 40}}, {6, {kRed, kRed, kGreen}, 255, {60, 0, 10, 40}}});
    Frame();
    EXPECT_TRUE(Near(15, 10, kRed, 12));
    EXPECT_TRUE(Near(15, 49, kBlue, 12));
    EXPECT_TRUE(Near(15, 30, Lerp(kRed, kBlue, 0.5), 12));
    // One-pixel border, 8-pixel gradient inside.
    EXPECT_TRUE(Near(30, 30, kWhite));
    EXPECT_TRUE(Near(39, 30, kWhite));
    EXPECT_TRUE(Near(31, 30, kRed));
    EXPECT_TRUE(Near(38, 30, kRed));
    EXPECT_TRUE(Near(35, 10, kWhite));
    EXPECT_TRUE(Near(40, 30, kBack));
    // Type 5: colour 1 at the top, colour 2 at the bottom.
    EXPECT_TRUE(Near(55, 10, kBlue, 12));
    EXPECT_TRUE(Near(55, 49, kRed, 12));
    // Type 6: red inside, the green outline along its edges.
    EXPECT_TRUE(Near(75, 30, kRed));
    bool bOutline = false;
    for (int x = 69; x <= 71; ++x)
        bOutline = bOutline || ColorNear(At(x, 30), kGreen, 8);
    EXPECT_TRUE(bOutline);
}

TEST_F(SurfVectorGL, PolylineTwoPixelsWide)
{
    Show({{3, {kGreen}, 255, {0, 20, 40, 20, 40, 40}}});
    Frame();
    // The horizontal leg at y 30 and the vertical one at x 50.
    int iGreenRows = 0;
    for (int y = 27; y <= 33; ++y)
        iGreenRows += ColorNear(At(30, y), kGreen, 8) ? 1 : 0;
    EXPECT_EQ(iGreenRows, 2);
    int iGreenCols = 0;
    for (int x = 47; x <= 53; ++x)
        iGreenCols += ColorNear(At(x, 42), kGreen, 8) ? 1 : 0;
    EXPECT_EQ(iGreenCols, 2);
    EXPECT_TRUE(Near(30, 45, kBack));
}

TEST_F(SurfVectorGL, EmptyDrawingDrawsNothingAndPicturesReplaceDrawings)
{
    CSurfImageLocal* p = Show({});
    Frame();
    EXPECT_TRUE(Near(30, 30, kBack));

    p->UpdateImageData(IMAGE_PRIMITIVE, VectorUpdate({{1, {kRed}, 255, {0, 0, 80, 50}}}).get());
    Frame();
    EXPECT_TRUE(Near(30, 30, kRed));

    std::vector<unsigned char> px;
    for (int i = 0; i < 4; ++i)
        px.insert(px.end(), {0, 0, 255, 255});
    const std::vector<unsigned char> png = EncodePNG(px, 2, 2, PNG_FORMAT_RGB);
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 20125, 0, 1));
    msg->PutInt((int)png.size());
    msg->PutData(png.data(), (int)png.size());
    msg->ResetRead();
    p->UpdateImageData(IMAGE_PNG, msg.get());
    EXPECT_EQ(p->Encoder(), nullptr);
    Frame();
    EXPECT_TRUE(Near(30, 30, kBlue));

    // And back: the drawing replaces the picture.
    p->UpdateImageData(IMAGE_PRIMITIVE, VectorUpdate({{1, {kGreen}, 255, {0, 0, 80, 50}}}).get());
    Frame();
    EXPECT_TRUE(Near(30, 30, kGreen));
    EXPECT_EQ(p->GetRenderObject(), nullptr);
}
}  // namespace
