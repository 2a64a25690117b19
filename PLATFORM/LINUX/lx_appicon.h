// The application's icon for the window system, drawn at run time so that
// the program needs no file beside it: the tile with a lit ring of
// data/icons/zviewer.svg.
#pragma once

#include <stdint.h>

struct SDL_Window;

// Paints the icon into iSide x iSide pixels (bytes R, G, B, A per pixel, rows
// top first), edges anti-aliased.
void LxPaintAppIcon(int iSide, uint8_t* pRGBA);

// Gives the window the icon; a window system that takes none is not an error.
void LxSetWindowIcon(SDL_Window* pWindow);
