// Buttons on a main window, pressed with the mouse and timed by a test clock:
// what they report to the controller (20201, 20207, checked byte for byte on
// the wire), the pressed and on levels and their fades, auto-repeat,
// latching, cancelling, the pending-animation hold, and sliders at and past
// their ends.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "surf_animation.h"
#include "surf_button.h"
#include "surf_test_clock.h"

namespace {

typedef std::vector<int> Ints;
typedef CSurfButton B;

const int kReport = B::SA_BUTTON_REPORT_PRESS | B::SA_BUTTON_REPORT_RELEASE;

class SurfButton : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 800, 600, 1));
        // The buttons' parent: 220 x 120 at (100, 100).
        parent = new CSurf(wnd.get(), 7, CRVRect(100, 100, 220, 120), CRVRect(100, 100, 220, 120));
        wnd->AddChildTail(parent);
    }
    void TearDown() override
    {
        wnd.reset();
        EngineFixture::TearDown();
    }
    B* Add(int iID, CRVRect rc, int iAttribs)
    {
        B* b = new B(parent, iID, rc, rc, SURF_KIND_BUTTON);
        b->Attribs(iAttribs);
        parent->AddChildTail(b);
        return b;
    }
    // Pixels on the screen (origin top left) to window points.
    void Down(int x, int y) { wnd->OnMouseDown(x, 600 - y); }
    void Move(int x, int y) { wnd->OnMouseMove(x, 600 - y); }
    void Up(int x, int y) { wnd->OnMouseUp(x, 600 - y); }
    void RoundAt(long long ms)
    {
        clock.Set(ms);
        wnd->AnimationRound();
    }
    // The next 20201: its state, after checking it is exactly parent ID,
    // button ID and state as three ints.
    int NextButton(int iID)
    {
        RAW_FRAME f;
        if (!NextFrame(&f))
            return -1;
        EXPECT_EQ(f.sMessage, MSG_BUTTON);
        EXPECT_EQ(f.data.size(), 12u);
        const Ints v = FrameInts(f);
        if (v.size() != 3 || v[0] != 7 || v[1] != iID)
            return -2;
        return v[2];
    }
    bool Quiet(int ms = 150) { return Next(ms).first == 0; }

    CSurfTestClock clock;
    std::unique_ptr<CMainWnd> wnd;
    CSurf* parent = nullptr;
};

TEST_F(SurfButton, PressAndReleaseInsideAndOutside)
{
    B* b = Add(3, CRVRect(10, 10, 50, 30), CSurf::SA_TOUCHABLE | kReport);
    Down(120, 120);
    EXPECT_EQ(NextButton(3), B::BUTTON_PRESSED);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(b->PressedLevel(), 32);
    Up(121, 121);
    EXPECT_EQ(NextButton(3), B::BUTTON_RELEASED);
    EXPECT_FALSE(b->IsPressed());

    // Dragged outside and released there; then dragged out and back in.
    Down(120, 120);
    EXPECT_EQ(NextButton(3), B::BUTTON_PRESSED);
    Move(300, 300);
    Up(300, 300);
    EXPECT_EQ(NextButton(3), B::BUTTON_RELEASED_OUTSIDE);
    Down(120, 120);
    EXPECT_EQ(NextButton(3), B::BUTTON_PRESSED);
    Move(300, 300);
    Move(125, 125);
    Up(125, 125);
    EXPECT_EQ(NextButton(3), B::BUTTON_RELEASED);
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfButton, WhatIsReportedFollowsTheAttributes)
{
    struct Case
    {
        const char* name;
        int iAttribs;
        Ints states;  // sent for a press and release inside
    } cases[] = {
        {"press only", B::SA_BUTTON_REPORT_PRESS, {1}},
        {"release only", B::SA_BUTTON_REPORT_RELEASE | B::SA_BUTTON_REPEAT, {0}},
        {"both", kReport, {1, 0}},
        {"neither", 0, {}},
    };
    int iID = 10;
    for (const Case& c : cases) {
        Add(iID, CRVRect(10, 10, 50, 30), c.iAttribs);
        Down(120, 120);
        Up(120, 120);
        for (int s : c.states)
            EXPECT_EQ(NextButton(iID), s) << c.name;
        EXPECT_TRUE(Quiet()) << c.name;
        parent->DeleteAllSubSurf();
        wnd->CleanupGarbage();
        iID++;
    }
}

