// CTextCoverage: a padded coverage bitmap and the CGLDIB made from it.
#include "textcoverage.h"

#include "gl_es.h"
#include "gl_thread.h"
#include "rvdebug.h"
#include "textdib.h"

#include <GL/gl.h>

// Sides below 1, or too large, return early with every field still zero, so Bits() is null and
// Finish() returns null.
CTextCoverage::CTextCoverage(int iWidth, int iHeight, int bMemory, int iMinStride, int iMinRows)
    : m_iWidth(0),
      m_iHeight(0),
      m_iPaddedWidth(0),
      m_iPaddedHeight(0),
      m_pBits(nullptr),
      m_pMemory(nullptr),
      m_pScratch(nullptr)
{
    // The bitmap may be wider or taller than the text, but m_iWidth and m_iHeight keep the text's
    // own size.
    const int iW = iMinStride > iWidth ? iMinStride : iWidth;
    const int iH = iMinRows > iHeight ? iMinRows : iHeight;
    // Pad adds at most 3, so a side up to MAX_SIDE - 3 still pads to at most MAX_SIDE.
    if (iWidth < 1 || iHeight < 1 || iW > CGLDIB::MAX_SIDE - 3 || iH > CGLDIB::MAX_SIDE - 3)
        return;
    const int pw = Pad(iW);
    const int ph = Pad(iH);
    if (bMemory) {
        CGLDIBMem* pMem = new CGLDIBMem(iWidth, iHeight, pw, ph);
        // A memory DIB without an image is released, as the destructor would, leaving no bitmap.
        if (!pMem->Image()) {
            pMem->Release();
            return;
        }
        m_pMemory = pMem;
        m_pBits = pMem->Image();
    } else {
        m_pScratch = new CTextDIB(pw, ph);
        // CTextDIB falls back to 0 x 0 with one byte when it cannot allocate, so a size mismatch
        // means the allocation failed.
        if (m_pScratch->Width() != pw || m_pScratch->Height() != ph) {
            delete m_pScratch;
            m_pScratch = nullptr;
            return;
        }
        m_pBits = m_pScratch->Bits();
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_iPaddedWidth = pw;
    m_iPaddedHeight = ph;
}

CTextCoverage::~CTextCoverage()
{
    if (m_pMemory)
        m_pMemory->Release();
    delete m_pScratch;
}

CGLDIB* CTextCoverage::Finish()
{
    CGLDIB* pDIB = nullptr;
    if (m_pMemory) {
        pDIB = m_pMemory;
        // Clearing m_pMemory hands ownership to the caller, so the destructor no longer releases
        // it.
        m_pMemory = nullptr;
        pDIB->SetFlags(pDIB->Flags() | CGLDIB::GLDIB_ALPHA);
    } else if (m_pScratch) {
        RV_ASSERT(GLIsDrawingThread());
        const int iMax = GLMaxTextureSide();
        // A padded side beyond the GL's limit gives no texture and a null result.
        if (m_iPaddedWidth <= iMax && m_iPaddedHeight <= iMax) {
            unsigned int uTexture = GLNewTexture(0);
            if (uTexture != CGLDIB::NO_TEXTURE) {
                GLTexAllocate(GL_ALPHA, GL_ALPHA, m_iPaddedWidth, m_iPaddedHeight, m_iPaddedWidth, m_pBits);
                pDIB = new CGLDIB(uTexture, m_iWidth, m_iHeight, m_iPaddedWidth, m_iPaddedHeight);
                pDIB->SetFlags(CGLDIB::GLDIB_ALPHA);
            }
        }
        // The scratch is freed whether or not a texture was made, so a second Finish() returns
        // null.
        delete m_pScratch;
        m_pScratch = nullptr;
    }
    m_pBits = nullptr;
    // The centre line is half the text height, rounded down: a height of 13 gives 6.
    if (pDIB)
        pDIB->SetTextCenterLine(m_iHeight / 2);
    return pDIB;
}
