// CSurfContext: everything a surface asks of the world it is drawn in.
//
// A surface reaches the tree lock, the animation and timer registries, the
// deferred release of surfaces, the controller and the few shared drawing
// helpers only through its context, never through globals. The main window
// is the context of the tree it roots; a tree without one (a subtree being
// built, or one a test or tool makes on its own) has the inert context,
// which has no locks, registers nothing, sends nothing and deletes released
// surfaces at once, since no drawing thread exists to defer to.
//
// A surface takes its parent's context when it is made, and a subtree takes
// the context of the surface it is linked into.
#pragma once

#include "rvrect.h"

#include <time.h>

class CFillRectVBO;
class CGLDIB;
class CRVCritical;
class CRVMSG;
class CRVString;
class CSurf;
class CSurfText;

// Text surfaces whose font sizes are made equal (keys 0x10000 .. 0x40000).
struct RVT_TEXT_GROUP
{
    enum { MAX_MEMBERS = 32 };
    CSurfText* pMembers[MAX_MEMBERS];
    int iCount;
};

class CSurfContext
{
public:
    virtual ~CSurfContext() = default;

    // The context of trees that have no main window.
    static CSurfContext* Inert();

    // The surface at the top of the drawn tree; null when nothing draws.
    virtual CSurf* TreeRoot() { return nullptr; }

    // ---- locks (null: the tree is not shared with another thread) ----
    // Every change, traversal and touch of the drawn tree.
    virtual CRVCritical* TreeLock() { return nullptr; }
    // The animating list and every surface's animation list; taken after
    // the tree lock where both are held.
    virtual CRVCritical* AnimationLock() { return nullptr; }

    // ---- animations ----
    virtual void RegisterAnimations(CSurf*) {}
    virtual void UnRegisterAnimations(CSurf*) {}
    virtual void SyncAnimations(const timespec&) {}
    // Until the animations others wait for have ended (or a time-out).
    virtual void WaitAnimations() {}
    virtual void ResetWaitAnimations() {}

    // ---- delay timers ----
    // A callback of pSurf->ExecuteTimer after uDelay ms, every uDelay ms
    // when bRepeat; 0 when no timer runs in this context.
    virtual int SetDelayCallback(CSurf*, unsigned int, int) { return 0; }
    // Drops every timer of the surface.
    virtual void CancelDelayCallback(CSurf*) {}

    // ---- deferred release ----
    // Takes an unlinked surface and deletes it where no thread can still be
    // drawing it.
    virtual void AddToGarbage(CSurf* pSurf);

    // ---- the controller ----
    // 1 when sent.
    virtual int SendMSG(CRVMSG*) { return 0; }
    // 1 while the controller's messages are being received, and their
    // loop is not being stopped: only then can the next ones be held back.
    virtual int IsReceiving() { return 0; }
    // Holds the calling thread for ms milliseconds, less when the loop is
    // stopped meanwhile: the controller's pauses.
    virtual void PauseReceiving(unsigned int) {}

    // ---- the main window's session services ----
    // The click of a pressed button.
    virtual void PlaySound() {}
    // A press reported with an animation expected in answer: no further press
    // is reported until the answer came (or a time-out).
    virtual void SetPendingAnimation() {}
    virtual int IsPendingAnimation() { return 0; }
    // The stream volume, 0 to 100, that volume sliders show and set.
    virtual int GetStreamVolume() { return 0; }
    virtual void SetStreamVolume(int) {}
    // Closes the open text entry and reports its result (20208). Called from
    // the entry's input handlers, which hold the tree lock once; it is let go
    // while the dialog slides out.
    virtual void DismissKeyboardWithResult(int, int, const CRVString&) {}

    // ---- shared helpers ----
    // Text-limit groups; null for an unknown key or without groups.
    virtual void BeginTextLimitGroup(unsigned int) {}
    virtual void AddTextGroup(unsigned int, CSurfText*) {}
    virtual RVT_TEXT_GROUP* GetTextGroup(unsigned int) { return nullptr; }
    virtual void CommitTextLimitGroup(unsigned int) {}
    // The buffer stencil clips write their rectangle with; null without GL
    // drawing.
    virtual CFillRectVBO* StencilFill() { return nullptr; }
    // The shared corner image of rounded rectangles for a radius (see
    // corner_masks.h); null without GL drawing. Drawing thread.
    virtual CGLDIB* CornerMask(int) { return nullptr; }
    // Moves the focus cursor to a surface's rectangle over a time.
    virtual void SetCursorPosition(int, int, int, int, int, unsigned int) {}
    // Fades the focus cursor to an alpha over a time (0: at once), after a
    // delay.
    virtual void FadeCursor(int, unsigned int, unsigned int) {}
};
