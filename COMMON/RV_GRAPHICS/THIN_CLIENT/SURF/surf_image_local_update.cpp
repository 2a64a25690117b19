// CSurfImageLocal: image updates from the controller and the resource cache.
#include "surf_image_local.h"

#include "dibdc.h"
#include "gifdecode.h"
#include "graphicencoder.h"
#include "mainwnd.h"
#include "pngdecode.h"
#include "resource_mgr.h"
#include "rgbdib.h"
#include "rvlog.h"
#include "rvmsg.h"

namespace {

// Updates in encodings this build does not decode are dropped; each is
// reported at warn level once per run, as a page may send them by the
// hundred, and at debug level after that.
void NotAvailableOnce(int iEncoding)
{
    static std::atomic<unsigned int> s_uReported {0};  // bit e: encoding e (0 .. 30), bit 31: any other
    const unsigned int uBit = (iEncoding >= 0 && iEncoding < 31) ? 1u << iEncoding : 1u << 31;
    const char* pszWhat = "an unknown encoding";
    RVLog(RVFirstTimeLevel(&s_uReported, uBit), "image update with encoding %d (%s): not available yet, dropped",
        iEncoding, pszWhat);
}

// The cache's type for the bytes of a picture in this encoding.
RESOURCE_TYPE CacheType(int iEncoding)
{
    switch (iEncoding) {
    case IMAGE_GIF:
        return RESOURCE_TYPE_GIF;
    case IMAGE_JPEG:
    case IMAGE_JPEG_MODE_2:
        return RESOURCE_TYPE_JPEG;
    default:
        return RESOURCE_TYPE_GRAPHIC;
    }
}

}  // namespace

void CSurfImageLocal::ReleaseHeld(CRenderObject** ppObject)
{
    CRenderObject* pObject;
    {
        CRVHold hold(&m_Lock);
        pObject = *ppObject;
        *ppObject = nullptr;
    }
    if (pObject)
        pObject->Release();
}

CRenderObject* CSurfImageLocal::ObjectForEncoding(int iEncoding, CRenderObject* (*pMake)(), CRenderObject** ppOld)
{
    // Another encoding had its own render object.
    if (!m_pRenderObject || m_iEncoding != iEncoding) {
        *ppOld = m_pRenderObject;
        m_pRenderObject = pMake();
    }
    m_iEncoding = iEncoding;
    return m_pRenderObject;
}

int CSurfImageLocal::ShowPicture(int iEncoding, CRVDibDC* pDib, CRGBBuf* pBuf, int iRenderMode)
{
    if (!pDib && !pBuf)
        return 0;
    CRenderObject* pOld = nullptr;
    {
        CRVHold hold(&m_Lock);
        CRenderObject* pObject = ObjectForEncoding(
            iEncoding, [] { return (CRenderObject*)new CRGBDIB; }, &pOld);
        // The object takes the picture; it is uploaded while drawing.
        if (pDib)
            pObject->Update(pDib);
        else
            pObject->Update(pBuf);
        if (iRenderMode >= 0)
            m_iRenderMode = iRenderMode;
    }
    if (pOld)
        pOld->Release();
    return 1;
}

int CSurfImageLocal::UpdateImageDataPNG(const unsigned char* pData, int iLength)
{
    return ShowPicture(IMAGE_PNG, CPNGDecoder::CreateDIB(pData, iLength), nullptr);
}

int CSurfImageLocal::UpdateImageDataGIF(const unsigned char* pData, int iLength)
{
    // Icons keep their transparent colour.
    CRVDibDC* pDib = CGIFDecoder::LoadRVGIF(pData, iLength, 1, 0);
    if (!pDib)
        RVLog(RV_LOG_WARN, "GIF image for surface %d refused", m_iID);
    return ShowPicture(IMAGE_GIF, pDib, nullptr);
}

