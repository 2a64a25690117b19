// CSurfButton: properties, attributes, levels and their animations.
#include "surf_button.h"

#include "DIBDC32.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "mainwnd.h"
#include "rvmsg.h"
#include "surf_animation.h"

#include <algorithm>

// Reads a button's properties and attributes and turns its levels into state. SetSurfaceProps
// takes the image IDs, plus the overlay or blend fields, from the message. Attribs and
// SetAttribute set the on, pressed and third levels, either at once or through AnimateLevel, and
// ProcessAnimationUpdate writes each animated value back, clamped, with a redraw. No canvas is
// fetched here: the reload and rebuild state bits set by ReleaseGraphics, SetSurfaceProps and
// SetPosition make the next draw fetch the images and rebuild the vertex buffer.
void ReadButtonImageIDs(CRVMSG* pMsg, int iVariant, int bFourth, int iIDs[BUTTON_IMAGES][2])
{
    // Variant 0x8 reads three ints and leaves the orientation-0 IDs and the fourth slot as they
    // were.
    if (iVariant & 0x8) {
        for (int i = BUTTON_IMAGE_NORMAL; i <= BUTTON_IMAGE_ON; ++i)
            iIDs[i][1] = pMsg->GetInt();
        return;
    }
    // Without bFourth the fourth slot keeps its old IDs, so this record holds 3, 4, 6 or 8 image
    // ints in all.
    const int iLast = bFourth ? BUTTON_IMAGE_FOURTH : BUTTON_IMAGE_ON;
    for (int i = BUTTON_IMAGE_NORMAL; i <= iLast; ++i)
        iIDs[i][0] = iIDs[i][1] = pMsg->GetInt();
    if (iVariant & 0x6)
        return;
    for (int i = BUTTON_IMAGE_NORMAL; i <= iLast; ++i)
        iIDs[i][1] = pMsg->GetInt();
}

CSurfButton::CSurfButton(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iKind)
    : CSurfDrawn(pParent, iID, rc0, rc1),
      m_iKind(iKind),
      m_iImageID {},
      m_iOverlayID(0),
      m_iOverlayLevel(0),
      m_pOverlay(nullptr),
      m_pImages {},
      m_pVBO(nullptr),
      m_iPressedLevel(0),
      m_iOnLevel(0),
      m_iThirdLevel(0),
      m_bPressed(0),
      m_iSliderX(0),
      m_iSliderY(0),
      m_ptSliderTouch {0, 0},
      m_uBlendBits(0),
      m_eDrawnOrient(ORIENT_0),
      m_uDrawTexture(0),
      m_eDrawMode(BUTTON_RENDER_OVER)
{}

CSurfButton::~CSurfButton()
{
    ReleaseGraphics();
    CMainWnd::ReleaseCanvas(m_pOverlay);
}

void CSurfButton::ReleaseGraphics()
{
    for (CDIBDC32*& pDib : m_pImages) {
        CMainWnd::ReleaseCanvas(pDib);
        pDib = nullptr;
    }
    delete m_pVBO;  // its name goes to the GL trash
    m_pVBO = nullptr;
    m_iState |= SS_BUTTON_REBUILD_VBO | SS_BUTTON_RELOAD;
}

void CSurfButton::SetSurfaceProps(CRVMSG* pMsg, int iVariant)
{
    ReadButtonImageIDs(pMsg, iVariant, (m_iAttribs & SA_BUTTON_FOURTH_IMAGE) != 0, m_iImageID);
    // The kind's extra fields are read whatever their values, so the stream stays in step for the
    // fields after them.
    if (m_iKind == SURF_KIND_BUTTON_OVERLAY) {
        const int iOverlay = pMsg->GetInt();
        m_iOverlayLevel = pMsg->GetBYTE();
        // Only a changed ID releases and retains the overlay again; the level byte is taken every
        // time.
        if (iOverlay != m_iOverlayID) {
            m_iOverlayID = iOverlay;
            CMainWnd::ReleaseCanvas(m_pOverlay);
            m_pOverlay = g_pGraphicStore ? g_pGraphicStore->RetainSourceByID(iOverlay) : nullptr;
        }
    } else if (m_iKind == SURF_KIND_BUTTON_BLEND) {
        m_uBlendBits = (unsigned int)pMsg->GetInt();
        pMsg->GetInt();  // carried by the controller, without meaning here
    }
    // New IDs are fetched at the next draw.
    m_iState |= SS_NEEDS_REDRAW | SS_BUTTON_RELOAD;
}

void CSurfButton::Attribs(int iAttribs)
{
    CSurf::Attribs(iAttribs);
    // m_iAttribs is read after the base call; the levels jump straight to 0 or 32, with no
    // animation.
    m_iOnLevel = (m_iAttribs & SA_BUTTON_ON) ? LEVEL_FULL : 0;
    m_iThirdLevel = (m_iAttribs & SA_BUTTON_THIRD) ? LEVEL_FULL : 0;
    if ((m_iAttribs & SA_BUTTON_SLIDER_X) && (m_iAttribs & SA_BUTTON_VOLUME)) {
        const ORIENT eOrient = CMainWnd::m_eOrientation;
        CRVRect rc = m_rcPos[OrientIndex(eOrient)];
        // The widening keeps range times volume from overflowing int; a range of 200 at volume 50
        // puts x at 100.
        rc.x = (int)((long long)SliderRange(eOrient, 0) * m_pContext->GetStreamVolume() / 100);
        m_rcPos[OrientIndex(eOrient)] = rc;
    }
}

