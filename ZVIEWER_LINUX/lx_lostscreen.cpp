/*
 * Draws the reconnect screen with an ImGui context of its own on the viewer window's OpenGL
 * context. The constructor uploads the last picture as a texture, loads the fonts, starts the SDL
 * and OpenGL2 backends and then releases the context. Each Draw makes the context current, builds
 * one ImGui frame (the dimmed picture and a centred panel), presents it and releases the context
 * again. The destructor shuts the backends down. CImGuiScope switches to this screen's ImGui
 * context for each of these steps and then restores whichever context was current before.
 */
#include "lx_lostscreen.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "lx_fit.h"
#include "lx_sdlwindow.h"
#include "lx_uikit.h"
#include "rvlog.h"

namespace {

const float kHeadlineSize = 26.0f;
const float kTextSize = 18.0f;
// Latin with its first extension (names such as "Küche" or "Łódź") and the
// general punctuation the panel writes (the dash, the ellipsis).
const ImWchar kGlyphs[] = {0x0020, 0x017F, 0x2010, 0x2027, 0};

// Switches to an ImGui context for a scope and back.
class CImGuiScope
{
public:
    // The current context is saved before the switch, so the destructor puts back exactly what was
    // current, even when that is null.
    explicit CImGuiScope(ImGuiContext* pContext) : m_pPrevious(ImGui::GetCurrentContext())
    {
        ImGui::SetCurrentContext(pContext);
    }
    ~CImGuiScope() { ImGui::SetCurrentContext(m_pPrevious); }

private:
    ImGuiContext* m_pPrevious;
};

// The engine drew last in this context, with its shader programs, buffers
// and generic vertex arrays; ImGui's fixed-function drawing reads client
// memory and would follow a stale array into freed memory.
void ResetEngineState()
{
    // Unbinding the program and buffers and disabling every generic attribute, up to the driver's
    // GL_MAX_VERTEX_ATTRIBS, leaves the fixed-function state that ImGui_ImplOpenGL2 expects.
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint iAttribs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &iAttribs);
    for (GLint i = 0; i < iAttribs; ++i)
        glDisableVertexAttribArray((GLuint)i);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace

CLxLostScreen::CLxLostScreen(CLxSDLWindow* pWindow, const std::vector<unsigned char>& rgba, int iW, int iH)
    : m_pWindow(pWindow)
{
    ResetEngineState();
    // The texture is made only when the buffer holds at least iW*iH*4 bytes; 640x480, for example,
    // needs 1,228,800. Otherwise m_uTexture stays 0 and Draw shows the panel on black.
    if (!rgba.empty() && iW > 0 && iH > 0 && rgba.size() >= (size_t)iW * iH * 4) {
        glGenTextures(1, &m_uTexture);
        glBindTexture(GL_TEXTURE_2D, m_uTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iW, iH, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        m_iW = iW;
        m_iH = iH;
    }
    // Created while the caller's GL context is still current, after the upload, because the
    // backend setup below needs that context too.
    m_pImGui = ImGui::CreateContext();
    CImGuiScope scope(m_pImGui);
    ImGuiIO& io = ImGui::GetIO();
    // No imgui.ini is read or written for this screen.
    io.IniFilename = nullptr;
    const std::string sFont = LxFindUIFont();
    // Font 0 is the headline and font 1 is the text. If the first font fails to load, the second
    // is not tried, and Draw copes with fewer than two fonts.
    if (sFont.empty() || io.Fonts->AddFontFromFileTTF(sFont.c_str(), kHeadlineSize, nullptr, kGlyphs) == nullptr ||
        io.Fonts->AddFontFromFileTTF(sFont.c_str(), kTextSize, nullptr, kGlyphs) == nullptr)
        RVLog(RV_LOG_INFO, "viewer window: no TrueType sans font found, using the built-in one");
    ImGui_ImplSDL2_InitForOpenGL(m_pWindow->Window(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL2_Init();
    // Released here as the header promises, so the caller finds the context no longer current.
    m_pWindow->ReleaseCurrent();
}

CLxLostScreen::~CLxLostScreen()
{
    // The texture is deleted only if the context could be made current; the ImGui context is
    // destroyed either way.
    const int bCurrent = m_pWindow->MakeCurrent();
    {
        CImGuiScope scope(m_pImGui);
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(m_pImGui);
    if (m_uTexture && bCurrent)
        glDeleteTextures(1, &m_uTexture);
    if (bCurrent)
        m_pWindow->ReleaseCurrent();
}

void CLxLostScreen::Draw(const std::string& sHeadline, const std::string& sReason, bool bBusy, double dNow)
{
    // No frame is drawn when the context cannot be made current.
    if (!m_pWindow->MakeCurrent())
        return;
    CImGuiScope scope(m_pImGui);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList* pList = ImGui::GetBackgroundDrawList();
    // The picture where the canvas was, in window points, dimmed.
    if (m_uTexture) {
        // LxFitCanvas places the picture as the canvas was placed in the window, giving x, y, w
        // and h in window points.
        const LX_FIT fit = LxFitCanvas(m_iW, m_iH, (int)io.DisplaySize.x, (int)io.DisplaySize.y);
        const ImVec2 a((float)fit.x, (float)fit.y), b((float)(fit.x + fit.w), (float)(fit.y + fit.h));
        pList->AddImage((ImTextureID)(intptr_t)m_uTexture, a, b);
    }
    // Black at alpha 150 of 255 over the whole window dims the picture under the panel.
    pList->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 150));

    // The panel, centred: headline, reason, hint.
    ImFont* pHeadline = io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0] : ImGui::GetFont();
    ImFont* pText = io.Fonts->Fonts.Size > 1 ? io.Fonts->Fonts[1] : ImGui::GetFont();
    const char* pszHint = "Close the window to stop.";
    const float fHeadSize = pHeadline == ImGui::GetFont() ? ImGui::GetFontSize() : kHeadlineSize;
    const float fTextSize = pText == ImGui::GetFont() ? ImGui::GetFontSize() : kTextSize;
    // The wrap width is the window width, so a long reason wraps instead of running past the edge.
    const ImVec2 head = pHeadline->CalcTextSizeA(fHeadSize, io.DisplaySize.x, 0, sHeadline.c_str());
    const ImVec2 reason = pText->CalcTextSizeA(fTextSize, io.DisplaySize.x, 0, sReason.c_str());
    const ImVec2 hint = pText->CalcTextSizeA(fTextSize, io.DisplaySize.x, 0, pszHint);
    const float fGap = 12.0f, fPad = 30.0f;
    float w = head.x > reason.x ? head.x : reason.x;
    w = (w > hint.x ? w : hint.x) + 2 * fPad;
    const float h = head.y + reason.y + hint.y + 2 * fGap + 2 * fPad;
    const ImVec2 a((io.DisplaySize.x - w) * 0.5f, (io.DisplaySize.y - h) * 0.5f);
    pList->AddRectFilled(a, ImVec2(a.x + w, a.y + h), IM_COL32(24, 28, 36, 235), 10.0f);
    float y = a.y + fPad;
    const ImU32 uWhite = IM_COL32(255, 255, 255, 255), uGrey = IM_COL32(190, 196, 206, 255);
    // Each line is centred on the window on its own, not aligned to the panel's left edge.
    pList->AddText(pHeadline, fHeadSize, ImVec2((io.DisplaySize.x - head.x) * 0.5f, y), uWhite, sHeadline.c_str());
    y += head.y + fGap;
    pList->AddText(pText, fTextSize, ImVec2((io.DisplaySize.x - reason.x) * 0.5f, y), uGrey, sReason.c_str());
    y += reason.y + fGap;
    pList->AddText(pText, fTextSize, ImVec2((io.DisplaySize.x - hint.x) * 0.5f, y), uGrey, pszHint);
    if (bBusy)
        LxDrawBusyRing(pList, ImVec2(a.x + fPad * 0.5f, a.y + fPad + head.y * 0.5f), 10.0f, dNow, 0x8CB4FF);

    ImGui::Render();
    int iDrawW = 0, iDrawH = 0;
    m_pWindow->DrawableSize(&iDrawW, &iDrawH);
    // The viewport takes the drawable size in pixels, which can differ from DisplaySize in points
    // on a high-density screen.
    glViewport(0, 0, iDrawW, iDrawH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    m_pWindow->Present();
    // Released after every frame, so a caller that draws with the engine between frames finds the
    // context free.
    m_pWindow->ReleaseCurrent();
}
