// Scroll views moved by the mouse and by the controller, timed by a test
// clock: where drags and flings come to rest and what they report (20202),
// the one-report-outstanding flow control, paging, the thumb, the
// controller's own offsets, and the row report (20214).
#include <climits>

#include "scroll_fixture.h"

namespace {

typedef CSurfScroll S;

class SurfScroll : public ScrollFixture
{};

TEST_F(SurfScroll, DragAndReleaseComeToRestWhereTheSpeedTakesThem)
{
    // Content 200 x 100000, so no fling below reaches an end. A fling runs
    // at the drag's speed over its last 100 ms and slows by 600 px/s²,
    // capped at 7500 px/s: it travels v² / 1200 px.
    struct Case
    {
        const char* name;
        int dy, ms, hold;
        int iRest;
    } cases[] = {
        {"2000 px/s", -100, 50, 0, -3433},                                                            // -100 - 3333
        {"3000 px/s", -300, 100, 0, -7800},                                                           // -300 - 7500
        {"1000 px/s", -30, 30, 0, -863},                                                              // -30 - 833
        {"held still first", -60, 600, 200, -60}, {"12000 px/s flies as 7500", -600, 50, 0, -47475},  // -600 - 46875
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, VIEW_W, 100000);
        RoundAt(clock.Get() + 20);
        Drag(250, c.dy, c.ms, c.hold);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.dy);  // where the finger left it
        RunTo(clock.Get() + 13000);
        EXPECT_NEAR(view->Offset(ORIENT_0).y, c.iRest, 1);
        EXPECT_EQ(view->TargetOffset(ORIENT_0).y, view->Offset(ORIENT_0).y);
        EXPECT_EQ(view->Offset(ORIENT_0).x, 0);
        // One report when the motion ended, without the fling's delta.
        EXPECT_EQ(NextOffset(), Report(view->Offset(ORIENT_0).y));
        EXPECT_TRUE(Quiet());
        wnd->RemoveSubSurf(view);
        wnd->AddToGarbage(view);
        wnd->CleanupGarbage();
    }
}

TEST_F(SurfScroll, FlingsStopAtBothEnds)
{
    Make(0, VIEW_W, 3000);
    RoundAt(20);
    Drag(250, -200, 50, 0);  // 4000 px/s forward: far past the end
    RunTo(clock.Get() + 8000);
    EXPECT_EQ(view->Offset(ORIENT_0).y, VIEW_H - 3000);
    EXPECT_EQ(NextOffset(), Report(VIEW_H - 3000));
    Ack();
    Drag(20, 200, 50, 0);  // and back past the start
    RunTo(clock.Get() + 8000);
    EXPECT_EQ(view->Offset(ORIENT_0).y, 0);
    EXPECT_EQ(NextOffset(), Report(0));
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfScroll, DragFollowsTheFingerOnlyWithinTheRange)
{
    Make(0, VIEW_W, 1000);
    RoundAt(20);
    Down(100, 100);
    RoundAt(30);
    Move(100, 150);  // down at the start: nothing to show above
    RoundAt(40);
    EXPECT_EQ(view->Offset(ORIENT_0).y, 0);
    Move(100, 60);
    RoundAt(50);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -40);
    EXPECT_EQ(view->TouchState(), 3);
    Move(100, 100 - 1000);
    RoundAt(60);
    EXPECT_EQ(view->Offset(ORIENT_0).y, VIEW_H - 1000);
    EXPECT_EQ(view->Offset(ORIENT_0).x, 0);  // content as wide as the view
}

