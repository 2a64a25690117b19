// CRTPJPEGAssembler: RTP/JPEG packets (RFC 2435) back to whole JPEG files.
//
// Each packet carries a fragment of one frame's scan data behind an 8-byte
// JPEG header (fragment offset, type, Q, width and height in units of 8),
// for types 64 and up a restart-marker header, and in the first fragment of
// a Q of 128 or more the frame's quantisation tables. The first fragment of
// a frame gets the frame's JFIF headers rebuilt in front; a frame is
// complete when the first fragment of the next one arrives (the marker bit
// is not relied on), so each picture comes out one frame period late.
//
// Bad input: a sequence break drops the frame it falls in; fragments that
// would pass the frame buffer, packets of other payload types and types,
// tables of a wrong length or of 16-bit precision, and fragments of a frame
// whose start was never seen are dropped. Memory is two frame buffers,
// allocated once.
#pragma once

#include <vector>

class CRTPJPEGAssembler
{
public:
    enum { FRAME_BYTES = 256000, PAYLOAD_TYPE = 26, JPEG_HEADER = 8, RESTART_HEADER = 4 };

    CRTPJPEGAssembler();

    // One RTP packet. 1 when it completed the previous frame, which Frame()
    // then holds until the next call.
    int PushPacket(const unsigned char* pPacket, int iLength);
    const unsigned char* Frame() const { return m_ready.data(); }
    int FrameLength() const { return m_iReadyLength; }

    // Packets refused or frames dropped, for logs and tests.
    int Dropped() const { return m_iDropped; }

private:
    // Starts a frame from its first fragment's headers; 0 (frame refused)
    // for tables that cannot be used. *ppData moves past the table header.
    int StartFrame(int iType, int iQ, int iWidth8, int iHeight8, int iInterval, const unsigned char** ppData,
        const unsigned char* pEnd);

    std::vector<unsigned char> m_frame;
    std::vector<unsigned char> m_ready;
    int m_iLength;  // bytes of m_frame in use; 0 when no frame is being assembled
    int m_iHeader;  // header bytes at the front of m_frame
    int m_iReadyLength;
    int m_bError;    // the frame being assembled is broken
    int m_iLastSeq;  // -1: none yet
    int m_iDropped;
};
