// CSurf: the surface's side of animations - starting, retargeting and
// stopping them, the animation thread's round, and applying each new value.
//
// The list is changed only under the context's animation-list lock. The
// round (ProcessAnimations) calls back into the surface for every new value;
// a callback that stops or replaces an animation only marks it stopped, and
// the round unlinks it, so the walk never meets a freed animation.
#include "surf.h"

#include <algorithm>

#include "mainwnd.h"
#include "rvcritical.h"
#include "rvdebug.h"
#include "surf_animation.h"
#include "surf_timer.h"

namespace {

// Converts a signed time to unsigned, mapping zero and negative values to 0 so they cannot wrap
// into a huge duration.
unsigned int NonNegative(int iTime) { return iTime > 0 ? (unsigned int)iTime : 0u; }

}  // namespace

// ---- the list ----

void CSurf::AddAnimation(CSurfAnimation* pAnimation)
{
    // New animations go to the head of the list, and the context is told only when the list goes
    // from empty to non-empty. Every shown caller holds the animation-list lock.
    const int bWasEmpty = m_pAnimations == nullptr;
    pAnimation->m_pNext = m_pAnimations;
    m_pAnimations = pAnimation;
    if (bWasEmpty)
        m_pContext->RegisterAnimations(this);
}

void CSurf::RemoveAnimation(CSurfAnimation* pAnimation)
{
    // During a round, ProcessAnimations is still walking the list, so the animation is only
    // stopped here. The round's sweep deletes finished animations afterwards.
    if (m_bInAnimationRound) {
        pAnimation->Stop();
        return;
    }
    // Walking the link pointers unlinks the head and inner nodes the same way. An animation that
    // is not in the list is neither unlinked nor deleted.
    for (CSurfAnimation** ppLink = &m_pAnimations; *ppLink; ppLink = &(*ppLink)->m_pNext) {
        if (*ppLink == pAnimation) {
            *ppLink = pAnimation->m_pNext;
            delete pAnimation;
            return;
        }
    }
}

void CSurf::DeleteAnimations()
{
    // Inside a round every animation is only stopped, for the same reason as in RemoveAnimation.
    if (m_bInAnimationRound) {
        for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext)
            p->Stop();
        return;
    }
    // Outside a round every animation is deleted, and the list is left empty.
    while (m_pAnimations) {
        CSurfAnimation* pNext = m_pAnimations->m_pNext;
        delete m_pAnimations;
        m_pAnimations = pNext;
    }
}

CSurfAnimation* CSurf::FindAnimation(int iKey)
{
    // Finished animations that are still waiting for the sweep are skipped, so only a live
    // animation of the key is returned, or nullptr.
    CRVHold hold(m_pContext->AnimationLock());
    for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext) {
        if (p->Key() == iKey && !p->IsFinished())
            return p;
    }
    return nullptr;
}

void CSurf::StopAnimation(int iKey, ORIENT eOrient)
{
    CRVHold hold(m_pContext->AnimationLock());
    CSurfAnimation* p = m_pAnimations;
    while (p) {
        // The next pointer is taken first because RemoveAnimation deletes p when no round is
        // running.
        CSurfAnimation* pNext = p->m_pNext;
        // ANIMATION_BOTH_ORIENTATIONS matches an animation of any orientation.
        const int bOrient = (int)eOrient == ANIMATION_BOTH_ORIENTATIONS || p->Orientation() == eOrient;
        if (p->Key() == iKey && bOrient)
            RemoveAnimation(p);
        p = pNext;
    }
}

// ---- starting ----

