// CVPXBuffer: fragments to frames.
#include "surf_rtsp_vpxbuffer.h"

#include <string.h>

void CVPXFrame::Reset(int iFrame)
{
    // Only the bitmap bytes up to the furthest fragment are cleared, because no bit past
    // m_iHighest was set. A highest end of 1000 clears bytes 0 to 125.
    memset(m_covered.data(), 0, (size_t)m_iHighest / 8 + 1);
    m_iTotal = 0;
    m_iReceived = 0;
    m_iHighest = 0;
    m_bDone = 0;
    m_iFrame = iFrame;
}

VPX_HEADER CVPXBuffer::ReadHeader(const unsigned char* p)
{
    VPX_HEADER h;
    h.wFrame = (uint16_t)(p[0] | p[1] << 8);
    h.wLength = (uint16_t)(p[2] | p[3] << 8);
    h.uOffset = (uint32_t)p[4] | (uint32_t)p[5] << 8 | (uint32_t)p[6] << 16 | (uint32_t)p[7] << 24;
    h.uFlags = (uint32_t)p[8] | (uint32_t)p[9] << 8 | (uint32_t)p[10] << 16 | (uint32_t)p[11] << 24;
    return h;
}

int CVPXBuffer::ProcessFrameData(
    const VPX_HEADER& header, const unsigned char* pPayload, int iPayload, const unsigned char** ppFrame)
{
    const int iFrame = header.wFrame;
    CVPXFrame* pFrame = &m_frames[0];
    // Uses slot 0 if it holds this frame. Otherwise it uses slot 1 if slot 1 holds this frame or a
    // number older than slot 0's, and slot 0 in every other case. With slots at 5 and 6, frame 7
    // replaces 5, and frame 8 then replaces 6.
    if (m_frames[0].m_iFrame != iFrame &&
        (m_frames[1].m_iFrame == iFrame || m_frames[1].m_iFrame < m_frames[0].m_iFrame))
        pFrame = &m_frames[1];
    if (pFrame->m_iFrame != iFrame)
        pFrame->Reset(iFrame);

    // The header's length, but never more than the datagram holds.
    const int n = header.wLength < iPayload ? header.wLength : iPayload;
    const unsigned long long ullEnd = (unsigned long long)header.uOffset + (unsigned long long)n;
    // The fragment's end must stay below BYTES. Fragments of a frame already given out are
    // ignored.
    if (n <= 0 || ullEnd >= CVPXFrame::BYTES || pFrame->m_bDone)
        return 0;
    const int iOffset = (int)header.uOffset, iEnd = (int)ullEnd;
    if (header.uFlags & FLAG_LAST)
        pFrame->m_iTotal = iEnd;
    memcpy(pFrame->m_data.data() + iOffset, pPayload, (size_t)n);
    // Each byte is counted once, so repeats and overlaps do not inflate m_iReceived.
    for (int i = iOffset; i < iEnd; i++) {
        unsigned char& bits = pFrame->m_covered[(size_t)i >> 3];
        const unsigned char bit = (unsigned char)(1u << (i & 7));
        if (!(bits & bit)) {
            bits |= bit;
            pFrame->m_iReceived++;
        }
    }
    if (iEnd > pFrame->m_iHighest)
        pFrame->m_iHighest = iEnd;
    // Bytes past a total that came later do not count towards it.
    if (pFrame->m_iTotal == 0 || pFrame->m_iHighest > pFrame->m_iTotal || pFrame->m_iReceived != pFrame->m_iTotal)
        return 0;
    pFrame->m_bDone = 1;
    *ppFrame = pFrame->m_data.data();
    return pFrame->m_iTotal;
}
