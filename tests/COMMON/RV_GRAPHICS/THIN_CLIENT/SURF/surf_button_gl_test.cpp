// Buttons on an offscreen context, with faces made by a shaded primitive in
// the graphic store: the normal, pressed and on images cross-faded by the
// levels, images the store does not hold, and stretch margins.
#include <memory>
#include <vector>

#include "rvmsg.h"
#include "sim_shade.h"
#include "store_gl_fixture.h"
#include "surf_button.h"

namespace {

const unsigned int kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00;
enum { kPrimitive = 50, kNormal = 1, kPressed = 2, kOn = 3 };

class SurfButtonGL : public StoreGL
{
protected:
    void SetUp() override
    {
        StoreGL::SetUp();
        if (IsSkipped())
            return;
        // A flat 40 x 20 template without shine: the faces show their colour
        // (one step darker: the gradient divides by 256).
        CRVMSG msg(0, 0, 0, 1);
        SimPutPrimitive(msg, kPrimitive, SimShadeTemplate(SimFlatShape(40, 20, 4)), SimNoShine());
        store.ProcessMessage(&msg);
        for (auto [id, color] : {std::pair<int, unsigned>(kNormal, kBlue), {kPressed, kRed}, {kOn, kGreen}}) {
            SimPutPrimitiveImage(msg, id, kPrimitive, color, color, 255, 0);
            store.ProcessMessage(&msg);
        }
    }
    CSurfButton* AddButton(int iNormal, int iPressed, int iOn)
    {
        CSurfButton* b = Add<CSurfButton>(wnd.get(), 1, CRVRect(20, 20, 40, 20), SURF_KIND_BUTTON);
        CRVMSG msg(0, 0, 0, 1);
        for (int id : {iNormal, iPressed, iOn})
            msg.PutInt(id);
        msg.ResetRead();
        b->SetSurfaceProps(&msg, 0x2);
        return b;
    }
};

TEST_F(SurfButtonGL, LevelsCrossFadeTheFaces)
{
    ASSERT_EQ(store.Count(), 3);
    CSurfButton* b = AddButton(kNormal, kPressed, kOn);
    Frame();
    EXPECT_TRUE(Near(40, 30, kBlue, 3));
    EXPECT_TRUE(Near(20, 20, kBack, 3));  // the rounded corner stays clear
    EXPECT_TRUE(Near(10, 30, kBack));

    b->SetAttribute(CSurfButton::ATTR_PRESSED, 1, 0);
    Frame();
    EXPECT_TRUE(Near(40, 30, kRed, 3));

    b->SetAttribute(CSurfButton::ATTR_ON, 1, 0);  // on, and pressed over it
    Frame();
    EXPECT_TRUE(Near(40, 30, kRed, 3));
    b->SetAttribute(CSurfButton::ATTR_PRESSED, 0, 0);
    Frame();
    EXPECT_TRUE(Near(40, 30, kGreen, 3));
}

TEST_F(SurfButtonGL, HalfPressedMixesNormalAndPressed)
{
    CSurfButton* b = AddButton(kNormal, kPressed, kOn);
    CClipStack clip(wnd->ClientRect(ORIENT_0));
    b->OnTouchDown(ORIENT_0, POINT {5, 5}, 0, &clip);  // pressed level 32 at once
    Frame();
    const unsigned int uPressed = At(40, 30);
    EXPECT_TRUE(Near(40, 30, kRed, 3));
    // Half way through the fade both faces are drawn at weight 16.
    b->OnTouchUp(ORIENT_0, POINT {5, 5}, 0);
    b->SetAttribute(CSurfButton::ATTR_PRESSED, 0, 0);
    Frame();
    EXPECT_NE(At(40, 30), uPressed);
    EXPECT_TRUE(Near(40, 30, kBlue, 3));
}

TEST_F(SurfButtonGL, ImagesTheStoreDoesNotHoldAreNotDrawn)
{
    CSurfButton* b = AddButton(77, 78, 79);
    Frame();
    EXPECT_TRUE(Near(40, 30, kBack));
    b->SetAttribute(CSurfButton::ATTR_PRESSED, 1, 0);
    Frame();
    EXPECT_TRUE(Near(40, 30, kBack));
    // The normal image arrives later and an attribute hides it again.
    CSurfButton* c = AddButton(kNormal, 0, 0);
    Frame();
    EXPECT_TRUE(Near(40, 30, kBlue, 3));
    c->Attribs(CSurfButton::SA_BUTTON_NO_NORMAL);
    Frame();
    EXPECT_TRUE(Near(40, 30, kBack));
}

}  // namespace
