// CGraphicEncoder: the primitives' geometry and their drawing.
#include "graphicencoder.h"

#include "gl_thread.h"
#include "gl_vbo.h"
#include "matrix.h"
#include "shaders.h"
#include "surf.h"
#include "vertexbytes.h"

#include <GL/gl.h>
#include <string.h>

namespace {
// A GL buffer that takes any bytes once.
class CStaticBuffer : public CGLBuffer
{
public:
    void Load(const void* pData, int iBytes) { Upload(pData, iBytes); }
};

}  // namespace

using namespace vertexbytes;

// Deleting the primitive's GL buffer here is how its name reaches the GL trash when the primitive
// goes.
CPrimitiveBuffer::~CPrimitiveBuffer() { delete m_pBuffer; }

// Tells the buffer first that its name died with the context, then drops it, so the next ID() call
// is the only way a new buffer appears.
void CPrimitiveBuffer::OnGLContextLost()
{
    if (m_pBuffer)
        m_pBuffer->OnGLContextLost();  // a dead name must not reach the trash
    delete m_pBuffer;
    m_pBuffer = nullptr;
}

int CPrimitiveBuffer::ID()
{
    // Uploads lazily, only once the bytes are sealed, GL drawing is on and the caller is the
    // drawing thread; otherwise -1 and the bytes wait. Count keeps working after the upload
    // because it uses m_iBytes, not the freed vector.
    if (!m_pBuffer && m_iBytes > 0 && CSurf::g_bRenderGL && GLIsDrawingThread()) {
        CStaticBuffer* pBuffer = new CStaticBuffer;
        pBuffer->Load(m_Bytes.data(), m_iBytes);
        m_pBuffer = pBuffer;
        // Uploaded once: the copy in memory is not needed any more.
        std::vector<unsigned char>().swap(m_Bytes);
    }
    return m_pBuffer ? m_pBuffer->BufferID() : -1;
}

void CGraphicPrimitive::Render(int, const float*, RVT_MATRIX_CONFIG*) {}

// Every four values make one rectangle and a tail of fewer than four is ignored, e.g. ten values
// give m_iRects 2 and two quads. Seal records the byte count the draw call later divides by the
// stride.
CFillRectPrimitive::CFillRectPrimitive(uint32_t uColor, int iAlpha, const std::vector<int>& r)
    : m_uColor(uColor), m_iAlpha(iAlpha), m_iRects((int)r.size() / 4)
{
    for (size_t i = 0; i + 3 < r.size(); i += 4)
        PutQuad(m_Buffer.Bytes(), r[i], r[i + 1], r[i + 2], r[i + 3]);
    m_Buffer.Seal();
}

void CFillRectPrimitive::Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const int iVBO = m_Buffer.ID();
    if (iVBO == -1 || !g_pShaderFill)
        return;
    // The frame's alpha scales the primitive's own: iAlpha 128 with m_iAlpha 255 gives 128*255/255
    // = 128, and 255 with 128 gives 128. The vertex count is the sealed bytes divided by 12.
    g_pShaderFill->Render2(pConfig, pMatrix, iAlpha * m_iAlpha / 255, m_uColor, iVBO, MODE_TRIANGLES,
        m_Buffer.Count(POSITION_STRIDE), POSITION_STRIDE);
}

CGradientPrimitive::CGradientPrimitive(
    int iType, uint32_t uColor1, uint32_t uColor2, uint32_t uBorder, const std::vector<int>& r)
    : m_iType(iType), m_iRects((int)r.size() / 4)
{
    std::vector<unsigned char>& out = m_Buffer.Bytes();
    for (size_t i = 0; i + 3 < r.size(); i += 4) {
        // Values are widened before sums such as x + w are formed.
        const long long x = r[i], y = r[i + 1], w = r[i + 2], h = r[i + 3];
        // The border quad is written before the inner one, so the inner gradient draws over it and
        // leaves a one-pixel frame; a 10-wide rectangle gets an 8-wide gradient starting at x + 1.
        if (iType == 4) {
            // The border colour under the whole rectangle, the gradient one pixel in.
            PutColoredQuad(out, x, y, w, h, uBorder, uBorder);
            PutColoredQuad(out, x + 1, y + 1, w - 2, h - 2, uColor1, uColor2);
        } else {
            PutColoredQuad(out, x, y, w, h, uColor1, uColor2);
        }
    }
    m_Buffer.Seal();
}

void CGradientPrimitive::Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const int iVBO = m_Buffer.ID();
    if (iVBO == -1 || !g_pShaderColor)
        return;
    g_pShaderColor->Render(pConfig, pMatrix, iAlpha, iVBO, MODE_TRIANGLES, m_Buffer.Count(COLORED_STRIDE));
}

