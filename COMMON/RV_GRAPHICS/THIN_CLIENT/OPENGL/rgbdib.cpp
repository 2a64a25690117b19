// CRGBDIB: pending pictures and canvases, their upload, and the quad.
#include "rgbdib.h"

#include "dibdc.h"
#include "gl_es.h"
#include "gl_trash.h"
#include "obscure.h"
#include "rgb.h"
#include "rvdebug.h"
#include "shaders.h"

#include <GL/gl.h>
#include <string.h>

namespace {
const unsigned int NO_TEXTURE = CGLDIB::NO_TEXTURE;

// A window of fraction 1000 / zoom of [0, fMax] centred at c thousandths of
// it, moved back inside so the quad never shows what lies past the image.
void ZoomRange(float fMax, int c, int iZoom, float* pLo, float* pHi)
{
    const float fHalf = fMax * 1000.0f / (float)iZoom / 2.0f;
    float fCentre = (float)c * fMax / 1000.0f;
    if (fCentre < fHalf)
        fCentre = fHalf;
    if (fCentre > fMax - fHalf)
        fCentre = fMax - fHalf;
    *pLo = fCentre - fHalf;
    *pHi = fCentre + fHalf;
}

// Linear filtering at the right edge of a magnified image reads one texel
// past it: make that the edge pixel rather than padding.
void RepeatLastColumn(unsigned char* pRow, int iRows, size_t nRowBytes, int iWidth, int iBytesPerPixel)
{
    for (int y = 0; y < iRows; y++, pRow += nRowBytes)
        memcpy(pRow + (size_t)iWidth * iBytesPerPixel, pRow + (size_t)(iWidth - 1) * iBytesPerPixel,
            (size_t)iBytesPerPixel);
}
}  // namespace

CRGBDIB::CRGBDIB()
    : m_pPendingFrame(nullptr),
      m_pPendingDib(nullptr),
      m_Source {0, 0},
      m_uTexture(NO_TEXTURE),
      m_iOrientBuilt(0),
      m_fWindowBuilt {0, 0, 0, 0},
      m_iFrameBytesPerPixel(0),
      m_iFrameStride(0),
      m_iFrameHeight(0),
      m_fUMax(1.0f),
      m_fVMax(1.0f),
      m_iFlags(0),
      m_uTextureUploads(0),
      m_uTexturesMade(0)
{}

CRGBDIB::~CRGBDIB()
{
    delete m_pPendingFrame;
    delete m_pPendingDib;
    GLTrashTexture(m_uTexture);
}

// ---- producers ----

void CRGBDIB::Update(RVT_YUV_DATA*) {}

void CRGBDIB::Update(CRGBBuf* pBuf)
{
    // A buffer without pixels is freed here, before the lock is taken, and whatever is already
    // pending stays pending.
    if (pBuf && !pBuf->IsValid()) {
        delete pBuf;
        return;
    }
    if (!pBuf)
        return;
    // Whichever of the two pending pointers was set is freed and the other is left null. This
    // keeps at most one pending item, so only the newest picture or canvas reaches UpdateGL.
    CRVHold lock(&m_Lock);
    delete m_pPendingFrame;
    delete m_pPendingDib;
    m_pPendingDib = nullptr;
    m_pPendingFrame = pBuf;
}

void CRGBDIB::Update(CRVDibDC* pDib)
{
    if (pDib && !pDib->IsValid()) {
        delete pDib;
        return;
    }
    if (!pDib)
        return;
    // The mirror of the picture case: a canvas replaces a pending picture just as a picture
    // replaces a pending canvas.
    CRVHold lock(&m_Lock);
    delete m_pPendingFrame;
    delete m_pPendingDib;
    m_pPendingFrame = nullptr;
    m_pPendingDib = pDib;
}

SIZE CRGBDIB::SourceSize()
{
    CRVHold lock(&m_Lock);
    return m_Source;
}

// ---- drawing thread ----

void CRGBDIB::DropTexture()
{
    GLTrashTexture(m_uTexture);
    m_uTexture = NO_TEXTURE;
    m_Quad.Drop();
    m_iFrameBytesPerPixel = m_iFrameStride = m_iFrameHeight = 0;
}

// Holds the lock for the whole upload, so a producer's Update waits until the pending item has
// been consumed. The item is freed whether or not the upload succeeded.
void CRGBDIB::UpdateGL()
{
    CRVHold lock(&m_Lock);
    if (m_pPendingFrame) {
        UploadFrame(m_pPendingFrame);
        delete m_pPendingFrame;
        m_pPendingFrame = nullptr;
    } else if (m_pPendingDib) {
        UploadCanvas(m_pPendingDib);
        delete m_pPendingDib;
        m_pPendingDib = nullptr;
    }
}

