// Redraw requests, drawing the tree, and the garbage that only the drawing
// thread releases.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "mainwnd.h"
#include "rvtick.h"

namespace {

// Builds a rectangle from x, y, width and height, shortening the many positions below.
CRVRect R(int x, int y, int w, int h) { return CRVRect(x, y, w, h); }

// Both are globals because the surfaces are deleted inside the window, where the test cannot
// watch: g_iDeleted counts destructor runs of CTrackedSurf, and g_deleter keeps the thread of the
// latest one.
std::atomic<int> g_iDeleted {0};
pthread_t g_deleter;

// A 10 by 10 surface whose destructor reports its own deletion, so tests can tell when, and on
// which thread, a surface is really freed.
class CTrackedSurf : public CSurf
{
public:
    CTrackedSurf(CSurf* pParent, int iID) : CSurf(pParent, iID, R(0, 0, 10, 10), R(0, 0, 10, 10)) {}
    ~CTrackedSurf() override
    {
        g_deleter = pthread_self();
        g_iDeleted++;
    }
};

class MainWndRender : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The counter is global and outlives each test, so it is zeroed before the window of the
        // next test is built.
        g_iDeleted = 0;
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 800, 600, 1));
    }
    void TearDown() override
    {
        wnd.reset();
        EngineFixture::TearDown();
    }
    std::unique_ptr<CMainWnd> wnd;
};

// Validation reaches the view only while SS_NEEDS_REDRAW is set, and doing so clears the bit; a
// second call with the bit clear stays at one call.
TEST_F(MainWndRender, ValidateAsksTheViewOnlyWhenARedrawIsDue)
{
    RVT_MATRIX_CONFIG config;
    wnd->ValidateScreen(&config);
    EXPECT_EQ(g_GLDelegateHooks.iValidateCalls, 0);
    wnd->SetStateBits(CSurf::SS_NEEDS_REDRAW);
    wnd->ValidateScreen(&config);
    EXPECT_EQ(g_GLDelegateHooks.iValidateCalls, 1);
    EXPECT_FALSE(wnd->StateFlags() & CSurf::SS_NEEDS_REDRAW);
    wnd->ValidateScreen(&config);
    EXPECT_EQ(g_GLDelegateHooks.iValidateCalls, 1);
}

TEST_F(MainWndRender, TreeChangeIsRedrawnAgainHalfASecondLater)
{
    // The short sleep lets the animation thread come up before the clock starts, so its start-up
    // time is not counted as delay.
    wnd->StartAnimationHandler();
    Sleep(50);
    uint32_t start = RVGetTickCount();
    wnd->SetTreeChanged();
    uint32_t firstAt = 0, secondAt = 0;
    // Polls every 2 ms for up to 2 s and keeps the elapsed time at which the first and the second
    // validation appear.
    while (RVTickSince(start) < 2000 && !secondAt) {
        int n = g_GLDelegateHooks.iValidateCalls;
        if (n >= 1 && !firstAt)
            firstAt = RVTickSince(start);
        if (n >= 2)
            secondAt = RVTickSince(start);
        Sleep(2);
    }
    // At once for the change itself, then once more after 500 ms of quiet.
    EXPECT_LT(firstAt, 200u);
    // The window from 495 to 900 ms leaves slack for thread scheduling around the 500 ms wait.
    EXPECT_GE(secondAt, 495u);
    EXPECT_LT(secondAt, 900u);
    // Another 300 ms with no third validation shows the deferred redraw fires once and then clears
    // its bit.
    Sleep(300);
    EXPECT_EQ(g_GLDelegateHooks.iValidateCalls, 2);
    EXPECT_FALSE(wnd->StateFlags() & CSurf::SS_DEFERRED_REDRAW);
}

