// The platform services the engine calls without linking the platform layer:
// the window host (redraws, save dialog, camera preview) and the system font
// factory (Pango) and the audio device (SDL). Every way the viewer starts (the connect window, a direct
// connection, the demo) installs them before it makes a session.
#pragma once

#include <string>

struct LX_OPTIONS;

// Installs this platform's services; calling it again changes nothing. The
// audio device follows the options' --audio-device and --mute, and the
// settings file at sSettingsPath (key "AudioDevice") when no device is named.
void LxInstallPlatformServices(const LX_OPTIONS& options, const std::string& sSettingsPath);

// At exit, once the session and its main window are gone: stops what the
// services still run (SDL's audio), so that nothing is left open.
void LxShutdownPlatformServices();

// The output device the viewer uses: the option, else the setting, else ""
// (the system's default).
std::string LxAudioDeviceName(const LX_OPTIONS& options, const std::string& sSettingsPath);
