// CLxSDLWindow: a desktop window with an OpenGL context for the viewer.
//
// The context is a compatibility one (OpenGL 2.1 or later) with double
// buffering, 24 depth bits and 8 stencil bits (the engine clips with the
// stencil buffer). Buffer swaps wait for the display refresh where the display
// has one; a display without it (a virtual X server) is not an error. The
// first window starts SDL's video subsystem, which then stays up.
#pragma once

#include <stdint.h>

#include <atomic>
#include <string>

#include "lx_glcontext.h"

struct SDL_Window;

// How a window opens: fixed or resizable, its first size (given, or as a
// factor of the canvas), and whether it starts full screen.
struct LX_WINDOW_STYLE
{
    bool bResizable = false;
    bool bFullscreen = false;
    double fScale = 1.0;
    int iWindowW = 0, iWindowH = 0;  // used instead of the scale when both are set
};

class CLxSDLWindow : public CLxGLContext
{
public:
    // Opens the window, shown, for a canvas of iWidth x iHeight pixels (the
    // client area that size times the style's scale), and leaves its context
    // current on the calling thread. Null with a one-line reason in *pError
    // when the display or the context is missing.
    static CLxSDLWindow* Create(const char* pszTitle, int iWidth, int iHeight, std::string* pError,
        const LX_WINDOW_STYLE& style = LX_WINDOW_STYLE());
    ~CLxSDLWindow() override;

    int MakeCurrent() override;
    void ReleaseCurrent() override;
    int IsCurrent() const override;
    void Present() override;
    void DrawableSize(int* pW, int* pH) const override;
    void PointSize(int* pW, int* pH) const override;
    void OnResized() override;
    void ToggleFullscreen() override;
    bool IsFullscreen() const;

    SDL_Window* Window() const { return m_pWindow; }
    uint32_t WindowID() const;

private:
    CLxSDLWindow() = default;

    SDL_Window* m_pWindow = nullptr;
    void* m_pContext = nullptr;  // SDL_GLContext
    // Read by whichever thread draws, written by the interface thread.
    std::atomic<int> m_iDrawW {0}, m_iDrawH {0}, m_iPointW {0}, m_iPointH {0};
};
