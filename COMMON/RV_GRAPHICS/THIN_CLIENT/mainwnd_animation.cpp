// CMainWnd: the animation thread, with the posted procedures, the delay
// timers and the animating surfaces it serves each round.
#include "mainwnd.h"

#include <vector>

#include "rvdebug.h"
#include "rvtick.h"
#include "surf_animation.h"
#include "surf_timer.h"

// A single animation thread repeats rounds: it sleeps on m_AnimWake, runs the posted procedures,
// then runs due timers, steps the animating surfaces and validates the screen. Other threads feed
// it by posting procedures, registering surfaces in the intrusive m_pAnimating list or setting
// delay callbacks, and each of these then calls SetAnimationExecuteEvent. The queue lock guards
// the procedures, m_AnimLock guards the list, and m_TreeLock guards the surfaces; the tree lock is
// always taken before the list's lock. Callers on other threads use m_ProcsDone and m_AnimsDone to
// wait, with a timeout, until procedures or animations have finished.
enum { WAIT_ANIMATIONS_MS = 2000, WAIT_PROCS_MS = 30000, PENDING_ANIMATION_MS = 5000 };
// The screen's turn: progress 0 .. 1000 over this time.
enum { ORIENT_TURN_FULL = 1000, ORIENT_TURN_MS = 250 };
// A burst of redraws longer than this reports its frame rate.
enum { FPS_TRACE_MS = 100 };

void* CMainWnd::AnimationThreadProc(void* pArg)
{
    static_cast<CMainWnd*>(pArg)->RunAnimationThread();
    return nullptr;
}

void CMainWnd::StartAnimationHandler()
{
    SetRunFlags(RUN_ANIMATION);
    if (!m_AnimThread.IsRunning()) {
        m_bAnimLoop = 1;
        // Start returns nonzero on failure; m_bAnimLoop then stays 0, so WaitAnimations does not
        // block on a thread that never ran.
        if (m_AnimThread.Start(AnimationThreadProc, this, THREAD_STACK, "Animation") != 0)
            m_bAnimLoop = 0;
        m_AnimThread.SetPriority(ANIMATION_PRIORITY);
    }
}

void CMainWnd::StopAnimationHandler()
{
    ClearRunFlags(RUN_ANIMATION);
    m_AnimWake.SetEvent();
    // When called on the animation thread itself, as from a posted procedure, joining would wait
    // on itself forever; the loop ends on the cleared flag instead.
    if (pthread_equal(m_AnimThreadID, pthread_self()))
        return;
    m_AnimThread.Join();
}

int CMainWnd::AnythingPending()
{
    if (IsAnimating() || HasTimers() || (StateFlags() & SS_DEFERRED_REDRAW))
        return 1;
    CRVHold queue(&m_QueueLock);
    return m_iProcCount > 0;
}

void CMainWnd::RunAnimationThread()
{
    m_AnimThreadID = pthread_self();
    uint32_t uRoundStart = RVGetTickCount();
    while (RunFlags() & RUN_ANIMATION) {
        if (!AnythingPending()) {
            // Nothing queued: the thread sleeps up to IDLE_WAIT_MS, or less if it is woken.
            m_AnimWake.WaitSignal(IDLE_WAIT_MS);
        } else {
            uint32_t uElapsed = RVTickSince(uRoundStart);
            // Work pending: the thread waits only for what is left of ROUND_MS. A round that took
            // 8 ms of 20 waits 12 ms, and a slower one does not wait.
            if (uElapsed < ROUND_MS)
                m_AnimWake.WaitSignal(ROUND_MS - uElapsed);
        }
        // A stop signalled during the wait must not run one more round.
        if (!(RunFlags() & RUN_ANIMATION))
            break;

        RunPostedProcs();
        // The round start is taken after the procedures, so their time does not shorten the next
        // wait.
        uRoundStart = RVGetTickCount();
        AnimationRound();
    }
    m_AnimThreadID = pthread_t();
    m_bAnimLoop = 0;
}

void CMainWnd::AnimationRound()
{
    const timespec now = SurfNow();
    RunTimers(now);

    int bWalked = 0;
    RunAnimations(now, &bWalked);

    RVT_MATRIX_CONFIG config;
    config.eOrientation = m_eOrientation;
    config.iOrientMode = m_iOrientAnimMode;
    config.iOrientProgress = m_iOrientAnimProgress;
    // The flag is cleared first, so CountRedraw sees only what changed it during this
    // ValidateScreen.
    m_bRedrawRequested = 0;
    ValidateScreen(&config);
    CountRedraw(m_bRedrawRequested);
}

