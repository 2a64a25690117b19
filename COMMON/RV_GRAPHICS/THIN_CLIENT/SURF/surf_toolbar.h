// CSurfToolBarButton: a button drawn from colour gradients instead of images
// (record kinds 8 and 23).
//
// Three colour sets, for the states normal, on and pressed, each drawn as a
// CToolBarImage: a vertical gradient inside a one-pixel edge. The button
// behaves as a button; its pressed and on levels fade the pressed and on
// images in over the normal one.
#pragma once

#include "surf_button.h"

#include <stdint.h>

#include <vector>

class CPrimitiveBuffer;

// The states a toolbar button has a colour set for, in payload order.
enum TOOLBAR_STATE {
    TOOLBAR_NORMAL = 0,
    TOOLBAR_ON = 1,
    TOOLBAR_PRESSED = 2,
    TOOLBAR_STATES = 3,
};

// The colours of one state, in payload order.
enum TOOLBAR_COLOR {
    TOOLBAR_FILL_TOP = 0,
    TOOLBAR_FILL_BOTTOM = 1,
    TOOLBAR_EDGE_TOP = 2,
    TOOLBAR_EDGE_BOTTOM = 3,
    TOOLBAR_COLORS = 4,
};

// One state's look: an inner rectangle (inset by one pixel) with a vertical
// gradient at the fill alpha; a top row, a bottom row, and left and right
// columns going from the top-edge to the bottom-edge colour, at the edge
// alpha. Five quads, 480 bytes of coloured vertices, made at the first draw.
class CToolBarImage
{
public:
    CToolBarImage(uint32_t uFillTop, uint32_t uFillBottom, uint32_t uEdgeTop, uint32_t uEdgeBottom, int iFillAlpha,
        int iEdgeAlpha);
    ~CToolBarImage();
    CToolBarImage(const CToolBarImage&) = delete;
    CToolBarImage& operator=(const CToolBarImage&) = delete;

    // Drawing thread: at the configuration's offset under pMatrix.
    void Render(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    void InitBuffer();
    void OnGLContextLost();
    // A new size makes the vertices again.
    void SetSize(SIZE size);
    SIZE Size() const { return m_Size; }
    // The vertex bytes (before the upload), for tests.
    const CPrimitiveBuffer* Buffer() const { return m_pBuffer; }

private:
    void InitVertices(std::vector<unsigned char>& out) const;

    uint32_t m_uFillTop, m_uFillBottom, m_uEdgeTop, m_uEdgeBottom;
    SIZE m_Size;
    int m_iFillAlpha, m_iEdgeAlpha;
    CPrimitiveBuffer* m_pBuffer;
};

class CSurfToolBarButton : public CSurfButton
{
public:
    // iRecordKind: 8 (opaque colours) or 23 (with alphas).
    CSurfToolBarButton(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iRecordKind);

    // Per state: four colour-byte triples and, for kind 23, a byte fill alpha
    // and a byte edge alpha (255 for kind 8). A change sets state 0x10000.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    ~CSurfToolBarButton() override;
    // The normal image (unless attribute 0x40000), then the pressed and the
    // on image faded in by their levels.
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    // A new size makes the images again.
    int SetPosition(ORIENT eOrient, CRVRect rc, MODIFY_CONTEXT ctx = 0) override;
    CToolBarImage* ToolImage(TOOLBAR_STATE eState) const { return m_pToolImages[eState]; }

    int RecordKind() const { return m_iRecordKind; }
    unsigned int Color(TOOLBAR_STATE eState, TOOLBAR_COLOR eColor) const { return m_uColor[eState][eColor]; }
    int FillAlpha(TOOLBAR_STATE eState) const { return m_iFillAlpha[eState]; }
    int EdgeAlpha(TOOLBAR_STATE eState) const { return m_iEdgeAlpha[eState]; }

protected:
    int m_iRecordKind;
    unsigned int m_uColor[TOOLBAR_STATES][TOOLBAR_COLORS];
    int m_iFillAlpha[TOOLBAR_STATES];
    int m_iEdgeAlpha[TOOLBAR_STATES];
    CToolBarImage* m_pToolImages[TOOLBAR_STATES];  // made when drawn
    ORIENT m_eToolOrient;                          // the orientation they were made for

private:
    void DropToolImages();
};