int CSurfImageLocal::DecodeByEncoding(int iEncoding, const unsigned char* pData, int iLength)
{
    switch (iEncoding) {
    case IMAGE_GIF:
        return UpdateImageDataGIF(pData, iLength);
    case IMAGE_JPEG:
    case IMAGE_JPEG_MODE_2:
        return UpdateImageDataJPEG(pData, iLength, iEncoding);
    case IMAGE_PNG:
        return UpdateImageDataPNG(pData, iLength);
    default:
        return 0;
    }
}

void CSurfImageLocal::UpdateImageData(int iFlags, CRVMSG* pMsg)
{
    if (m_pCacheOwner)
        m_pCacheOwner->StateFlags(m_pCacheOwner->StateFlags() | SS_APPEARANCE);
    const int iEncoding = iFlags & IMAGE_ENCODING_MASK;
    int iLength;
    if (!pMsg->GetInt(&iLength) || iLength < 0 || iLength > pMsg->BytesLeft()) {
        RVLog(RV_LOG_WARN, "image update for surface %d cut short, dropped", m_iID);
        return;
    }
    const unsigned char* pData = pMsg->GetReadPointer();
    if (iEncoding == IMAGE_PRIMITIVE) {
        UpdateImageDataPrimitive(pMsg);
        Invalidate();
        return;
    }
    DropPrimitives();
    if (iEncoding == IMAGE_DROP) {
        ReleaseRenderObject();
        m_iEncoding = IMAGE_DROP;
        Invalidate();
        return;
    }
    if (iEncoding == IMAGE_H264) {
        if (UpdateImageDataH264(pData, iLength))
            Invalidate();
        return;
    }
    if (iEncoding != IMAGE_GIF && iEncoding != IMAGE_JPEG && iEncoding != IMAGE_JPEG_MODE_2 && iEncoding != IMAGE_PNG) {
        NotAvailableOnce(iEncoding);
        return;
    }

    CResourceManager* pCache = CMainWnd::g_pResourceManager;
    CResourceData cached;
    if (iFlags & IMAGE_FROM_CACHE) {
        // The bytes are the key of an image the cache holds; without it
        // nothing changes.
        if (iLength < CResourceManager::KEY_BYTES || !pCache || !pCache->LoadResource(pData, &cached))
            return;
        if (!DecodeByEncoding(iEncoding, cached.m_pData, cached.m_iLength))
            return;
    } else {
        if (!DecodeByEncoding(iEncoding, pData, iLength))
            return;
        if ((iFlags & IMAGE_TO_CACHE) && pCache) {
            // The key follows the bytes and their padding.
            const long long llKey = (long long)pMsg->ReadIndex() + ((iLength + 3LL) & ~3LL);
            if (llKey + CResourceManager::KEY_BYTES <= pMsg->DataSize())
                pCache->SaveResource(pMsg->Data() + llKey, CacheType(iEncoding), pData, iLength);
            else
                RVLog(RV_LOG_WARN, "image update for surface %d: no cache key after the image", m_iID);
        }
    }
    Invalidate();
}

void CSurfImageLocal::UpdateImageDataPrimitive(CRVMSG* pMsg)
{
    CRVMSG* pCopy = pMsg->CreateCopyFromReadIndex();
    CRenderObject* pOld = nullptr;
    {
        CRVHold hold(&m_Lock);
        // A picture of another encoding is not drawn any more.
        if (m_iEncoding != IMAGE_PRIMITIVE) {
            pOld = m_pRenderObject;
            m_pRenderObject = nullptr;
        }
        delete m_pPrimitiveMsg;
        m_pPrimitiveMsg = pCopy;
        m_iEncoding = IMAGE_PRIMITIVE;
    }
    if (pOld)
        pOld->Release();
}

void CSurfImageLocal::DropPrimitives()
{
    CGraphicEncoder* pEncoder;
    {
        CRVHold hold(&m_Lock);
        pEncoder = m_pEncoder;
        m_pEncoder = nullptr;
        delete m_pPrimitiveMsg;
        m_pPrimitiveMsg = nullptr;
    }
    // The buffers go to the GL trash, which the drawing thread empties.
    delete pEncoder;
}
