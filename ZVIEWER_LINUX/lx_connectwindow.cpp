/*
 * Draws the connect page in a window of its own, with its own Dear ImGui context and OpenGL
 * context. The page's state comes in as a CONNECT_PAGE_VIEW, and each Draw turns one frame of
 * clicks and typing into an LX_CONNECT_INPUT. Every entry point (Create, ProcessEvent, Draw, the
 * destructor) makes this window's ImGui context current and then restores the one it found. Other
 * ImGui users, such as the save dialog, never see this context. The name and password fields keep
 * their own buffers so that the user's typing is not overwritten by the page while they edit.
 */
#include "lx_connectwindow.h"

#include <SDL.h>
#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "lx_sdlwindow.h"
#include "lx_uikit.h"
#include "rvlog.h"

namespace {

const float kFontSize = 17.0f;

// snprintf cuts a longer string to n - 1 bytes and always ends it with a zero, so a page value
// longer than the 256-byte field is shortened rather than overrun.
void CopyField(char* pDst, size_t n, const std::string& s) { snprintf(pDst, n, "%s", s.c_str()); }

// When a recent system was last used, in the user's local time: the time of
// day for today, else the date.
std::string LastUsedText(int64_t iSeconds)
{
    const time_t t = (time_t)iSeconds, now = time(nullptr);
    struct tm when, today;
    // If either time cannot be converted, the row shows no time at all.
    if (localtime_r(&t, &when) == nullptr || localtime_r(&now, &today) == nullptr)
        return std::string();
    char sz[32];
    // Only the year and the day of the year are compared. For example, 23:50 yesterday gets a date
    // such as "04 Mar 2024", while 00:10 today gets "today 00:10".
    const bool bToday = when.tm_year == today.tm_year && when.tm_yday == today.tm_yday;
    strftime(sz, sizeof sz, bToday ? "today %H:%M" : "%d %b %Y", &when);
    return sz;
}

// The busy ring in the text's line, at the cursor.
void DrawSpinner(double dNow, float fRadius)
{
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 centre(pos.x + fRadius, pos.y + ImGui::GetTextLineHeight() * 0.5f);
    LxDrawBusyRing(ImGui::GetWindowDrawList(), centre, fRadius, dNow, 0x3C6EC8);
    // The ring is drawn straight into the draw list and takes no layout space, so the Dummy
    // reserves its width; this lets the caller's SameLine put the status text after it.
    ImGui::Dummy(ImVec2(fRadius * 2.0f, ImGui::GetTextLineHeight()));
}

}  // namespace

