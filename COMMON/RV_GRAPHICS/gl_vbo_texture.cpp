// The vertex buffer builds that take their texture extents from a CGLDIB.
#include "gl_es.h"
#include "gl_vbo.h"

// With no texture the extents default to the whole texture space (1.0 x 1.0); the seven-argument
// Init compares them with the last build and skips the upload when nothing changed.
void CVBO::Init(int x, int y, int w, int h, CGLDIB* pTexture, int bRotated)
{
    const float fUMax = pTexture ? pTexture->UMax() : 1.0f;
    const float fVMax = pTexture ? pTexture->VMax() : 1.0f;
    Init(x, y, w, h, fUMax, fVMax, bRotated);
}

void CVBO::Set(int x, int y, int w, int h, CGLDIB* pTexture, int bRotated)
{
    Init(x, y, w, h, pTexture, bRotated);
    // The Set() hook runs after every call, even when Init found its inputs unchanged and rebuilt
    // nothing.
    Set();
}

void CVBO::Set(int w, int h, CGLDIB* pTexture)
{
    Init(0, 0, w, h, pTexture, 0);
    Set();
}

void CVBO::SetXScale(int x, int y, int w, int h, CGLDIB* pTexture, int iLeftCap, int iRightCap)
{
    // Without a texture the image is taken as w pixels wide with full extents, so the cap pixel
    // counts are measured against the bar's own width.
    if (pTexture)
        SetXScale(x, y, w, h, pTexture->ImageWidth(), pTexture->UMax(), pTexture->VMax(), iLeftCap, iRightCap);
    else
        SetXScale(x, y, w, h, w, 1.0f, 1.0f, iLeftCap, iRightCap);
}

void CScrollBarVBO::Init(int w, int h, CGLDIB* pTexture, int bHorizontal, int iStartCap, int iEndCap)
{
    // A null texture leaves the previous geometry and buffer as they were.
    if (!pTexture)
        return;
    Init(w, h, pTexture->ImageWidth(), pTexture->ImageHeight(), pTexture->UMax(), pTexture->VMax(), bHorizontal,
        iStartCap, iEndCap);
}
