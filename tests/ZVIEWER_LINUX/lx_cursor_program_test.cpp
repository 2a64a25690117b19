// The focus cursor and the wait ring in the zviewer program's headless
// screenshots, the simulated controller on loopback running a script: the
// cursor glides from one surface of a page to another (a shot on its way and
// one at rest), and of two rings the one that turns differs between two
// shots while the one waiting for a speed stands still.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "controller_sim.h"
#include "headless_options.h"
#include "png_read.h"
#include "program_run.h"
#include "scoped_temp_dir.h"
#include "sim_script.h"
#include "tsan_skip.h"

namespace {

const unsigned int kRoot = 0x101418;
const CRVRect kFrom(80, 220, 200, 120);  // surface 21
const CRVRect kTo(740, 220, 200, 120);   // surface 22
const int kRow = 280;                    // through the middle of both

// Two grey surfaces; the cursor shows itself (alpha 255, fill alpha 111,
// fill 0x6464FF, blue halo) and settles on 21 in its short glide of 20145.
// The screenshot's wait starts when the page stands, 150 ms after it was
// built; at 400 ms a step 32 of 20122 sends the cursor to 22 over the long
// default time (header flags 0x50000: 900 ms, easing out). The page comes
// only once the program's main window answers an echo (20155), and half a
// second later, when its first frame is drawn: a page that had to wait for
// them would be built late, and its glides bent into one.
const char kCursorScript[] = R"(wait 20000
20155 0 i:7 i:0
wait 20155
sleep 500
20117 0 i:0 cb:0x101418 cb:0x101418 b:0
20114 1 i:0 i:21 i:0x0FF00001 sr:80,220,200,120 sr:80,220,200,120 i:0 cb:0x303030 cb:0x303030 b:0 i:0 i:22 i:0x0FF00001 sr:740,220,200,120 sr:740,220,200,120 i:0 cb:0x303030 cb:0x303030 b:0
20147 0 b:255 b:111 cb:0x6464FF cb:0x0000FF
20145 0 i:21 b:0 b:0 b:0 b:0
sleep 400
20122 0 i:0 i:0x50000 i:1 i:32 i:0 i:0 i:22 r:0,0,0,0 i:0 i:0
)";

// Ring 30 (kind 15) turns from the start, slowed to 2 degrees a tick so that
// shots a second apart are far from a whole turn apart; ring 31 (kind 18,
// which always has its look: colour, 10 dots from alpha 0 to 255, 30 pixels
// across) waits for a speed that never comes.
const CRVRect kTurning(200, 200, 120, 120);
const CRVRect kWaiting(700, 200, 120, 120);
const char kRingScript[] = R"(wait 20000
20117 0 i:0 cb:0x101418 cb:0x101418 b:0
20114 1 i:0 i:30 i:0x0FF0000F sr:200,200,120,120 sr:200,200,120,120 i:0 i:0 i:31 i:0x0FF00012 sr:700,200,120,120 sr:700,200,120,120 i:0 cb:0x6464FF b:10 b:0 b:255 b:30
20120 0 i:30 i:0x10000 i:2 i:0
)";

// The cursor's light on the probe row: its first and last lit pixel, -1
// when nothing is lit. The glow adds its light to what lies below, and
// nothing unlit there (the root, the grey surfaces) is brighter than
// 0x303030: a pixel well above that in all three channels together is lit,
// whatever order the controller gave the colours in.
struct LIT_SPAN
{
    int iLeft = -1;
    int iRight = -1;
    int Centre() const { return (iLeft + iRight) / 2; }
};

int Brightness(unsigned int c) { return (int)(c >> 16 & 0xFF) + (int)(c >> 8 & 0xFF) + (int)(c & 0xFF); }

LIT_SPAN FindCursor(const PNG_RGB& png)
{
    LIT_SPAN span;
    for (int x = 0; x < png.iWidth; x++) {
        if (Brightness(png.At(x, kRow)) < 3 * 0x30 + 60)
            continue;
        if (span.iLeft < 0)
            span.iLeft = x;
        span.iRight = x;
    }
    return span;
}

bool Inside(const CRVRect& rc, int x, int y)
{
    return x >= rc.x && x < rc.x + rc.width && y >= rc.y && y < rc.y + rc.height;
}

class CursorProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.ok());
        struct stat st;
        if (stat(ZviewerProgram().c_str(), &st) != 0)
            GTEST_SKIP() << "zviewer is not built: " << ZviewerProgram();
    }

    // The program's screenshot iWaitMs after the page stood, the controller
    // running the script meanwhile; false when any of it failed.
    bool Shot(const char* pszScript, int iWaitMs, const char* pszName, PNG_RGB* pPng)
    {
        CSimScript script;
        EXPECT_EQ(1, script.Parse(pszScript)) << script.Error();
        CControllerSim sim;
        sim.SetPassword("pw");
        if (!sim.Start(0))
            return false;
        CProgramRun run;
        const std::string shot = m_dir / pszName;
        EXPECT_TRUE(run.Start(m_dir,
            {"--connect", "127.0.0.1:" + std::to_string(sim.Port()), "--password", "pw", "--headless", "--screenshot",
                shot, "--wait-ms", std::to_string(iWaitMs)}));
        EXPECT_EQ(1, sim.WaitConnected(15000));
        std::string sError;
        EXPECT_EQ(1, sim.RunScript(script, &sError)) << sError;
        const RUN_RESULT r = run.Wait();
        sim.Stop();
        EXPECT_EQ(0, r.iExit) << r.sErr;
        const ::testing::AssertionResult read = ReadScreenshot(shot, pPng);
        EXPECT_TRUE(read);
        return r.iExit == 0 && read;
    }
    ScopedTempDir m_dir;
};

TEST_F(CursorProgram, GlidesBetweenTwoSurfaces)
{
    ZV_SKIP_UNDER_TSAN("the first screenshot is timed to the middle of the glide, which a slowed run misses");
    const int iFrom = kFrom.x + kFrom.width / 2, iTo = kTo.x + kTo.width / 2;

    // 400 ms into the glide (650 ms after the page stood): well away from
    // both ends, as its centre is more than ten pixels from either the
    // whole way from 7 ms to 789 ms in.
    PNG_RGB png;
    ASSERT_TRUE(Shot(kCursorScript, 650, "mid.png", &png));
    const LIT_SPAN mid = FindCursor(png);
    ASSERT_GE(mid.iLeft, 0) << "no cursor on the screen";
    EXPECT_GT(mid.Centre(), iFrom + 10) << mid.iLeft << ".." << mid.iRight;
    EXPECT_LT(mid.Centre(), iTo - 10) << mid.iLeft << ".." << mid.iRight;
    EXPECT_LT(mid.iRight - mid.iLeft, kFrom.width) << "the glide keeps the size";

    // At rest on 22, and nothing left on 21.
    ASSERT_TRUE(Shot(kCursorScript, 2000, "rest.png", &png));
    const LIT_SPAN rest = FindCursor(png);
    ASSERT_GE(rest.iLeft, 0) << "no cursor on the screen";
    EXPECT_NEAR(iTo, rest.Centre(), 2) << rest.iLeft << ".." << rest.iRight;
    EXPECT_GE(rest.iLeft, kTo.x);
    EXPECT_LT(rest.iRight, kTo.x + kTo.width);
    EXPECT_EQ(0x303030u, png.At(iFrom, kRow));
}

TEST_F(CursorProgram, OnlyTheTurningRingChangesBetweenTwoShots)
{
    PNG_RGB early, late;
    ASSERT_TRUE(Shot(kRingScript, 300, "early.png", &early));
    ASSERT_TRUE(Shot(kRingScript, 1300, "late.png", &late));
    int nTurned = 0, nOutside = 0, nTurningDrawn = 0, nWaitingDrawn = 0;
    for (int y = 0; y < early.iHeight; y++) {
        for (int x = 0; x < early.iWidth; x++) {
            const unsigned int a = early.At(x, y), b = late.At(x, y);
            nTurningDrawn += Inside(kTurning, x, y) && a != kRoot;
            nWaitingDrawn += Inside(kWaiting, x, y) && a != kRoot;
            if (a == b)
                continue;
            if (Inside(kTurning, x, y))
                nTurned++;
            else if (nOutside++ < 5)
                ADD_FAILURE() << "differs outside the turning ring at (" << x << ", " << y << "): " << std::hex << a
                              << " then " << b;
        }
    }
    EXPECT_GT(nTurningDrawn, 100) << "the turning ring draws no dots";
    EXPECT_GT(nWaitingDrawn, 100) << "the waiting ring draws no dots";
    EXPECT_GT(nTurned, 100) << "the ring did not turn";
    EXPECT_EQ(0, nOutside);
}

}  // namespace
