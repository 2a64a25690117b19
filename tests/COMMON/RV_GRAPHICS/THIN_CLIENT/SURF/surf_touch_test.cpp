// Hit testing and one-finger touches, with the 20204 messages read by a
// loopback peer of a real session.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "rvtick.h"
#include "surf.h"

namespace {

// Shorthand for CRVRect(x, y, w, h).
CRVRect R(int x, int y, int w, int h) { return CRVRect(x, y, w, h); }

typedef std::vector<int> Ints;

// The child at (10, 10), 20 x 20, lies under (15, 15), so only its attribute bits decide the
// answer: 0x400 alone gives 1, adding 0x1000 gives 2, adding 0x8000 gives 4 even with 0x1000, and
// without 0x400 nothing is hit.
TEST(SurfHitTest, AnswersByAttribute)
{
    struct Case
    {
        int iAttribs;
        int iAnswer;
    } cases[] = {
        {0, 0}, {0x400, 1}, {0x400 | 0x1000, 2}, {0x400 | 0x8000, 4}, {0x400 | 0x8000 | 0x1000, 4},
        {0x1000 | 0x8000, 0},  // not touchable
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so no attributes carry over from the case before.
        CSurf root(nullptr, 0, R(0, 0, 100, 100), R(0, 0, 100, 100));
        CSurf* s = new CSurf(&root, 1, R(10, 10, 20, 20), R(10, 10, 20, 20));
        root.AddChildTail(s);
        s->Attribs(c.iAttribs);
        CClipStack clip(R(0, 0, 100, 100));
        EXPECT_EQ(root.HitTest(ORIENT_0, POINT {15, 15}, &clip), c.iAnswer) << std::hex << c.iAttribs;
        // Hit testing must pop every clip it pushes; a depth of 1 means only the starting
        // rectangle is left.
        EXPECT_EQ(clip.Depth(), 1);
    }
}

// Positions and content offsets come from the controller: children placed at
// the int limits must not wrap the touch point around (the sanitizer build
// aborts on the overflow) and simply are not under the finger.
TEST(SurfHitTest, ChildrenAtTheIntLimitsAreNotHit)
{
    // Each case puts the child's x, or the root's content offset, at or next to an int limit, so
    // adding them to the touch point would overflow.
    struct Case
    {
        int x;
        int iContentX;
    } cases[] = {
        {INT_MIN, 0},
        {INT_MIN + 5, INT_MAX},
        {INT_MAX, INT_MIN},
        {INT_MAX - 10, 0},
    };
    for (const Case& c : cases) {
        CSurf root(nullptr, 0, R(0, 0, 100, 100), R(0, 0, 100, 100));
        root.SetContentOffset(c.iContentX, 0);
        CSurf* s = new CSurf(&root, 1, R(c.x, 10, 20, 20), R(c.x, 10, 20, 20));
        root.AddChildTail(s);
        s->Attribs(0x400);
        CClipStack clip(R(0, 0, 100, 100));
        // Every case expects the same result, 2, and a clip stack back at depth 1: no child takes
        // the touch.
        EXPECT_EQ(root.OnTouchDown(ORIENT_0, POINT {50, 15}, 0, &clip), 2) << c.x;
        EXPECT_EQ(clip.Depth(), 1);
    }
}

// The parent covers (0, 0) to (50, 50); low covers (0, 0) to (40, 40); high covers (20, 20) to
// (80, 80), overlapping low and reaching past the parent.
TEST(SurfHitTest, TopmostChildFirstAndClippedByAncestors)
{
    CSurf root(nullptr, 0, R(0, 0, 100, 100), R(0, 0, 100, 100));
    CSurf* parent = new CSurf(&root, 1, R(0, 0, 50, 50), R(0, 0, 50, 50));
    CSurf* low = new CSurf(parent, 2, R(0, 0, 40, 40), R(0, 0, 40, 40));
    CSurf* high = new CSurf(parent, 3, R(20, 20, 60, 60), R(20, 20, 60, 60));  // reaches past the parent
    parent->AddChildTail(low);
    parent->AddChildTail(high);
    root.AddChildTail(parent);
    parent->Attribs(0x400);
    low->Attribs(0x400 | 0x1000);
    high->Attribs(0x400 | 0x8000);

    struct Case
    {
        POINT pt;
        int iAnswer;
    } cases[] = {
        {{30, 30}, 4},  // both children: the last one is on top
        {{5, 5}, 2},    // only the lower child
        {{45, 5}, 1},   // the parent alone
        {{60, 60}, 0},  // inside high, but outside the parent's clip
        {{99, 99}, 0},
    };
    // Each point starts with a full-screen clip; the parent's clip is what removes (60, 60) from
    // high.
    for (const Case& c : cases) {
        CClipStack clip(R(0, 0, 100, 100));
        EXPECT_EQ(root.HitTest(ORIENT_0, c.pt, &clip), c.iAnswer) << c.pt.x << "," << c.pt.y;
    }
    // At alpha 0 high no longer takes part in hit testing, so (30, 30) falls through to low, which
    // answers 2.
    high->SetAlpha(0);
    CClipStack clip(R(0, 0, 100, 100));
    EXPECT_EQ(root.HitTest(ORIENT_0, POINT {30, 30}, &clip), 2);
}

// root(0) -> panel(5) at (100, 100) -> button(7) at (10, 20), 50 x 50.
class SurfTouch : public EngineFixture
{
protected:
    // The panel sits at (100, 100) under the root and the button at (10, 20) inside it, so the
    // button starts at screen point (110, 120). The root gets the fixture's session context, which
    // the touch reports go through.
    void SetUp() override
    {
        EngineFixture::SetUp();
        root.SetContext(&m_SessionContext);
        panel = new CSurf(&root, 5, R(100, 100, 200, 200), R(100, 100, 200, 200));
        button = new CSurf(panel, 7, R(10, 20, 50, 50), R(10, 20, 50, 50));
        panel->AddChildTail(button);
        root.AddChildTail(panel);
        button->Attribs(CSurf::SA_TOUCHABLE);
    }
    // Starts the clip stack at the root's client rectangle and checks that the touch-down leaves
    // only that entry on it.
    int Down(int x, int y)
    {
        CClipStack clip(root.ClientRect(ORIENT_0));
        int r = root.OnTouchDown(ORIENT_0, POINT {x, y}, 0, &clip);
        EXPECT_EQ(clip.Depth(), 1);
        return r;
    }
    // Moves and releases take no clip stack.
    int Move(int x, int y) { return root.OnTouchMove(ORIENT_0, POINT {x, y}, 0); }
    int Up(int x, int y) { return root.OnTouchUp(ORIENT_0, POINT {x, y}, 0); }
    // The next message must be MSG_TOUCH with the panel ID 5, the button ID 7, the down flag, and
    // the point relative to the button.
    void ExpectTouch(int iDown, int x, int y)
    {
        auto m = Next();
        EXPECT_EQ(m.first, MSG_TOUCH);
        EXPECT_EQ(m.second, (Ints {5, 7, iDown, x, y}));
    }
    // Expects no message to arrive within ms milliseconds.
    void ExpectNothing(int ms = 150) { EXPECT_EQ(Next(ms).first, 0); }

