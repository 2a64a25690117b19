/*
 * Forwards the engine's window-host calls to the CLxMainWnd passed in as the untyped view. A null
 * view makes each call do nothing, and makes the save prompt return 0.
 */
#include "lx_windowhost.h"

#include "lx_mainthread.h"
#include "lx_mainwnd.h"

void CLxWindowHost::ValidateScreen(void* pView)
{
    if (pView)
        static_cast<CLxMainWnd*>(pView)->InvalidateDisplay();
}

int CLxWindowHost::FileSavePrompt(void* pView, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension)
{
    if (pView == nullptr)
        return 0;
    return static_cast<CLxMainWnd*>(pView)->DoFileSavePrompt(pBuffer, iSize, pszExtension);
}

void CLxWindowHost::StartCamera(void* pView, int iSize, int iOffset, int iPositions)
{
    if (pView == nullptr)
        return;
    CLxMainWnd* pWnd = static_cast<CLxMainWnd*>(pView);
    // The size is stored before the start is queued, so the camera started on the interface thread
    // sees it; without a main thread the size is kept but nothing starts.
    pWnd->SetCameraSize(iSize, iOffset, iPositions);
    if (pWnd->MainThread())
        pWnd->MainThread()->Run([pWnd] { pWnd->StartCamera(); }, 1);
}

void CLxWindowHost::StopCamera(void* pView)
{
    if (pView == nullptr)
        return;
    CLxMainWnd* pWnd = static_cast<CLxMainWnd*>(pView);
    if (pWnd->MainThread())
        pWnd->MainThread()->Run([pWnd] { pWnd->StopCamera(); }, 0);
}