void CMainWnd::RunPostedProcs()
{
    {
        CRVHold queue(&m_QueueLock);
        if (m_iProcCount == 0)
            return;
        // Procedures run with the queue lock held; m_ProcsDone is set after it is let go, once the
        // queue is empty.
        for (int i = 0; i < m_iProcCount; i++)
            m_pProcs[i]->DoProc();
        m_iProcCount = 0;
    }
    m_ProcsDone.SetEvent();
}

void CMainWnd::RunTimers(const timespec& now)
{
    if (!m_Timers.Any())
        return;
    // Timer callbacks touch their surfaces: tree lock first, as everywhere.
    CRVHold tree(&m_TreeLock);
    m_Timers.Run(now);
}

int CMainWnd::RunAnimations(const timespec& now, int* pbWalked)
{
    // Combined state: a 1 from any surface wins, otherwise the first nonzero state is kept. States
    // 2 then 1 give 1; states 2 then 3 give 2.
    int iResult = 0;
    m_bAnimationsRunning = 1;
    if (IsAnimating()) {
        *pbWalked = 1;
        CRVHold tree(&m_TreeLock);
        // Surfaces told of their finished animations after the list's lock
        // is let go: what they do then (timers, new animations) takes other
        // locks, which must never be taken inside the list's.
        std::vector<CSurf*> completed;
        {
            CRVHold animating(&m_AnimLock);
            // Walking the links themselves lets a surface be unlinked without a pointer to the one
            // before it.
            CSurf** ppLink = &m_pAnimating;
            while (*ppLink) {
                CSurf* pSurf = *ppLink;
                int iState = pSurf->ProcessAnimations(now);
                // A surface that left the list in its own round (removed from
                // the tree by one of its updates) is already unlinked.
                if (*ppLink != pSurf)
                    continue;
                // State 0 means the surface has nothing left to animate: it leaves the list and is
                // told after the lock is released.
                if (iState == 0) {
                    *ppLink = pSurf->m_pNextAnimating;
                    pSurf->m_pNextAnimating = nullptr;
                    completed.push_back(pSurf);
                    continue;
                }
                if (iState == 1 || iResult == 0)
                    iResult = iState;
                ppLink = &pSurf->m_pNextAnimating;
            }
        }
        // Still under the tree lock: none of these surfaces can be freed meanwhile.
        for (CSurf* pSurf : completed)
            pSurf->AnimationsCompleted();
        // m_AnimsDone is set unless some surface returned 1, so waiters in WaitAnimations are
        // released.
        if (iResult != 1)
            m_AnimsDone.SetEvent();
    }
    m_bAnimationsRunning = 0;
    return iResult;
}

void CMainWnd::CountRedraw(int bRedrawn)
{
    if (bRedrawn) {
        // The first redraw of a burst marks its start; the first round with no redraw ends it. 30
        // redraws over 500 ms log 60 fps. Because uLength must exceed 100, the division never
        // divides by zero.
        if (m_uBurstRedraws++ == 0)
            m_uBurstStart = RVGetTickCount();
        return;
    }
    if (m_uBurstRedraws > 1) {
        uint32_t uLength = RVTickSince(m_uBurstStart);
        if (uLength > FPS_TRACE_MS)
            RVLog(RV_LOG_DEBUG, "%d fps (%d ms)\n", (int)(m_uBurstRedraws * 1000 / uLength), (int)uLength);
    }
    m_uBurstRedraws = 0;
}

// ---- animating surfaces ----

void CMainWnd::RegisterAnimations(CSurf* pSurf)
{
    {
        CRVHold animating(&m_AnimLock);
        int bListed = 0;
        // The duplicate check keeps a surface from being linked twice, which would loop the list;
        // new surfaces go at its head.
        for (CSurf* p = m_pAnimating; p; p = p->m_pNextAnimating) {
            if (p == pSurf) {
                bListed = 1;
                break;
            }
        }
        if (!bListed) {
            pSurf->m_pNextAnimating = m_pAnimating;
            m_pAnimating = pSurf;
        }
    }
    SetAnimationExecuteEvent();
}

int CMainWnd::IsAnimating()
{
    CRVHold anim(&m_AnimLock);
    return m_pAnimating != nullptr;
}

void CMainWnd::UnRegisterAnimations(CSurf* pSurf)
{
    CRVHold animating(&m_AnimLock);
    // A surface that is not listed leaves the list unchanged.
    for (CSurf** ppLink = &m_pAnimating; *ppLink; ppLink = &(*ppLink)->m_pNextAnimating) {
        if (*ppLink == pSurf) {
            *ppLink = pSurf->m_pNextAnimating;
            pSurf->m_pNextAnimating = nullptr;
            break;
        }
    }
}

void CMainWnd::OffsetAnimationTimes(unsigned int uMS)
{
    CRVHold animating(&m_AnimLock);
    for (CSurf* p = m_pAnimating; p; p = p->m_pNextAnimating)
        p->OffsetAnimations(uMS);
}

