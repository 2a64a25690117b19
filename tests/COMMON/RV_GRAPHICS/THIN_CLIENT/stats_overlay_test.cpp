#include "stats_overlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Frames of iDrawUs each, evenly over a window from uStart, then a sample at
// the window's end with the byte counters given.
struct WINDOW
{
    unsigned int uLengthMs;
    int iFrames;
    unsigned int uDrawUs;
    unsigned int uWorstUs;  // one frame takes this long instead (0: none)
    uint64_t uIn, uOut;     // the counters at the window's end
    const char* pszWant;
};

TEST(StatsOverlay, FiguresOfTheLastWindow)
{
    const WINDOW windows[] = {
        {1000, 60, 4000, 9100, 12400, 300, "60.0 fps  frame 4.1 ms (worst 9.1)\nlink in 12.4 KB/s  out 300 B/s"},
        {2000, 3, 2000, 0, 12400 + 6200000, 300, "1.5 fps  frame 2.0 ms (worst 2.0)\nlink in 3.10 MB/s  out 0 B/s"},
        {500, 10, 1000, 0, 0, 0, nullptr},  // too short: the last figures stay
        // ... and its frames count in the next window, 1.5 s in all. The
        // counters went back meanwhile (a new session): they count from zero.
        {1000, 0, 0, 0, 999, 5, "6.7 fps  frame 1.0 ms (worst 1.0)\nlink in 666 B/s  out 3 B/s"},
        {1000, 0, 0, 0, 999, 5, "0.0 fps  frame 0.0 ms (worst 0.0)\nlink in 0 B/s  out 0 B/s"},
    };
    for (unsigned int uStart : {1000u, 0xFFFFFC00u}) {  // the second run crosses the tick clock's wrap
        CStatsOverlay stats;
        EXPECT_EQ("measuring...", stats.Text());
        stats.Sample(uStart, 0, 0);
        EXPECT_EQ("measuring...", stats.Text());
        unsigned int uNow = uStart;
        std::string sLast = stats.Text();
        for (const WINDOW& w : windows) {
            for (int i = 0; i < w.iFrames; ++i)
                stats.OnFrame(uNow, i == 0 && w.uWorstUs ? w.uWorstUs : w.uDrawUs);
            uNow += w.uLengthMs;
            stats.Sample(uNow, w.uIn, w.uOut);
            if (w.pszWant)
                sLast = w.pszWant;
            EXPECT_EQ(sLast, stats.Text()) << "window of " << w.uLengthMs << " ms from " << uStart;
        }
    }
}

}  // namespace