TEST_F(SurfButton, WithoutReportsThePressShowsButIsNotTaken)
{
    B* b = Add(3, CRVRect(10, 10, 50, 30), 0);
    CClipStack clip(wnd->ClientRect(ORIENT_0));
    EXPECT_EQ(b->OnTouchDown(ORIENT_0, POINT {5, 5}, 0, &clip), CSurf::TOUCH_NOT_TAKEN);
    EXPECT_EQ(b->PressedLevel(), 32);
    EXPECT_TRUE(b->IsPressed());
    // Quiet buttons and latching ones show no highlight.
    for (int iAttribs : {B::SA_BUTTON_QUIET, B::SA_BUTTON_LATCH}) {
        B* q = Add(4, CRVRect(70, 10, 50, 30), iAttribs | B::SA_BUTTON_REPORT_PRESS);
        EXPECT_EQ(q->OnTouchDown(ORIENT_0, POINT {5, 5}, 0, &clip), 1);
        EXPECT_EQ(q->PressedLevel(), 0) << iAttribs;
        EXPECT_EQ(NextButton(4), 1);
        parent->RemoveSubSurf(q);
        delete q;
    }
}

TEST_F(SurfButton, PressedHighlightFadesOverAQuarterSecond)
{
    B* b = Add(3, CRVRect(10, 10, 50, 30), kReport);
    RoundAt(0);
    Down(120, 120);
    EXPECT_EQ(b->PressedLevel(), 32);
    Up(120, 120);  // the fade starts now, at 0 ms
    RoundAt(125);
    EXPECT_EQ(b->PressedLevel(), 16);
    RoundAt(250);
    EXPECT_EQ(b->PressedLevel(), 0);
}

TEST_F(SurfButton, HeldButtonRepeatsEveryQuarterSecond)
{
    Add(3, CRVRect(10, 10, 50, 30), kReport | B::SA_BUTTON_REPEAT);
    RoundAt(0);
    Down(120, 120);
    EXPECT_EQ(NextButton(3), 1);
    RoundAt(20);  // the timer's first round starts its clock
    RoundAt(269);
    EXPECT_TRUE(Quiet(100));
    for (int t : {270, 520, 770, 1020}) {
        RoundAt(t);
        EXPECT_EQ(NextButton(3), 1) << t;
    }
    RoundAt(1100);
    Up(120, 120);
    EXPECT_EQ(NextButton(3), 0);
    RoundAt(1270);
    RoundAt(2000);
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfButton, LatchingTurnsOnAtAReleaseInside)
{
    B* b = Add(3, CRVRect(10, 10, 50, 30), kReport | B::SA_BUTTON_LATCH);
    Down(120, 120);
    EXPECT_EQ(b->PressedLevel(), 0);
    Up(300, 300);
    EXPECT_EQ(b->OnLevel(), 0);
    Down(120, 120);
    Up(121, 121);
    EXPECT_EQ(b->OnLevel(), 32);
    EXPECT_EQ(NextButton(3), 1);
    EXPECT_EQ(NextButton(3), 2);
    EXPECT_EQ(NextButton(3), 1);
    EXPECT_EQ(NextButton(3), 0);
}

