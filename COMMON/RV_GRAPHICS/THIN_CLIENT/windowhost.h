// CWindowHost: what the engine asks of the window system around its view
// (redraws, the save dialog, the local camera preview). The platform layer
// implements it and the application installs it at start-up; the engine
// reaches it through the GLDelegate functions (gldelegate.h), which do nothing
// while no host is installed. Every call takes the platform view handed to
// CMainWnd.
//
// Other platform services (audio device, camera capture) are interfaces of
// their own in the same pattern, not members here.
#pragma once

#include "rvinstalled.h"

#include <wchar.h>

class CWindowHost : public CRVInstalled<CWindowHost>
{
public:
    virtual ~CWindowHost() = default;

    // Ask for a redraw soon; it ends in CMainWnd::RenderScreen on a thread
    // that holds the drawing context.
    virtual void ValidateScreen(void* pView) = 0;
    // Modal save dialog restricted to the extension: fills pBuffer (iSize
    // characters, zero-terminated) with the chosen location as a URL and
    // returns non-zero when the user chose one; 0 leaves the buffer untouched.
    virtual int FileSavePrompt(void* pView, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension) = 0;
    // Starts the local camera preview (size, offset, positions) on the
    // interface thread, waiting for it.
    virtual void StartCamera(void* pView, int iSize, int iOffset, int iPositions) = 0;
    // Stops the local camera preview, without waiting.
    virtual void StopCamera(void* pView) = 0;
};
