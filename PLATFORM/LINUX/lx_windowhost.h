// CLxWindowHost: the engine's window host on this platform. The platform view
// the engine hands back is the CLxMainWnd that made the main window: redraw
// requests render at once on the calling thread (CLxMainWnd::InvalidateDisplay);
// the save dialog and the camera preview run on the interface thread, which
// the callers wait for. The application installs one at start-up
// (CWindowHost::Install); it holds no state.
#pragma once

#include "windowhost.h"

class CLxWindowHost : public CWindowHost
{
public:
    void ValidateScreen(void* pView) override;
    int FileSavePrompt(void* pView, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension) override;
    void StartCamera(void* pView, int iSize, int iOffset, int iPositions) override;
    void StopCamera(void* pView) override;
};