CGradientPrimitiveFixDY::CGradientPrimitiveFixDY(
    int iType, uint32_t uColor1, uint32_t uColor2, uint32_t uOutline, const std::vector<int>& r)
    : m_iType(iType), m_iRects((int)r.size() / 4), m_uOutline(uOutline)
{
    std::vector<unsigned char>& fill = m_Fill.Bytes();
    std::vector<unsigned char>& line = m_Outline.Bytes();
    for (size_t i = 0; i + 3 < r.size(); i += 4) {
        const long long x = r[i], y = r[i + 1], w = r[i + 2], h = r[i + 3];
        // Two triangles, (x,y) (x,y+h) (x+w,y) and (x,y+h) (x+w,y+h) (x+w,y): top corners take
        // colour 1 and bottom corners colour 2, giving a vertical gradient.
        PutColored(fill, x, y, uColor1);
        PutColored(fill, x, y + h, uColor2);
        PutColored(fill, x + w, y, uColor1);
        PutColored(fill, x, y + h, uColor2);
        PutColored(fill, x + w, y + h, uColor2);
        PutColored(fill, x + w, y, uColor1);
        if (iType != 6)
            continue;
        // Top, right, bottom and left edge as four line segments.
        const long long ex[8] = {x, x + w, x + w, x + w, x + w, x, x, x};
        // Consecutive points pair up for MODE_LINES, so eight points give four segments per
        // rectangle.
        const long long ey[8] = {y, y, y, y + h, y + h, y + h, y + h, y};
        for (int k = 0; k < 8; ++k)
            PutPosition(line, ex[k], ey[k]);
    }
    m_Fill.Seal();
    m_Outline.Seal();
}

void CGradientPrimitiveFixDY::Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const int iFill = m_Fill.ID();
    if (iFill != -1 && g_pShaderRGBA)
        g_pShaderRGBA->Render(pConfig, pMatrix, iAlpha, iFill, MODE_TRIANGLES, m_Fill.Count(COLORED_STRIDE));
    const int iOutline = m_Outline.ID();
    // The fill is drawn first, so the outline of type 6 lies on top of it; other types never
    // filled m_Outline.
    if (m_iType != 6 || iOutline == -1 || !g_pShaderFill)
        return;
    glLineWidth(1.0f);
    g_pShaderFill->Render2(
        pConfig, pMatrix, iAlpha, m_uOutline, iOutline, MODE_LINES, m_Outline.Count(POSITION_STRIDE), POSITION_STRIDE);
}

CPLinePrimitive::CPLinePrimitive(uint32_t uColor, const std::vector<int>& p)
    : m_uColor(uColor), m_iPoints((int)p.size() / 2)
{
    // Each x, y pair is one vertex of the strip; an odd last value is dropped.
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        PutPosition(m_Buffer.Bytes(), p[i], p[i + 1]);
    m_Buffer.Seal();
}

void CPLinePrimitive::Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const int iVBO = m_Buffer.ID();
    if (iVBO == -1 || !g_pShaderFill)
        return;
    glLineWidth(2.0f);
    g_pShaderFill->Render2(
        pConfig, pMatrix, iAlpha, m_uColor, iVBO, MODE_LINE_STRIP, m_Buffer.Count(POSITION_STRIDE), POSITION_STRIDE);
}

CGraphicEncoder::CGraphicEncoder() : m_pFirst(nullptr), m_pLast(nullptr), m_fMatrix {} {}

CGraphicEncoder::~CGraphicEncoder() { RemoveAll(); }

// The next pointer is saved before each delete, because the node holding it is freed.
void CGraphicEncoder::RemoveAll()
{
    while (m_pFirst) {
        CGraphicPrimitive* pNext = m_pFirst->m_pNext;
        delete m_pFirst;  // its buffers go to the GL trash
        m_pFirst = pNext;
    }
    m_pLast = nullptr;
}

int CGraphicEncoder::Count() const
{
    int n = 0;
    for (const CGraphicPrimitive* p = m_pFirst; p; p = p->m_pNext)
        ++n;
    return n;
}

// Appending at the tail keeps primitives in the order they were read, which is also the order they
// are drawn and overlap.
void CGraphicEncoder::Append(CGraphicPrimitive* pPrim)
{
    if (m_pLast)
        m_pLast->m_pNext = pPrim;
    else
        m_pFirst = pPrim;
    m_pLast = pPrim;
}

void CGraphicEncoder::Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // Nothing draws without a matrix or configuration, and an empty list skips the translation.
    if (!m_pFirst || !pMatrix || !pConfig)
        return;
    // The offset is applied once into the member matrix, which every primitive then receives
    // instead of the caller's matrix.
    MatrixTranslate((float)pConfig->iOffsetX, (float)pConfig->iOffsetY, 0.0f, pMatrix, m_fMatrix);
    for (CGraphicPrimitive* p = m_pFirst; p; p = p->m_pNext)
        p->Render(iAlpha, m_fMatrix, pConfig);
}
