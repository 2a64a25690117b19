// CGLDIB and CGLDIBMem: textures from canvases and coverage bitmaps; the
// texture helpers shared with the video objects.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_es.h"

#include "dibdc.h"
#include "gl_texmem.h"
#include "gl_thread.h"
#include "gl_trash.h"
#include "rvdebug.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdlib.h>

// ---- texture helpers ----

unsigned int GLNewTexture(int bNearest)
{
    // Textures are only made on the drawing thread, where GLFlushTrash may delete queued names.
    RV_ASSERT(GLIsDrawingThread());
    // Creating textures is where names pile up: recycle what waits first.
    GLFlushTrash();
    GLuint uTexture = 0;
    glGenTextures(1, &uTexture);
    // A zero name means the GL gave none; callers get NO_TEXTURE, the value HasTexture and the
    // trash treat as none.
    if (uTexture == 0) {
        AssertDlg(__FILE__, __LINE__, 0);
        return CGLDIB::NO_TEXTURE;
    }
    // Clamping to the edge keeps linear filtering at a border from blending in texels of the
    // opposite side. The texture stays bound for the upload that follows.
    const GLint iFilter = bNearest ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, uTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, iFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, iFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return uTexture;
}

int GLMaxTextureSide()
{
    GLint iMax = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMax);
    // A driver reporting 32768 gives 16384 and one reporting 8192 gives 8192; if the query leaves
    // iMax at 0, UploadPixels refuses every upload.
    return iMax < CGLDIB::MAX_SIDE ? iMax : (int)CGLDIB::MAX_SIDE;
}

namespace {

// Rows of any width and pitch, for the one call that follows.
void SetUnpack(int iWidth, int iRowPixels)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Alignment 1 drops the assumption that rows start on 4-byte boundaries. Row length 0 means
    // rows lie iWidth pixels apart; otherwise, say for 100 pixels in a 128-pixel pitch, the GL
    // skips the 28 extra pixels of each row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, iRowPixels == iWidth ? 0 : iRowPixels);
}

void RestoreUnpack()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace

int GLTexAllocate(int iInternalFormat, int iFormat, int iWidth, int iHeight, int iRowPixels, const void* pPixels)
{
    // The accounting is keyed by the bound texture, so the caller binds it first. A 256 x 256 RGBA
    // texture reallocated as 128 x 128 returns 196608 bytes to the budget; a refusal returns 0
    // before any GL call.
    GLint iBound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &iBound);
    if (!GLTexMemAssign((unsigned int)iBound, GLTexBytes(iInternalFormat, iWidth, iHeight)))
        return 0;
    SetUnpack(iWidth, iRowPixels);
    glTexImage2D(GL_TEXTURE_2D, 0, iInternalFormat, iWidth, iHeight, 0, (GLenum)iFormat, GL_UNSIGNED_BYTE, pPixels);
    RestoreUnpack();
    return 1;
}

void GLTexWrite(int iFormat, int x, int y, int iWidth, int iHeight, int iRowPixels, const void* pPixels)
{
    SetUnpack(iWidth, iRowPixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, iWidth, iHeight, (GLenum)iFormat, GL_UNSIGNED_BYTE, pPixels);
    RestoreUnpack();
}

// ---- CGLDIB ----

CGLDIB::CGLDIB()
    : m_iRefCount(1),
      m_iFlags(0),
      m_iImageWidth(0),
      m_iImageHeight(0),
      m_iTextureWidth(0),
      m_iTextureHeight(0),
      m_uTexture(NO_TEXTURE),
      m_iInternalFormat(0),
      m_fUMax(0),
      m_fVMax(0),
      m_iTextCenterLine(0)
{}

// If Update fails at any step, the image and texture extents are left at 0.
CGLDIB::CGLDIB(CRVDibDC* pDC, int iFlags) : CGLDIB()
{
    // A texture made here is always ours to delete.
    m_iFlags = iFlags & ~GLDIB_NOT_OWNED;
    Update(pDC);
}

// A name of 0 is stored as NO_TEXTURE. The flags stay 0, so the destructor queues the texture for
// deletion; an image 100 wide in a texture 128 wide gives umax 0.78125.
CGLDIB::CGLDIB(unsigned int uTexture, int iImageWidth, int iImageHeight, int iTextureWidth, int iTextureHeight)
    : CGLDIB()
{
    m_uTexture = uTexture == 0 ? NO_TEXTURE : uTexture;
    SetExtents(iImageWidth, iImageHeight, iTextureWidth, iTextureHeight);
}

CGLDIB::CGLDIB(unsigned int uTexture, int iImageWidth, int iImageHeight, float fUMax, float fVMax) : CGLDIB()
{
    m_uTexture = uTexture == 0 ? NO_TEXTURE : uTexture;
    m_iImageWidth = m_iTextureWidth = iImageWidth;
    m_iImageHeight = m_iTextureHeight = iImageHeight;
    m_fUMax = fUMax;
    m_fVMax = fVMax;
}

CGLDIB::~CGLDIB()
{
    if (!(m_iFlags & GLDIB_NOT_OWNED))
        GLTrashTexture(m_uTexture);
}

void CGLDIB::Retain() { m_iRefCount.fetch_add(1, std::memory_order_relaxed); }

void CGLDIB::Release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference; acq_rel
    // makes the other holders' writes visible before the delete.
    if (m_iRefCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete this;
}

int CGLDIB::RefCount() const { return m_iRefCount.load(std::memory_order_relaxed); }

unsigned char* CGLDIB::Image() { return nullptr; }