int CSurfButton::SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx)
{
    // Compared before the base call replaces the rectangle. The vertex buffer spans 0,0 to the
    // size, so a move alone needs no rebuild.
    const CRVRect& old = m_rcPos[OrientIndex(eOrient)];
    if (rc.width != old.width || rc.height != old.height)
        m_iState |= SS_BUTTON_REBUILD_VBO;
    return CSurf::SetPosition(eOrient, rc, ctx);
}

void CSurfButton::AnimateLevel(int iKey, int* piLevel, int iTo, int iTime)
{
    // A positive time animates from the current level. Zero or less stops the key's animation in
    // both orientations and sets the level at once, redrawing only if it changed.
    if (iTime > 0) {
        Animate(iKey, *piLevel, iTo, (unsigned int)iTime, 0, ACCEL_LINEAR, 0);
        return;
    }
    StopAnimation(iKey, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    if (*piLevel == iTo)
        return;
    *piLevel = iTo;
    Invalidate();
}

void CSurfButton::SetPressedLevel(int iLevel)
{
    StopAnimation(AK_PRESSED_LEVEL, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
    if (m_iPressedLevel == iLevel)
        return;
    m_iPressedLevel = iLevel;
    Invalidate();
}

void CSurfButton::SetAttribute(int iKind, int iValue, int iTime)
{
    const int iTo = iValue ? LEVEL_FULL : 0;
    switch (iKind) {
    case ATTR_ON:
        AnimateLevel(AK_ON_LEVEL, &m_iOnLevel, iTo, iTime);
        break;
    case ATTR_PRESSED:
        AnimateLevel(AK_PRESSED_LEVEL, &m_iPressedLevel, iTo, iTime);
        break;
    case ATTR_THIRD:
        AnimateLevel(AK_THIRD_LEVEL, &m_iThirdLevel, iTo, iTime);
        break;
    // Only the bit changes; nothing is redrawn.
    case ATTR_QUIET:
        if (iValue)
            m_iAttribs |= SA_BUTTON_QUIET;
        else
            m_iAttribs &= ~SA_BUTTON_QUIET;
        break;
    default:
        CSurf::SetAttribute(iKind, iValue, iTime);
        break;
    }
}

void CSurfButton::SetAttributeExt(int iKind, int iValue1, int iValue2, int iTime)
{
    // Other extended kinds are ignored, not passed to the base.
    if (iKind != ATTR_EXT_OVERLAY)
        return;
    if (iValue1 != m_iOverlayID) {
        m_iOverlayID = iValue1;
        CMainWnd::ReleaseCanvas(m_pOverlay);
        m_pOverlay = g_pGraphicStore ? g_pGraphicStore->RetainSourceByID(iValue1) : nullptr;
    }
    // The level animates only when the store gave a canvas for the ID; otherwise it keeps its old
    // value.
    if (m_pOverlay)
        AnimateLevel(AK_OVERLAY_LEVEL, &m_iOverlayLevel, std::clamp(iValue2, 0, 255), iTime);
}

void CSurfButton::InvalidateGraphStorePointers()
{
    ReleaseGraphics();
    // Unlike the destructor this clears the pointer, so FetchImages, run through the reload bit
    // ReleaseGraphics sets, retains the overlay again from m_iOverlayID.
    CMainWnd::ReleaseCanvas(m_pOverlay);
    m_pOverlay = nullptr;
    CSurf::InvalidateGraphStorePointers();
}

void CSurfButton::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    int* piLevel = nullptr;
    int iMax = LEVEL_FULL;
    switch (pAnimation->Key()) {
    case AK_PRESSED_LEVEL:
        piLevel = &m_iPressedLevel;
        break;
    case AK_ON_LEVEL:
        piLevel = &m_iOnLevel;
        break;
    case AK_THIRD_LEVEL:
        piLevel = &m_iThirdLevel;
        break;
    case AK_OVERLAY_LEVEL:
        piLevel = &m_iOverlayLevel;
        iMax = 255;
        break;
    default:
        CSurf::ProcessAnimationUpdate(pAnimation);
        return;
    }
    // Levels end in 0..32 and the overlay level in 0..255, whatever value the animation yields.
    const int v = pAnimation->Value();
    *piLevel = std::clamp(v, 0, iMax);
    if (m_pCacheOwner)
        m_pCacheOwner->StateFlags(m_pCacheOwner->StateFlags() | SS_APPEARANCE);
    Invalidate();
}

// Worked: p 0, o 16 gives 16, 16, 0; p 32, o 0 gives 0, 0, 32; p 8, o 16 gives 16, 16, 8; o 32, p
// 16 gives 0, 32, 16. The normal weight is 32 minus the larger level, so the sum can pass 32 when
// both levels are up.
CSurfButton::WEIGHTS CSurfButton::Weights(int p, int o)
{
    if (o > 0 && p <= 0)
        return WEIGHTS {LEVEL_FULL - o, o, 0};
    if (o <= 0)
        return WEIGHTS {p <= 0 ? LEVEL_FULL : LEVEL_FULL - p, 0, std::max(p, 0)};
    if (o >= LEVEL_FULL)
        return WEIGHTS {0, LEVEL_FULL, p};
    return WEIGHTS {LEVEL_FULL - std::max(p, o), o, p};
}