TEST_F(SurfScroll, ASecondReportWaitsForTheAnswerToTheFirst)
{
    Make(0, VIEW_W, 3000, 50);
    RoundAt(20);
    Down(100, 250);
    int t = 20;
    // 10 px per round: the move past 50 px reports, the rest waits.
    for (int y = 240; y >= 50; y -= 10) {
        t += 20;
        clock.Set(t);
        Move(100, y);
        wnd->AnimationRound();
    }
    EXPECT_EQ(NextOffset(), Report(-60));
    EXPECT_TRUE(Quiet());
    EXPECT_FALSE(view->ReportArmed());
    Ack();  // moved on since: reported at once, still one outstanding
    EXPECT_EQ(NextOffset(), Report(-200));
    EXPECT_FALSE(view->ReportArmed());
    Ack();  // nothing new: armed again
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(view->ReportArmed());
    for (int y = 40; y >= -10; y -= 10) {
        t += 20;
        clock.Set(t);
        Move(100, y);
        wnd->AnimationRound();
    }
    EXPECT_EQ(NextOffset(), Report(-260));
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfScroll, PagesMoveByAViewHeightAndStopAtTheEnds)
{
    Make(0, VIEW_W, 1000);
    RoundAt(20);
    struct Step
    {
        int iCommand;
        int iRest;
    } steps[] = {{1, -300}, {1, -600}, {1, -700}, {1, -700}, {0, -400}, {0, -100}, {0, 0}, {0, 0}};
    for (const Step& s : steps) {
        view->MovePage(ORIENT_0, s.iCommand);
        EXPECT_EQ(view->TargetOffset(ORIENT_0).y, s.iRest);
        RunTo(clock.Get() + 500);
        EXPECT_EQ(view->Offset(ORIENT_0).y, s.iRest) << s.iCommand;
    }
    // Only the first page reported: nobody acknowledged it.
    EXPECT_EQ(NextOffset(), Report(-300));
    EXPECT_TRUE(Quiet());
    Ack();
    EXPECT_EQ(NextOffset(), Report(0));

    // Sideways pages need wider content; unknown commands do nothing.
    view->MovePage(ORIENT_0, 3);
    view->MovePage(ORIENT_0, 7);
    RunTo(clock.Get() + 500);
    EXPECT_EQ(view->Offset(ORIENT_0).x, 0);
    EXPECT_EQ(view->Offset(ORIENT_0).y, 0);
}

TEST_F(SurfScroll, PagedViewSnapsToWholePages)
{
    struct Case
    {
        const char* name;
        int dy, ms, hold;
        int iRest;
    } cases[] = {
        {"slow drag under half a page snaps back", -100, 400, 200, 0},
        {"slow drag over half a page goes on", -200, 400, 200, -300},
        {"flick goes one page", -30, 30, 0, -300},
        {"flick back stays on the first page", 30, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(S::SA_PAGED, VIEW_W, 1200);
        RoundAt(clock.Get() + 20);
        Drag(150, c.dy, c.ms, c.hold);
        RunTo(clock.Get() + 400);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.iRest);
        wnd->RemoveSubSurf(view);
        wnd->AddToGarbage(view);
        wnd->CleanupGarbage();
        while (Next(100).first) {
        }
    }
}

TEST_F(SurfScroll, NoFlingOnlyReports)
{
    Make(S::SA_NO_FLING, VIEW_W, 3000);
    RoundAt(20);
    Drag(250, -100, 50, 0);
    EXPECT_EQ(NextOffset(), Report(-100));
    RunTo(clock.Get() + 2000);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -100);
}

TEST_F(SurfScroll, ControllerOffsetsApplyAsGiven)
{
    Make(0, VIEW_W, 1000);
    struct Case
    {
        int iKind, iValue, iTime;
        int x0, y0, y1;
    } cases[] = {
        {S::ATTR_Y_0, 500, 0, 0, 500, 0},          // beyond the start: not clamped
        {S::ATTR_Y_0, -5000, 0, 0, -5000, 0},      // beyond the end
        {S::ATTR_X_0, -30, 0, -30, -5000, 0},      // x although the content is not wider
        {S::ATTR_Y_1, -77, 0, -30, -5000, -77},    // the other orientation
        {S::ATTR_Y_0, -200, 300, -30, -200, -77},  // animated over 300 ms
    };
    RoundAt(20);
    for (const auto& c : cases) {
        view->SetAttribute(c.iKind, c.iValue, c.iTime);
        EXPECT_EQ(
            view->TargetOffset(c.iKind == S::ATTR_Y_1 ? ORIENT_1 : ORIENT_0).y, c.iKind == S::ATTR_Y_1 ? c.y1 : c.y0);
        RunTo(clock.Get() + 400);
        EXPECT_EQ(view->Offset(ORIENT_0).x, c.x0);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.y0);
        EXPECT_EQ(view->Offset(ORIENT_1).y, c.y1);
    }
}

TEST_F(SurfScroll, RangeCommandsPullTheOffsetBackIn)
{
    Make(0, VIEW_W, 1000);
    view->SetAttribute(S::ATTR_Y_0, -900, 0);
    view->SetAttributeExt(S::ATTR_KEEP_Y_0, 0, 700, 0);  // within [-700, 0] at once
    EXPECT_EQ(view->Offset(ORIENT_0).y, -700);
    view->SetAttributeExt(S::ATTR_KEEP_Y_0, 100, 700, 0);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -700);
    view->SetAttributeExt(S::ATTR_KEEP_Y_0, 800, 900, 200);  // animated down to -800
    EXPECT_EQ(view->TargetOffset(ORIENT_0).y, -800);
    RunTo(clock.Get() + 300);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -800);
    // Extreme values cannot overflow the negation.
    view->SetAttributeExt(S::ATTR_KEEP_Y_0, INT_MIN, INT_MIN, 0);
    EXPECT_EQ(view->Offset(ORIENT_0).y, INT_MAX);
}

