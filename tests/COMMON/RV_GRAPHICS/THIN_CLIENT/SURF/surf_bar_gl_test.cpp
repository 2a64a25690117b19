// Button bars and tool-bar buttons on an offscreen context: each bar button
// shows its section of the bar's image (margins kept at the bar's ends), and
// tool-bar buttons draw their gradient inside a one-pixel edge, with the
// pressed colours faded in by the pressed level.
#include <memory>
#include <vector>

#include "png_encode.h"
#include "rvmsg.h"
#include "store_gl_fixture.h"
#include "surf_buttonbar.h"
#include "surf_toolbar.h"

namespace {

const unsigned int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// w x 4 pixels in vertical bands of the given colours, each w / n wide.
std::vector<unsigned char> Bands(int w, const std::vector<unsigned int>& colors)
{
    std::vector<unsigned char> px;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < w; x++) {
            const unsigned int c = colors[x * colors.size() / w];
            px.insert(px.end(), {(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c, 255});
        }
    return px;
}

class SurfBarGL : public StoreGL
{
protected:
    // A bar at (0, 10) of 90 x 20 whose normal image is iImage, with bar
    // buttons at the given x and widths.
    CSurfButtonBar* AddBar(int iImage, const std::vector<std::pair<int, int>>& buttons)
    {
        CSurfButtonBar* bar = Add<CSurfButtonBar>(wnd.get(), 1, CRVRect(0, 10, 90, 20));
        CRVMSG msg(0, 0, 0, 1);
        for (int id : {iImage, 0, 0})
            msg.PutInt(id);
        msg.ResetRead();
        bar->SetSurfaceProps(&msg, 0x2);
        int iID = 10;
        for (auto [x, w] : buttons) {
            CSurf* b = bar->CreateSubSurface(SURF_KIND_BAR_BUTTON, iID++, CRVRect(x, 0, w, 20), CRVRect(x, 0, w, 20));
            bar->AddChildTail(b);
            b->SetSurfaceProps(nullptr, 0);
        }
        return bar;
    }
};

TEST(BarButtonSections, ImageColumnForBarColumn)
{
    struct Case
    {
        int x, iBar, iImage, m1, m2;
        float u;
    } cases[] = {
        {45, 90, 30, 0, 0, 15.0f},    // no margins: the image stretches over the bar
        {5, 90, 30, 10, 10, 5.0f},    // in the left margin: as it is
        {85, 90, 30, 10, 10, 25.0f},  // in the right margin: as it is, from the right
        {45, 90, 30, 10, 10, 15.0f},  // the middle 70 of the bar shows the middle 10
        {-5, 90, 30, 10, 10, 0.0f},
        {45, 90, 30, 50, 50, 15.0f},  // margins wider than the bar: stretched
        {45, 0, 30, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CSurfButtonBarButton::ParentTextureCoordinate(c.x, c.iBar, c.iImage, c.m1, c.m2), c.u) << c.x;
}

TEST_F(SurfBarGL, EachBarButtonShowsItsSection)
{
    const std::vector<unsigned char> png = EncodePNG(Bands(30, {kRed, kGreen, kBlue}), 30, 4);
    ASSERT_TRUE(store.AddCanvas(LoadRVPNG32(png.data(), (int)png.size()), 5, 0, 0, 0));
    AddBar(5, {{0, 30}, {30, 30}, {60, 30}});
    Frame();
    EXPECT_TRUE(Near(15, 20, kRed));
    EXPECT_TRUE(Near(45, 20, kGreen));
    EXPECT_TRUE(Near(75, 20, kBlue));
}

TEST_F(SurfBarGL, MarginsStayAtTheBarsEnds)
{
    // Margins of 10: red and blue keep 10 pixels at the bar's ends, green
    // fills the 70 between, across the two buttons' boundary.
    const std::vector<unsigned char> png = EncodePNG(Bands(30, {kRed, kGreen, kBlue}), 30, 4);
    ASSERT_TRUE(store.AddCanvas(LoadRVPNG32(png.data(), (int)png.size()), 5, CGraphicStore::FLAG_MARGINS, 10, 10));
    AddBar(5, {{0, 45}, {45, 45}});
    Frame();
    EXPECT_TRUE(Near(4, 20, kRed));
    EXPECT_TRUE(Near(14, 20, kGreen));
    EXPECT_TRUE(Near(44, 20, kGreen));
    EXPECT_TRUE(Near(46, 20, kGreen));
    EXPECT_TRUE(Near(75, 20, kGreen));
    EXPECT_TRUE(Near(86, 20, kBlue));
}

TEST_F(SurfBarGL, ToolBarButtonGradientEdgeAndPressedColours)
{
    CSurfToolBarButton* b = Add<CSurfToolBarButton>(wnd.get(), 1, CRVRect(10, 10, 40, 30), SURF_KIND_TOOLBAR_BUTTON);
    CRVMSG msg(0, 0, 0, 1);
    // Normal: red fill, white edges; on: unused; pressed: blue fill, black edges.
    for (auto set : {std::vector<unsigned> {kRed, kRed, kWhite, kWhite}, {kGreen, kGreen, kGreen, kGreen},
             {kBlue, kBlue, kBlack, kBlack}})
        for (unsigned c : set)
            msg.PutColorBYTE(c);
    msg.ResetRead();
    b->SetSurfaceProps(&msg, 0);
    Frame();
    EXPECT_TRUE(Near(30, 25, kRed));
    EXPECT_TRUE(Near(30, 10, kWhite));  // top row
    EXPECT_TRUE(Near(10, 25, kWhite));  // left column
    EXPECT_TRUE(Near(49, 25, kWhite));  // right column
    EXPECT_TRUE(Near(30, 39, kWhite));  // bottom row
    EXPECT_TRUE(Near(30, 41, kBack));

    b->SetAttribute(CSurfButton::ATTR_PRESSED, 1, 0);
    Frame();
    EXPECT_TRUE(Near(30, 25, kBlue));
    EXPECT_TRUE(Near(30, 10, kBlack));
    ASSERT_NE(b->ToolImage(TOOLBAR_PRESSED), nullptr);
}

TEST_F(SurfBarGL, ToolBarButtonAlphasOfKind23)
{
    CSurfToolBarButton* b =
        Add<CSurfToolBarButton>(wnd.get(), 1, CRVRect(10, 10, 40, 30), SURF_KIND_TOOLBAR_BUTTON_ALPHA);
    CRVMSG msg(0, 0, 0, 1);
    for (int s = 0; s < 3; ++s) {
        for (unsigned c : {kRed, kRed, kWhite, kWhite})
            msg.PutColorBYTE(c);
        msg.PutBYTE(128);  // fill alpha
        msg.PutBYTE(255);  // edge alpha
    }
    msg.ResetRead();
    b->SetSurfaceProps(&msg, 0);
    Frame();
    EXPECT_TRUE(Near(30, 25, Mix(kRed, 128 / 255.0, kBack, 1 - 128 / 255.0)));
    EXPECT_TRUE(Near(30, 10, kWhite));
}

}  // namespace