CLxConnectWindow* CLxConnectWindow::Create(const char* pszTitle, std::string* pError)
{
    // The SDL window leaves its OpenGL context current. The ImGui backends below are set up
    // against that context, which is why it is released only at the end.
    std::unique_ptr<CLxSDLWindow> pWindow(CLxSDLWindow::Create(pszTitle, WIDTH, HEIGHT, pError));
    if (!pWindow)
        return nullptr;
    CLxConnectWindow* pThis = new CLxConnectWindow;
    pThis->m_pWindow = std::move(pWindow);

    // The context is made current only while this window draws: the save
    // dialog makes one of its own and must not find ours.
    ImGuiContext* pPrevious = ImGui::GetCurrentContext();
    pThis->m_pImGui = ImGui::CreateContext();
    ImGui::SetCurrentContext(pThis->m_pImGui);
    ImGuiIO& io = ImGui::GetIO();
    // With no ini file, ImGui neither reads nor writes window positions on disk.
    io.IniFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(18, 16);
    style.FramePadding = ImVec2(8, 6);
    style.ItemSpacing = ImVec2(8, 9);
    style.FrameRounding = 4.0f;
    style.FrameBorderSize = 1.0f;
    const std::string sFont = LxFindUIFont();
    // If the font search or loading fails, ImGui falls back to its default bitmap font and the
    // window still works.
    if (sFont.empty() || io.Fonts->AddFontFromFileTTF(sFont.c_str(), kFontSize) == nullptr)
        RVLog(RV_LOG_INFO, "connect window: no TrueType sans font found, using the built-in one");
    ImGui_ImplSDL2_InitForOpenGL(pThis->m_pWindow->Window(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL2_Init();
    pThis->m_pWindow->ReleaseCurrent();
    ImGui::SetCurrentContext(pPrevious);
    return pThis;
}

CLxConnectWindow::~CLxConnectWindow()
{
    if (m_pImGui) {
        ImGuiContext* pPrevious = ImGui::GetCurrentContext();
        m_pWindow->MakeCurrent();
        ImGui::SetCurrentContext(m_pImGui);
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(m_pImGui);
        // If our context was the current one, it has just been destroyed and must not be restored,
        // so no context is left current instead.
        ImGui::SetCurrentContext(pPrevious == m_pImGui ? nullptr : pPrevious);
        m_pWindow->ReleaseCurrent();
    }
}

uint32_t CLxConnectWindow::WindowID() const { return m_pWindow->WindowID(); }

void CLxConnectWindow::Show()
{
    SDL_ShowWindow(m_pWindow->Window());
    SDL_RaiseWindow(m_pWindow->Window());
    m_bShown = true;
}

void CLxConnectWindow::Hide()
{
    SDL_HideWindow(m_pWindow->Window());
    m_bShown = false;
}

void CLxConnectWindow::ProcessEvent(const SDL_Event& ev)
{
    ImGuiContext* pPrevious = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_pImGui);
    ImGui_ImplSDL2_ProcessEvent(&ev);
    ImGui::SetCurrentContext(pPrevious);
}

LX_CONNECT_INPUT CLxConnectWindow::Draw(const CONNECT_PAGE_VIEW& view, double dNow)
{
    LX_CONNECT_INPUT input;
    // Without the OpenGL context, nothing is drawn and an empty input is returned: every field
    // keeps its default, -1 or false.
    if (!m_pWindow->MakeCurrent())
        return input;
    ImGuiContext* pPrevious = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_pImGui);
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawControls(view, dNow, &input);
    ImGui::Render();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_pWindow->Window(), &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.94f, 0.94f, 0.95f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    m_pWindow->Present();
    ImGui::SetCurrentContext(pPrevious);
    m_pWindow->ReleaseCurrent();
    return input;
}

