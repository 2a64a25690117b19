// The window system's side of the view bridge, for the engine tests: a window
// host that the engine's test program installs for all its tests
// (tests/COMMON/RV_GRAPHICS/THIN_CLIENT/gldelegate_hooks.cpp). Tests set what
// the save prompt answers and read how often each GLDelegate call came.
#pragma once

#include <wchar.h>

#include <atomic>
#include <functional>

class CWindowHost;

struct GLDELEGATE_HOOKS
{
    // Answers GLDelegateFileSavePrompt (buffer, size in characters, extension);
    // unset: the user cancels (0, buffer untouched).
    std::function<int(wchar_t* pBuffer, int iSize, const wchar_t* pszExt)> savePrompt;
    std::atomic<int> iValidateCalls {0};
    std::atomic<int> iSavePromptCalls {0};
    std::atomic<int> iStartCameraCalls {0};
    std::atomic<int> iStopCameraCalls {0};

    // Back to the state at start: no prompt answer, every count 0.
    void Reset()
    {
        savePrompt = nullptr;
        iValidateCalls = 0;
        iSavePromptCalls = 0;
        iStartCameraCalls = 0;
        iStopCameraCalls = 0;
    }
};

extern GLDELEGATE_HOOKS g_GLDelegateHooks;
// The host that counts into g_GLDelegateHooks, for a test that installs
// another for a while and puts this one back.
CWindowHost* GLDelegateHooksHost();
