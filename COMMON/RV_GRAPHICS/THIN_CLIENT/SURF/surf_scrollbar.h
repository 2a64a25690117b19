// CSurfScrollBar: a stand-alone vertical scroll bar that moves up to eight
// other surfaces inside their parents (kind 14).
//
// The first target decides the thumb: its parent's height is the view, its
// own height the content. A touch above or below the thumb pages every
// target by a parent height; dragging the thumb moves them in proportion.
// The bar fades in while there is something to scroll and out when not.
#pragma once

#include "surf.h"

class CDIBDC32;
class CScrollBarVBO;

class CSurfScrollBar : public CSurf
{
public:
    enum { MAX_TARGETS = 8 };
    // Animation keys; the attribute kind that looks the targets up again.
    enum { AK_LEVEL = 11, AK_THUMB = 12, ATTR_REEVALUATE = 0x10000, MAX_LEVEL = 16 };

    CSurfScrollBar(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1);
    ~CSurfScrollBar() override;

    // Int graphic ID, an unused int, byte cap length, an unused byte, byte
    // count n, n int target IDs (the first eight are kept).
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int HitTest(ORIENT eOrient, POINT pt, CClipStack* pClip) override;
    int OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    void SetAttribute(int iKind, int iValue, int iTime) override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;
    void InvalidateGraphStorePointers() override;

    // Finds the targets and sizes the thumb; fades in or out.
    void ReEvaluate(ORIENT eOrient);
    // Scrolls every target a parent height up (-1) or down (+1).
    void AnimatePage(ORIENT eOrient, int iDirection);

    int GraphicID() const { return m_iGraphicID; }
    int CapLength() const { return m_iCapLength; }
    int TargetIDCount() const { return m_iTargetIDs; }
    int TargetID(int i) const { return (i >= 0 && i < m_iTargetIDs) ? m_iTargetID[i] : 0; }
    int TargetCount() const { return m_iTargets; }
    int Level() const { return m_iLevel; }
    int ThumbOffset() const { return m_iThumbOffset; }
    int ThumbLength(ORIENT eOrient) const { return m_iThumbLength[OrientIndex(eOrient)]; }
    int HasImage() const { return m_pImage != nullptr; }

protected:
    // The image, taken from the graphic store on first use.
    CDIBDC32* Image();
    void DropImage();
    // Own height less the thumb: the thumb's travel.
    int Travel(ORIENT eOrient) const;
    // 20207 without the flag byte: a target's parent, ID, x and y.
    void TXTargetPosition(CSurf* pTarget, ORIENT eOrient, int y);
    // The targets that exist now, looked up from the root each time (a
    // surface pointer never outlives the tree lock that found it); the count.
    int FindTargets(CSurf** ppTargets);

    int m_iThumbLength[2];
    CDIBDC32* m_pImage;  // held from the graphic store; none until drawn
    CScrollBarVBO* m_pGeometry;
    int m_iGraphicID;
    int m_iCapLength;  // both caps
    int m_iTargetID[MAX_TARGETS];
    int m_iTargetIDs;
    int m_iTargets;  // found at the last evaluation
    int m_iLevel;    // visibility, 0 .. 16
    int m_iThumbOffset;
    int m_bDragging;
    POINT m_ptTouchDown;
    int m_iThumbAtDown;
};
