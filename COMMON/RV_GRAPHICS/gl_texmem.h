// The pixel memory of GL textures, counted against the budget that canvases
// use (rvalloc.h).
//
// A page of many small images costs little as canvases, which are freed
// once uploaded, but every texture stays in the driver for as long as its
// surface lives (in system memory on a software GL). Each allocation of
// texture storage is therefore counted by texture name, and a texture
// deleted, or reallocated at another size, returns what it held.
#pragma once

#include <stdint.h>

// Bytes the driver keeps for iWidth x iHeight texels of a GL internal
// format (one byte for alpha and luminance, four otherwise: drivers pad RGB).
int64_t GLTexBytes(int iInternalFormat, int iWidth, int iHeight);

// Texture uTexture is to hold llBytes from now on: 1 when the budget takes
// the difference from what it held before, 0 when it does not (then the
// texture keeps what it had, counted as before).
int GLTexMemAssign(unsigned int uTexture, int64_t llBytes);
// The textures are deleted: their bytes return to the budget.
void GLTexMemDeleted(const unsigned int* pTextures, int n);
// The context is gone with all its textures (no GL call is made).
void GLTexMemForget();
// Bytes held by textures now.
int64_t GLTexMemBytes();