TEST_F(SurfButton, CancelReportsOutsideAndFades)
{
    B* b = Add(3, CRVRect(10, 10, 50, 30), kReport | B::SA_BUTTON_REPEAT);
    RoundAt(0);
    Down(120, 120);
    EXPECT_EQ(NextButton(3), 1);
    // A scroll view above hands its children a cancel when a drag begins.
    EXPECT_EQ(b->OnTouchCancel(ORIENT_0, POINT {0, 0}), CSurf::TOUCH_NOT_TAKEN);
    EXPECT_EQ(NextButton(3), 2);
    EXPECT_FALSE(b->IsPressed());
    RoundAt(10);
    RoundAt(260);
    EXPECT_EQ(b->PressedLevel(), 0);
    // No repeats after the cancel, and the release that follows reports nothing.
    RoundAt(600);
    Up(120, 120);
    EXPECT_TRUE(Quiet());
    // A second cancel does nothing.
    b->OnTouchCancel(ORIENT_0, POINT {0, 0});
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfButton, NoPressIsReportedWhileAnAnimationIsAwaited)
{
    Add(3, CRVRect(10, 10, 50, 30), B::SA_BUTTON_REPORT_PRESS | B::SA_BUTTON_EXPECT_ANIMATION);
    Down(120, 120);
    Up(120, 120);
    EXPECT_EQ(NextButton(3), 1);
    EXPECT_TRUE(wnd->IsPendingAnimation());
    Down(120, 120);
    Up(120, 120);
    EXPECT_TRUE(Quiet());
    wnd->ClearPendingAnimation();
    Down(120, 120);
    EXPECT_EQ(NextButton(3), 1);
}

// The next 20207, byte for byte: parent ID, ID, x, y as ints and a zero byte.
std::vector<unsigned char> PositionBytes(int iParent, int iID, int x, int y)
{
    std::vector<unsigned char> out;
    for (int v : {iParent, iID, x, y})
        for (int i = 0; i < 4; ++i)
            out.push_back((unsigned char)((unsigned)v >> (8 * i)));
    out.push_back(0);
    return out;
}

TEST_F(SurfButton, HorizontalVolumeSliderAtAndPastItsEnds)
{
    // 20 wide in a parent 220 wide: the range is 200.
    B* b = Add(3, CRVRect(0, 50, 20, 20), B::SA_BUTTON_SLIDER_X | B::SA_BUTTON_VOLUME);
    EXPECT_EQ(b->Position(ORIENT_0).x, 100);  // starts from the stream volume, 50
    Down(210, 160);
    struct Step
    {
        int iMouseX;
        int x;
        int iVolume;
    } steps[] = {{160, 50, 25}, {310, 200, 100}, {400, 200, 100}, {-100, 0, 0}, {210, 100, 50}};
    for (const Step& s : steps) {
        Move(s.iMouseX, 190);  // vertical motion does not move a horizontal slider
        EXPECT_EQ(b->Position(ORIENT_0), CRVRect(s.x, 50, 20, 20)) << s.iMouseX;
        EXPECT_EQ(wnd->GetStreamVolume(), s.iVolume) << s.iMouseX;
        if (s.iMouseX == 400)
            continue;  // already at the end: nothing moved, nothing sent
        RAW_FRAME f;
        ASSERT_TRUE(NextFrame(&f));
        EXPECT_EQ(f.sMessage, MSG_POSITION_REPORT);
        EXPECT_EQ(f.data, PositionBytes(7, 3, s.x, 50)) << s.iMouseX;
    }
    Up(210, 160);
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfButton, VerticalSliderAndOneWithoutRoom)
{
    B* v = Add(3, CRVRect(0, 0, 20, 20), B::SA_BUTTON_SLIDER_Y);
    Down(105, 105);
    Move(150, 155);
    EXPECT_EQ(v->Position(ORIENT_0), CRVRect(0, 50, 20, 20));
    RAW_FRAME f;
    ASSERT_TRUE(NextFrame(&f));
    EXPECT_EQ(f.data, PositionBytes(7, 3, 0, 50));
    Move(150, 1000);
    EXPECT_EQ(v->Position(ORIENT_0).y, 100);  // 120 - 20
    ASSERT_TRUE(NextFrame(&f));
    Up(150, 1000);

    // A slider as wide as its parent has no range: it stays, sends nothing,
    // and sets no volume.
    parent->DeleteAllSubSurf();
    wnd->CleanupGarbage();
    wnd->SetStreamVolume(30);
    B* full = Add(4, CRVRect(0, 0, 220, 20), B::SA_BUTTON_SLIDER_X | B::SA_BUTTON_VOLUME);
    EXPECT_EQ(full->Position(ORIENT_0).x, 0);
    Down(150, 105);
    Move(200, 105);
    Move(INT_MAX / 2, 105);
    Up(200, 105);
    EXPECT_EQ(full->Position(ORIENT_0).x, 0);
    EXPECT_EQ(wnd->GetStreamVolume(), 30);
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfButton, LevelsFromAttributesAndCommands)
{
    B* b = Add(3, CRVRect(0, 0, 20, 20), B::SA_BUTTON_ON | B::SA_BUTTON_THIRD);
    EXPECT_EQ(b->OnLevel(), 32);
    EXPECT_EQ(b->ThirdLevel(), 32);
    b->Attribs(0);
    EXPECT_EQ(b->OnLevel(), 0);
    RoundAt(0);
    b->SetAttribute(B::ATTR_ON, 1, 100);
    b->SetAttribute(B::ATTR_PRESSED, 5, 0);  // at once
    EXPECT_EQ(b->PressedLevel(), 32);
    RoundAt(50);
    EXPECT_EQ(b->OnLevel(), 16);
    RoundAt(200);
    EXPECT_EQ(b->OnLevel(), 32);
    b->SetAttribute(B::ATTR_QUIET, 1, 0);
    EXPECT_TRUE(b->Attributes() & B::SA_BUTTON_QUIET);
    b->SetAttribute(B::ATTR_QUIET, 0, 0);
    EXPECT_FALSE(b->Attributes() & B::SA_BUTTON_QUIET);
}

