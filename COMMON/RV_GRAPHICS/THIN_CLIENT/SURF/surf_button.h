// CSurfButton: a pressable surface showing graphic-store images (kinds 4, 26
// and 27).
//
// Up to four images per orientation (normal, pressed, on and a fourth) are
// cross-faded by two levels, 0 to 32: the pressed level (animation key 0) and
// the on level (key 1); a third level (key 10) is animated and kept but not
// drawn. Kind 26 adds an overlay image at its own level (key 31), kind 27
// draws chosen images additively.
//
// A touch-down shows the pressed image at once and fades it out over 250 ms
// at release. What the controller hears depends on the attributes: the press
// (20201 with state 1), its repeats every 250 ms while held, the release
// (state 0 inside, 2 outside or cancelled), and for sliders the dragged
// position (20207). One horizontal slider may drive the stream volume.
#pragma once

#include "surf_drawn.h"

class CDIBDC32;
class CVBO;

// The four image slots of a button, each with an ID per orientation.
enum BUTTON_IMAGE {
    BUTTON_IMAGE_NORMAL = 0,
    BUTTON_IMAGE_PRESSED = 1,
    BUTTON_IMAGE_ON = 2,
    BUTTON_IMAGE_FOURTH = 3,
    BUTTON_IMAGES = 4,
};

// How RenderDIB blends: over what is there, or added to it.
enum BUTTON_RENDERMODE { BUTTON_RENDER_OVER = 0, BUTTON_RENDER_ADD = 1 };

// Reads the image-ID payload shared by buttons and button bars into
// iIDs[slot][orientation]. Variant bit 0x8: three ints replace the
// orientation-1 IDs of normal, pressed and on. Otherwise three ints (a fourth
// with bFourth) set both orientations, and, unless variant bits 0x6 are set,
// as many more replace the orientation-1 IDs.
void ReadButtonImageIDs(CRVMSG* pMsg, int iVariant, int bFourth, int iIDs[BUTTON_IMAGES][2]);

class CSurfButton : public CSurfDrawn
{
public:
    // Button attribute bits.
    enum {
        SA_BUTTON_ON = 0x2,                // the on level starts at 32
        SA_BUTTON_HIT_TAKES = 0x1000,      // hit test answers 2
        SA_BUTTON_THIRD = 0x4000,          // the third level starts at 32
        SA_BUTTON_NO_NORMAL = 0x40000,     // the normal image is not drawn
        SA_BUTTON_LATCH = 0x80000,         // a release inside turns the on level on
        SA_BUTTON_HIT_TAKES_2 = 0x100000,  // hit test answers 2
        SA_BUTTON_QUIET = 0x200000,        // no click and no pressed highlight at touch-down
        SA_BUTTON_REPEAT = 0x400000,       // the press is reported again every 250 ms
        SA_BUTTON_REPORT_PRESS = 0x800000,
        SA_BUTTON_REPORT_RELEASE = 0x1000000,
        SA_BUTTON_SLIDER_X = 0x2000000,
        SA_BUTTON_SLIDER_Y = 0x4000000,
        SA_BUTTON_EXPECT_ANIMATION = 0x8000000,  // a reported press sets the pending-animation flag
        SA_BUTTON_NO_CLICK = 0x10000000,
        SA_BUTTON_FOURTH_IMAGE = 0x20000000,  // the properties carry the fourth image pair
        SA_BUTTON_VOLUME = 0x40000000,        // with SA_BUTTON_SLIDER_X: the stream volume
    };
    // Button state bits: the vertex buffer and the images must be made again.
    enum { SS_BUTTON_REBUILD_VBO = 0x400000, SS_BUTTON_RELOAD = 0x800000 };
    // SetAttribute kinds (the level kinds share their attribute bits).
    enum { ATTR_ON = 0x2, ATTR_PRESSED = 0x4, ATTR_THIRD = 0x4000, ATTR_QUIET = 0x200000 };
    // SetAttributeExt kind: the overlay image and level.
    enum { ATTR_EXT_OVERLAY = 0x40000 };
    // 20201 states.
    enum { BUTTON_RELEASED = 0, BUTTON_PRESSED = 1, BUTTON_RELEASED_OUTSIDE = 2 };
    enum { LEVEL_FULL = 32, REPEAT_MS = 250, FADE_MS = 250 };

    // iKind: 4, 26 or 27 (4 for bar and toolbar buttons).
    CSurfButton(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iKind);
    // Lets go of the canvases and the vertex buffer.
    ~CSurfButton() override;

