// CCornerMasks: one tintable corner image per radius.
#include "corner_masks.h"

#include "dibdc.h"
#include "gl_es.h"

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
    dc.FillRoundRect(0xFFFFFFFFu, 0, 0, s, s, iRadius, 0);
    CGLDIB* pMask = new CGLDIB(&dc, CGLDIB::GLDIB_ALPHA);
    if (!pMask->HasTexture()) {
        pMask->Release();
        return nullptr;
    }
    return pMask;
}