void CSurf::Animate(
    int iKey, int iFrom, int iTo, unsigned int uDuration, unsigned int uDelay, ACCEL_PROFILE eProfile, int iFlags)
{
    CRVHold hold(m_pContext->AnimationLock());
    CSurfAnimation* p = m_pAnimations;
    while (p) {
        CSurfAnimation* pNext = p->m_pNext;
        // A live animation of the key that already heads for iTo is left untouched. Otherwise
        // Reset retargets it from its current value. Only if Reset declines is it removed, and a
        // fresh animation is started below.
        if (p->Key() == iKey && !p->IsFinished()) {
            if (p->EndValue() == iTo || p->Reset(iTo, uDuration))
                return;
            RemoveAnimation(p);
        }
        p = pNext;
    }
    // With nothing retargeted, equal ends start nothing and set no value. For example,
    // Animate(AK_ALPHA, 255, 255, ...) does nothing.
    if (iFrom == iTo)
        return;
    // The new animation takes the window's current orientation, and its round result counts as one
    // to wait for.
    AddAnimation(new CSurfAnimation(iKey, iFrom, iTo, uDuration, uDelay, eProfile, iFlags, CMainWnd::m_eOrientation,
        ANIMATION_TERM_WAIT, SurfNow()));
}

void CSurf::Animate(ORIENT eOrient, int iKey, CRVRect rcFrom, CRVRect rcTo, int, unsigned int uDuration,
    unsigned int uDelay, ACCEL_PROFILE eProfile, ANIMATION_TERM eTerm)
{
    CRVHold hold(m_pContext->AnimationLock());
    for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext) {
        // Orientation must match as well, and only the first live match is retargeted or removed.
        if (p->Key() == iKey && p->Orientation() == eOrient && !p->IsFinished()) {
            if (p->Reset(rcTo, uDuration))
                return;
            RemoveAnimation(p);
            break;
        }
    }
    if (rcFrom == rcTo)
        return;
    // A zero duration applies the end rectangle at once instead of animating it.
    if (uDuration == 0) {
        if (iKey == AK_TRANSFORM)
            SetTransform(rcTo);
        else
            SetPosition(eOrient, rcTo, 1);
        return;
    }
    AddAnimation(
        new CSurfAnimationPosition(eOrient, iKey, rcFrom, rcTo, uDuration, uDelay, eProfile, eTerm, SurfNow()));
}

void CSurf::AnimateColor(int iKey, unsigned int uFrom, unsigned int uTo, unsigned int uDuration)
{
    // Equal colours return before the lock is taken, and any running colour animation of the key
    // keeps going.
    if (uFrom == uTo)
        return;
    CRVHold hold(m_pContext->AnimationLock());
    StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    AddAnimation(new CSurfAnimationColor(iKey, uFrom, uTo, uDuration, CMainWnd::m_eOrientation, SurfNow()));
}

void CSurf::AnimateWithDecel(int iKey, int iStart, int iVelocity, int iDecel, int iLower, int iUpper)
{
    CRVHold hold(m_pContext->AnimationLock());
    // Any animation of the key, in either orientation, is replaced unconditionally.
    StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    AddAnimation(
        new CSurfDecelAnimation(iKey, iStart, iVelocity, iDecel, iLower, iUpper, CMainWnd::m_eOrientation, SurfNow()));
}

void CSurf::AnimateJog(ORIENT eOrient, int iKey, int iStart, int iEnd, int iSpeed, int iThreshold)
{
    CRVHold hold(m_pContext->AnimationLock());
    StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    AddAnimation(new CSurfJogAnimation(eOrient, iKey, iStart, iEnd, iSpeed, iThreshold, SurfNow()));
}

void CSurf::AnimateValue(int iKey, int iFrom, int iTo, int iTime, int iFlags)
{
    if (iTime <= 0) {
        // Now means now: no animation of the key may overwrite the value later.
        StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        // Only alpha and the three rotation keys are applied at once; for any other key the
        // animation is just stopped. For example, AnimateValue(AK_ALPHA, 0, 300, 0, 0) sets alpha
        // to 255.
        if (iKey == AK_ALPHA)
            SetAlpha(std::clamp(iTo, 0, 255));
        else if (iKey >= AK_ROTATE_X && iKey <= AK_ROTATE_Z)
            SetRotation(iKey - AK_ROTATE_X, iTo);
        return;
    }
    // Fades run evenly; turns speed up and slow down like moves.
    ACCEL_PROFILE eProfile = iKey == AK_ALPHA ? ACCEL_LINEAR : ACCEL_TRAPEZOID;
    Animate(iKey, iFrom, iTo, NonNegative(iTime), 0, eProfile, iFlags);
}

