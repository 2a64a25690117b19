// CCornerMasks: one tintable corner image per radius.
#include "corner_masks.h"

#include "dibdc.h"
#include "gl_es.h"

#include <cmath>

CCornerMasks::CCornerMasks() : m_Masks(), m_iCount(0), m_uClock(0) {}

CCornerMasks::~CCornerMasks() { Clear(); }

void CCornerMasks::Clear()
{
    for (int i = 0; i < m_iCount; i++)
        m_Masks[i].pMask->Release();
    m_iCount = 0;
}

CGLDIB* CCornerMasks::Get(int iRadius)
{
    if (iRadius < 1)
        return nullptr;
    m_uClock++;
    for (int i = 0; i < m_iCount; i++) {
        if (m_Masks[i].iRadius == iRadius) {
            m_Masks[i].uLastUse = m_uClock;
            return m_Masks[i].pMask;
        }
    }
    CGLDIB* pMask = Make(iRadius);
    if (!pMask)
        return nullptr;
    int iSlot = m_iCount;
    if (m_iCount == MAX_MASKS) {
        iSlot = 0;
        for (int i = 1; i < m_iCount; i++) {
            if (m_Masks[i].uLastUse < m_Masks[iSlot].uLastUse)
                iSlot = i;
        }
        m_Masks[iSlot].pMask->Release();
    } else {
        m_iCount++;
    }
    m_Masks[iSlot] = MASK {iRadius, pMask, m_uClock};
    return pMask;
}

CGLDIB* CCornerMasks::Make(int iRadius)
{
    const int s = Side(iRadius);
    CRVDibDC dc(s, s);
    if (!dc.IsValid())
        return nullptr;
    dc.Fill(0);
    // Coverage from the distance of each pixel's centre to the arc: a pixel
    // the arc halves gets half its alpha, so the corners come out smooth
    // instead of stepped. Straight edges and the inside stay fully opaque.
    const double r = iRadius;
    for (int y = 0; y < s; y++) {
        uint32_t* pRow = dc.Pixel(0, y);
        const double fy = y + 0.5;
        const double cy = fy < r ? r : (fy > s - r ? s - r : fy);
        for (int x = 0; x < s; x++) {
            const double fx = x + 0.5;
            const double cx = fx < r ? r : (fx > s - r ? s - r : fx);
            const double d = std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
            const double cover = r - d + 0.5;
            const uint32_t a = cover >= 1.0 ? 255u : cover <= 0.0 ? 0u : (uint32_t)(cover * 255.0 + 0.5);
            // White, premultiplied: every byte is the coverage.
            pRow[x] = a * 0x01010101u;
        }
    }
    CGLDIB* pMask = new CGLDIB(&dc, CGLDIB::GLDIB_ALPHA);
    if (!pMask->HasTexture()) {
        pMask->Release();
        return nullptr;
    }
    return pMask;
}
