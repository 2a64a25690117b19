// The GLDelegate calls, forwarded to the installed window host.
#include "gldelegate.h"

#include "rvlog.h"
#include "windowhost.h"

#include <atomic>

namespace {

// The host, or null after noting once (at debug level: a program without a
// window, such as a test or a fuzz target, is expected) what was dropped.
CWindowHost* Host(const char* pszCall)
{
    CWindowHost* pHost = CWindowHost::Installed();
    static std::atomic<bool> s_bNoted {false};
    if (!pHost && !s_bNoted.exchange(true))
        RVLog(RV_LOG_DEBUG, "no window host installed: %s and later calls do nothing", pszCall);
    return pHost;
}

}  // namespace

void GLDelegateValidateScreen(void* pView)
{
    if (CWindowHost* pHost = Host("GLDelegateValidateScreen"))
        pHost->ValidateScreen(pView);
}

int GLDelegateFileSavePrompt(void* pView, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension)
{
    CWindowHost* pHost = Host("GLDelegateFileSavePrompt");
    return pHost ? pHost->FileSavePrompt(pView, pBuffer, iSize, pszExtension) : 0;
}

void GLDelegateStartCamera(void* pView, int iSize, int iOffset, int iPositions)
{
    if (CWindowHost* pHost = Host("GLDelegateStartCamera"))
        pHost->StartCamera(pView, iSize, iOffset, iPositions);
}

void GLDelegateStopCamera(void* pView)
{
    if (CWindowHost* pHost = Host("GLDelegateStopCamera"))
        pHost->StopCamera(pView);
}