    CSurf root {nullptr, 0, R(0, 0, 800, 600), R(0, 0, 800, 600)};
    CSurf* panel = nullptr;
    CSurf* button = nullptr;
};

TEST_F(SurfTouch, TapAndDragReportInTheSurfacesCoordinates)
{
    // (115, 130) minus the panel's (100, 100) minus the button's (10, 20) gives (5, 10).
    EXPECT_EQ(Down(115, 130), 1);
    ExpectTouch(1, 5, 10);
    EXPECT_TRUE(button->State() & CSurf::SS_PRESSED);
    EXPECT_EQ(Move(120, 140), CSurf::TOUCH_NOT_TAKEN);  // reported, but not taken
    ExpectTouch(1, 10, 20);
    Move(500, 500);  // outside still follows the press
    // (500, 500) - (110, 120) = (390, 380), far outside the 50 x 50 button, yet reported because
    // the press holds on.
    ExpectTouch(1, 390, 380);
    Up(121, 141);
    // The release carries down flag 0 at (121, 141) - (110, 120) = (11, 21).
    ExpectTouch(0, 11, 21);
    EXPECT_FALSE(button->State() & CSurf::SS_PRESSED);
    Move(122, 142);  // released: moves are quiet
    ExpectNothing();
}

TEST_F(SurfTouch, ContentOffsetShiftsTheChildrensPoints)
{
    // The offset of 15 moves the panel's children up: the button's top becomes 100 + 20 - 15 =
    // 105, so (111, 106) is (1, 1) inside it.
    panel->SetContentOffset(0, 15);  // the button now shows at (110, 105)
    EXPECT_EQ(Down(111, 106), 1);
    ExpectTouch(1, 1, 1);
    Up(111, 106);
    ExpectTouch(0, 1, 1);
}

TEST_F(SurfTouch, UntouchedAreasAreNotTaken)
{
    EXPECT_EQ(Down(290, 290), CSurf::TOUCH_NOT_TAKEN);  // the panel is not touchable
    EXPECT_EQ(Down(700, 10), CSurf::TOUCH_NOT_TAKEN);   // the bare root
    button->SetAlpha(0);
    // An invisible button takes no touch, and, as the next line checks, nothing is reported for
    // any of these touches.
    EXPECT_EQ(Down(115, 130), CSurf::TOUCH_NOT_TAKEN);
    ExpectNothing();
}

TEST_F(SurfTouch, CancelDropsThePressSilently)
{
    Down(115, 130);
    ExpectTouch(1, 5, 10);
    // The cancel clears the press, so the release that follows sends nothing.
    root.OnTouchCancel(ORIENT_0, POINT {115, 130});
    Up(115, 130);
    ExpectNothing();
}

TEST_F(SurfTouch, PositionReportCarriesTheFlagAsAByte)
{
    // The report is four ints (panel 5, button 7, x 10, y 20), which take 16 bytes, followed by
    // the flag as a single byte: 17 bytes in all.
    button->TXPosition(ORIENT_0, 1);
    RAW_FRAME f;
    ASSERT_TRUE(NextFrame(&f));
    EXPECT_EQ(f.sMessage, MSG_POSITION_REPORT);
    ASSERT_EQ(f.data.size(), 17u);
    EXPECT_EQ(FrameInts(f), (Ints {5, 7, 10, 20}));
    EXPECT_EQ(f.data[16], 1);
}

TEST_F(SurfTouch, ShortTapOnADelayedPressReportsBothOnRelease)
{
    // With SA_DELAYED_PRESS the touch-down only marks the press as pending and sends nothing yet.
    button->Attribs(CSurf::SA_TOUCHABLE | CSurf::SA_DELAYED_PRESS);
    EXPECT_EQ(Down(115, 130), 1);
    EXPECT_TRUE(button->State() & CSurf::SS_PRESS_PENDING);
    ExpectNothing(50);
    Move(118, 131);  // a pending press reports no moves
    ExpectNothing(50);
    Up(120, 133);
    // A release while the press is pending sends the deferred press first, with the touch-down
    // point (5, 10), then the release at (120, 133) - (110, 120) = (10, 13).
    ExpectTouch(1, 5, 10);  // the press, with the touch-down point
    ExpectTouch(0, 10, 13);
    EXPECT_EQ(button->State() & (CSurf::SS_PRESS_PENDING | CSurf::SS_PRESSED), 0);
}

// The same surfaces under a running main window, whose animation thread
// fires the delay timers.
class SurfTouchTimed : public SurfTouch
{
protected:
    // The panel is taken out of the base fixture's root and put under a main window whose
    // animation handler is then started. The unique_ptr holds the removed panel until AddChildTail
    // takes it over.
    void SetUp() override
    {
        SurfTouch::SetUp();
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 800, 600, 1));
        std::unique_ptr<CSurf> moved(root.RemoveSubSurf(panel));
        wnd->AddChildTail(moved.release());
        wnd->StartAnimationHandler();
    }
    void TearDown() override
    {
        // The window, which now holds the panel and the button, goes before the base fixture's own
        // teardown.
        wnd.reset();
        SurfTouch::TearDown();
    }
    // Calls the CSurf handler on the window while holding the tree lock, because the animation
    // thread works on the same tree.
    int Down(int x, int y)
    {
        CClipStack clip(wnd->ClientRect(ORIENT_0));
        wnd->TreeLock()->RVLock();
        int r = wnd->CSurf::OnTouchDown(ORIENT_0, POINT {x, y}, 0, &clip);
        wnd->TreeLock()->RVUnlock();
        return r;
    }
    int Up(int x, int y)
    {
        wnd->TreeLock()->RVLock();
        int r = wnd->CSurf::OnTouchUp(ORIENT_0, POINT {x, y}, 0);
        wnd->TreeLock()->RVUnlock();
        return r;
    }
    std::unique_ptr<CMainWnd> wnd;
};

