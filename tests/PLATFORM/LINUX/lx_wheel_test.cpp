// Wheel notches and touchpad fractions to scroll steps in canvas pixels.
#include "lx_wheel.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

namespace {

// One input event, followed by the step the wheel must return for it.
struct EVENT
{
    float x, y;
    int bFlipped;
    int dx, dy, bSmooth;  // expected
};

struct WHEEL_CASE
{
    const char* name;
    // The events run through one CLxWheel in order, because touchpad fractions carry over between
    // steps.
    std::vector<EVENT> events;  // in order, through one wheel
};

TEST(LxWheel, NotchesAndFractionsBecomePixels)
{
    // A notch is 48 pixels. Upward gives a positive dy and rightward a negative dx, and flipping
    // inverts both. Fractions accumulate: the first two -0.01 steps report 0 and the third reports
    // -1, and -0.5 then gives -24. A change of direction drops the remainder. NaN or infinity
    // scroll nothing, and huge values are capped at 1000000.
    const WHEEL_CASE cases[] = {
        {"a notch away shows what lies above", {{0, 1, 0, 0, 48, 0}}},
        {"a notch towards the user", {{0, -1, 0, 0, -48, 0}}},
        {"two notches at once", {{0, -2, 0, 0, -96, 0}}},
        {"right shows what lies right", {{1, 0, 0, -48, 0, 0}}},
        {"flipped (natural) scrolling", {{0, 1, 1, 0, -48, 0}, {-1, 0, 1, -48, 0, 0}}},
        {"touchpad fractions add up",
            {{0, -0.01f, 0, 0, 0, 1}, {0, -0.01f, 0, 0, -0, 1}, {0, -0.01f, 0, 0, -1, 1}, {0, -0.5f, 0, 0, -24, 1}}},
        {"a turn drops the rest", {{0, 0.02f, 0, 0, 0, 1}, {0, -0.02f, 0, 0, 0, 1}, {0, -0.01f, 0, 0, -1, 1}}},
        {"both axes", {{0.5f, 0.25f, 0, -24, 12, 1}}},
        {"broken values scroll nothing", {{NAN, INFINITY, 0, 0, 0, 0}}},
        {"huge values are bounded", {{0, 1e30f, 0, 0, 1000000, 0}}},
    };
    for (const WHEEL_CASE& c : cases) {
        // Each case gets a fresh wheel, so no remainder leaks from one case into the next.
        CLxWheel wheel;
        int i = 0;
        for (const EVENT& e : c.events) {
            const LX_WHEEL_STEP s = wheel.Step(e.x, e.y, e.bFlipped);
            EXPECT_EQ(s.dx, e.dx) << c.name << " #" << i;
            EXPECT_EQ(s.dy, e.dy) << c.name << " #" << i;
            EXPECT_EQ(s.bSmooth, e.bSmooth) << c.name << " #" << i;
            i++;
        }
    }
}

}  // namespace