void CGLDIB::OnGLContextLost()
{
    // A new context may hand out the old name again, so it is marked as not ours and is never
    // queued to the trash; with NO_TEXTURE the next upload makes a fresh texture.
    m_iFlags |= GLDIB_NOT_OWNED;
    m_uTexture = NO_TEXTURE;
    m_iInternalFormat = 0;
    m_VBO.OnGLContextLost();
}

void CGLDIB::SetExtents(int iImageWidth, int iImageHeight, int iTextureWidth, int iTextureHeight)
{
    m_iImageWidth = iImageWidth;
    m_iImageHeight = iImageHeight;
    m_iTextureWidth = iTextureWidth;
    m_iTextureHeight = iTextureHeight;
    m_fUMax = iTextureWidth > 0 ? (float)iImageWidth / (float)iTextureWidth : 0.0f;
    m_fVMax = iTextureHeight > 0 ? (float)iImageHeight / (float)iTextureHeight : 0.0f;
}

int CGLDIB::UploadPixels(const void* pPixels, int iFormat, int iInternalFormat, int iWidth, int iHeight, int iRowPixels)
{
    if (pPixels == nullptr || iWidth < 1 || iHeight < 1 || iRowPixels < iWidth || iWidth > GLMaxTextureSide() ||
        iHeight > GLMaxTextureSide()) {
        RV_ASSERT(0);
        return 0;
    }
    // A texture made here comes bound from GLNewTexture and is ours; an existing one is bound
    // here, because GLTexWrite and GLTexAllocate act on the bound texture.
    int bNew = m_uTexture == NO_TEXTURE;
    if (bNew) {
        m_uTexture = GLNewTexture(m_iFlags & GLDIB_NEAREST);
        if (m_uTexture == NO_TEXTURE)
            return 0;
        m_iFlags &= ~GLDIB_NOT_OWNED;
    } else {
        glBindTexture(GL_TEXTURE_2D, m_uTexture);
    }
    if (!bNew && iWidth == m_iTextureWidth && iHeight == m_iTextureHeight && iInternalFormat == m_iInternalFormat) {
        GLTexWrite(iFormat, 0, 0, iWidth, iHeight, iRowPixels, pPixels);
        return 1;
    }
    // Up to 16 pending errors are drained, so the glGetError after the allocation reports only
    // that call.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    if (!GLTexAllocate(iInternalFormat, iFormat, iWidth, iHeight, iRowPixels, pPixels) || glGetError() != GL_NO_ERROR) {
        // Past the pixel budget, out of memory or refused: keep no
        // half-made texture.
        RV_ASSERT(0);
        // The name is kept; with format 0 the next upload reallocates it.
        m_iInternalFormat = 0;
        SetExtents(0, 0, 0, 0);
        return 0;
    }
    // Only the texture size is recorded here; the caller sets the image extents, as Update does
    // with SetExtents.
    m_iInternalFormat = iInternalFormat;
    m_iTextureWidth = iWidth;
    m_iTextureHeight = iHeight;
    return 1;
}

int CGLDIB::Update(CRVDibDC* pDC)
{
    if (pDC == nullptr || !pDC->IsValid()) {
        RV_ASSERT(0);
        return 0;
    }
    // DX is the canvas pitch in pixels and Width its logical width: a 100-wide canvas with pitch
    // 128 goes up as a 128 x DY texture with umax 0.78125.
    const int iDX = pDC->DX(), iDY = pDC->DY(), iWidth = pDC->Width();
    const int iInternal = (m_iFlags & GLDIB_RGB) ? GL_RGB : GL_RGBA;
    // The canvas bytes are always read as RGBA; GLDIB_RGB only drops alpha from the stored
    // texture.
    if (!UploadPixels(pDC->Bits(), GL_RGBA, iInternal, iDX, iDY, iDX))
        return 0;
    // Linear filtering at the right edge reads one texel past the image: make
    // that pitch column a copy of the last image column, not leftover bytes.
    if (iWidth > 0 && iWidth < iDX)
        GLTexWrite(GL_RGBA, iWidth, 0, 1, iDY, iDX, pDC->Pixel(iWidth - 1, 0));
    SetExtents(iWidth, iDY, iDX, iDY);
    if (pDC->AlphaDIB())
        m_iFlags |= GLDIB_ALPHA;
    else
        m_iFlags &= ~GLDIB_ALPHA;
    return 1;
}

// From a.x 10 to b.x 30 with f 0.25 this gives 15.
float CGLDIB::XInterp(POINT a, POINT b, float f) { return (float)a.x + (float)(b.x - a.x) * f; }

float CGLDIB::YInterp(POINT a, POINT b, float f) { return (float)a.y + (float)(b.y - a.y) * f; }

// ---- CGLDIBMem ----

CGLDIBMem::CGLDIBMem(int iImageWidth, int iImageHeight, int iTextureWidth, int iTextureHeight)
    : CGLDIB(), m_pImage(nullptr)
{
    m_iFlags = GLDIB_NOT_OWNED;
    int bSides = iTextureWidth >= 1 && iTextureWidth <= MAX_SIDE && iTextureHeight >= 1 && iTextureHeight <= MAX_SIDE &&
        iImageWidth >= 0 && iImageWidth <= iTextureWidth && iImageHeight >= 0 && iImageHeight <= iTextureHeight;
    RV_ASSERT(bSides);
    if (!bSides)
        return;
    // One zeroed byte per texel; if the allocation fails, the extents stay 0 and Image() is null.
    m_pImage = (unsigned char*)calloc((size_t)iTextureWidth * (size_t)iTextureHeight, 1);
    RV_ASSERT(m_pImage);
    if (m_pImage)
        SetExtents(iImageWidth, iImageHeight, iTextureWidth, iTextureHeight);
}

CGLDIBMem::~CGLDIBMem() { free(m_pImage); }

unsigned char* CGLDIBMem::Image() { return m_pImage; }
