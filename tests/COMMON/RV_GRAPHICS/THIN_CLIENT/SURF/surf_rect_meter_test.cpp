// CSurfRect as a level meter: its timer, and each step's animation of the
// width to the level's share of the parent (which level, clamping, grow and
// shrink times, the orientation, a meter without a height of its own).
#include <gtest/gtest.h>

#include <memory>

#include "mainwnd.h"
#include "surf_animation.h"
#include "surf_rect.h"

namespace {

CRVRect R(int x, int y, int w, int h) { return CRVRect(x, y, w, h); }

// Each case sets the levels that the installed callback hands out. SetUp resets them to
// value-initialised, so a test that sets none reads zeros.
RVT_AUDIO_LEVELS g_levels;
// This is installed as CSurfRect::g_pfnAudioLevels in SetUp. A meter asks through it on each timer
// step and receives a copy of g_levels.
void Levels(RVT_AUDIO_LEVELS* p) { *p = g_levels; }

class SurfRectMeter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both globals are saved here and restored in TearDown, so these tests run without GL in
        // orientation 0 and leave nothing changed for later tests.
        m_bRenderGL = CSurf::g_bRenderGL;
        CSurf::g_bRenderGL = 0;
        m_eOrient = CMainWnd::m_eOrientation;
        CMainWnd::m_eOrientation = ORIENT_0;
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 600, 800, 1));
        // The parent is 200 x 20 in orientation 0 and 100 x 30 in orientation 1. These are the
        // widths a meter's share is taken of, so level 50 gives 100 or 50.
        parent = new CSurf(wnd.get(), 2, R(10, 10, 200, 20), R(10, 10, 100, 30));
        wnd->AddChildTail(parent);
        g_levels = RVT_AUDIO_LEVELS();
        CSurfRect::g_pfnAudioLevels = Levels;
    }
    void TearDown() override
    {
        // The callback is cleared before the window, which owns the parent and the meters, is
        // destroyed. The globals are restored last.
        CSurfRect::g_pfnAudioLevels = nullptr;
        wnd.reset();
        CMainWnd::m_eOrientation = m_eOrient;
        CSurf::g_bRenderGL = m_bRenderGL;
    }
    CSurfRect* Meter(int iAttribs, CRVRect rc)
    {
        // Every meter has ID 3 and the same rectangle in both orientations. Tests remove it by
        // that ID, so only one exists at a time.
        CSurfRect* m = new CSurfRect(parent, 3, rc, rc, 0x00FF00);
        parent->AddChildTail(m);
        // The attributes are set once the meter is in the tree. The tests then look for its timer
        // through the window.
        m->Attribs(iAttribs);
        return m;
    }
    // The position animation a step started; null when none.
    static CSurfAnimationPosition* Step(CSurfRect* m)
    {
        // One timer tick. The static_cast relies on the AK_POSITION animation being a
        // CSurfAnimationPosition.
        m->ExecuteTimer();
        return static_cast<CSurfAnimationPosition*>(m->FindAnimation(AK_POSITION));
    }

    std::unique_ptr<CMainWnd> wnd;
    CSurf* parent = nullptr;
    int m_bRenderGL = 0;
    ORIENT m_eOrient = ORIENT_0;
};

TEST_F(SurfRectMeter, MeterAttributeRunsTheTimerUntilTheMeterGoes)
{
    CSurfRect* plain = Meter(0, R(0, 0, 10, 20));
    EXPECT_FALSE(wnd->HasTimers());
    plain->Attribs(CSurfRect::SA_LEVEL_METER);
    EXPECT_TRUE(wnd->HasTimers());
    // Clearing the attribute on a plain surface removes its timer again. Only meters keep one.
    plain->Attribs(0);
    EXPECT_FALSE(wnd->HasTimers());

    Meter(CSurfRect::SA_PROGRESS_METER, R(0, 0, 10, 20));
    EXPECT_TRUE(wnd->HasTimers());
    delete parent->RemoveSubSurf(plain);
    // Removing the plain surface, found by pointer, leaves the progress meter's timer running. The
    // window's timer only goes with the last meter.
    EXPECT_TRUE(wnd->HasTimers());
    delete parent->RemoveSubSurf(3);  // the progress meter
    EXPECT_FALSE(wnd->HasTimers());
}

