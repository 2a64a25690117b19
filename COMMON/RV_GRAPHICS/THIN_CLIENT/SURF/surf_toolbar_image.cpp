// CToolBarImage: one state of a tool-bar button as five coloured quads.
#include "graphicencoder.h"
#include "matrix.h"
#include "shaders.h"
#include "surf_toolbar.h"
#include "vertexbytes.h"

CToolBarImage::CToolBarImage(
    uint32_t uFillTop, uint32_t uFillBottom, uint32_t uEdgeTop, uint32_t uEdgeBottom, int iFillAlpha, int iEdgeAlpha)
    : m_uFillTop(uFillTop),
      m_uFillBottom(uFillBottom),
      m_uEdgeTop(uEdgeTop),
      m_uEdgeBottom(uEdgeBottom),
      m_Size {0, 0},
      m_iFillAlpha(iFillAlpha),
      m_iEdgeAlpha(iEdgeAlpha),
      m_pBuffer(nullptr)
{}

CToolBarImage::~CToolBarImage() { delete m_pBuffer; }

void CToolBarImage::SetSize(SIZE size)
{
    // The same size keeps the buffer; a new size discards it so the next Render rebuilds the
    // vertices.
    if (size.cx == m_Size.cx && size.cy == m_Size.cy)
        return;
    m_Size = size;
    delete m_pBuffer;
    m_pBuffer = nullptr;
}

void CToolBarImage::OnGLContextLost()
{
    // The buffer is told that the context is gone before it is deleted; the next Render builds a
    // fresh one.
    if (m_pBuffer)
        m_pBuffer->OnGLContextLost();
    delete m_pBuffer;
    m_pBuffer = nullptr;
}

void CToolBarImage::InitVertices(std::vector<unsigned char>& out) const
{
    using namespace vertexbytes;
    // Pixel coordinates from the image's top-left; for 100x30, the fill is 98x28 at (1,1), the
    // rows lie at y = 0 and y = 29, and the columns at x = 0 and x = 99.
    const long long w = m_Size.cx, h = m_Size.cy;
    PutColoredQuad(out, 1, 1, w - 2, h - 2, m_uFillTop, m_uFillBottom, m_iFillAlpha);
    PutColoredQuad(out, 0, 0, w, 1, m_uEdgeTop, m_uEdgeTop, m_iEdgeAlpha);
    PutColoredQuad(out, 0, h - 1, w, 1, m_uEdgeBottom, m_uEdgeBottom, m_iEdgeAlpha);
    PutColoredQuad(out, 0, 0, 1, h, m_uEdgeTop, m_uEdgeBottom, m_iEdgeAlpha);
    PutColoredQuad(out, w - 1, 0, 1, h, m_uEdgeTop, m_uEdgeBottom, m_iEdgeAlpha);
}

void CToolBarImage::InitBuffer()
{
    // Built once per size; below 2 pixels the fill would have no area, so nothing is built and
    // Render draws nothing.
    if (m_pBuffer || m_Size.cx < 2 || m_Size.cy < 2)
        return;
    m_pBuffer = new CPrimitiveBuffer;
    InitVertices(m_pBuffer->Bytes());
    m_pBuffer->Seal();
}

void CToolBarImage::Render(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    InitBuffer();
    if (!m_pBuffer || !g_pShaderRGBA || iAlpha <= 0)
        return;
    const int iVBO = m_pBuffer->ID();
    // An ID of -1 skips the draw.
    if (iVBO == -1)
        return;
    float fMatrix[16];
    // The quads are placed at the configuration's offset by translating the given matrix.
    MatrixTranslate((float)pConfig->iOffsetX, (float)pConfig->iOffsetY, 0.0f, pMatrix, fMatrix);
    g_pShaderRGBA->Render(pConfig, fMatrix, iAlpha, iVBO, CGraphicPrimitive::MODE_TRIANGLES,
        m_pBuffer->Count(CGraphicPrimitive::COLORED_STRIDE));
}
