// CSurfToolBarButton: properties and drawing.
#include "surf_toolbar.h"

#include "gl_thread.h"
#include "rvmsg.h"

#include <string.h>

#include <initializer_list>

// Colours start at zero and alphas at 255, so a first payload with zero colours and 255 alphas
// counts as no change.
CSurfToolBarButton::CSurfToolBarButton(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iRecordKind)
    : CSurfButton(pParent, iID, rc0, rc1, 4),
      m_iRecordKind(iRecordKind),
      m_uColor {},
      m_iFillAlpha {255, 255, 255},
      m_iEdgeAlpha {255, 255, 255},
      m_pToolImages {},
      m_eToolOrient(ORIENT_0)
{}

CSurfToolBarButton::~CSurfToolBarButton() { DropToolImages(); }

void CSurfToolBarButton::DropToolImages()
{
    // Each slot is nulled after deletion so that RenderThis rebuilds the image when next needed.
    for (CToolBarImage*& p : m_pToolImages) {
        delete p;  // its buffer goes to the GL trash
        p = nullptr;
    }
}

void CSurfToolBarButton::SetSurfaceProps(CRVMSG* pMsg, int)
{
    unsigned int uColor[TOOLBAR_STATES][TOOLBAR_COLORS];
    int iFill[TOOLBAR_STATES], iEdge[TOOLBAR_STATES];
    // States come in TOOLBAR_STATE order (normal, on, pressed), each with four colours and, for
    // the alpha kind only, a fill byte then an edge byte.
    for (int s = 0; s < TOOLBAR_STATES; ++s) {
        for (unsigned int& c : uColor[s])
            c = pMsg->GetColorBYTE();
        iFill[s] = iEdge[s] = 255;
        if (m_iRecordKind == SURF_KIND_TOOLBAR_BUTTON_ALPHA) {
            iFill[s] = pMsg->GetBYTE();
            iEdge[s] = pMsg->GetBYTE();
        }
    }
    // An unchanged payload keeps the built images and asks for no redraw.
    if (!memcmp(uColor, m_uColor, sizeof uColor) && !memcmp(iFill, m_iFillAlpha, sizeof iFill) &&
        !memcmp(iEdge, m_iEdgeAlpha, sizeof iEdge))
        return;
    memcpy(m_uColor, uColor, sizeof uColor);
    memcpy(m_iFillAlpha, iFill, sizeof iFill);
    memcpy(m_iEdgeAlpha, iEdge, sizeof iEdge);
    // The gradient images are made from these colours: make them again.
    DropToolImages();
    m_iState |= SS_APPEARANCE | SS_NEEDS_REDRAW;
}

int CSurfToolBarButton::SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx)
{
    const CRVRect& old = m_rcPos[OrientIndex(eOrient)];
    // Only a size change drops the images; a move keeps them, since their vertices are relative to
    // the image and placed by the render offset.
    if (rc.width != old.width || rc.height != old.height)
        DropToolImages();
    return CSurfButton::SetPosition(eOrient, rc, ctx);
}

int CSurfToolBarButton::RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    if (!g_bRenderGL || !GLIsDrawingThread())
        return 0;
    // Images are made for one orientation, so a switch drops all three.
    if (pConfig->eOrientation != m_eToolOrient) {
        DropToolImages();
        m_eToolOrient = pConfig->eOrientation;
    }
    const CRVRect pos = Position(pConfig);
    // Indexed by state: normal at full unless SA_BUTTON_NO_NORMAL is set, on at the on level,
    // pressed at the pressed level.
    const int iLevel[TOOLBAR_STATES] = {
        (m_iAttribs & SA_BUTTON_NO_NORMAL) ? 0 : LEVEL_FULL, m_iOnLevel, m_iPressedLevel};
    // Normal, pressed, then on.
    for (TOOLBAR_STATE e : {TOOLBAR_NORMAL, TOOLBAR_PRESSED, TOOLBAR_ON}) {
        // A state at level 0 is neither built nor drawn.
        if (iLevel[e] <= 0)
            continue;
        if (!m_pToolImages[e]) {
            const unsigned int* c = m_uColor[e];
            m_pToolImages[e] = new CToolBarImage(c[TOOLBAR_FILL_TOP], c[TOOLBAR_FILL_BOTTOM], c[TOOLBAR_EDGE_TOP],
                c[TOOLBAR_EDGE_BOTTOM], m_iFillAlpha[e], m_iEdgeAlpha[e]);
            m_pToolImages[e]->SetSize(SIZE {pos.width, pos.height});
        }
        // The alpha is scaled by the level; iAlpha 255 at half of LEVEL_FULL gives about 127.
        m_pToolImages[e]->Render(iAlpha * iLevel[e] / LEVEL_FULL, pMatrix, pConfig);
    }
    return 1;
}
