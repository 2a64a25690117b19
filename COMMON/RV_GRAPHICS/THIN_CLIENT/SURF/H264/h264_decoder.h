// H.264 decoding: the picture record a video decoder fills for the YUV
// render object, and CH264Decoder, which fills it with libavcodec.
#pragma once

#include "rvrect.h"
#include "video_dec.h"

// One decoded 4:2:0 picture. Callers zero the whole record first. The planes
// belong to the decoder and stay valid until its next decode, so a render
// object copies them before the decoder runs again. The chroma planes are
// (width + 1) / 2 samples wide and (height + 1) / 2 rows high.
struct RVT_YUV_DATA
{
    RVT_INSETS crop;  // pixels to hide at each edge: left, right, top, bottom
    unsigned char* pY;
    unsigned char* pCb;
    unsigned char* pCr;
    int iUnused[3];
    int iStrideY;  // bytes from one row to the next
    int iStrideCb;
    int iStrideCr;
    int iWidth;  // pixels
    int iHeight;
};

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Annex-B units in, 4:2:0 pictures out. A unit may be a single NAL unit or
// several; a picture comes out as soon as its last slice is decoded (the
// decoder runs on one thread and may take a picture in pieces, so nothing
// waits for the next picture's first slice).
class CH264Decoder : public CVideoDecoder
{
public:
    // pStartup: the stream's codec configuration (sequence and picture
    // parameter sets as Annex-B), n <= 0 for none. A decoder that could not be
    // set up decodes nothing.
    CH264Decoder(const unsigned char* pStartup, int nStartup);
    ~CH264Decoder() override;

    CH264Decoder(const CH264Decoder&) = delete;
    CH264Decoder& operator=(const CH264Decoder&) = delete;

    // 2 and the picture's planes (valid until the next call) when iLength
    // bytes of Annex-B completed a picture; 0 otherwise, also for bytes the
    // decoder cannot make sense of.
    int DecodePacket(const unsigned char* pData, int iLength, RVT_YUV_DATA* pPicture, PACKET_TYPE eType) override;

    // Forgets the picture in progress and the reference pictures. For the
    // unit that ends a loss (the first IDR slice or parameter set after it):
    // a picture whose last slices were lost is never finished, and until it
    // is, the library refuses the slices of every later picture.
    void Restart();

    int Usable() const { return m_pContext != nullptr; }

private:
    int TakePicture(RVT_YUV_DATA* pPicture);

    AVCodecContext* m_pContext;  // null when opening failed
    AVFrame* m_pFrame;
    AVPacket* m_pPacket;
};
