// The viewer window as the command line asks for it: always resizable (the
// canvas scales to fit), at the asked first size, full screen if asked.
#pragma once

#include "lx_args.h"
#include "lx_sdlwindow.h"

inline LX_WINDOW_STYLE LxViewerWindowStyle(const LX_OPTIONS& o)
{
    LX_WINDOW_STYLE style;
    style.bResizable = true;
    style.bFullscreen = o.bFullscreen;
    style.fScale = o.fScale;
    return style;
}
