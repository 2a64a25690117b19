// The platform services the engine calls without linking the platform layer:
// the window host (redraws, save dialog, camera preview) and the system font
// factory (Pango). Every way the viewer starts (the connect window, a direct
// connection, the demo) installs them before it makes a session.
#pragma once

// Installs this platform's services; calling it again changes nothing.
void LxInstallPlatformServices();
