/*
 * Reads back the current context's frame as top-down RGBA rows: glReadPixels returns the bottom
 * row first, and LxFlipRows turns that order around.
 */
#include "lx_glcontext.h"

#include <GL/gl.h>
#include <string.h>

#include <algorithm>

void LxFlipRows(unsigned char* pData, int iRowBytes, int iRows)
{
    if (pData == nullptr || iRowBytes <= 0)
        return;
    // Swaps rows in pairs from both ends; with an odd count the middle row stays where it is, and
    // zero or one row does nothing.
    for (int top = 0, bottom = iRows - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(
            pData + (size_t)top * iRowBytes, pData + (size_t)(top + 1) * iRowBytes, pData + (size_t)bottom * iRowBytes);
}

int CLxGLContext::ReadPixels(int x, int y, int w, int h, std::vector<unsigned char>* pRGBA) const
{
    if (pRGBA == nullptr || w <= 0 || h <= 0 || !IsCurrent())
        return 0;
    pRGBA->assign((size_t)w * h * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Errors left by earlier GL calls are drained so that the check after the read sees only the
    // read's own error.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pRGBA->data());
    if (glGetError() != GL_NO_ERROR)
        return 0;
    LxFlipRows(pRGBA->data(), w * 4, h);
    return 1;
}