TEST_F(SurfTouchTimed, HeldDelayedPressIsReportedByItsTimer)
{
    button->Attribs(CSurf::SA_TOUCHABLE | CSurf::SA_DELAYED_PRESS);
    uint32_t start = RVGetTickCount();
    EXPECT_EQ(Down(115, 130), 1);
    ExpectTouch(1, 5, 10);
    // The press report comes only after at least 95 ms, so it was the timer that sent it, not the
    // touch-down.
    EXPECT_GE(RVTickSince(start), 95u);
    // The state is read under the tree lock because the animation thread changes it.
    wnd->TreeLock()->RVLock();
    EXPECT_TRUE(button->State() & CSurf::SS_PRESSED);
    EXPECT_FALSE(button->State() & CSurf::SS_PRESS_PENDING);
    wnd->TreeLock()->RVUnlock();
    Up(116, 131);
    ExpectTouch(0, 6, 11);
    ExpectNothing();
}

TEST_F(SurfTouchTimed, ReleasedDelayedPressLeavesNoTimerBehind)
{
    button->Attribs(CSurf::SA_TOUCHABLE | CSurf::SA_DELAYED_PRESS);
    Down(115, 130);
    Up(115, 130);
    ExpectTouch(1, 5, 10);
    ExpectTouch(0, 5, 10);
    // The release dealt with the pending press itself, so the window keeps no timer, and no late
    // press arrives afterwards.
    EXPECT_FALSE(wnd->HasTimers());
    ExpectNothing(200);
}

}  // namespace