void CMainWnd::SyncAnimations(const timespec& now)
{
    CRVHold animating(&m_AnimLock);
    for (CSurf* p = m_pAnimating; p; p = p->m_pNextAnimating)
        p->SyncAnimation(now);
}

void CMainWnd::WaitAnimations()
{
    // The wait happens only while the loop runs, and it lasts at most WAIT_ANIMATIONS_MS.
    if (IsAnimating() && m_bAnimLoop)
        m_AnimsDone.WaitSignal(WAIT_ANIMATIONS_MS);
}

void CMainWnd::ResetWaitAnimations() { m_AnimsDone.ResetEvent(); }

// A zero timeout polls the event without blocking.
int CMainWnd::AnimationsDone() { return m_AnimsDone.WaitSignal(0); }

// ---- the screen's turn ----

void CMainWnd::StartOrientationTurn(ORIENT eOrient)
{
    CRVHold animating(&m_AnimLock);
    // Both turn keys are stopped, so a turn requested during a turn starts again from progress 0.
    StopAnimation(AK_TURN_TO_0, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    StopAnimation(AK_TURN_TO_1, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    // Mode 2 turns toward ORIENT_1 and mode 1 toward any other orientation; 0 means no turn.
    m_iOrientAnimMode = eOrient == ORIENT_1 ? 2 : 1;
    m_iOrientAnimProgress = 0;
    Animate(eOrient == ORIENT_1 ? AK_TURN_TO_1 : AK_TURN_TO_0, 0, ORIENT_TURN_FULL, ORIENT_TURN_MS, 0, ACCEL_LINEAR, 0);
}

void CMainWnd::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    const int iKey = pAnimation->Key();
    if (iKey != AK_TURN_TO_0 && iKey != AK_TURN_TO_1) {
        CSurfRect::ProcessAnimationUpdate(pAnimation);
        return;
    }
    // Drawing blends the two orientations' rectangles by the progress; at
    // the end the screen shows the new orientation alone.
    if (pAnimation->IsFinished()) {
        m_iOrientAnimMode = 0;
        m_iOrientAnimProgress = 0;
    } else {
        // Progress is linear: 125 ms into the 250 ms turn gives about 500 of 1000.
        m_iOrientAnimProgress = pAnimation->Value();
    }
    SetStateBits(SS_NEEDS_REDRAW);
}

void CMainWnd::SetPendingAnimation()
{
    m_uPendingAnimationTime = RVGetTickCount();
    m_bPendingAnimation = 1;
}

int CMainWnd::IsPendingAnimation()
{
    if (!m_bPendingAnimation)
        return 0;
    // The pending mark expires after PENDING_ANIMATION_MS; the first read after that clears it.
    if (RVTickSince(m_uPendingAnimationTime) < PENDING_ANIMATION_MS)
        return 1;
    m_bPendingAnimation = 0;
    return 0;
}

void CMainWnd::ClearPendingAnimation() { m_bPendingAnimation = 0; }

// ---- delay timers ----

int CMainWnd::SetDelayCallback(CSurf* pSurf, unsigned int uDelay, int bRepeat)
{
    m_Timers.Set(pSurf, uDelay, bRepeat);
    // Start 20 ms rounds now rather than after the idle wait.
    SetAnimationExecuteEvent();
    // This always reports success, whatever the timer list did.
    return 1;
}

void CMainWnd::CancelDelayCallback(CSurf* pSurf) { m_Timers.Cancel(pSurf); }

int CMainWnd::HasTimers() { return m_Timers.Any(); }

// ---- posted procedures ----

int CMainWnd::PostProc(CMainThreadProc* pProc)
{
    {
        CRVHold queue(&m_QueueLock);
        // With a full queue the procedure is not taken and 0 is returned.
        if (m_iProcCount >= MAX_PROCS)
            return 0;
        m_pProcs[m_iProcCount++] = pProc;
        // The event is reset, so WaitProc blocks until this procedure has run.
        m_ProcsDone.ResetEvent();
    }
    SetAnimationExecuteEvent();
    return 1;
}

void CMainWnd::ClearPendingProcs()
{
    {
        CRVHold queue(&m_QueueLock);
        // The queued procedures are dropped without running, and any waiters are released.
        m_iProcCount = 0;
    }
    m_ProcsDone.SetEvent();
}

void CMainWnd::WaitProc() { WaitProc(WAIT_PROCS_MS); }

void CMainWnd::WaitProc(unsigned int uMS)
{
    int iPending;
    {
        CRVHold queue(&m_QueueLock);
        // The count is read under the lock but the wait happens outside it; an empty queue returns
        // at once.
        iPending = m_iProcCount;
    }
    if (iPending)
        m_ProcsDone.WaitSignal(uMS);
}
