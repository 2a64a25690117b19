// CRTPJPEGAssembler: fragments to frames.
#include "surf_rtsp_jpegframe.h"

#include "rtp.h"
#include "rvlog.h"

#include <string.h>

#include <utility>

CRTPJPEGAssembler::CRTPJPEGAssembler()
    : m_frame(FRAME_BYTES),
      m_ready(FRAME_BYTES),
      m_iLength(0),
      m_iHeader(0),
      m_iReadyLength(0),
      m_bError(0),
      m_iLastSeq(-1),
      m_iDropped(0)
{}

// Writes the JFIF headers at the front of m_frame from the first fragment's fields. A Q of 128 or
// more reads the tables from the packet, and a lower Q computes them with MakeTables. m_iLength is
// reset to the header size and the error flag is cleared, so fragment offsets count from just
// after the headers.
int CRTPJPEGAssembler::StartFrame(int iType, int iQ, int iWidth8, int iHeight8, int iInterval,
    const unsigned char** ppData, const unsigned char* pEnd)
{
    unsigned char luma[64], chroma[64];
    if (iQ >= 128) {
        const unsigned char* p = *ppData;
        if (pEnd - p < 4)
            return 0;
        const int iPrecision = p[1];
        const int iLength = p[2] << 8 | p[3];
        p += 4;
        // Two 8-bit tables, luma then chroma, are all a baseline frame uses.
        if (iPrecision & 3) {
            RVLog(RV_LOG_DEBUG, "RTP/JPEG: 16-bit quantisation tables are not taken");
            return 0;
        }
        // In-band tables must be exactly 128 bytes, 64 for luma then 64 for chroma, and the packet
        // must hold all of them.
        if (iLength != 128 || pEnd - p < iLength) {
            RVLog(RV_LOG_DEBUG, "RTP/JPEG: quantisation tables of %d bytes", iLength);
            return 0;
        }
        memcpy(luma, p, 64);
        memcpy(chroma, p + 64, 64);
        *ppData = p + iLength;
    } else {
        MakeTables(iQ, luma, chroma);
    }
    if (iWidth8 == 0)
        iWidth8 = 255;
    m_iHeader = MakeJPEGHeaders(m_frame.data(), iType, iWidth8, iHeight8, luma, chroma, (unsigned short)iInterval);
    m_iLength = m_iHeader;
    m_bError = 0;
    return 1;
}

int CRTPJPEGAssembler::PushPacket(const unsigned char* pPacket, int iLength)
{
    if (iLength < 12 || (pPacket[0] >> 6) != 2) {
        m_iDropped++;
        return 0;
    }
    const int iSeq = pPacket[2] << 8 | pPacket[3];
    // Sequence numbers wrap at 65536, so after 65535 the expected number is 0. A jump from 65535
    // to 2 gives (2 - 65535) & 0xFFFF = 3, which is under 0x8000 and logs SKIP. An older number
    // logs ORDR. In both cases the frame being assembled is marked broken.
    if (m_iLastSeq >= 0 && iSeq != ((m_iLastSeq + 1) & 0xFFFF)) {
        RVLog(RV_LOG_DEBUG, "%s: Wrong SeqID:%d expected %d", ((iSeq - m_iLastSeq) & 0xFFFF) < 0x8000 ? "SKIP" : "ORDR",
            iSeq, (m_iLastSeq + 1) & 0xFFFF);
        m_bError = 1;
    }
    m_iLastSeq = iSeq;

    // The RTP header, its contributing sources and its extension.
    int iSkip = 12 + 4 * (pPacket[0] & 0x0F);
    if ((pPacket[0] & 0x10) && iLength >= iSkip + 4)
        iSkip += 4 + 4 * (pPacket[iSkip + 2] << 8 | pPacket[iSkip + 3]);
    if ((pPacket[1] & 0x7F) != PAYLOAD_TYPE || iLength < iSkip + JPEG_HEADER) {
        m_iDropped++;
        return 0;
    }
    const unsigned char* p = pPacket + iSkip;
    const unsigned char* const pEnd = pPacket + iLength;
    // The 24-bit fragment offset counts bytes of scan data only, not the rebuilt headers.
    const int iOffset = p[1] << 16 | p[2] << 8 | p[3];
    const int iType = p[4], iQ = p[5], iWidth8 = p[6], iHeight8 = p[7];
    p += JPEG_HEADER;
    if (iType != 0 && iType != 1 && iType != 64 && iType != 65) {
        RVLog(RV_LOG_DEBUG, "Unrecognized packet type %d", iType);
        m_iDropped++;
        return 0;
    }
    int iInterval = 0;
    if (iType >= 64) {
        if (pEnd - p < RESTART_HEADER) {
            m_iDropped++;
            return 0;
        }
        iInterval = p[0] << 8 | p[1];
        p += RESTART_HEADER;
    }

    int bCompleted = 0;
    if (iOffset == 0) {
        // A frame is handed out only if it holds scan data past its headers and saw no sequence
        // break. Swapping the two buffers keeps the finished frame in m_ready while m_frame is
        // reused. So a break just before this packet drops the previous frame.
        if (m_iLength > m_iHeader && !m_bError) {
            std::swap(m_frame, m_ready);
            m_iReadyLength = m_iLength;
            bCompleted = 1;
        } else if (m_iLength > 0) {
            m_iDropped++;
        }
        m_iLength = 0;
        if (!StartFrame(iType, iQ, iWidth8, iHeight8, iInterval, &p, pEnd)) {
            m_iDropped++;
            // A refused start still hands out the previous frame. m_iLength stays 0, so the later
            // fragments of this frame are dropped.
            return bCompleted;
        }
    }
    if (m_iLength == 0)
        return bCompleted;  // no start of this frame was seen
    const long long llAt = (long long)m_iHeader + iOffset;
    const int n = (int)(pEnd - p);
    // Computed in 64 bits because the header size plus a 24-bit offset plus the payload length is
    // compared with FRAME_BYTES before anything is copied.
    if (llAt + n > FRAME_BYTES) {
        m_bError = 1;
        return bCompleted;
    }
    memcpy(m_frame.data() + llAt, p, (size_t)n);
    m_iLength = (int)(llAt + n);
    return bCompleted;
}
