/*
 * Drives the viewer's GL window. Each frame takes the main window's context lock, makes the GL
 * context current, clears the whole drawable, sets the viewport to the canvas's aspect-kept fit,
 * lets CLxMainWnd draw, optionally reads the fit back, then presents and releases. HandleEvent
 * takes SDL events for this view's window and routes them to the mouse, wheel, key and text
 * methods. Those map window points through the same fit into canvas pixels, with rows counted from
 * the bottom, before passing them to CLxMainWnd. m_bMouseDown ties a press on the canvas to the
 * moves and the release that follow it.
 */
#include "lx_glview.h"

#include <GL/gl.h>
#include <SDL.h>

#include "lx_fit.h"
#include "lx_keymap.h"
#include "lx_mainthread.h"
#include "lx_mainwnd.h"
#include "mainwnd.h"
#include "lx_typing.h"
#include "lx_utf8.h"
#include "rvlog.h"
#include "rvserver.h"

// SDL hands out its clipboard texts to be freed.
static void PasteFrom(CLxGLView* pView, char* pszUtf8)
{
    // TextInput ignores a null text, so a clipboard read that gives nothing is only freed.
    pView->TextInput(pszUtf8);
    SDL_free(pszUtf8);
}

CLxGLView::CLxGLView(CLxGLContext* pContext, CLxMainThread* pMainThread, int iSessionID)
    : m_pContext(pContext), m_pMainThread(pMainThread), m_pMainWnd(nullptr), m_bMouseDown(false)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Made while the context is still current; the context is released before the handlers start,
    // so that whichever thread draws next can make it current.
    m_pMainWnd = new CLxMainWnd(this, pMainThread, iSessionID, Width(), Height(), 1);
    m_pContext->ReleaseCurrent();
    m_pMainWnd->StartHandlers();
}

CLxGLView::~CLxGLView()
{
    RVLog(RV_LOG_DEBUG, "GLVIEW dtor start");
    if (m_pMainThread)
        m_pMainThread->Close();
    CLxMainWnd::ShutDown();
    // The main window deletes its GL objects as it goes.
    const int bCurrent = m_pContext->MakeCurrent();
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    if (bCurrent)
        m_pContext->ReleaseCurrent();
    if (g_pRVServer)
        g_pRVServer->CloseConnection();
    // False once DetachContext has handed the context to the caller.
    if (m_bOwnsContext)
        delete m_pContext;
    RVLog(RV_LOG_DEBUG, "GLVIEW dtor end");
}

void CLxGLView::Render() { DrawFrame(nullptr, nullptr, nullptr); }

int CLxGLView::RenderAndCapture(std::vector<unsigned char>* pRGBA, int* pW, int* pH)
{
    return DrawFrame(pRGBA, pW, pH);
}

int CLxGLView::DrawFrame(std::vector<unsigned char>* pCapture, int* pW, int* pH)
{
    if (m_pMainWnd == nullptr)
        return 0;
    int bOk = 0;
    // The lock keeps frames drawn from different threads from interleaving; it is taken before the
    // context is made current and released after it is let go.
    m_pMainWnd->LockContext();
    m_pContext->MakeCurrent();
    if (m_pContext->IsCurrent()) {
        // The clear covers the whole drawable, so the bars beside a scaled
        // canvas take the root colour; the canvas draws into its fit.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const LX_FIT fit = Fit();
        glViewport(fit.x, fit.y, fit.w, fit.h);
        m_pMainWnd->Render();
        glFlush();
        // The read comes before Present, after which the back buffer's contents are not defined;
        // without a capture the frame counts as drawn.
        bOk = pCapture ? m_pContext->ReadPixels(fit.x, fit.y, fit.w, fit.h, pCapture) : 1;
        if (pW)
            *pW = fit.w;
        if (pH)
            *pH = fit.h;
        m_pContext->Present();
        m_pContext->ReleaseCurrent();
    } else {
        RVLog(RV_LOG_ERROR, "Error: Dont' have the right context");
    }
    m_pMainWnd->UnlockContext();
    return bOk;
}

// The drawable size is in pixels, so on a HiDPI display the fit can be larger than the window
// measured in points.
LX_FIT CLxGLView::Fit() const
{
    int w = 0, h = 0;
    m_pContext->DrawableSize(&w, &h);
    return LxFitCanvas(Width(), Height(), w, h);
}

// Example: canvas 800 x 600, drawable 1600 x 1200, window 800 x 600 points. The fit is the whole
// drawable, and point (400, 300) maps to canvas pixel (400, 300) from the top, returned as (400,
// 300) from the bottom. Since cy stays in 0 .. Height() - 1, the returned row lies in 1 ..
// Height().
int CLxGLView::ToCanvas(int x, int y, int* pxCanvas, int* pyCanvas) const
{
    int iDrawW = 0, iDrawH = 0, iPointW = 0, iPointH = 0;
    m_pContext->DrawableSize(&iDrawW, &iDrawH);
    m_pContext->PointSize(&iPointW, &iPointH);
    const LX_FIT fit = LxFitCanvas(Width(), Height(), iDrawW, iDrawH);
    int cx = 0, cy = 0;
    const int bInside = LxWindowToCanvas(fit, Width(), Height(), iDrawW, iDrawH, iPointW, iPointH, x, y, &cx, &cy);
    // The engine counts rows from the bottom.
    *pxCanvas = cx;
    *pyCanvas = Height() - cy;
    return bInside;
}