TEST_F(SurfScroll, ThumbDragsAndPagesTheContent)
{
    CGraphicStore store;
    CGraphicStore* pBefore = g_pGraphicStore;
    g_pGraphicStore = &store;
    ASSERT_TRUE(store.AddCanvas(new CDIBDC32(new CRVDibDC(10, 40)), 77, 0, 0, 0));
    Make(S::SA_VERTICAL_BAR, VIEW_W, 3000, 0, 77);
    const RVT_SCROLLBAR_INFO& bar = view->Bar(SCROLLBAR_VERTICAL);
    ASSERT_NE(bar.pImage, nullptr);
    // Right edge less the outer margin 2, 10 wide; 5 off each end.
    EXPECT_EQ(bar.rcTrack, CRVRect(188, 5, 10, 290));
    EXPECT_EQ(bar.iThumbLength, 29);  // 300 * 290 / 3000
    EXPECT_EQ(bar.iThumbPos, 0);

    RoundAt(20);
    Down(192, 10);  // on the thumb
    EXPECT_EQ(view->TouchState(), 4);
    RoundAt(40);
    Move(192, 39);  // a thumb length down: a view height of content
    RoundAt(60);
    Up(192, 39);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -300);
    EXPECT_EQ(bar.iThumbPos, 29);  // 300 * 261 / 2700
    RunTo(1000);
    EXPECT_EQ(NextOffset(), Report(-300));
    Ack();

    struct Case
    {
        int y;
        int iRest;
    } pages[] = {{150, -600}, {10, -300}, {10, 0}, {10, 0}};
    for (const auto& c : pages) {
        Down(192, c.y);
        Up(192, c.y);
        RunTo(clock.Get() + 300);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.iRest) << c.y;
    }
    wnd->RemoveSubSurf(view);
    wnd->AddToGarbage(view);
    wnd->CleanupGarbage();
    g_pGraphicStore = pBefore;
}

TEST_F(SurfScroll, TouchDuringAFlingStopsItAndReachesNoChild)
{
    Make(0, VIEW_W, 30000);
    AddRows(100, 50);
    for (CSurf* p = view->FirstChild(); p; p = p->NextSibling())
        p->Attribs(CSurf::SA_TOUCHABLE);
    RoundAt(20);
    Drag(250, -100, 50, 0);
    RunTo(clock.Get() + 200);
    const int y = view->Offset(ORIENT_0).y;
    EXPECT_LT(y, -100);
    Down(100, 100);
    RunTo(clock.Get() + 200);
    EXPECT_EQ(view->Offset(ORIENT_0).y, y);
    Up(100, 100);
    EXPECT_NE(Next(200).first, MSG_TOUCH);
}

TEST_F(SurfScroll, PressOnARowIsHandedOutAfterADelayUnlessTheFingerDrags)
{
    Make(0, VIEW_W, 3000);
    AddRows(60, 50);
    for (CSurf* p = view->FirstChild(); p; p = p->NextSibling())
        p->Attribs(CSurf::SA_TOUCHABLE);
    RoundAt(20);
    // Held still: the row under the finger gets the press 100 ms later.
    Down(50, 60);
    EXPECT_EQ(view->TouchState(), 1);
    EXPECT_TRUE(Quiet(50));
    RunTo(200);
    auto m = Next();
    EXPECT_EQ(m.first, MSG_TOUCH);
    EXPECT_EQ(m.second, (Ints {VIEW_ID, 101, 1, 50, 10}));
    Up(50, 60);
    EXPECT_EQ(Next().second, (Ints {VIEW_ID, 101, 0, 50, 10}));
    // Lifted sooner: pressed and released at once.
    Down(50, 160);
    Up(50, 160);
    EXPECT_EQ(Next().second, (Ints {VIEW_ID, 103, 1, 50, 10}));
    EXPECT_EQ(Next().second, (Ints {VIEW_ID, 103, 0, 50, 10}));
    // Dragged 11 px: the view scrolls and no row hears of it.
    Down(50, 160);
    RoundAt(clock.Get() + 20);
    Move(50, 149);
    RunTo(clock.Get() + 300);
    Up(50, 149);
    RunTo(clock.Get() + 300);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -11);
    EXPECT_EQ(Next().first, MSG_SCROLL_OFFSET);
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfScroll, KineticCursorCommandReportsTheRowUnderTheCursor)
{
    Make(0, VIEW_W, 3000);
    view->SetAttribute(S::ATTR_Y_0, -400, 0);
    // No scroll running: the row under the middle of the rectangle, at once.
    view->MoveCommand(ORIENT_0, 7, 50, CRVRect(VIEW_X, VIEW_Y + 100, VIEW_W, 50));
    EXPECT_EQ(NextOffset(), Report(-400));
    auto m = Next();
    EXPECT_EQ(m.first, MSG_SCROLL_MOVE);
    EXPECT_EQ(m.second, (Ints {VIEW_ID, 10, 0, -400}));  // (125 + 400) / 50
    // To an end: the offset runs there at 500 ms per view height.
    view->MoveCommand(ORIENT_0, 1, 0, CRVRect(0, 0, 10, 10));
    EXPECT_EQ(view->TargetOffset(ORIENT_0).y, VIEW_H - 3000);
    RoundAt(20);
    RunTo(4000);
    EXPECT_EQ(view->Offset(ORIENT_0).y, VIEW_H - 3000);
}

}  // namespace