TEST_F(SurfButton, SlideCommandsMoveToTheEdgesInProportion)
{
    B* b = Add(3, CRVRect(50, 0, 20, 20), 0);
    RoundAt(0);
    // To the right edge (x 200): 150 of 200 pixels, so 300 of 400 ms.
    b->MoveCommand(ORIENT_0, 3, 400, CRVRect());
    RoundAt(150);
    EXPECT_EQ(b->Position(ORIENT_0).x, 125);
    RoundAt(400);
    EXPECT_EQ(b->Position(ORIENT_0).x, 200);
    b->MoveCommand(ORIENT_0, -1, 0, CRVRect());
    RAW_FRAME f;
    ASSERT_TRUE(NextFrame(&f));
    EXPECT_EQ(f.data, PositionBytes(7, 3, 200, 0));
}

TEST(SurfButtonWeights, CrossFadeTable)
{
    struct Case
    {
        int p, o;
        CSurfButton::WEIGHTS w;
    } cases[] = {
        {0, 0, {32, 0, 0}},     // idle: the normal image
        {32, 0, {0, 0, 32}},    // pressed
        {16, 0, {16, 0, 16}},   // fading out
        {0, 32, {0, 32, 0}},    // on
        {0, 8, {24, 8, 0}},     // turning on
        {16, 32, {0, 32, 16}},  // on and half pressed: no normal image
        {8, 16, {16, 16, 8}},   // both part way
        {-3, 0, {32, 0, 0}},
    };
    for (const Case& c : cases) {
        const CSurfButton::WEIGHTS w = CSurfButton::Weights(c.p, c.o);
        EXPECT_EQ(w.iNormal, c.w.iNormal) << c.p << "," << c.o;
        EXPECT_EQ(w.iOn, c.w.iOn) << c.p << "," << c.o;
        EXPECT_EQ(w.iPressed, c.w.iPressed) << c.p << "," << c.o;
    }
}

}  // namespace
