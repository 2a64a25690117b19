// RVT_VIDEO_FIGURES: what a video pane's stream has done so far, copied out
// of the surface under the tree lock for the statistics overlay. Counters
// only grow while the surface lives; the overlay turns them into rates.
#pragma once

#include <stdint.h>

struct RVT_VIDEO_FIGURES
{
    int iSurfaceID = 0;
    int iKind = 0;                // RTSP_KIND_JPEG, _H264 or _VP8
    int iWidth = 0, iHeight = 0;  // of the last picture, 0 before the first
    uint64_t uBytes = 0;          // received
    unsigned int uDrawn = 0;      // pictures uploaded and drawn
    unsigned int uDropped = 0;    // pictures that did not decode, or were replaced before they were drawn
    unsigned int uDecoded = 0;    // pictures out of the decoder
    uint64_t uDecodeUs = 0;       // the decoder's time for them, in microseconds
};