TEST_F(MainWndRender, SurfacesAreDeletedOnlyByTheDrawingThread)
{
    CSurf* page = new CTrackedSurf(wnd.get(), 1);
    CSurf* child = new CTrackedSurf(page, 2);
    page->AddChildTail(child);
    wnd->AddChildTail(page);
    // A 10 s delay keeps the timer from firing during the test; it exists only to show that
    // garbage preparation removes it.
    wnd->SetDelayCallback(child, 10000, 0);
    ASSERT_TRUE(wnd->HasTimers());

    wnd->TreeLock()->RVLock();
    // Only the page is queued, so the count is 1, yet two deletions follow later because the child
    // goes with it.
    wnd->AddToGarbage(wnd->RemoveSubSurf(1));
    wnd->TreeLock()->RVUnlock();
    EXPECT_EQ(g_iDeleted, 0);
    EXPECT_EQ(wnd->GarbageSurfaces(), 1);
    EXPECT_FALSE(wnd->HasTimers());  // prepared: its timers are gone

    std::thread drawing([this] { wnd->RenderScreen(); });
    // The handle is read before join, while the thread still exists, to compare it with the thread
    // that ran the destructors.
    pthread_t drawer = drawing.native_handle();
    drawing.join();
    EXPECT_EQ(g_iDeleted, 2);
    EXPECT_TRUE(pthread_equal(g_deleter, drawer));
    EXPECT_EQ(wnd->GarbageSurfaces(), 0);
}

TEST_F(MainWndRender, ClearingASurfaceDefersEveryChild)
{
    CSurf* page = new CSurf(wnd.get(), 1, R(0, 0, 10, 10), R(0, 0, 10, 10));
    wnd->AddChildTail(page);
    for (int i = 0; i < 300; i++)  // more than a frame's worth
        page->AddChildTail(new CTrackedSurf(page, 10 + i));
    // Clearing the page queues each of the 300 children separately instead of deleting them, and
    // the null pointer that follows adds nothing.
    page->DeleteAllSubSurf();
    wnd->AddToGarbage((CSurf*)nullptr);  // refused
    EXPECT_EQ(page->FirstChild(), nullptr);
    EXPECT_EQ(g_iDeleted, 0);
    EXPECT_EQ(wnd->GarbageSurfaces(), 300);
    // CleanupGarbage here runs on the test thread and frees all 300 at once.
    wnd->CleanupGarbage();
    EXPECT_EQ(g_iDeleted, 300);
}

TEST_F(MainWndRender, RootColourZeroKeepsTheLastClearColour)
{
    // Colour 0 on the root leaves the clear colour as it was: 0 at first, then 0x123456 once that
    // was set.
    wnd->RenderScreen();
    EXPECT_EQ(wnd->ClearColor(), 0u);
    wnd->SetColor(ORIENT_0, 0x123456);
    wnd->RenderScreen();
    EXPECT_EQ(wnd->ClearColor(), 0x123456u);
    wnd->SetColor(ORIENT_0, 0);
    wnd->RenderScreen();
    EXPECT_EQ(wnd->ClearColor(), 0x123456u);
}

TEST_F(MainWndRender, ChildrenAreDrawnWithTheRootsAlpha)
{
    std::vector<RENDER_CALL> log;
    CRecordingSurf::AddTo(wnd.get(), 1, R(10, 20, 100, 100), &log);
    // At x = 900 this child lies right of the 800-pixel screen and is never drawn, so the log
    // holds only surface 1.
    CRecordingSurf::AddTo(wnd.get(), 2, R(900, 0, 10, 10), &log);  // off the screen
    wnd->SetAlpha(200);
    wnd->RenderScreen();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].iID, 1);
    EXPECT_EQ(log[0].iAlpha, 200);
    EXPECT_EQ(log[0].iOffsetX, 10);
    EXPECT_EQ(log[0].iOffsetY, 20);
}

// The matrix is read column-major: pixel (x, y) maps to (m0 x + m4 y + m12, m1 x + m5 y + m13)
// over w = m3 x + m7 y + m15, and (800, 600) must land at (1, -1), the bottom-right corner, so
// pixel y grows downward.
TEST_F(MainWndRender, CameraPutsPixelsOnTheScreen)
{
    // The combined matrix takes pixel (800, 600) to the bottom-right corner.
    const float* m = wnd->CombinedMatrix();
    float x = m[0] * 800 + m[4] * 600 + m[12];
    float y = m[1] * 800 + m[5] * 600 + m[13];
    float w = m[3] * 800 + m[7] * 600 + m[15];
    EXPECT_NEAR(x / w, 1.0f, 0.01f);
    EXPECT_NEAR(y / w, -1.0f, 0.01f);
}

}  // namespace
