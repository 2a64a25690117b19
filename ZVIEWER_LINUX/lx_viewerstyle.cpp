#include "lx_viewerstyle.h"

#include <stdio.h>

#include "lx_prefs.h"

const char* const LX_SETTINGS_WINDOW_SIZE = "viewer.window";
const char* const LX_SETTINGS_FULLSCREEN = "viewer.fullscreen";

namespace {

// A remembered size is taken only within what a screen can show: a damaged
// or hand-edited file must not open a window of a million pixels.
const int kMinSide = 64, kMaxSide = 16384;

bool ParseSize(const std::string& s, int* pW, int* pH)
{
    int w = 0, h = 0;
    char extra = 0;
    if (sscanf(s.c_str(), "%dx%d%c", &w, &h, &extra) != 2)
        return false;
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
        return false;
    *pW = w;
    *pH = h;
    return true;
}

}  // namespace

LX_WINDOW_STYLE LxViewerWindowStyle(const LX_OPTIONS& o, const std::string& sSettingsPath)
{
    LX_WINDOW_STYLE style;
    style.bResizable = true;
    style.fScale = o.fScale;
    style.bFullscreen = o.bFullscreen;
    const CLxPrefs prefs(sSettingsPath);
    if (!o.bScaleGiven)
        ParseSize(prefs.GetString(LX_SETTINGS_WINDOW_SIZE, ""), &style.iWindowW, &style.iWindowH);
    if (!o.bFullscreen)
        style.bFullscreen = prefs.GetString(LX_SETTINGS_FULLSCREEN, "0") == "1";
    return style;
}

void LxRememberViewerWindow(const CLxSDLWindow& window, const std::string& sSettingsPath)
{
    CLxPrefs prefs(sSettingsPath);
    const bool bFullscreen = window.IsFullscreen();
    // Full screen has the display's size: the windowed size stays as it was.
    int w = 0, h = 0;
    window.PointSize(&w, &h);
    if (!bFullscreen && w >= kMinSide && h >= kMinSide)
        prefs.SetString(LX_SETTINGS_WINDOW_SIZE, std::to_string(w) + "x" + std::to_string(h));
    prefs.SetString(LX_SETTINGS_FULLSCREEN, bFullscreen ? "1" : "0");
}
