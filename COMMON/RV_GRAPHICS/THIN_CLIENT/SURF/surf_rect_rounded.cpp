// CSurfRect: rounded corners from the shared corner mask of the radius,
// stretched as a nine-slice frame and tinted with the colour.
#include "surf_rect.h"

#include "corner_masks.h"
#include "gl_es.h"
#include "gl_vbo.h"

namespace {

int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

RVT_ROUNDED_SHAPE CSurfRect::RoundedShape(int iWidth, int iHeight, int iRadius)
{
    // A narrow bar whose radius does not fit across becomes a circle as wide
    // as the bar, in the middle of its height.
    if (iWidth < 2LL * iRadius && iWidth <= iHeight)
        return RVT_ROUNDED_SHAPE {iWidth / 2, iHeight / 2 - iWidth / 2, iWidth, iWidth};
    // Otherwise the corners never overlap: the frame's bands stay in order
    // and inside the rectangle.
    return RVT_ROUNDED_SHAPE {Min(iRadius, Min(iWidth / 2, iHeight / 2)), 0, iWidth, iHeight};
}

int CSurfRect::CornerImageSide(int iRadius) { return CCornerMasks::Side(iRadius); }

int CSurfRect::PrepareRounded(const RVT_ROUNDED_SHAPE& shape)
{
    // A radius cut to fit gets its own mask: the caps show the mask's
    // corners pixel for pixel, so the arc must have the radius drawn.
    const int r = shape.iRadius;
    if (r < 1 || r > MAX_CORNER_RADIUS)
        return 0;
    CGLDIB* pMask = m_pContext->CornerMask(r);
    if (!pMask)
        return 0;
    // Keep a reference: the shared set may drop the mask while this
    // rectangle still draws with it.
    if (pMask != m_pCornerImage) {
        pMask->Retain();
        if (m_pCornerImage)
            m_pCornerImage->Release();
        m_pCornerImage = pMask;
    }
    if (!m_pNineSlice)
        m_pNineSlice = new CROIVBO;
    const SIZE source {m_pCornerImage->ImageWidth(), m_pCornerImage->ImageHeight()};
    m_pNineSlice->Set(SIZE {shape.iWidth, shape.iHeight}, source, r, r);
    return 1;
}