// ---- the animation thread's round ----

int CSurf::ProcessAnimations(const timespec& now)
{
    CRVHold hold(m_pContext->AnimationLock());
    // While SS_ANIMATIONS_HELD is set, no value advances and nothing is swept.
    if (!(m_iState & SS_ANIMATIONS_HELD)) {
        // Animations added by the callbacks go to the head and wait for the
        // next round; stopped ones are only marked until the sweep below.
        m_bInAnimationRound = 1;
        for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext) {
            // The base Update returns nonzero only when the value changed, so the surface is
            // called back only for real changes.
            if (!p->IsFinished() && p->Update(now))
                ProcessAnimationUpdate(p);
        }
        m_bInAnimationRound = 0;
    }
    // Returns 0 when nothing is left, 1 if any remaining animation has ANIMATION_TERM_WAIT, and
    // otherwise 2. For example, {finished, wait, other} deletes the first and returns 1.
    int iResult = 0;
    CSurfAnimation** ppLink = &m_pAnimations;
    while (*ppLink) {
        CSurfAnimation* p = *ppLink;
        if (p->IsFinished() && !(m_iState & SS_ANIMATIONS_HELD)) {
            *ppLink = p->m_pNext;
            delete p;
            continue;
        }
        if (p->Term() == ANIMATION_TERM_WAIT)
            iResult = 1;
        else if (iResult == 0)
            iResult = 2;
        ppLink = &p->m_pNext;
    }
    return iResult;
}

void CSurf::OffsetAnimations(unsigned int uMS)
{
    CRVHold hold(m_pContext->AnimationLock());
    // Finished animations get the offset as well.
    for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext)
        p->AddTimeOffset(uMS);
}

void CSurf::SyncAnimation(const timespec& now)
{
    CRVHold hold(m_pContext->AnimationLock());
    // Each animation's Sync decides what to do. The base class moves the start time only for
    // animations that have not yet changed their value.
    for (CSurfAnimation* p = m_pAnimations; p; p = p->m_pNext)
        p->Sync(now);
}

// ---- applying values ----

void CSurf::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    const int iKey = pAnimation->Key();
    switch (iKey) {
    case AK_POSITION:
    case AK_BOUNCE:
        SetPosition(pAnimation->Orientation(), pAnimation->PosRect());
        break;
    case AK_ALPHA: {
        const int v = pAnimation->Value();
        // Values outside 0..255 are clamped, so 300 gives 255.
        SetAlpha(std::clamp(v, 0, 255));
        break;
    }
    case AK_TRANSFORM:
        SetTransform(pAnimation->PosRect());
        break;
    case AK_ROTATE_X:
    case AK_ROTATE_Y:
    case AK_ROTATE_Z:
        // The key's distance from AK_ROTATE_X picks the axis (0, 1 or 2).
        SetRotation(iKey - AK_ROTATE_X, pAnimation->Value());
        // A card turned edge-on shows its other face from here.
        if (pAnimation->HasAlphaFlag())
            SetAlpha(pAnimation->GetAlphaVal());
        break;
    case AK_JOG_LEFT:
    case AK_JOG_RIGHT:
        JogAnimationUpdate(pAnimation);
        break;
    default:
        break;
    }
    // The cache owner is marked as having a changed appearance for every applied value, including
    // unknown keys.
    if (m_pCacheOwner)
        m_pCacheOwner->StateFlags(m_pCacheOwner->StateFlags() | SS_APPEARANCE);
    // Only alpha and rotation changes invalidate the surface here.
    if (iKey == AK_ALPHA || (iKey >= AK_ROTATE_X && iKey <= AK_ROTATE_Z))
        Invalidate();
}
