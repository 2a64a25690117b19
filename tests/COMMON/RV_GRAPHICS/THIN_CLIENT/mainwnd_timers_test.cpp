// The animation thread's services: delay timers, posted procedures, the
// pending-animation flag, and the text-limit groups.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <memory>

#include "engine_fixture.h"
#include "mainwnd.h"
#include "rvtick.h"

namespace {

// Counts each timer firing. With bRestartOnce set, the first firing cancels its own timer and
// re-arms it as a 30 ms one-shot, so exactly one more firing follows.
class CTimerSurf : public CSurf
{
public:
    explicit CTimerSurf(CSurf* pParent) : CSurf(pParent, 3, CRVRect(), CRVRect()) {}
    void ExecuteTimer() override
    {
        iFired++;
        if (bRestartOnce) {
            // Cancelling and re-arming from inside the callback.
            bRestartOnce = 0;
            g_pMainWindow->CancelDelayCallback(this);
            g_pMainWindow->SetDelayCallback(this, 30, 0);
        }
    }
    // Atomic because the test thread polls it while ExecuteTimer increments it.
    std::atomic<int> iFired {0};
    int bRestartOnce = 0;
};

class CCountingProc : public CMainThreadProc
{
public:
    void DoProc() override
    {
        // Recorded so the test can check that DoProc ran on a thread other than the test's.
        thread = pthread_self();
        iRuns++;
    }
    std::atomic<int> iRuns {0};
    pthread_t thread;
};

class MainWndTimers : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 800, 600, 1));
        // The fixture never deletes s; it hands it to the window as a child.
        s = new CTimerSurf(wnd.get());
        wnd->AddChildTail(s);
    }
    void TearDown() override
    {
        // Reverse of SetUp's order: the window goes before the engine fixture tears down.
        wnd.reset();
        EngineFixture::TearDown();
    }
    // Waits until f() holds, at most ms.
    template <typename F>
    bool WaitFor(F f, unsigned int ms = 2000)
    {
        uint32_t start = RVGetTickCount();
        while (!f() && RVTickSince(start) < ms)
            Sleep(5);
        // f() is checked once more after the loop, so a condition met right at the deadline still
        // counts as met.
        return f();
    }
    std::unique_ptr<CMainWnd> wnd;
    CTimerSurf* s = nullptr;
};

TEST_F(MainWndTimers, OneShotFiresOnceRepeatingUntilCancelled)
{
    wnd->StartAnimationHandler();
    wnd->SetDelayCallback(s, 40, 0);
    EXPECT_TRUE(WaitFor([&] { return s->iFired == 1; }));
    // Once the one-shot has fired, its timer is gone; the 100 ms sleep then shows there is no
    // second firing.
    EXPECT_TRUE(WaitFor([&] { return !wnd->HasTimers(); }));
    Sleep(100);
    EXPECT_EQ(s->iFired, 1);

    s->iFired = 0;
    wnd->SetDelayCallback(s, 30, 1);
    EXPECT_TRUE(WaitFor([&] { return s->iFired >= 3; }));
    // Cancelling takes effect at once: HasTimers is false straight away, and the count holds over
    // the next 100 ms.
    wnd->CancelDelayCallback(s);
    EXPECT_FALSE(wnd->HasTimers());
    int n = s->iFired;
    Sleep(100);
    EXPECT_EQ(s->iFired, n);
}

TEST_F(MainWndTimers, CallbackMayCancelAndRearmItsOwnTimer)
{
    s->bRestartOnce = 1;
    wnd->StartAnimationHandler();
    wnd->SetDelayCallback(s, 20, 1);
    // Trace: the first firing at 20 ms swaps the repeating timer for a 30 ms one-shot; the second
    // firing leaves no timers, so the count stops at 2.
    EXPECT_TRUE(WaitFor([&] { return s->iFired == 2; }));
    EXPECT_TRUE(WaitFor([&] { return !wnd->HasTimers(); }));
    Sleep(100);
    EXPECT_EQ(s->iFired, 2);
}

TEST_F(MainWndTimers, PostedProceduresRunOnTheAnimationThread)
{
    CCountingProc procs[9];
    // The queue is filled before the handler starts, so all eight wait together.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(wnd->PostProc(&procs[i]), 1);
    EXPECT_EQ(wnd->PostProc(&procs[8]), 0);  // eight are waiting already

    wnd->StartAnimationHandler();
    wnd->WaitProc(2000);
    EXPECT_TRUE(WaitFor([&] { return procs[7].iRuns == 1; }));
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(procs[i].iRuns, 1) << i;
        EXPECT_FALSE(pthread_equal(procs[i].thread, pthread_self()));
    }
    EXPECT_EQ(procs[8].iRuns, 0);
    EXPECT_EQ(wnd->PostProc(&procs[8]), 1);
    EXPECT_TRUE(WaitFor([&] { return procs[8].iRuns == 1; }));

    wnd->StopAnimationHandler();
    // Posted while the handler is stopped, it stays queued until ClearPendingProcs drops it; iRuns
    // keeps the 1 from its earlier run.
    wnd->PostProc(&procs[0]);
    wnd->ClearPendingProcs();
    wnd->StartAnimationHandler();
    Sleep(100);
    EXPECT_EQ(procs[0].iRuns, 1);  // cleared before it could run
}

TEST_F(MainWndTimers, PendingAnimationFlag)
{
    EXPECT_FALSE(wnd->IsPendingAnimation());
    wnd->SetPendingAnimation();
    EXPECT_TRUE(wnd->IsPendingAnimation());
    wnd->ClearPendingAnimation();
    EXPECT_FALSE(wnd->IsPendingAnimation());
}

TEST_F(MainWndTimers, TextLimitGroupsKeepUpTo32Members)
{
    CSurfText* fake = reinterpret_cast<CSurfText*>(s);  // stored, never used here
    wnd->BeginTextLimitGroup(0x20000);
    // Forty adds against a limit of 32 show that the extra members are dropped.
    for (int i = 0; i < 40; i++)
        wnd->AddTextGroup(0x20000, fake);
    ASSERT_NE(wnd->GetTextGroup(0x20000), nullptr);
    EXPECT_EQ(wnd->GetTextGroup(0x20000)->iCount, 32);
    // Key 0x10000 has a group that was never begun here; 0x50000 has none.
    EXPECT_EQ(wnd->GetTextGroup(0x10000)->iCount, 0);
    EXPECT_EQ(wnd->GetTextGroup(0x50000), nullptr);
    wnd->AddTextGroup(0x50000, fake);  // unknown key: ignored
    // Beginning a group again empties it.
    wnd->BeginTextLimitGroup(0x20000);
    EXPECT_EQ(wnd->GetTextGroup(0x20000)->iCount, 0);
}

}  // namespace
