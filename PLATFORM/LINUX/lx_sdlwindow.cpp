#include "lx_sdlwindow.h"

#include <SDL.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include "lx_appicon.h"
#include "rvlog.h"

namespace {

bool IsSet(const char* pszName)
{
    const char* v = getenv(pszName);
    return v != nullptr && *v != '\0';
}

}  // namespace

CLxSDLWindow* CLxSDLWindow::Create(
    const char* pszTitle, int iWidth, int iHeight, std::string* pError, const LX_WINDOW_STYLE& style)
{
    auto fail = [pError](const char* what) -> CLxSDLWindow* {
        if (pError)
            *pError = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // Without a display that answers, SDL would fall back to drivers that
    // draw nowhere, and a window nobody sees runs forever. Unless the user
    // chose a driver, take the display the environment names, or none.
    if (!IsSet("SDL_VIDEODRIVER")) {
        if (!IsSet("WAYLAND_DISPLAY") && !IsSet("DISPLAY")) {
            if (pError)
                *pError = "no display to open a window on (DISPLAY or WAYLAND_DISPLAY is not set): use --headless to "
                          "draw offscreen";
            return nullptr;
        }
        if (!IsSet("WAYLAND_DISPLAY"))
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* pszName = IsSet("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : getenv("DISPLAY");
        return fail(("cannot open the display '" + std::string(pszName ? pszName : "") + "'").c_str());
    }
    // A Wayland display that did not answer can still land on such a driver.
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    if (!IsSet("SDL_VIDEODRIVER") && pszDriver && (!strcmp(pszDriver, "offscreen") || !strcmp(pszDriver, "dummy"))) {
        if (pError)
            *pError = "no display answered (only SDL's " + std::string(pszDriver) + " driver): use --headless";
        return nullptr;
    }

    CLxSDLWindow* pWnd = new CLxSDLWindow;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    uint32_t uFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (style.bResizable)
        uFlags |= SDL_WINDOW_RESIZABLE;
    if (style.bFullscreen)
        uFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const bool bSized = style.iWindowW > 0 && style.iWindowH > 0;
    const int iWindowW = bSized ? style.iWindowW : std::max(1, (int)std::lround(iWidth * style.fScale));
    const int iWindowH = bSized ? style.iWindowH : std::max(1, (int)std::lround(iHeight * style.fScale));
    pWnd->m_iWidth = iWidth;
    pWnd->m_iHeight = iHeight;
    pWnd->m_pWindow =
        SDL_CreateWindow(pszTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, iWindowW, iWindowH, uFlags);
    if (pWnd->m_pWindow == nullptr) {
        delete pWnd;
        return fail("cannot open a window");
    }
    LxSetWindowIcon(pWnd->m_pWindow);
    pWnd->m_pContext = SDL_GL_CreateContext(pWnd->m_pWindow);
    if (pWnd->m_pContext == nullptr) {
        delete pWnd;
        return fail("cannot create an OpenGL context");
    }
    pWnd->OnResized();
    int iStencil = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &iStencil);
    if (iStencil < 1)
        RVLog(RV_LOG_WARN, "the window has no stencil buffer: clipped drawing will be wrong");
    // Fails on displays without vertical sync (a virtual X server): harmless.
    if (SDL_GL_SetSwapInterval(1) != 0)
        RVLog(RV_LOG_DEBUG, "no vertical sync: %s", SDL_GetError());
    return pWnd;
}

CLxSDLWindow::~CLxSDLWindow()
{
    if (m_pContext) {
        if (IsCurrent())
            SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_pContext);
    }
    if (m_pWindow)
        SDL_DestroyWindow(m_pWindow);
    // The video subsystem stays up for the process's life: quitting it
    // unloads the X and GL libraries, which would leave their process-wide
    // state unaccounted for, and the next window would load them again.
}

int CLxSDLWindow::MakeCurrent() { return SDL_GL_MakeCurrent(m_pWindow, m_pContext) == 0 ? 1 : 0; }

void CLxSDLWindow::ReleaseCurrent() { SDL_GL_MakeCurrent(m_pWindow, nullptr); }

int CLxSDLWindow::IsCurrent() const
{
    return m_pContext != nullptr && SDL_GL_GetCurrentContext() == m_pContext ? 1 : 0;
}

void CLxSDLWindow::Present() { SDL_GL_SwapWindow(m_pWindow); }

uint32_t CLxSDLWindow::WindowID() const { return SDL_GetWindowID(m_pWindow); }

void CLxSDLWindow::DrawableSize(int* pW, int* pH) const
{
    *pW = m_iDrawW;
    *pH = m_iDrawH;
}

void CLxSDLWindow::PointSize(int* pW, int* pH) const
{
    *pW = m_iPointW;
    *pH = m_iPointH;
}

void CLxSDLWindow::OnResized()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &w, &h);
    m_iDrawW = w;
    m_iDrawH = h;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    m_iPointW = w;
    m_iPointH = h;
}

bool CLxSDLWindow::IsFullscreen() const
{
    return (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void CLxSDLWindow::ToggleFullscreen()
{
    // The desktop's own mode: no mode switch, the canvas is scaled instead.
    if (SDL_SetWindowFullscreen(m_pWindow, IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        RVLog(RV_LOG_WARN, "cannot change full screen: %s", SDL_GetError());
    OnResized();
}
