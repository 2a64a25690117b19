// CSurfCursor: the focus cursor, a soft glowing frame the controller moves
// from surface to surface for remote-control style navigation.
//
// It glides from where it is (the start rectangle) to a target by a progress
// per mille (animation key 18), follows the surface it is attached to while
// that one moves, and adds its glow to what lies below. The glow is a halo
// image made on the canvas side, drawn as a nine-slice frame; it is made
// again only when the look changes. The main window owns the one cursor and
// draws it over the tree; it is not linked into the tree.
#pragma once

#include "surf.h"

class CGLDIB;
class CROIVBO;

class CSurfCursor : public CSurf
{
public:
    // Animation keys of the cursor's own values.
    enum {
        AK_CORNER_EXTRA = 13,
        AK_HALO_WIDTH = 14,
        AK_FILL_ALPHA = 15,
        AK_FILL_COLOR = 16,
        AK_HALO_COLOR = 17,
        AK_PROGRESS = 18,
    };
    enum { NO_SURFACE = 0x7FFF, PROGRESS_DONE = 1000, LOOK_MS = 250 };
    enum { HALO_INNER_ALPHA = 200, HALO_MIN_SIDE = 32 };

    CSurfCursor(CSurf* pParent, CRVRect rc0, CRVRect rc1);
    ~CSurfCursor() override;

    // Nothing below a combined alpha of 255; else the halo frame at the
    // drawn rectangle, added to the picture.
    int Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;

    // To a surface's screen rectangle inset by iInset over uTime ms (a
    // running glide is bent towards it instead); time 0 and nothing running:
    // at once.
    void AnimateToSurf(ORIENT eOrient, int iSurfaceID, int iInset, unsigned int uTime);
    void AnimateToRect(CRVRect rc, unsigned int uTime);
    // The cursor stays where it is going, attached to nothing.
    void DetachFromSurf() { m_iAttachedID = NO_SURFACE; }
    void AnimateGeo(int iCornerExtra, int iHaloWidth, int iCornerFlags);
    void AnimateProps(int iAlpha, int iFillAlpha, unsigned int uFillColor, unsigned int uHaloColor);
    // Alpha alone, linear over uTime ms after uDelay ms; time 0: at once.
    void FadeTo(int iAlpha, unsigned int uTime, unsigned int uDelay);

    // The rectangle the cursor is drawn at for the progress: the target when
    // done, else the start blended towards it. Also what the draw stores as
    // its position.
    CRVRect DrawnRect() const;
    // Side lengths of the halo image for the look (width a multiple of 4).
    SIZE HaloSize() const;
    int NineSliceCap() const { return m_iHaloWidth + m_iCornerExtra + 2; }

    int AttachedID() const { return m_iAttachedID; }
    int Inset() const { return m_iInset; }
    int Progress() const { return m_iProgress; }
    CRVRect StartRect() const { return m_rcStart; }
    CRVRect TargetRect() const { return m_rcTarget; }
    int CornerFlags() const { return m_iCornerFlags; }
    int HaloWidth() const { return m_iHaloWidth; }
    int CornerExtra() const { return m_iCornerExtra; }
    unsigned int FillColor() const { return m_uFillColor; }
    unsigned int HaloColor() const { return m_uHaloColor; }
    int FillAlpha() const { return m_iFillAlpha; }
    CGLDIB* HaloImage() const { return m_pHalo; }

protected:
    // The attached surface's screen rectangle, inset; 0 when it is gone.
    int AttachedRect(ORIENT eOrient, CRVRect* pRect);
    // Makes the halo image for the look; 0 when the GL gave no texture.
    int BuildHalo();
    void DropHalo();
    void LookChanged();
    void InvalidateIfSeen();

    CGLDIB* m_pHalo;
    CROIVBO* m_pNineSlice;
    int m_iCornerFlags;
    int m_iHaloWidth;
    int m_iCornerExtra;
    unsigned int m_uFillColor;
    unsigned int m_uHaloColor;
    int m_iFillAlpha;
    int m_iAttachedID;
    int m_iInset;
    int m_iProgress;  // per mille
    CRVRect m_rcStart;
    CRVRect m_rcTarget;
};
