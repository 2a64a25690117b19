// CSurfButtonBar (kind 12) and its buttons, CSurfButtonBarButton (kind 13).
//
// The bar holds one set of button images for a row of bar buttons; each bar
// button shows its own section of them, and behaves as a button. The bar
// creates its buttons and they take their image IDs from it. An image with
// stretch margins keeps its margins at the bar's ends and stretches the
// middle over the rest of the bar.
#pragma once

#include "surf_button.h"

class CSurfButtonBar : public CSurf
{
public:
    CSurfButtonBar(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1);

    // Kind 13 gives a bar button; anything else null.
    CSurf* CreateSubSurface(int iKind, int iID, CRVRect rc0, CRVRect rc1) override;
    // The button's image-ID payload, without the kind extras.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;

    int ImageID(BUTTON_IMAGE eImage, ORIENT eOrient) const { return m_iImageID[eImage][OrientIndex(eOrient)]; }

protected:
    int m_iImageID[BUTTON_IMAGES][2];
};

class CSurfButtonBarButton : public CSurfButton
{
public:
    CSurfButtonBarButton(CSurfButtonBar* pBar, int iID, CRVRect rc0, CRVRect rc1);

    // Reads nothing: copies the bar's image IDs (without the normal images
    // when the button has attribute 0x40000).
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    // The bar's images may change under the same IDs: the IDs are copied again.
    void InvalidateGraphStorePointers() override;
    // The button's rectangle textured with its section of the bar's image.
    void CreateVtxBuf(ORIENT eOrient, CDIBDC32* pDib) override;

    // The image column (in pixels) that shows at column x of a bar iBarWidth
    // wide, for an image iImageWidth wide with margins m1 and m2 (0: the
    // whole image stretches).
    static float ParentTextureCoordinate(int x, int iBarWidth, int iImageWidth, int m1, int m2);
    // The button's position within the bar.
    CRVRect RelativePosition(ORIENT eOrient) const { return Position(eOrient); }

protected:
    CSurfButtonBar* m_pBar;
};