// If the picture is too large, 0 is returned and the texture already in place is kept, so Render
// goes on drawing the previous image.
int CRGBDIB::UploadFrame(CRGBBuf* pBuf)
{
    const int iBytes = pBuf->BytesPerPixel();
    const int iFormat = iBytes == 4 ? GL_RGBA : (iBytes == 3 ? GL_RGB : GL_LUMINANCE);
    if (pBuf->Stride() > GLMaxTextureSide() || pBuf->Height() > GLMaxTextureSide()) {
        AssertDlg(__FILE__, __LINE__, pBuf->Stride());
        return 0;
    }
    // Only when stride padding exists: for example, width 101 gives stride 104, so column 101
    // receives a copy of column 100.
    if (pBuf->Width() < pBuf->Stride())
        RepeatLastColumn(pBuf->Data(), pBuf->Height(), (size_t)pBuf->RowBytes(), pBuf->Width(), iBytes);

    // The width is not compared, so a picture of 101 and one of 103 pixels (both stride 104) share
    // one texture; only m_fUMax differs.
    int bSame = m_uTexture != NO_TEXTURE && iBytes == m_iFrameBytesPerPixel && pBuf->Stride() == m_iFrameStride &&
        pBuf->Height() == m_iFrameHeight;
    if (bSame) {
        glBindTexture(GL_TEXTURE_2D, m_uTexture);
        GLTexWrite(iFormat, 0, 0, pBuf->Stride(), pBuf->Height(), pBuf->Stride(), pBuf->Data());
    } else {
        DropTexture();
        m_uTexture = GLNewTexture(0);
        if (m_uTexture == NO_TEXTURE)
            return 0;
        m_uTexturesMade++;
        GLTexAllocate(iFormat, iFormat, pBuf->Stride(), pBuf->Height(), pBuf->Stride(), pBuf->Data());
        m_iFrameBytesPerPixel = iBytes;
        m_iFrameStride = pBuf->Stride();
        m_iFrameHeight = pBuf->Height();
    }
    m_uTextureUploads++;
    // This is the fraction of the texture's width holding real pixels. With width 101 and stride
    // 104 it is about 0.971, so the quad never samples the padding columns.
    m_fUMax = (float)pBuf->Width() / (float)pBuf->Stride();
    m_fVMax = 1.0f;
    m_iFlags = 0;
    m_Source = SIZE {pBuf->Width(), pBuf->Height()};
    return 1;
}

int CRGBDIB::UploadCanvas(CRVDibDC* pDib)
{
    // A canvas always gets a texture of its own.
    DropTexture();
    // DropTexture has already run, so an oversize canvas leaves no texture and Render returns 0
    // until something new is uploaded.
    if (pDib->DX() > GLMaxTextureSide() || pDib->DY() > GLMaxTextureSide() || pDib->Width() < 1) {
        AssertDlg(__FILE__, __LINE__, pDib->DX());
        return 0;
    }
    m_uTexture = GLNewTexture(0);
    if (m_uTexture == NO_TEXTURE)
        return 0;
    m_uTexturesMade++;
    // Canvas rows are DX() pixels of 4 bytes each, so the row pitch is DX() * 4 and the padding
    // column is filled the same way as for a picture.
    if (pDib->Width() < pDib->DX())
        RepeatLastColumn(
            reinterpret_cast<unsigned char*>(pDib->Bits()), pDib->DY(), (size_t)pDib->DX() * 4, pDib->Width(), 4);
    GLTexAllocate(GL_RGBA, GL_RGBA, pDib->DX(), pDib->DY(), pDib->DX(), pDib->Bits());
    m_uTextureUploads++;
    m_fUMax = (float)pDib->Width() / (float)pDib->DX();
    m_fVMax = 1.0f;
    // An alpha canvas is premultiplied, so Render later blends it with (GL_ONE,
    // GL_ONE_MINUS_SRC_ALPHA).
    m_iFlags = pDib->AlphaDIB() ? FLAG_ALPHA_CANVAS : 0;
    m_Source = SIZE {pDib->Width(), pDib->DY()};
    return 1;
}

// The GL names belonged to the lost context, so they are only forgotten, not passed to
// GLTrashTexture as DropTexture does. The cleared frame size makes the next picture allocate a new
// texture.
void CRGBDIB::OnGLContextLost()
{
    m_uTexture = NO_TEXTURE;
    m_Quad.OnGLContextLost();
    m_iFrameBytesPerPixel = m_iFrameStride = m_iFrameHeight = 0;
}

// Returns -1 when there is no texture.
int CRGBDIB::GetTextureID() { return m_uTexture == NO_TEXTURE ? -1 : (int)m_uTexture; }

