#include "lx_services.h"

#include "lx_fontserver.h"
#include "lx_windowhost.h"

void LxInstallPlatformServices()
{
    // Never destroyed: engine threads may still call them while the process
    // exits. Both are stateless.
    static CLxWindowHost* const s_pWindowHost = new CLxWindowHost;
    static CLxSysFontFactory* const s_pFontFactory = new CLxSysFontFactory;
    CWindowHost::Install(s_pWindowHost);
    CSysFontFactory::Install(s_pFontFactory);
}
