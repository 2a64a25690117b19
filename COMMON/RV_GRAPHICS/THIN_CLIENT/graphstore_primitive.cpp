// CGraphicStore: shaded primitives and the images made from them.
#include "graphstore.h"

#include "DIBDC32.h"
#include "dibdc.h"
#include "dibprimitive.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvwire.h"

#include <new>

// Linear scan under m_Lock. The returned pointer stays owned by the store and is valid only until
// ClearPrimitive or ClearAllPrimitives removes that ID. A miss on ID 0 is not logged.
CDIBPrimitive* CGraphicStore::PrimitiveByID(int iID)
{
    {
        CRVHold hold(&m_Lock);
        for (int i = 0; i < m_iPrimitiveCount; i++)
            if (m_pPrimitives[i]->ID() == iID)
                return m_pPrimitives[i];
    }
    if (iID != 0)
        RVLog(RV_LOG_INFO, "Error can't find primitive (0x%08X)", (unsigned int)iID);
    return nullptr;
}

int CGraphicStore::PrimitiveCount()
{
    CRVHold hold(&m_Lock);
    return m_iPrimitiveCount;
}

void CGraphicStore::ClearPrimitive(int iID)
{
    CRVHold hold(&m_Lock);
    // Compacts the array in place, keeping order and removing every entry with iID. For example,
    // IDs 5,7,5,9 cleared of 5 leave 7,9 with a count of 2.
    int iKept = 0;
    for (int i = 0; i < m_iPrimitiveCount; i++) {
        if (m_pPrimitives[i]->ID() == iID)
            delete m_pPrimitives[i];
        else
            m_pPrimitives[iKept++] = m_pPrimitives[i];
    }
    // Nulls the vacated tail so no slot past the count points at a deleted primitive.
    for (int i = iKept; i < m_iPrimitiveCount; i++)
        m_pPrimitives[i] = nullptr;
    m_iPrimitiveCount = iKept;
}

void CGraphicStore::ClearAllPrimitives()
{
    CRVHold hold(&m_Lock);
    for (int i = 0; i < m_iPrimitiveCount; i++) {
        delete m_pPrimitives[i];
        m_pPrimitives[i] = nullptr;
    }
    m_iPrimitiveCount = 0;
}

// Returns 1 once the primitive is stored and 0 after any failure, in which case pPrim has been
// deleted here.
int CGraphicStore::LoadPrimitive(const unsigned char* pData, int iLength, int iID, CRVMSG* pMsg)
{
    CDIBPrimitive* pPrim = new (std::nothrow) CDIBPrimitive;
    if (!pPrim || !pPrim->Load(pData, iLength)) {
        RVLog(RV_LOG_WARN, "Load TCF1 failed");
        delete pPrim;
        return 0;
    }
    if (pMsg) {
        pPrim->ReadShadingParams(pMsg);
        if (pMsg->Error()) {
            RVLog(RV_LOG_WARN, "primitive 0x%08X: shading parameters cut short, dropped", (unsigned int)iID);
            delete pPrim;
            return 0;
        }
    }
    pPrim->ID(iID);
    CRVHold hold(&m_Lock);
    // A template sent again replaces the old one, so that the newest is what
    // its images are made from.
    ClearPrimitive(iID);
    // Checked after the old entry with this ID is cleared, so resending an existing ID into a full
    // store still succeeds.
    if (m_iPrimitiveCount >= MAX_PRIMITIVES) {
        RVLog(RV_LOG_WARN, "primitive store is full (%d), 0x%08X dropped", (int)MAX_PRIMITIVES, (unsigned int)iID);
        delete pPrim;
        return 0;
    }
    m_pPrimitives[m_iPrimitiveCount++] = pPrim;
    return 1;
}

CDIBDC32* CGraphicStore::LoadTCF2(const unsigned char* pData, int iLength)
{
    // The header is five 32-bit values read with RVLoad32: the primitive ID, then the four
    // arguments passed to CreateImage.
    if (!pData || iLength < 20) {
        RVLog(RV_LOG_WARN, "Error in LoadTCF2:1");
        return nullptr;
    }
    int iParam[5];
    for (int i = 0; i < 5; i++)
        iParam[i] = (int)RVLoad32(pData + 4 * i);
    CAlphaDIB* pDib = nullptr;
    {
        // CreateImage runs with m_Lock held so the primitive cannot be cleared meanwhile.
        // PrimitiveByID takes the same lock again inside.
        CRVHold hold(&m_Lock);
        CDIBPrimitive* pPrim = PrimitiveByID(iParam[0]);
        if (!pPrim) {
            RVLog(RV_LOG_WARN, "Error in LoadTCF2:1");
            return nullptr;
        }
        pDib = pPrim->CreateImage((uint32_t)iParam[1], (uint32_t)iParam[2], iParam[3], iParam[4]);
    }
    if (pDib) {
        pDib->MakePreMult();
        // If the wrapper cannot be allocated, the image is deleted and null is returned.
        if (CDIBDC32* pOut = new (std::nothrow) CDIBDC32(pDib))
            return pOut;
        delete pDib;
    }
    RVLog(RV_LOG_WARN, "Error in LoadTCF2:2");
    return nullptr;
}
