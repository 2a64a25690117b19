// CGraphicStore: the controller's graphic-store messages.
#include "graphstore.h"

#include "DIBDC32.h"
#include "mainwnd.h"
#include "msgids.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvmsg.h"

namespace {

// What an add message carries before its image bytes.
struct ADD_HEADER
{
    int iID;
    int iFlags;
    int iMargin[2];
    int iFormat;
    unsigned char key[CResourceManager::KEY_BYTES];
};

// ID, flags, the margins when flags bit 0 is set, format, and the cache key
// when bKey. 0 when the message ends first.
int ReadAddHeader(CRVMSG* pMsg, int bKey, ADD_HEADER* pHeader)
{
    pHeader->iID = pMsg->GetInt();
    pHeader->iFlags = pMsg->GetInt();
    pHeader->iMargin[0] = pHeader->iMargin[1] = 0;
    if (pHeader->iFlags & CGraphicStore::FLAG_MARGINS) {
        pHeader->iMargin[0] = pMsg->GetInt();
        pHeader->iMargin[1] = pMsg->GetInt();
    }
    pHeader->iFormat = pMsg->GetInt();
    if (bKey && !pMsg->GetData(pHeader->key, CResourceManager::KEY_BYTES))
        return 0;
    return !pMsg->Error();
}

// The image bytes of 20110 and 20167: an int length and that many bytes,
// which must all be in the message.
int ReadImageBytes(CRVMSG* pMsg, const unsigned char** ppData, int* piLength)
{
    int iLength;
    if (!pMsg->GetInt(&iLength) || iLength < 0 || iLength > pMsg->BytesLeft())
        return 0;
    *ppData = pMsg->GetReadPointer();
    *piLength = iLength;
    return 1;
}

// The image decoded by its format; null on failure (logged by the decoder).
CDIBDC32* DecodeImage(CGraphicStore* pStore, int iFormat, const unsigned char* pData, int iLength)
{
    if (iLength <= 0)
        return nullptr;
    if (iFormat == CGraphicStore::FORMAT_OWN)
        return CGraphicStore::LoadTCF1(pData, iLength);
    if (iFormat == CGraphicStore::FORMAT_PRIMITIVE_IMAGE)
        return pStore->LoadTCF2(pData, iLength);
    return LoadRVPNG32(pData, iLength);
}

}  // namespace

void CGraphicStore::ProcessMessage(CRVMSG* pMsg)
{
    if (!pMsg)
        return;
    pMsg->ResetRead();
    switch (pMsg->MessageID()) {
    case MSG_GRAPHIC_ADD:
        AddImage(pMsg, 0, 0);
        break;
    case MSG_GRAPHIC_ADD_STORE:
        AddImage(pMsg, 1, 0);
        break;
    case MSG_GRAPHIC_ADD_CACHED:
        AddImage(pMsg, 0, 1);
        break;
    case MSG_GRAPHIC_DELETE: {
        int iID;
        if (!pMsg->GetInt(&iID))
            break;
        RVLog(RV_LOG_DEBUG, "DeleteGraphicStore (0x%08X)", (unsigned int)iID);
        ClearGraphic(iID);
        break;
    }
    case MSG_GRAPHIC_CLEAR:
        RVLog(RV_LOG_DEBUG, "ClearGraphicStore");
        ClearAll();
        break;
    case MSG_PRIMITIVE_ADD:
        AddPrimitive(pMsg);
        break;
    case MSG_PRIMITIVE_DELETE: {
        int iID;
        if (!pMsg->GetInt(&iID))
            break;
        RVLog(RV_LOG_DEBUG, "DeletePrimitiveStore(0x%08X)", (unsigned int)iID);
        ClearPrimitive(iID);
        break;
    }
    case MSG_PRIMITIVE_CLEAR:
        RVLog(RV_LOG_DEBUG, "ClearPrimitiveStore");
        ClearAllPrimitives();
        break;
    default:
        break;
    }
}

void CGraphicStore::AddImage(CRVMSG* pMsg, int bStore, int bFromCache)
{
    ADD_HEADER h;
    const unsigned char* pData = nullptr;
    int iLength = 0;
    if (!ReadAddHeader(pMsg, bStore || bFromCache, &h) || (!bFromCache && !ReadImageBytes(pMsg, &pData, &iLength))) {
        RVLog(RV_LOG_WARN, "message %d: image record cut short, dropped", pMsg->MessageID());
        return;
    }
    if (Count() >= MAX_CANVASES) {
        RVLog(RV_LOG_WARN, "*********************");
        RVLog(RV_LOG_WARN, "GraphicStore is FULL!");
        RVLog(RV_LOG_WARN, "*********************");
        return;
    }

    CResourceManager* pCache = CMainWnd::g_pResourceManager;
    CResourceData cached;
    if (bFromCache) {
        // The controller replaced the ID: a missing cache file leaves it empty.
        if (!pCache || !pCache->LoadResource(h.key, &cached)) {
            ClearGraphic(h.iID);
            return;
        }
        pData = cached.m_pData;
        iLength = cached.m_iLength;
    }
    // Decoding first and replacing after keeps the old image on the screen
    // while the new one decodes; a failure still removes it, as the
    // controller replaced it.
    CDIBDC32* pDib = DecodeImage(this, h.iFormat, pData, iLength);
    if (!pDib) {
        ClearGraphic(h.iID);
        if (h.iFormat != FORMAT_OWN && h.iFormat != FORMAT_PRIMITIVE_IMAGE)
            RVLog(RV_LOG_WARN, bFromCache ? "Load PNG failed: AddGraphicStoreLoad" : "Load PNG failed: AddGraphcStore");
        return;
    }
    if (!AddCanvas(pDib, h.iID, h.iFlags, h.iMargin[0], h.iMargin[1]))
        return;
    if (bStore && pCache)
        pCache->SaveResource(h.key, RESOURCE_TYPE_GRAPHIC, pData, iLength);
}

void CGraphicStore::AddPrimitive(CRVMSG* pMsg)
{
    ADD_HEADER h;
    const unsigned char* pData = nullptr;
    int iLength = 0;
    if (!ReadAddHeader(pMsg, 0, &h) || !ReadImageBytes(pMsg, &pData, &iLength)) {
        RVLog(RV_LOG_WARN, "message %d: primitive record cut short, dropped", pMsg->MessageID());
        return;
    }
    if (h.iFormat != FORMAT_OWN) {
        RVLog(RV_LOG_WARN, "message %d: primitive in format %d, dropped", pMsg->MessageID(), h.iFormat);
        return;
    }
    // The shading parameters follow the bytes padded to a multiple of 4.
    pMsg->AdvanceReadIndex((iLength + 3) & ~3);
    if (!LoadPrimitive(pData, iLength, h.iID, pMsg))
        return;  // logged there
    RVLog(RV_LOG_DEBUG, "AddPrimitiveStore(0x%08X)", (unsigned int)h.iID);
}
