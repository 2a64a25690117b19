// CVPXBuffer: VP8 frames put back together from the fragments the viewers'
// own camera streams send.
//
// Each RTP packet carries, right after its 12-byte RTP header, a 12-byte
// little-endian fragment header (VPX_HEADER): the sender's frame number,
// the fragment's length and offset in the encoded frame, and flags (0x1 the
// last fragment, 0x2 / 0x4 / 0x8 the picture turned by 90 / 180 / 270
// degrees). Two frame buffers keep the fragments of two consecutive frames
// apart when they interleave; a buffer is reused for a new frame number.
//
// Fragments may come in any order, more than once or overlapping: a frame is
// complete when its last fragment has given the total and every byte up to
// it has arrived (counted once); it is given out once. Fragments past the buffer are ignored.
#pragma once

#include <stdint.h>

#include <vector>

struct VPX_HEADER
{
    uint16_t wFrame;
    uint16_t wLength;
    uint32_t uOffset;
    uint32_t uFlags;
};

class CVPXFrame
{
public:
    enum { BYTES = 200000 };
    CVPXFrame() : m_data(BYTES), m_covered(BYTES / 8 + 1) {}
    void Reset(int iFrame);

    std::vector<unsigned char> m_data;
    std::vector<unsigned char> m_covered;  // one bit per byte received
    int m_iTotal = 0;                      // 0: not known yet
    int m_iReceived = 0;                   // distinct bytes
    int m_iFrame = -1;                     // -1: none yet
    int m_iHighest = 0;                    // end of the furthest fragment, for the next reset
    int m_bDone = 0;                       // given out once; repeats of its fragments are not
};

class CVPXBuffer
{
public:
    enum { HEADER_BYTES = 12, MAX_FRAGMENT = 1288 };
    enum { FLAG_LAST = 0x1, FLAG_ROTATE_90 = 0x2, FLAG_ROTATE_180 = 0x4, FLAG_ROTATE_270 = 0x8 };

    // The header at p (HEADER_BYTES, little-endian).
    static VPX_HEADER ReadHeader(const unsigned char* p);

    // One fragment. The completed frame (its bytes in *ppFrame, valid until
    // the buffer takes another frame number) and its length, or 0.
    int ProcessFrameData(
        const VPX_HEADER& header, const unsigned char* pPayload, int iPayload, const unsigned char** ppFrame);

private:
    CVPXFrame m_frames[2];
};
