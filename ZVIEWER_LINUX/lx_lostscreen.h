// CLxLostScreen: what the viewer window shows while a lost link is being
// reconnected: the last picture of the session, dimmed and scaled as the
// canvas was, under a panel that says what happened and what comes next.
#pragma once

#include <string>
#include <vector>

struct ImGuiContext;
class CLxSDLWindow;

class CLxLostScreen
{
public:
    // pWindow's context must be current; it is released again before the
    // constructor returns. pRGBA: the last picture, iW x iH, rows from the top
    // (may be empty: the panel shows on the page's black then).
    CLxLostScreen(CLxSDLWindow* pWindow, const std::vector<unsigned char>& rgba, int iW, int iH);
    ~CLxLostScreen();

    CLxLostScreen(const CLxLostScreen&) = delete;
    CLxLostScreen& operator=(const CLxLostScreen&) = delete;

    // Draws one frame: the headline ("Connection lost — reconnecting in 4 s…"),
    // the reason under it, and a hint; a busy ring while bBusy.
    void Draw(const std::string& sHeadline, const std::string& sReason, bool bBusy, double dNow);

private:
    CLxSDLWindow* m_pWindow;
    ImGuiContext* m_pImGui = nullptr;
    unsigned int m_uTexture = 0;
    int m_iW = 0, m_iH = 0;
};