namespace {

class SurfScrollWheel : public ScrollFixture
{
protected:
    // The wheel at a point of the view (its own coordinates).
    int Wheel(int x, int y, int dx, int dy, int bSmooth)
    {
        return wnd->OnMouseWheel(VIEW_X + x, 600 - (VIEW_Y + y), dx, dy, bSmooth);
    }
};

TEST_F(SurfScrollWheel, NotchesAddUpAndEaseToTheirSum)
{
    Make(0, VIEW_W, 1000);
    RoundAt(20);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Wheel(50, 50, 0, -48, 0), 1);
    EXPECT_EQ(view->TargetOffset(ORIENT_0).y, -144);
    RoundAt(70);
    EXPECT_GT(view->Offset(ORIENT_0).y, -144);  // on its way
    EXPECT_LT(view->Offset(ORIENT_0).y, 0);
    RunTo(200);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -144);
    RunTo(400);
    EXPECT_EQ(NextOffset(), Report(-144));
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfScrollWheel, WheelKeepsToTheRangeAndTheViewUnderThePointer)
{
    Make(0, VIEW_W, 1000);
    struct Case
    {
        const char* name;
        int x, y, dx, dy, bSmooth;
        int iTaken;
        int iRest;
    } cases[] = {
        {"up at the start", 50, 50, 0, 48, 0, 0, 0},
        {"sideways, content not wider", 50, 50, -48, 0, 0, 0, 0},
        {"beside the view", -20, 50, 0, -48, 0, 0, 0},
        {"touchpad steps", 50, 50, 0, -7, 1, 1, -7},
        {"past the end", 50, 50, 0, -5000, 0, 1, VIEW_H - 1000},
        {"at the end", 50, 50, 0, -48, 0, 0, VIEW_H - 1000},
        {"back up", 50, 50, 0, 100, 1, 1, VIEW_H - 900},
    };
    RoundAt(20);
    for (const auto& c : cases) {
        EXPECT_EQ(Wheel(c.x, c.y, c.dx, c.dy, c.bSmooth), c.iTaken) << c.name;
        RunTo(clock.Get() + 200);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.iRest) << c.name;
    }
    // Not while a finger holds the content.
    Down(50, 50);
    EXPECT_EQ(Wheel(50, 50, 0, -48, 0), 0);
    Up(50, 50);
}

TEST_F(SurfScrollWheel, InnermostViewThatCanMoveTakesTheWheel)
{
    Make(0, VIEW_W, 1000);
    // A sideways strip inside the list: wider than itself, not taller.
    CSurfScroll* strip = new CSurfScroll(view, 60, CRVRect(0, 100, VIEW_W, 50), CRVRect(0, 100, VIEW_W, 50));
    view->AddChildTail(strip);
    strip->SetAttributeExt(S::ATTR_CONTENT_0, 2000, 50, 0);
    RoundAt(20);
    EXPECT_EQ(Wheel(50, 120, -48, 0, 1), 1);
    EXPECT_EQ(Wheel(50, 120, 0, -48, 1), 1);
    RunTo(100);
    EXPECT_EQ(strip->Offset(ORIENT_0).x, -48);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -48);
    EXPECT_EQ(view->Offset(ORIENT_0).x, 0);
}

}  // namespace
