// CSurfPanel: the source, its texture and the drawing.
#include "surf_panel.h"

#include "DIBDC32.h"
#include "gl_es.h"
#include "gl_vbo.h"
#include "graphstore.h"
#include "mainwnd.h"
#include "matrix.h"
#include "renderobject.h"
#include "rvmsg.h"
#include "shaders.h"

namespace {
// Kind 25 looks its image up in the process's graphic store, when there is one.
CDIBDC32* StoreSourceByID(int iID) { return g_pGraphicStore ? g_pGraphicStore->SourceByID(iID) : nullptr; }
}  // namespace

// The default reads the graphic store at each call, so images added to the store later are found.
// Assigning another function or null changes where kind 25 looks; with null, a kind-25 panel gets
// no image.
CDIBDC32* (*CSurfPanel::g_pfnSourceByID)(int iID) = StoreSourceByID;

CSurfPanel::CSurfPanel(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iKind)
    : CSurf(pParent, iID, rc0, rc1),
      m_iKind(iKind),
      m_iSourceID(NO_SOURCE),
      m_iTexture(-1),
      m_pImage(nullptr),
      m_pQuad(nullptr)
{}

CSurfPanel::~CSurfPanel()
{
    DropImage();
    delete m_pQuad;
}

// Clears the member before giving up the reference, so the panel never points at a canvas it no
// longer holds.
void CSurfPanel::DropImage()
{
    CDIBDC32* pImage = m_pImage;
    m_pImage = nullptr;
    CMainWnd::ReleaseCanvas(pImage);
}

void CSurfPanel::SetSurfaceProps(CRVMSG* pMsg, int)
{
    int iSource = pMsg->GetInt();
    // The same ID again keeps the held image and the found texture, so repeated properties cost
    // nothing.
    if (iSource == m_iSourceID)
        return;
    m_iSourceID = iSource;
    // Reset so that kind 28 searches for the new source surface at the next draw.
    m_iTexture = -1;
    m_iState |= SS_APPEARANCE;
    if (m_iKind != SURF_KIND_PANEL_IMAGE)
        return;
    DropImage();
    // The old image is already released, so an unknown ID leaves the panel holding nothing.
    m_pImage = g_pfnSourceByID ? g_pfnSourceByID(iSource) : nullptr;
    if (m_pImage)
        m_pImage->Retain();
}

int CSurfPanel::FindTexture()
{
    if (m_iKind == SURF_KIND_PANEL_IMAGE) {
        // Read again at each draw, because the image may have no GL texture yet; -1 until it has
        // one.
        CGLDIB* pTexture = m_pImage ? m_pImage->GetGLDIB() : nullptr;
        return pTexture && pTexture->HasTexture() ? (int)pTexture->TextureID() : -1;
    }
    // Kind 28: the source surface may come later; look again each draw until
    // it is found.
    if (m_iTexture == -1) {
        // Once found, the ID stays cached in m_iTexture until the source changes.
        CSurf* pSource = Root()->FindSurface(m_iSourceID);
        CRenderObject* pObject = pSource ? pSource->GetRenderObject() : nullptr;
        m_iTexture = pObject ? pObject->GetTextureID() : -1;
    }
    return m_iTexture;
}

int CSurfPanel::RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const CRVRect pos = Position(pConfig);
    if (iAlpha <= 0 || pos.width < 1 || pos.height < 1 || !g_bRenderGL || !g_pShaderPanel)
        return 0;
    m_iState &= ~SS_APPEARANCE;
    const int iTexture = FindTexture();
    if (iTexture == -1)
        return 0;
    if (!m_pQuad)
        m_pQuad = new CFillRectVBO;
    // The quad is rebuilt from (0, 0) at each draw; its place on screen comes from the translated
    // matrix.
    m_pQuad->Init(CRVRect(0, 0, pos.width, pos.height));
    float fMatrix[16];
    MatrixTranslate((float)pConfig->iOffsetX, (float)pConfig->iOffsetY, 0.0f, pMatrix, fMatrix);
    // g_iPanelAlpha is shared by every panel, so it is saved and restored to keep the opaque
    // override to this one draw.
    const int iSaved = CShaderPanel::g_iPanelAlpha;
    if (m_iAttribs & SA_OPAQUE)
        CShaderPanel::g_iPanelAlpha = 255;
    g_pShaderPanel->Render(pConfig, fMatrix, iAlpha, m_pQuad->BufferID(), iTexture);
    CShaderPanel::g_iPanelAlpha = iSaved;
    return 1;
}
