#include "stats_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The link's round trip and silence, and one line per video pane: rates and
// the mean decode time over the window from the pane's counters at its
// start, dropped pictures in all.
TEST(StatsOverlay, LinkAndVideoLines)
{
    auto pane = [](int iID, int iKind, int w, int h, uint64_t uBytes, unsigned int uDrawn, unsigned int uDropped,
                    unsigned int uDecoded = 0, uint64_t uDecodeUs = 0) {
        return RVT_VIDEO_FIGURES {iID, iKind, w, h, uBytes, uDrawn, uDropped, uDecoded, uDecodeUs};
    };
    const char* const kFirst = "0.0 fps  frame 0.0 ms (worst 0.0)\nlink in 0 B/s  out 0 B/s";
    struct
    {
        const char* pszHow;
        int iRoundTripUs, iLastMessageMs;
        std::vector<RVT_VIDEO_FIGURES> atStart, atEnd;
        std::string sWantAfterFirst;  // the lines after the first two
    } const cases[] = {
        {"no session", -1, -1, {}, {}, ""},
        {"tcp link", 1300, 1200, {}, {}, "\nlink rtt 1.3 ms  last message 1200 ms ago"},
        {"no round trip", -1, 40, {}, {}, "\nlast message 40 ms ago"},
        // The decode time is the window's own: 30 pictures in 102 ms, 15 in
        // 6.3 ms, whatever the totals before.
        {"two panes", -1, 0, {pane(7, 2, 1920, 1080, 1000, 10, 0, 12, 900000), pane(9, 1, 640, 480, 0, 0, 0, 0, 0)},
            {pane(7, 2, 1920, 1080, 1000 + 500000, 40, 2, 42, 900000 + 102000),
                pane(9, 1, 640, 480, 125000, 15, 0, 15, 6300)},
            "\nlast message 0 ms ago\nvideo 7: H.264 1920x1080  30.0 fps  4.00 Mbit/s  decode 3.4 ms  dropped 2"
            "\nvideo 9: JPEG 640x480  15.0 fps  1.00 Mbit/s  decode 0.42 ms  dropped 0"},
        {"a stream that stalled decodes nothing in the window", -1, -1, {pane(5, 2, 640, 480, 800, 30, 1, 31, 99000)},
            {pane(5, 2, 640, 480, 800, 30, 1, 31, 99000)}, "\nvideo 5: H.264 640x480  0.0 fps  0.00 Mbit/s  dropped 1"},
        {"decode counters that went back", -1, -1, {pane(6, 3, 352, 288, 100, 5, 0, 5, 4000)},
            {pane(6, 3, 352, 288, 200, 6, 0, 1, 9000)}, "\nvideo 6: VP8 352x288  measuring...  dropped 0"},
        {"a pane new in the window, another whose counters went back", -1, -1, {pane(3, 3, 352, 288, 9000, 90, 1)},
            {pane(3, 3, 352, 288, 10, 1, 0), pane(4, 3, 352, 288, 5000, 20, 4)},
            "\nvideo 3: VP8 352x288  measuring...  dropped 0\nvideo 4: VP8 352x288  measuring...  dropped 4"},
    };
    for (const auto& c : cases) {
        CStatsOverlay stats;
        CStatsOverlay::SAMPLE sample;
        sample.iRoundTripUs = c.iRoundTripUs;
        sample.iLastMessageMs = c.iLastMessageMs;
        sample.video = c.atStart;
        stats.Sample(5000, sample);
        sample.video = c.atEnd;
        stats.Sample(6000, sample);
        EXPECT_EQ(kFirst + c.sWantAfterFirst, stats.Text()) << c.pszHow;
    }
}
