// Pixel memory of the raster canvases, and the budget that canvases and GL
// textures share.
//
// Canvas sizes come from controller messages and image headers, so every size
// is checked here before anything is allocated: a request beyond the limits
// below, or one whose byte count would overflow, fails like an out-of-memory
// allocation instead of wrapping around into a short block.
//
// Each canvas is within those limits, but a controller can ask for many: the
// pixels of all canvases and textures alive at once are counted against one
// budget, and what would pass it fails the same way. The callers already
// cope with a canvas without pixels and a texture that could not be made
// (they draw nothing, or a plain colour), so a hostile page costs a bounded
// amount of memory and the viewer goes on.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Largest side and largest area of one canvas. Far above any screen or texture
// the viewer shows, far below what would exhaust a desktop machine.
enum {
    RV_MAX_CANVAS_SIDE = 32768,
    RV_MAX_CANVAS_PIXELS = 64 * 1024 * 1024,
};

// Canvases and textures alive at once. A full-screen layer at 1920 x 1080 is
// 8 MiB: the budget holds some sixty of them, more than a page shows at once
// together with the images kept in the graphic store.
static const int64_t RV_PIXEL_BUDGET_BYTES = 512LL * 1024 * 1024;

// Uninitialised memory for count elements of size bytes each; null (with a
// report through the assertion hook) when the product overflows or the
// allocation fails. Free with RVFree.
void* RVAlloc(size_t count, size_t size);
void RVFree(void* p);

// Room for dx x dy 32-bit pixels; null when either side is below 1, a side or
// the area exceeds the limits above, the budget has no room, or memory is
// short. Free with RVFreePixels, which returns the room to the budget.
uint32_t* RVAllocPixels(long long dx, long long dy);
void RVFreePixels(uint32_t* p);

// The budget itself, for the allocators of other pixel memory (textures).
// Counts llBytes as used: 1, or 0 (nothing counted) when that would pass the
// budget. The first refusal after the use was last well below the budget is
// logged once, so that a flood of refusals costs one line.
int RVReservePixelBytes(int64_t llBytes);
void RVReleasePixelBytes(int64_t llBytes);
int64_t RVPixelBytesInUse();
int64_t RVPixelBudget();
// Another budget (tests); the use counted so far stays.
void RVSetPixelBudget(int64_t llBytes);
