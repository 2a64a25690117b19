// The system font server (Pango) installed for the scope's life, as the
// viewer installs it at start-up: for tests whose texts must really be
// measured or drawn. As a base listed before a fixture that makes the main
// window, the window's first font server is already the system's.
#pragma once

#include "lx_fontserver.h"
#include "scoped_install.h"

class CWithSysFonts
{
private:
    CLxSysFontFactory m_factory;
    CScopedInstall<CSysFontFactory> m_installed {&m_factory};
};
