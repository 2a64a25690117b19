// The focus cursor driven by the controller's messages, and the wait
// graphic's turning, with a clock that moves only when the test says.
#include <gtest/gtest.h>

#include "dispatch_fixture.h"
#include "surf_animation.h"
#include "surf_cursor.h"
#include "surf_test_clock.h"
#include "surf_waitgraphic.h"

namespace {

// Each test starts with surfaces 21 and 22 in the tree and the cursor fully visible and at rest.
// Its glide from start-up is finished, so it sits on the root at the full 800 x 480 screen, as the
// first test checks.
class Cursor : public DispatchFixture
{
protected:
    void SetUp() override
    {
        a = Add(21, CRVRect(100, 100, 200, 80));
        b = Add(22, CRVRect(500, 300, 100, 40));
        C()->SetAlpha(255, 1);
        Settle(600);
    }
    CSurf* Add(int iID, CRVRect rc)
    {
        CSurf* p = new CSurf(m_pWnd, iID, rc, rc);
        m_pWnd->AddChildTail(p);
        return p;
    }
    // Lets the animations run to the time given, and draws the cursor
    // there (without GL it is only placed).
    void Settle(long long ms)
    {
        // The round at the clock's current time comes first, so anything just started takes that
        // time as its start. The second round, after the jump, carries it to ms, and Draw then
        // places the cursor there.
        m_pWnd->AnimationRound();
        clock.Set(ms);
        m_pWnd->AnimationRound();
        Draw();
    }
    int Draw()
    {
        // The tree lock is held while rendering. The result is what Render returns, which a test
        // compares with 0 when nothing is drawn.
        RVT_MATRIX_CONFIG config;
        CRVHold tree(m_pWnd->TreeLock());
        return C()->Render(255, nullptr, nullptr, &config);
    }
    // 20145 for one surface with its four bytes.
    void ToSurface(int iID, int iInset)
    {
        CRVMSG msg(0, MSG_CURSOR_TO_SURFACE, 8, 1);
        msg.PutInt(iID);
        // The inset shrinks the target on every side: inset 2 turns surface 22's (500, 300, 100,
        // 40) into (502, 302, 96, 36).
        msg.PutBYTE((unsigned char)iInset);
        msg.PutBYTE(0);
        msg.PutBYTE(0);
        msg.PutBYTE(0);
        Process(msg);
    }
    CSurfCursor* C() { return m_pWnd->Cursor(); }
    CSurfTestClock clock;
    CSurf* a = nullptr;
    CSurf* b = nullptr;
};

TEST_F(Cursor, StartsInTheMiddleAndGlidesToTheRoot)
{
    // Attached ID 0 is the root.
    EXPECT_EQ(0, C()->AttachedID());
    EXPECT_EQ(CRVRect(0, 0, 800, 480), C()->DrawnRect());
    EXPECT_EQ(CRVRect(0, 0, 800, 480), C()->Position(ORIENT_0));
}

TEST(CursorOfANewWindow, IsPutOnTheRootUnseenWithoutAGlide)
{
    // The GL flag is class-wide, so it is saved and put back. The window lives in the inner block,
    // so it is gone before the flag is restored.
    const int bGL = CSurf::g_bRenderGL;
    CSurf::g_bRenderGL = 0;
    {
        CSurfTestClock clock;
        CMainWnd wnd(nullptr, 1, 800, 480, 480, 800, 1);
        CSurfCursor* c = wnd.Cursor();
        EXPECT_EQ(0, c->Alpha());  // shown only when the controller asks
        EXPECT_EQ(0, c->AttachedID());
        EXPECT_EQ(CRVRect(0, 0, 800, 480), c->Position(ORIENT_0));
        // Nothing animates: waits for animations and redraws are not held up.
        EXPECT_EQ(0, wnd.IsAnimating());
    }
    CSurf::g_bRenderGL = bGL;
}

TEST_F(Cursor, MovesToASurfaceOverTimeAndAtRestSitsOnIt)
{
    ToSurface(21, 0);
    EXPECT_EQ(21, C()->AttachedID());
    EXPECT_EQ(0, C()->Progress());
    EXPECT_EQ(CRVRect(100, 100, 200, 80), C()->TargetRect());
    // 50 ms into the glide from (0, 0, 800, 480), the drawn rectangle lies between the root and
    // the target in both x and width.
    clock.Set(600 + 50);
    m_pWnd->AnimationRound();
    const CRVRect mid = C()->DrawnRect();
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(mid.x, 100);
    EXPECT_GT(mid.width, 200);
    EXPECT_LT(mid.width, 800);
    clock.Set(600 + 200);
    m_pWnd->AnimationRound();
    // Progress runs from 0 to 1000, and the glide ends within 200 ms.
    EXPECT_EQ(1000, C()->Progress());
    EXPECT_EQ(CRVRect(100, 100, 200, 80), C()->DrawnRect());
}

TEST_F(Cursor, WithoutTimeAndNothingRunningItJumps)
{
    {
        // The clock has not moved since SetUp and nothing is animating, so the move completes at
        // once with no progress animation.
        CRVHold tree(m_pWnd->TreeLock());
        C()->AnimateToSurf(ORIENT_0, 22, -3, 0);
    }
    EXPECT_EQ(1000, C()->Progress());
    // A negative inset grows the target: -3 turns (500, 300, 100, 40) into (497, 297, 106, 46).
    EXPECT_EQ(CRVRect(497, 297, 106, 46), C()->DrawnRect());
    EXPECT_EQ(CRVRect(497, 297, 106, 46), C()->Position(ORIENT_0));
    EXPECT_EQ(nullptr, C()->FindAnimation(CSurfCursor::AK_PROGRESS));
}

TEST_F(Cursor, ASecondMoveOnTheWayBendsTheGlideFromAQuarter)
{
    ToSurface(21, 0);
    clock.Set(650);
    m_pWnd->AnimationRound();
    ToSurface(22, 2);  // inset by 2
    // At 650, 50 ms of the 200 ms glide have passed, which is 250 on the 0 to 1000 scale. The bent
    // glide keeps that progress and gets the remaining 150 ms.
    EXPECT_EQ(250, C()->Progress());
    EXPECT_EQ(CRVRect(502, 302, 96, 36), C()->TargetRect());
    CSurfAnimation* p = C()->FindAnimation(CSurfCursor::AK_PROGRESS);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(150u, p->Duration());
    Settle(900);
    EXPECT_EQ(CRVRect(502, 302, 96, 36), C()->DrawnRect());
}

TEST_F(Cursor, FollowsItsSurfaceUntilAMoveCommandDetachesIt)
{
    ToSurface(21, 0);
    Settle(1000);
    // Draw reads the attached surface's current position, so the cursor follows the move without a
    // further animation round.
    a->SetPosition(ORIENT_0, CRVRect(10, 10, 200, 80));
    Draw();
    EXPECT_EQ(CRVRect(10, 10, 200, 80), C()->Position(ORIENT_0));
    // 20149 for the surface: the cursor lets go and stays.
    CRVMSG msg(0, MSG_MOVE_COMMAND, 16, 1);
    msg.PutInt(21);
    msg.PutInt(-1);
    msg.PutInt(0);
    msg.PutShortRECT(CRVRect(0, 0, 0, 0));
    Process(msg);
    EXPECT_EQ(CSurfCursor::NO_SURFACE, C()->AttachedID());
    // Once detached, moving the surface no longer carries the cursor.
    a->SetPosition(ORIENT_0, CRVRect(300, 10, 200, 80));
    Draw();
    EXPECT_EQ(CRVRect(10, 10, 200, 80), C()->Position(ORIENT_0));
}

TEST_F(Cursor, ScreenRestsOnTheRootWhenTheOnScreenDisplayCloses)
{
    ToSurface(22, 0);
    Settle(1000);
    CRVMSG msg(0, MSG_OSD_ACTIVE, 4, 1);
    msg.PutInt(0);
    Process(msg);
    // No round runs after the message, yet the cursor is already back on the root at full size.
    EXPECT_EQ(0, C()->AttachedID());
    EXPECT_EQ(CRVRect(0, 0, 800, 480), C()->DrawnRect());
}

TEST_F(Cursor, NothingIsDrawnBelowACombinedAlphaOf255)
{
    ToSurface(21, 0);
    Settle(1000);
    const CRVRect before = C()->Position(ORIENT_0);
    a->SetPosition(ORIENT_0, CRVRect(0, 0, 10, 10));
    // With its own alpha at 0, the cursor's combined alpha falls below 255, so Render returns 0
    // and skips even the placing step. The position therefore keeps the rectangle from before the
    // surface moved.
    C()->SetAlpha(0, 1);
    EXPECT_EQ(0, Draw());
    EXPECT_EQ(before, C()->Position(ORIENT_0));  // not even placed
}

TEST_F(Cursor, TheLookAnimatesAndAsksForANewHalo)
{
    // The default look: a 120 x 120 halo with 42-pixel caps.
    EXPECT_EQ(120, C()->HaloSize().cx);
    EXPECT_EQ(120, C()->HaloSize().cy);
    EXPECT_EQ(42, C()->NineSliceCap());
    Draw();
    EXPECT_EQ(0, C()->State() & CSurf::SS_APPEARANCE);
    C()->AnimateGeo(5, 7, 0x5);
    EXPECT_NE(0, C()->State() & CSurf::SS_APPEARANCE);  // new corners
    Draw();
    clock.Set(1000);  // the widths animate; nothing is drawn meanwhile
    m_pWnd->AnimationRound();
    EXPECT_EQ(5, C()->CornerExtra());
    EXPECT_EQ(7, C()->HaloWidth());
    EXPECT_EQ(0x5, C()->CornerFlags());
    EXPECT_NE(0, C()->State() & CSurf::SS_APPEARANCE);  // widths changed
    // 3 x 12 = 36 high, rounded up to a multiple of 4 wide.
    EXPECT_EQ(36, C()->HaloSize().cx);
    // With halo width 9, the expected height is 42, which is 3 x 14. The expected width is 44,
    // that is 42 rounded up to a multiple of 4.
    C()->AnimateGeo(5, 9, 0x5);
    Settle(1300);
    EXPECT_EQ(44, C()->HaloSize().cx);
    EXPECT_EQ(42, C()->HaloSize().cy);
}

TEST_F(Cursor, PropsMessageSetsAlphaFillAndColours)
{
    // Two records of alpha, fill alpha and two colours are sent. Only the second record's values
    // may show afterwards.
    CRVMSG msg(1, MSG_CURSOR_PROPS, 32, 1);  // two records: the second wins
    for (int i = 0; i < 2; i++) {
        msg.PutBYTE(i ? 200 : 9);
        msg.PutBYTE(i ? 64 : 9);
        msg.PutColorBYTE(i ? 0x102030 : 0x999999);
        msg.PutColorBYTE(i ? 0x405060 : 0x999999);
    }
    Process(msg);
    // The new properties animate, so the test settles before reading them.
    Settle(1000);
    EXPECT_EQ(200, C()->Alpha());
    EXPECT_EQ(64, C()->FillAlpha());
    EXPECT_EQ(0x102030u, C()->FillColor());
    EXPECT_EQ(0x405060u, C()->HaloColor());
}

// Step 35 of 20122 fades the cursor to value 1 over the header's time, after
// the step's delay; done at once it stops a fade still running. The step's
// target is not looked up: the cursor is no surface of the tree.
TEST_F(Cursor, AnimationStepFadesTheCursor)
{
    const struct
    {
        const char* pszCase;
        int iHeader, iFlags, iTarget, iValue;
        unsigned short wDelay;
        struct
        {
            int ms, iAlpha;
        } at[3];  // after the message
    } cases[] = {
        {"250 ms", 0, 0, 0, 200, 0, {{0, 0}, {125, 100}, {250, 200}}},
        {"450 ms after 100", 0x40000, 0x1000, 99, 90, 100, {{100, 0}, {325, 45}, {550, 90}}},
        {"at once, clamped", 0x40000, 0x2, 0, 300, 0, {{0, 255}, {100, 255}, {500, 255}}},
        {"at once to nothing", 0, 0x2, 0, -5, 0, {{0, 0}, {100, 0}, {500, 0}}},
    };
    // The cases are spaced 1000 ms apart, so no fade from one case runs into the next.
    long long t = 1000;
    for (const auto& c : cases) {
        clock.Set(t);
        // Each case starts from an invisible cursor.
        C()->SetAlpha(0, 1);
        // A fade still on its way, which an immediate alpha must end.
        if (c.iFlags & 0x2)
            C()->AnimateProps(128, C()->FillAlpha(), C()->FillColor(), C()->HaloColor());
        CRVMSG msg(0, MSG_ANIMATE_ASYNC, 0, 1);
        msg.PutInt(0);
        msg.PutInt(c.iHeader);
        msg.PutInt(1);
        // These are the step's ten ints. The first is step 35, then the flags, then the target at
        // the fourth place, then the value at the ninth.
        for (int v : {35, c.iFlags, 0, c.iTarget, 0, 0, 0, 0, c.iValue, 0})
            msg.PutInt(v);
        // The delay word follows the ints only when flag 0x1000 is set.
        if (c.iFlags & 0x1000)
            msg.PutWORD(c.wDelay);
        Process(msg);
        for (const auto& at : c.at) {
            clock.Set(t + at.ms);
            m_pWnd->AnimationRound();
            // In the 450 ms case, 325 ms is 225 ms into the fade after its 100 ms delay, so alpha
            // is half of 90, that is 45. Values above 255 clamp and values below 0 become 0.
            EXPECT_EQ(at.iAlpha, C()->Alpha()) << c.pszCase << " at " << at.ms << " ms";
        }
        // Every case, timed or immediate, must leave no alpha animation behind.
        EXPECT_EQ(nullptr, C()->FindAnimation(AK_ALPHA)) << c.pszCase;
        t += 1000;
    }
}

// ---- wait graphic ----

class WaitGraphic : public DispatchFixture
{
protected:
    CSurfWaitGraphic* Make(int iVariant)
    {
        auto* p = new CSurfWaitGraphic(m_pWnd, 30, CRVRect(0, 0, 80, 80), CRVRect(0, 0, 80, 80), iVariant);
        m_pWnd->AddChildTail(p);
        return p;
    }
    // Animation rounds every 20 ms up to ms.
    void RunTo(long long ms)
    {
        // The loop includes the clock's current time, so each call repeats one round there before
        // stepping on. From 0 to 200 it runs rounds at 0, 20, ..., 200, which gives 10 ticks and
        // 180 degrees.
        for (long long t = clock.Get(); t <= ms; t += 20) {
            clock.Set(t);
            m_pWnd->AnimationRound();
        }
    }
    CSurfTestClock clock;
};

TEST_F(WaitGraphic, Kind15TurnsEighteenDegreesATick)
{
    CSurfWaitGraphic* w = Make(0);
    EXPECT_TRUE(w->IsTimerRunning());
    EXPECT_EQ(20, w->DotDiameter());
    RunTo(200);
    EXPECT_EQ(10, w->Ticks());
    EXPECT_EQ(180, w->Angle());
    RunTo(420);
    EXPECT_EQ(21, w->Ticks());
    // The second run restarts at 200 and adds 11 ticks, up to 420. 21 x 18 = 378 wraps to 18.
    EXPECT_EQ(21 * 18 % 360, w->Angle());
}

TEST_F(WaitGraphic, Kind18WaitsForASpeedAndStopsWhenInvisible)
{
    CSurfWaitGraphic* w = Make(1);
    // Variant 1 has no timer until it is given a speed.
    EXPECT_FALSE(w->IsTimerRunning());
    RunTo(200);
    EXPECT_EQ(0, w->Angle());
    w->SetAttribute(CSurfWaitGraphic::ATTR_SPEED, -30, 0);
    EXPECT_TRUE(w->IsTimerRunning());
    RunTo(260);
    // From 200 to 260 there are three ticks of -30, so the angle wraps to 270.
    EXPECT_EQ(360 - 3 * 30, w->Angle());  // backwards, wrapped
    // Alpha 0 stops the timer and the angle holds. A visible alpha starts it again, and speed 0
    // stops it.
    w->SetAlpha(0);
    EXPECT_FALSE(w->IsTimerRunning());
    const int a = w->Angle();
    RunTo(400);
    EXPECT_EQ(a, w->Angle());
    w->SetAlpha(128);
    EXPECT_TRUE(w->IsTimerRunning());
    w->SetAttribute(CSurfWaitGraphic::ATTR_SPEED, 0, 0);
    EXPECT_FALSE(w->IsTimerRunning());
}

TEST(WaitGraphicDots, TenDotsStepThirtySixDegrees)
{
    struct
    {
        int iAngle, i, n, iWant;
    } const table[] = {{0, 0, 10, 36}, {0, 9, 10, 0}, {18, 0, 10, 54}, {350, 1, 10, 62}, {0, 0, 7, 51}, {0, 6, 7, 357}};
    // The step is 360 / n, truncated, times (i + 1), plus the angle, modulo 360. For 350 and dot 1
    // of 10 that is 422, which wraps to 62. With 7 dots the step is 51, so dot 6 sits at 357, not
    // back at 0.
    for (auto& t : table)
        EXPECT_EQ(t.iWant, CSurfWaitGraphic::DotAngle(t.iAngle, t.i, t.n)) << t.iAngle << " " << t.i << "/" << t.n;
}

TEST(WaitGraphicDots, DotsAreSoftDiscs)
{
    struct
    {
        int d, x, y, iWant;
    } const table[] = {
        {8, 4, 4, 255},
        {8, 4, 6, 255},
        {8, 4, 7, 127},
        {8, 0, 0, 0},
        {8, 4, 0, 0},
        {3, 1, 1, 255},
        {3, 0, 0, 255},
    };
    // An 8-pixel dot expects full alpha at its centre, 127 at (4, 7) on its rim and 0 at its
    // corners. A 3-pixel dot expects 255 even at (0, 0).
    for (auto& t : table)
        EXPECT_EQ(t.iWant, CSurfWaitGraphic::DotAlpha(t.d, t.x, t.y)) << t.d << " " << t.x << "," << t.y;
}

}  // namespace
