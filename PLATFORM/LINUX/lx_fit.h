// Fitting the controller's canvas into a window of any size: scaled with its
// aspect kept and centred, the bars on either side left to the clear colour;
// and the way back, from a point in the window to the canvas pixel under it.
#pragma once

// A rectangle of drawable pixels, GL's way: (x, y) is the bottom left corner.
struct LX_FIT
{
    int x, y, w, h;
};

// Where a iCanvasW x iCanvasH canvas draws in a iDrawW x iDrawH drawable.
// An empty drawable gives an empty rectangle.
LX_FIT LxFitCanvas(int iCanvasW, int iCanvasH, int iDrawW, int iDrawH);

// The canvas pixel under a window point (origin top left, in the window
// system's points, which HiDPI displays make fewer than drawable pixels):
// returns 1 and the pixel (origin top left) when the point is on the canvas,
// 0 and the nearest canvas pixel when it lies in a bar or outside.
int LxWindowToCanvas(const LX_FIT& fit, int iCanvasW, int iCanvasH, int iDrawW, int iDrawH, int iPointW, int iPointH,
    int xPoint, int yPoint, int* pxCanvas, int* pyCanvas);