void CLxConnectWindow::DrawControls(const CONNECT_PAGE_VIEW& view, double dNow, LX_CONNECT_INPUT* pInput)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("connect", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
            ImGuiWindowFlags_NoBringToFrontOnFocus);

    ImGui::TextUnformatted("Controllers on this network");
    // The page's opacity fades the list, the fields and the buttons together. IsAnimating keeps
    // frames coming while it is below 1.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, (float)view.dOpacity);
    ImGui::BeginDisabled(!view.bEnabled);

    // The list: one row per controller, light grey, no header; the systems
    // connected to lately below it.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(226, 226, 230, 255));
    const float fLine = ImGui::GetTextLineHeightWithSpacing();
    // The heights are 4.5 and 3.2 text lines. A half-visible last row shows that the list scrolls.
    if (ImGui::BeginListBox("##systems", ImVec2(-1, fLine * 4.5f))) {
        if (view.rows.empty())
            ImGui::TextDisabled("Searching...");
        for (size_t i = 0; i < view.rows.size(); ++i) {
            // The row index is the ImGui ID, so two controllers with the same label are still told
            // apart.
            ImGui::PushID((int)i);
            if (ImGui::Selectable(view.rows[i].c_str(), (int)i == view.iSelected))
                pInput->iRowChosen = (int)i;
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::TextUnformatted("Recent systems");
    if (ImGui::BeginListBox("##recent", ImVec2(-1, fLine * 3.2f))) {
        if (view.recent.empty())
            ImGui::TextDisabled("None yet");
        for (size_t i = 0; i < view.recent.size(); ++i) {
            // The 1000 offset keeps the IDs of recent entries apart from those of the controller
            // rows. A recent entry is shown as selected when its name matches the page's current
            // name.
            ImGui::PushID(1000 + (int)i);
            if (ImGui::Selectable(view.recent[i].sName.c_str(), view.recent[i].sName == view.sName))
                pInput->iRecentChosen = (int)i;
            const std::string sWhen = LastUsedText(view.recent[i].iLastUsed);
            // The time is right-aligned: the content width, minus the text width, minus a 4-pixel
            // margin.
            ImGui::SameLine(ImGui::GetContentRegionMax().x - ImGui::CalcTextSize(sWhen.c_str()).x - 4.0f);
            ImGui::TextDisabled("%s", sWhen.c_str());
            ImGui::PopID();
        }
        ImGui::EndListBox();
    }
    ImGui::PopStyleColor();

    // The fields follow the page unless the user is typing in them.
    if (!m_bNameActive)
        CopyField(m_szName, sizeof m_szName, view.sName);
    if (!m_bPasswordActive)
        CopyField(m_szPassword, sizeof m_szPassword, view.sPassword);
    const float fLabel = 110.0f;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("System");
    ImGui::SameLine(fLabel);
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputTextWithHint("##name", "name, or address as HOST:PORT", m_szName, sizeof m_szName)) {
        pInput->bNameEdited = true;
        pInput->sName = m_szName;
    }
    m_bNameActive = ImGui::IsItemActive();
    // Return ends the text field's editing, so an Enter pressed in the frame the field lost focus
    // counts as Connect. Leaving the field by clicking elsewhere does not count.
    const bool bNameEnter = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Password");
    ImGui::SameLine(fLabel);
    ImGui::SetNextItemWidth(-1);
    const bool bPassEnter = ImGui::InputText("##password", m_szPassword, sizeof m_szPassword,
        ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
    // With EnterReturnsTrue, InputText returns true only on Enter. An edit is therefore found by
    // comparing the buffer with the page's password.
    if (strcmp(m_szPassword, view.sPassword.c_str()) != 0) {
        pInput->bPasswordEdited = true;
        pInput->sPassword = m_szPassword;
    }
    m_bPasswordActive = ImGui::IsItemActive();

    ImGui::Spacing();
    // Connect and the demo button share the row's width equally, one item spacing apart.
    const float fButton = (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(52, 108, 206, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(70, 128, 226, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(40, 90, 180, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    if (ImGui::Button("Connect", ImVec2(fButton, 0)) || bPassEnter || bNameEnter)
        pInput->bConnect = true;
    ImGui::PopStyleColor(4);
    ImGui::SameLine();
    if (ImGui::Button("Try the demo", ImVec2(fButton, 0)))
        pInput->bDemo = true;
    ImGui::EndDisabled();
    ImGui::PopStyleVar();

    ImGui::Spacing();
    // While connecting, the attempt can be given up: Cancel, or Esc.
    if (view.iState == CConnectPage::STATE_CONNECTING) {
        // The false argument ignores key repeat, so holding Esc cancels only once. The Cancel
        // button is outside the disabled block, so it stays usable while the other controls are
        // off.
        if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
            pInput->bCancel = true;
        ImGui::SameLine();
    }
    if (view.bBusy) {
        DrawSpinner(dNow, ImGui::GetTextLineHeight() * 0.6f);
        ImGui::SameLine();
    }
    if (view.bStatusVisible)
        ImGui::TextWrapped("%s", view.sStatus.c_str());

    const char* pszVersion = view.sVersion.c_str();
    // The version sits in the bottom-right corner, 18 pixels from the right edge and 14 from the
    // bottom, whatever the window's size.
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - ImGui::CalcTextSize(pszVersion).x - 18.0f,
        ImGui::GetWindowHeight() - ImGui::GetTextLineHeight() - 14.0f));
    ImGui::TextDisabled("%s", pszVersion);
    ImGui::End();
}
