// CSurfImageLocal: JPEG pictures in chunks (message 20140) and whole frames
// from media sources.
#include "surf_image_local.h"

#include "jpegdecode.h"
#include "msgids.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "surfattrs.h"

#include <stdlib.h>
#include <string.h>

int CSurfImageLocal::UpdateImageDataJPEG(const unsigned char* pData, int iLength, int iEncoding)
{
    CRGBBuf* pBuf;
    {
        // ProcessData and updates may call this from different threads at once, and both share
        // m_pJPEG. ShowPicture runs after this lock is released.
        CRVHold hold(&m_DecodeLock);
        if (!m_pJPEG)
            m_pJPEG = new CJPEGDecoder;
        pBuf = m_pJPEG->Decode(pData, iLength);
    }
    // Encoding 8 sets render mode 2, and other JPEG encodings set it back to 0. A failed decode
    // yields a null buffer, so ShowPicture returns 0 and keeps the previous picture.
    return ShowPicture(iEncoding, nullptr, pBuf, iEncoding == IMAGE_JPEG_MODE_2 ? 2 : 0);
}

void CSurfImageLocal::DropChunks()
{
    free(m_pChunks);
    m_pChunks = nullptr;
    m_iChunkTotal = 0;
}

void CSurfImageLocal::UpdateImageDataSub(CRVMSG* pMsg)
{
    int iOffset, iLength, iTotal;
    // The announced chunk length must fit in what the message still holds.
    if (!pMsg->GetInt(&iOffset) || !pMsg->GetInt(&iLength) || !pMsg->GetInt(&iTotal) || iLength < 0 ||
        iLength > pMsg->BytesLeft()) {
        RVLog(RV_LOG_WARN, "JPEG chunk for surface %d cut short, dropped", m_iID);
        return;
    }
    if (iTotal < 1 || iTotal > MAX_CHUNKED_BYTES) {
        RVLog(RV_LOG_WARN, "JPEG chunk for surface %d: total of %d bytes refused", m_iID, iTotal);
        return;
    }
    // A new total starts a new picture.
    if (iTotal != m_iChunkTotal || !m_pChunks) {
        DropChunks();
        m_pChunks = static_cast<unsigned char*>(calloc((size_t)iTotal, 1));
        if (!m_pChunks)
            return;
        m_iChunkTotal = iTotal;
    }
    // The sum is taken in 64 bits so that it cannot overflow. For example, 2e9 + 2e9 is rejected
    // rather than wrapping to a negative value.
    if (iOffset < 0 || (long long)iOffset + iLength > iTotal) {
        RVLog(RV_LOG_WARN, "JPEG chunk for surface %d: bytes %d + %d beyond the total %d, ignored", m_iID, iOffset,
            iLength, iTotal);
        return;
    }
    memcpy(m_pChunks + iOffset, pMsg->GetReadPointer(), (size_t)iLength);
    // Decoding starts when a chunk ends at the total, whatever arrived before it. For example,
    // with total 100, the chunks 0+60 and then 60+40 trigger the decode on the second one.
    if (iOffset + iLength < iTotal)
        return;
    UpdateImageDataJPEG(m_pChunks, iTotal, IMAGE_JPEG);
    // The buffer is freed after the decode, so the next chunk starts a new picture.
    DropChunks();
    Invalidate();
}

int CSurfImageLocal::ProcessData(const unsigned char* pData, int iLength)
{
    if (m_iState & SS_FROZEN)
        return 0;
    if (!UpdateImageDataJPEG(pData, iLength, IMAGE_JPEG))
        return 0;
    // The report carries the parent ID, then this surface's ID.
    if (m_iAttribs & SA_REPORTS_FRAMES) {
        CRVMSG msg(0, MSG_IMAGE_READY, 8, 1);
        msg.PutInt(ParentID());
        msg.PutInt(m_iID);
        SendMSG(&msg);
    }
    Invalidate();
    return 1;
}
