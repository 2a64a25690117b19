// CLxGLView: the OpenGL view of the viewer window (or of a headless run) and
// the owner of its CLxMainWnd.
//
// It draws each frame under the main window's render lock: takes the lock,
// makes its context current, clears, lets the main window draw, presents, and
// releases the context and the lock, so that the next frame may be drawn on
// whichever thread asks for it. It turns the window system's mouse and key
// events into the main window's input.
#pragma once

#include <vector>

#include "lx_fit.h"
#include "lx_glcontext.h"
#include "lx_wheel.h"

class CLxMainThread;
class CLxMainWnd;
union SDL_Event;

class CLxGLView
{
public:
    // Takes the context (current on the calling thread, owned from now on):
    // clears it black, creates the CLxMainWnd for the session with the
    // context's size and scale 1, releases the context and starts the main
    // window's handlers.
    CLxGLView(CLxGLContext* pContext, CLxMainThread* pMainThread, int iSessionID);
    // Shuts the main window down (surfaces react, handlers stop, the
    // connection closes), deletes it and the context. The interface-thread
    // queue is closed first: a handler waiting on it could not stop otherwise.
    ~CLxGLView();

    CLxGLView(const CLxGLView&) = delete;
    CLxGLView& operator=(const CLxGLView&) = delete;

    // Draws one frame (any thread).
    void Render();
    // Draws one frame and reads the canvas back before presenting it: RGBA
    // rows from the top, Width() x Height() offscreen, the canvas's fit in a
    // window (its size in *pW, *pH when given). 1 on success.
    int RenderAndCapture(std::vector<unsigned char>* pRGBA, int* pW = nullptr, int* pH = nullptr);
    // From now on the context outlives the view: the caller deletes it (a
    // window that shows the next session, or the lost link meanwhile).
    CLxGLContext* DetachContext()
    {
        m_bOwnsContext = false;
        return m_pContext;
    }

    // Mouse in window points, origin at the top left (as the window system
    // reports it), mapped through the canvas's fit in the window; button 1
    // only, moves count while it is held. A press beside the canvas is
    // ignored; moves and the release while held clamp to its edge.
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    // The wheel or a touchpad at a window point: x and y in notches, as
    // MouseWheel events carry them (see CLxWheel). Ignored while the button
    // is held or beside the canvas.
    void MouseWheel(int x, int y, float fX, float fY, int bFlipped);
    // A key went down (SDL scancode, keycode and modifiers): the editing
    // shortcuts first, then the engine's keys, then control characters that
    // arrive as no text.
    void KeyDown(int iScancode, int iKeycode = 0, int iMods = 0);
    // Typed or pasted text (UTF-8): each character the engine can take to
    // the main window, in order.
    void TextInput(const char* pszUtf8);
    // Window mode: dispatches one SDL event of this view's window (exposes,
    // resizes, mouse, keys, text; F11 toggles full screen). Other events are
    // ignored.
    void HandleEvent(const SDL_Event& ev, unsigned int uWindowID);

    int Width() const { return m_pContext ? m_pContext->Width() : 0; }
    int Height() const { return m_pContext ? m_pContext->Height() : 0; }
    CLxMainWnd* MainWnd() const { return m_pMainWnd; }
    CLxGLContext* Context() const { return m_pContext; }

private:
    int DrawFrame(std::vector<unsigned char>* pCapture, int* pW, int* pH);
    // Where the canvas draws in the drawable now.
    LX_FIT Fit() const;
    // A window point as the engine's canvas point (rows from the bottom); 1
    // when it lies on the canvas.
    int ToCanvas(int x, int y, int* pxCanvas, int* pyCanvas) const;

    CLxGLContext* m_pContext;
    CLxMainThread* m_pMainThread;
    CLxMainWnd* m_pMainWnd;
    bool m_bMouseDown;
    bool m_bOwnsContext = true;
    CLxWheel m_Wheel;
};