void CRGBDIB::TextureWindow(float fUMax, float fVMax, int cx, int cy, int iZoom, float pWindow[4])
{
    // The zoom is in thousandths. For example, fUMax 1, cx 500 and zoom 2000 give a half-width of
    // 0.25, so the window is 0.25 to 0.75. With cx 100 the centre is clamped to 0.25, so the
    // window is 0 to 0.5.
    if (iZoom > 1000) {
        ZoomRange(fUMax, cx, iZoom, &pWindow[0], &pWindow[1]);
        ZoomRange(fVMax, cy, iZoom, &pWindow[2], &pWindow[3]);
    } else {
        pWindow[0] = 0.0f;
        pWindow[1] = fUMax;
        pWindow[2] = 0.0f;
        pWindow[3] = fVMax;
    }
}

void CRGBDIB::BuildQuad(const CRVRect& rc, int iOrient, const float pWindow[4], float pVertices[QUAD_FLOATS])
{
    const float fX0 = (float)rc.x, fY0 = (float)rc.y;
    const float fX1 = fX0 + (float)rc.width, fY1 = fY0 + (float)rc.height;
    // Top left, bottom left, top right, bottom right; reversed for a half turn.
    float fPos[4][2] = {{fX0, fY0}, {fX0, fY1}, {fX1, fY0}, {fX1, fY1}};
    // Swapping vertices 0 with 3 and 1 with 2 moves each position to the diagonally opposite
    // corner. The texture coordinates keep their order, so the image turns a half turn while the
    // strip's winding stays intact.
    if (iOrient == ORIENT_180) {
        for (int i = 0; i < 2; i++) {
            for (int k = 0; k < 2; k++) {
                float t = fPos[i][k];
                fPos[i][k] = fPos[3 - i][k];
                fPos[3 - i][k] = t;
            }
        }
    }
    const float fU[4] = {pWindow[0], pWindow[0], pWindow[1], pWindow[1]};
    const float fV[4] = {pWindow[2], pWindow[3], pWindow[2], pWindow[3]};
    for (int i = 0; i < 4; i++) {
        // Each vertex is 5 floats (20 bytes), matching the textured layout: position at 0, u and v
        // at 12.
        float* p = pVertices + i * 5;
        p[0] = fPos[i][0];
        p[1] = fPos[i][1];
        p[2] = 0.0f;
        p[3] = fU[i];
        p[4] = fV[i];
    }
}

int CRGBDIB::Render(CRVRect rcDest, RENDEROBJECT_ORIENTATION eOrient, RVT_MATRIX_CONFIG* pConfig, const float* pMatrix,
    RVT_RENDER_PARAMS* pParams)
{
    if (m_uTexture == NO_TEXTURE || !g_pShaderTexture)
        return 0;
    // ORIENT_LAST reuses the orientation of the last build, or 0 before any build.
    const int iOrient = eOrient == ORIENT_LAST ? m_iOrientBuilt : eOrient;
    float fWindow[4];
    TextureWindow(m_fUMax, m_fVMax, ViewCoord(0), ViewCoord(1), ViewCoord(2), fWindow);
    // The exact float comparison of the window means any zoom or pan change rebuilds the quad. An
    // unchanged frame reuses the buffer without an upload.
    if (m_Quad.BufferID() == -1 || rcDest != m_rcBuilt || iOrient != m_iOrientBuilt || ViewChanged() ||
        memcmp(fWindow, m_fWindowBuilt, sizeof(fWindow)) != 0) {
        float fVertices[QUAD_FLOATS];
        BuildQuad(rcDest, iOrient, fWindow, fVertices);
        m_Quad.Write(fVertices);
        m_rcBuilt = rcDest;
        m_iOrientBuilt = iOrient;
        memcpy(m_fWindowBuilt, fWindow, sizeof(fWindow));
        ClearViewChanged();
    }
    // The write may leave no buffer, in which case there is nothing to draw.
    if (m_Quad.BufferID() == -1)
        return 0;
    // Without parameters, the draw is opaque.
    const int iAlpha = pParams ? (int)(pParams->uAlpha > 255 ? 255 : pParams->uAlpha) : 255;
    if (pParams && pParams->uMode == 1)
        g_pShaderTexture->RenderBlend(
            pConfig, pMatrix, iAlpha, m_Quad.BufferID(), (int)m_uTexture, GL_TRIANGLE_STRIP, 4, pParams->uColor);
    else if (m_iFlags & FLAG_ALPHA_CANVAS)
        g_pShaderTexture->Render(pConfig, pMatrix, iAlpha, m_Quad.BufferID(), (int)m_uTexture, GL_TRIANGLE_STRIP, 4,
            GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        g_pShaderTexture->Render(
            pConfig, pMatrix, iAlpha, m_Quad.BufferID(), (int)m_uTexture, GL_TRIANGLE_STRIP, 4, -1, 0);
    // The obscure pass reads the same quad with a stride of 20 bytes: 20 floats / 4 vertices * 4
    // bytes.
    if (pParams)
        RenderObscure(
            pConfig, pMatrix, iAlpha, (int)pParams->uObscure, m_Quad.BufferID(), QUAD_FLOATS / 4 * sizeof(float));
    return 1;
}
