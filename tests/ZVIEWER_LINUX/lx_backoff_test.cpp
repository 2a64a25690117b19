#include "lx_backoff.h"

#include <gtest/gtest.h>

#include <limits>

TEST(LxBackoff, DoublesToThirtySecondsWithAFifthOfJitter)
{
    struct
    {
        int iAttempt;
        double dJitter;
        int iWantMs;
    } const cases[] = {
        {0, 0.0, 1000},
        {1, 0.0, 2000},
        {2, 0.0, 4000},
        {4, 0.0, 16000},
        {5, 0.0, 30000},        // 32 s is past the ceiling
        {1000000, 0.0, 30000},  // no overflow however long the controller stays away
        {0, 1.0, 1200},
        {0, -1.0, 800},
        {5, 1.0, 30000},  // the ceiling holds with the jitter too
        {5, -1.0, 24000},
        {3, 7.0, 9600},  // clamped to a fifth
        {3, -7.0, 6400},
        {3, std::numeric_limits<double>::quiet_NaN(), 6400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.iWantMs, LxReconnectDelayMs(c.iAttempt, c.dJitter)) << c.iAttempt << " " << c.dJitter;
}