    // The base behaviour; the on and third levels start from bits 0x2 and
    // 0x4000; a volume slider takes its x from the stream volume.
    void Attribs(int iAttribs) override;
    // A new size rebuilds the vertex buffer.
    int SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx = 0) override;
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    // Answers even without attribute 0x400.
    int HitTest(ORIENT eOrient, POINT pt, CClipStack* pClip) override;
    using CSurf::OnTouchDown;
    using CSurf::OnTouchMove;
    int OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    int OnTouchCancel(ORIENT eOrient, POINT pt) override;
    // The image IDs; kind 26 then an int overlay ID and a byte overlay level;
    // kind 27 then an int of blend bits and an unused int. Asks for a redraw
    // with the images fetched again.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    // Kinds 0x2, 0x4 and 0x4000 animate the on, pressed and third level to 32
    // (value non-zero) or 0 over the time; 0x200000 sets or clears that
    // attribute; others as every surface.
    void SetAttribute(int iKind, int iValue, int iTime) override;
    // 0x40000: overlay image ID, and the overlay level animated over the time.
    void SetAttributeExt(int iKind, int iValue1, int iValue2, int iTime) override;
    void InvalidateGraphStorePointers() override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;
    // While pressed: the press reported again.
    void ExecuteTimer() override;
    // Slides to an edge of the parent (type 0 top, 1 bottom, 2 left, 3 right)
    // over a time in proportion to the distance; type -1 stops and reports.
    void MoveCommand(ORIENT eOrient, int iType, int iValue, CRVRect rc) override;
    // The vertex buffer of the button's size for the canvas's texture; only
    // the middle stretches when the canvas has stretch margins.
    virtual void CreateVtxBuf(ORIENT eOrient, CDIBDC32* pDib);

    // Draws one canvas at alpha x weight / 32 (nothing below 32 in all).
    void RenderDIB(CDIBDC32* pDib, int iAlpha, int iWeight, CClipStack* pClip, float* pMatrix,
        RVT_MATRIX_CONFIG* pConfig, BUTTON_RENDERMODE eMode);
    // The canvases and the vertex buffer are let go and fetched again at the
    // next draw.
    void ReleaseGraphics();

    int Kind() const { return m_iKind; }
    int ImageID(BUTTON_IMAGE eImage, ORIENT eOrient) const { return m_iImageID[eImage][OrientIndex(eOrient)]; }
    int OverlayID() const { return m_iOverlayID; }
    int OverlayLevel() const { return m_iOverlayLevel; }
    unsigned int BlendBits() const { return m_uBlendBits; }
    int PressedLevel() const { return m_iPressedLevel; }
    int OnLevel() const { return m_iOnLevel; }
    int ThirdLevel() const { return m_iThirdLevel; }
    int IsPressed() const { return m_bPressed; }
    CDIBDC32* Image(BUTTON_IMAGE eImage) const { return m_pImages[eImage]; }

    // The weights (0 to 32) the normal, on and pressed images are drawn with,
    // in that order, for a pressed level p and an on level o. A button fully
    // on shows the pressed image over the on one, without the normal one.
    struct WEIGHTS
    {
        int iNormal, iOn, iPressed;
    };
    static WEIGHTS Weights(int p, int o);

protected:
    // 20201 with the state.
    void TXButton(int iState);
    // The pressed level set at once (stopping its fade); a redraw when it changed.
    void SetPressedLevel(int iLevel);
    // The level of the key animated to iTo over iTime ms.
    void AnimateLevel(int iKey, int* piLevel, int iTo, int iTime);
    // Slider drag: the new position along the axis, clamped to the parent.
    int SliderMove(ORIENT eOrient, POINT pt);
    // The parent's extent minus the own one along the axis (0 when none).
    int SliderRange(ORIENT eOrient, int bVertical) const;
    // Looks the four canvases (and the overlay) up for the orientation.
    void FetchImages(ORIENT eOrient);
    // The canvas RenderDIB is drawing, with its texture and blend.
    void DrawShape(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int bReflection) override;
    // The normal image masked by the overlay at the overlay level.
    void DrawOverlay(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);

    int m_iKind;
    int m_iImageID[BUTTON_IMAGES][2];
    int m_iOverlayID;
    int m_iOverlayLevel;  // 0 .. 255
    // Canvases held from the graphic store, and the vertex buffer of the
    // current canvas size.
    CDIBDC32* m_pOverlay;
    CDIBDC32* m_pImages[BUTTON_IMAGES];
    CVBO* m_pVBO;
    int m_iPressedLevel;  // 0 .. 32
    int m_iOnLevel;
    int m_iThirdLevel;
    int m_bPressed;
    int m_iSliderX;  // the button's position and the touch point at touch-down
    int m_iSliderY;
    POINT m_ptSliderTouch;
    unsigned int m_uBlendBits;  // kind 27: additive normal (bit 0), pressed (1), on (2)
    ORIENT m_eDrawnOrient;
    // While RenderDIB draws: the texture and the blend.
    unsigned int m_uDrawTexture;
    BUTTON_RENDERMODE m_eDrawMode;
};