TEST_F(SurfRectMeter, EachStepAnimatesTheWidthToTheLevelsShare)
{
    struct CASE
    {
        const char* name;
        int iAttribs;
        RVT_AUDIO_LEVELS levels;
        CRVRect current;
        int iExpectedWidth;  // -1: no animation
        unsigned int uExpectedMS;
    } cases[] = {
        {"silent", CSurfRect::SA_LEVEL_METER, {0, 0, 50, 50, 50}, R(0, 0, 10, 20), -1, 0},
        {"grows fast", CSurfRect::SA_LEVEL_METER, {1, 0, 50, 0, 0}, R(0, 0, 10, 20), 100, 50},
        {"already there", CSurfRect::SA_LEVEL_METER, {1, 0, 50, 0, 0}, R(0, 0, 100, 20), -1, 0},
        {"falls back slowly", CSurfRect::SA_LEVEL_METER, {1, 0, 20, 0, 0}, R(0, 0, 100, 20), 40, 125},
        {"recording wins", CSurfRect::SA_LEVEL_METER, {1, 1, 10, 80, 0}, R(0, 0, 10, 20), 160, 50},
        {"recording alone", CSurfRect::SA_LEVEL_METER, {0, 1, 0, 30, 0}, R(0, 0, 100, 20), 60, 125},
        {"clamped high", CSurfRect::SA_LEVEL_METER, {1, 0, 250, 0, 0}, R(0, 0, 10, 20), 200, 50},
        {"clamped low", CSurfRect::SA_LEVEL_METER, {1, 0, -5, 0, 0}, R(0, 0, 10, 20), 0, 125},
        {"progress", CSurfRect::SA_PROGRESS_METER, {1, 0, 90, 0, 25}, R(0, 0, 10, 20), 50, 50},
        {"progress falls", CSurfRect::SA_PROGRESS_METER, {1, 0, 90, 0, 25}, R(0, 0, 100, 20), 50, 50},
    };
    // Width is the level's percentage of the parent's 200 pixels, clamped to 0..100. For example,
    // 50 gives 100 and 80 gives 160, with 50 ms to grow and 125 ms to shrink. A progress meter
    // takes the fifth value (25 gives 50) and always uses 50 ms.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CSurfRect* m = Meter(c.iAttribs, c.current);
        g_levels = c.levels;
        CSurfAnimationPosition* a = Step(m);
        if (c.iExpectedWidth < 0) {
            EXPECT_EQ(a, nullptr);
        } else {
            ASSERT_NE(a, nullptr);
            // The end rectangle keeps the current x, y and height. Only the width is animated.
            CRVRect end = c.current;
            end.width = c.iExpectedWidth;
            EXPECT_EQ(a->EndRect(), end);
            EXPECT_EQ(a->Duration(), c.uExpectedMS);
            EXPECT_EQ(a->Orientation(), ORIENT_0);
        }
        // The meter is deleted so the next case's ID 3 is unique and none of its animations carry
        // over.
        delete parent->RemoveSubSurf(3);
    }
}

TEST_F(SurfRectMeter, MeterFollowsTheCurrentOrientationsParent)
{
    CSurfRect* m = Meter(CSurfRect::SA_LEVEL_METER, R(0, 0, 10, 20));
    // The orientation changes after the meter is made. The step must measure against the
    // orientation 1 parent, which is 100 wide.
    CMainWnd::m_eOrientation = ORIENT_1;
    g_levels = {1, 0, 50, 0, 0};
    CSurfAnimationPosition* a = Step(m);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Orientation(), ORIENT_1);
    EXPECT_EQ(a->EndRect(), R(0, 0, 50, 20));  // half of 100
}

TEST_F(SurfRectMeter, MeterWithoutHeightIsAnInsetPillInItsParent)
{
    CSurfRect* m = Meter(CSurfRect::SA_LEVEL_METER, R(0, 0, 0, 0));
    g_levels = {1, 0, 50, 0, 0};
    CSurfAnimationPosition* a = Step(m);
    ASSERT_NE(a, nullptr);
    // A 0 x 0 meter is inset by one pixel in its 200 x 20 parent. Half of 198 is 99, the height is
    // 18, and the radius becomes half the height, 9.
    EXPECT_EQ(a->EndRect(), R(1, 1, 99, 18));  // half of 200 - 2, 20 - 2 high
    EXPECT_EQ(m->Radius(), 9);
}

TEST_F(SurfRectMeter, WithoutAudioLevelsTheMeterStays)
{
    // With no callback installed, a step finds no levels and starts no animation.
    CSurfRect::g_pfnAudioLevels = nullptr;
    CSurfRect* m = Meter(CSurfRect::SA_LEVEL_METER, R(0, 0, 10, 20));
    EXPECT_EQ(Step(m), nullptr);
}

}  // namespace
