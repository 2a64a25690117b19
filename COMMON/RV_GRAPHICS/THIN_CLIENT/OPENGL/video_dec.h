// CVideoDecoder: what a video surface asks of any decoder of its stream.
#pragma once

struct RVT_YUV_DATA;

// Passed through to the decoder; the video surface passes 0.
typedef int PACKET_TYPE;

class CVideoDecoder
{
public:
    virtual ~CVideoDecoder() {}
    // Decodes one unit; 2 when a picture was completed and filled in, else 0.
    virtual int DecodePacket(const unsigned char*, int, RVT_YUV_DATA*, PACKET_TYPE) { return 0; }
    virtual int FramesInBuffer() { return 0; }
    virtual int MaxFramesInBuffer() { return 0; }
    // The drawing thread's turn, once per drawn frame.
    virtual void OnGLThread() {}

    int DecoderWaitComplete(RVT_YUV_DATA*) { return 0; }
};