void CLxGLView::MouseDown(int x, int y)
{
    int cx, cy;
    // A press in a bar beside the canvas touches nothing.
    if (!ToCanvas(x, y, &cx, &cy))
        return;
    // Set only for a press on the canvas, so the moves and the release of a press in a bar are
    // dropped.
    m_bMouseDown = true;
    m_pMainWnd->OnMouseDown(cx, cy);
}

void CLxGLView::MouseMove(int x, int y)
{
    if (!m_bMouseDown)
        return;
    int cx, cy;
    // Inside or not, the pixel is clamped to the canvas edge, so a drag that leaves the canvas
    // still reaches the main window.
    ToCanvas(x, y, &cx, &cy);
    m_pMainWnd->OnMouseMove(cx, cy);
}

void CLxGLView::MouseUp(int x, int y)
{
    if (!m_bMouseDown)
        return;
    m_bMouseDown = false;
    int cx, cy;
    ToCanvas(x, y, &cx, &cy);
    m_pMainWnd->OnMouseUp(cx, cy);
}

void CLxGLView::MouseWheel(int x, int y, float fX, float fY, int bFlipped)
{
    int cx, cy;
    if (m_bMouseDown || !ToCanvas(x, y, &cx, &cy))
        return;
    // A step of zero in both directions sends nothing.
    const LX_WHEEL_STEP step = m_Wheel.Step(fX, fY, bFlipped);
    if (step.dx || step.dy)
        m_pMainWnd->OnMouseWheel(cx, cy, step.dx, step.dy, step.bSmooth);
}

void CLxGLView::KeyDown(int iScancode, int iKeycode, int iMods)
{
    // A shortcut handled here never reaches the engine's keys.
    switch (LxEditShortcut(iKeycode, iMods)) {
    case LX_EDIT_SELECT_ALL:
        m_pMainWnd->SelectAll();
        return;
    case LX_EDIT_COPY: {
        // Both selections, so that a middle click pastes the copy too.
        const std::string s = m_pMainWnd->SelectedText();
        if (!s.empty()) {
            SDL_SetClipboardText(s.c_str());
            SDL_SetPrimarySelectionText(s.c_str());
        }
        return;
    }
    case LX_EDIT_PASTE:
        PasteFrom(this, SDL_GetClipboardText());
        return;
    case LX_EDIT_NONE:
        break;
    }
    // A nonzero result means the engine took the key; only otherwise can it become a control
    // character, where 0 means there is none.
    if (m_pMainWnd->OnKey(iScancode))
        return;
    if (int ch = LxControlCharForKey(iScancode))
        m_pMainWnd->OnChar(ch);
}

void CLxGLView::TextInput(const char* pszUtf8)
{
    if (pszUtf8 == nullptr)
        return;
    for (wchar_t cp : LxTextForEngine(pszUtf8))
        m_pMainWnd->OnChar((int)cp);
}

namespace {

// Ctrl+Alt+Shift+S, the key other streaming clients use for their statistics.
bool IsStatsKey(int iScancode, int iMod)
{
    // KMOD_CTRL, KMOD_ALT and KMOD_SHIFT each match either the left or the right key.
    return iScancode == SDL_SCANCODE_S && (iMod & KMOD_CTRL) && (iMod & KMOD_ALT) && (iMod & KMOD_SHIFT);
}

}  // namespace

void CLxGLView::HandleEvent(const SDL_Event& ev, unsigned int uWindowID)
{
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        if (ev.window.windowID != uWindowID)
            break;
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The context learns the new size before the frame is drawn at it.
            m_pContext->OnResized();
            Render();
        } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
            Render();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (ev.button.windowID == uWindowID && ev.button.button == SDL_BUTTON_LEFT)
            MouseDown(ev.button.x, ev.button.y);
        else if (ev.button.windowID == uWindowID && ev.button.button == SDL_BUTTON_MIDDLE)
            PasteFrom(this, SDL_GetPrimarySelectionText());  // the X11 middle-click paste
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.windowID == uWindowID)
            MouseMove(ev.motion.x, ev.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (ev.button.windowID == uWindowID && ev.button.button == SDL_BUTTON_LEFT)
            MouseUp(ev.button.x, ev.button.y);
        break;
    case SDL_MOUSEWHEEL:
        // Wheel events that SDL makes from touch input are skipped.
        if (ev.wheel.windowID == uWindowID && ev.wheel.which != SDL_TOUCH_MOUSEID)
            MouseWheel(ev.wheel.mouseX, ev.wheel.mouseY, ev.wheel.preciseX, ev.wheel.preciseY,
                ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
        break;
    case SDL_KEYDOWN:
        if (ev.key.windowID != uWindowID)
            break;
        // Key repeats are ignored, so holding F11 toggles full screen only once.
        if (ev.key.keysym.scancode == SDL_SCANCODE_F11 && !ev.key.repeat) {
            m_pContext->ToggleFullscreen();
            Render();
        } else if (IsStatsKey(ev.key.keysym.scancode, ev.key.keysym.mod) && !ev.key.repeat) {
            // Engine() can be null; the frame is drawn either way.
            if (CMainWnd* pEngine = m_pMainWnd->Engine())
                pEngine->ToggleStatsOverlay();
            Render();
        } else {
            KeyDown(ev.key.keysym.scancode, ev.key.keysym.sym, ev.key.keysym.mod);
        }
        break;
    case SDL_TEXTINPUT:
        if (ev.text.windowID == uWindowID)
            TextInput(ev.text.text);
        break;
    default:
        break;
    }
}
