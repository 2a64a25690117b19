// The window host as the engine tests see it: see gldelegate_hooks.h.
#include "gldelegate_hooks.h"
#include "windowhost.h"

GLDELEGATE_HOOKS g_GLDelegateHooks;

namespace {

class CHooksHost : public CWindowHost
{
public:
    void ValidateScreen(void*) override { g_GLDelegateHooks.iValidateCalls++; }
    int FileSavePrompt(void*, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension) override
    {
        g_GLDelegateHooks.iSavePromptCalls++;
        if (!g_GLDelegateHooks.savePrompt)
            return 0;
        return g_GLDelegateHooks.savePrompt(pBuffer, iSize, pszExtension);
    }
    void StartCamera(void*, int, int, int) override { g_GLDelegateHooks.iStartCameraCalls++; }
    void StopCamera(void*) override { g_GLDelegateHooks.iStopCameraCalls++; }
};

CHooksHost g_HooksHost;

}  // namespace

CWindowHost* GLDelegateHooksHost() { return &g_HooksHost; }

// Installed for the whole test program, before any test runs.
[[maybe_unused]] static const bool g_bHooksInstalled = (CWindowHost::Install(&g_HooksHost), true);
