#include "lx_services.h"

#include "lx_args.h"
#include "lx_audiodevice.h"
#include "lx_fontserver.h"
#include "lx_prefs.h"
#include "lx_windowhost.h"
#include "RVThread.h"

#include <SDL.h>

namespace {

CLxAudioDevice* g_pLxAudio = nullptr;

}  // namespace

std::string LxAudioDeviceName(const LX_OPTIONS& options, const std::string& sSettingsPath)
{
    if (!options.sAudioDevice.empty())
        return options.sAudioDevice;
    return CLxPrefs(sSettingsPath).GetString("AudioDevice", "");
}

void LxInstallPlatformServices(const LX_OPTIONS& options, const std::string& sSettingsPath)
{
    // Never destroyed: engine threads may still call them while the process
    // exits. The window host and the font factory are stateless; the audio
    // device holds only its choice of output.
    static CLxWindowHost* const s_pWindowHost = new CLxWindowHost;
    static CLxSysFontFactory* const s_pFontFactory = new CLxSysFontFactory;
    static CLxAudioDevice* const s_pAudio =
        new CLxAudioDevice(LxAudioDeviceName(options, sSettingsPath).c_str(), options.bMute);
    g_pLxAudio = s_pAudio;
    // Engine threads call SDL (audio opens), which keeps an error text per
    // thread that only the thread itself can free.
    CRVThread::SetExitHook(SDL_TLSCleanup);
    CWindowHost::Install(s_pWindowHost);
    CSysFontFactory::Install(s_pFontFactory);
    CAudioDevice::Install(s_pAudio);
}

void LxShutdownPlatformServices()
{
    if (g_pLxAudio)
        g_pLxAudio->Shutdown();
}
