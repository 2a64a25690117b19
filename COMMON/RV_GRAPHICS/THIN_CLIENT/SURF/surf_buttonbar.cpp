// CSurfButtonBar and CSurfButtonBarButton: creation, properties and the
// bar button's section of the bar's images.
#include "surf_buttonbar.h"

#include "DIBDC32.h"
#include "gl_es.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "rvmsg.h"

#include <algorithm>

// The image IDs start at zero until SetSurfaceProps reads them from a message.
CSurfButtonBar::CSurfButtonBar(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : CSurf(pParent, iID, rc0, rc1), m_iImageID {}
{}

CSurf* CSurfButtonBar::CreateSubSurface(int iKind, int iID, CRVRect rc0, CRVRect rc1)
{
    // Only the bar button kind is made under a bar through this call; any other kind gives null.
    if (iKind != SURF_KIND_BAR_BUTTON)
        return nullptr;
    return new CSurfButtonBarButton(this, iID, rc0, rc1);
}

void CSurfButtonBar::SetSurfaceProps(CRVMSG* pMsg, int iVariant)
{
    // The fourth image ID is read only when the bar has the fourth-image attribute. The bar's
    // buttons copy these IDs in their own SetSurfaceProps, not when the bar reads them.
    ReadButtonImageIDs(pMsg, iVariant, (m_iAttribs & CSurfButton::SA_BUTTON_FOURTH_IMAGE) != 0, m_iImageID);
    m_iState |= SS_NEEDS_REDRAW | CSurfButton::SS_BUTTON_RELOAD;
}

// m_pBar keeps the bar with its own type, for its image IDs and its width.
CSurfButtonBarButton::CSurfButtonBarButton(CSurfButtonBar* pBar, int iID, CRVRect rc0, CRVRect rc1)
    : CSurfButton(pBar, iID, rc0, rc1, 4), m_pBar(pBar)
{}

void CSurfButtonBarButton::SetSurfaceProps(CRVMSG*, int)
{
    // Attribute 0x40000 means the normal image is never drawn.
    const int bNoNormal = (m_iAttribs & 0x40000) != 0;
    // Both orientations of every image take the bar's ID, except the normal image, which gets ID 0
    // when bNoNormal is set.
    for (int i = 0; i < BUTTON_IMAGES; ++i) {
        for (int o = 0; o < 2; ++o)
            m_iImageID[i][o] =
                (i == BUTTON_IMAGE_NORMAL && bNoNormal) ? 0 : m_pBar->ImageID((BUTTON_IMAGE)i, (ORIENT)o);
    }
    m_iState |= SS_NEEDS_REDRAW | SS_BUTTON_RELOAD;
}

// Once the base has dropped its pointers, the IDs are copied from the bar again; SetSurfaceProps
// reads nothing, so a null message is accepted.
void CSurfButtonBarButton::InvalidateGraphStorePointers()
{
    CSurfButton::InvalidateGraphStorePointers();
    SetSurfaceProps(nullptr, 0);
}

// Example: bar 100, image 40, margins 10 and 10. x=5 gives 5 (left margin unscaled), x=95 gives
// 40-5=35 (right margin unscaled), and x=50 gives 10+40*20/80=20.
float CSurfButtonBarButton::ParentTextureCoordinate(int x, int iBarWidth, int iImageWidth, int m1, int m2)
{
    if (iBarWidth < 1)
        return 0.0f;
    x = std::clamp(x, 0, iBarWidth);
    // Negative margins, or margins that fill the bar or the image, fall back to a plain stretch:
    // x=50 on a bar of 100 and an image of 40 gives 20.
    if (m1 < 0 || m2 < 0 || m1 + m2 >= iBarWidth || m1 + m2 >= iImageWidth)
        return (float)x * iImageWidth / iBarWidth;
    if (x <= m1)
        return (float)x;
    if (x >= iBarWidth - m2)
        return (float)(iImageWidth - (iBarWidth - x));
    // The middle of the image stretched over the middle of the bar.
    return m1 + (float)(x - m1) * (iImageWidth - m1 - m2) / (iBarWidth - m1 - m2);
}

// Builds a strip of top and bottom vertex pairs at up to four columns. These are the button's left
// edge, any margin ends inside the button, and its right edge. Positions are relative to the
// button, and texture u follows the bar-wide mapping.
void CSurfButtonBarButton::CreateVtxBuf(ORIENT eOrient, CDIBDC32* pDib)
{
    CGLDIB* pTexture = pDib->GetGLDIB();
    // Without a texture or with an empty image, the previous buffer stays.
    if (!pTexture || pTexture->ImageWidth() < 1)
        return;
    const CRVRect own = RelativePosition(eOrient);
    const int iBarWidth = m_pBar->Position(eOrient).width;
    int m1 = 0, m2 = 0;
    // Without the margins flag both margins stay 0, and the whole image stretches over the bar.
    if (pDib->StoreFlags() & CGraphicStore::FLAG_MARGINS)
        m1 = CGraphicStore::Margin1(pDib), m2 = CGraphicStore::Margin2(pDib);
    // The section's edges: the button's, and the margins' ends inside it.
    int xs[4] = {own.x, 0, 0, own.x + own.width};
    int n = 1;
    // A margin end is added only when it lies strictly inside the button. Example: bar 100,
    // margins 10, button at 0 and 50 wide gives columns 0, 10, 50, so n=3 and 6 vertices.
    for (int edge : {m1, iBarWidth - m2})
        if (m1 + m2 > 0 && edge > own.x && edge < own.x + own.width)
            xs[n++] = edge;
    // n is at most 4, so the 2*n vertices fit the eight-entry arrays.
    xs[n++] = own.x + own.width;
    float u[8], v[8], px[8], py[8];
    for (int i = 0; i < n; ++i) {
        // The pixel column is scaled to the texture's u range, so the image's right edge maps to
        // UMax.
        const float fU = ParentTextureCoordinate(xs[i], iBarWidth, pTexture->ImageWidth(), m1, m2) * pTexture->UMax() /
            pTexture->ImageWidth();
        for (int k = 0; k < 2; ++k) {
            u[2 * i + k] = fU;
            v[2 * i + k] = k ? pTexture->VMax() : 0.0f;
            px[2 * i + k] = (float)(xs[i] - own.x);
            py[2 * i + k] = k ? (float)own.height : 0.0f;
        }
    }
    // Any earlier buffer is replaced by the one for this orientation.
    delete m_pVBO;
    m_pVBO = new CVBO(u, v, px, py, 2 * n);
}
