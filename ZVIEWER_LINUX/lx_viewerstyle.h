// The viewer window as the command line and the settings ask for it: always
// resizable (the canvas scales to fit), at the size and in the full-screen
// state it had when it last closed, unless the command line says otherwise.
#pragma once

#include <string>

#include "lx_args.h"
#include "lx_sdlwindow.h"

// Settings keys: "WIDTHxHEIGHT" of the last windowed size, and "1" or "0".
extern const char* const LX_SETTINGS_WINDOW_SIZE;
extern const char* const LX_SETTINGS_FULLSCREEN;

// The style for the options, with what the settings file at sSettingsPath
// remembers where the options say nothing (--scale and --fullscreen win).
LX_WINDOW_STYLE LxViewerWindowStyle(const LX_OPTIONS& o, const std::string& sSettingsPath);

// Writes the window's windowed size and full-screen state to the settings.
void LxRememberViewerWindow(const CLxSDLWindow& window, const std::string& sSettingsPath);
