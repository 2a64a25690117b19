// What the H.264 benchmarks share: the camera they measure with, and
// libavcodec's decoder on its own as their references run it.
#pragma once

#include "../tests/support/h264_encode.h"

#include <vector>

// A 1080p30 camera: 60 pictures of High profile, one key frame, a moving
// texture over the bars for a camera-like bit rate.
inline H264_STREAM Camera1080p()
{
    H264_OPTIONS o;
    o.width = 1920;
    o.height = 1080;
    o.frames = 60;
    o.profile = "high";
    o.texture = true;
    o.preset = "veryfast";
    return EncodeBars(o);
}

// The decoder as the engine's is set up (one thread, the speed flag), each
// whole coded picture in one call, the stream drained at the end.

// Decodes the pictures; onFrame(const AVFrame*) sees each decoded frame.
// Returns how many came out.
template <class F>
int BareDecodeH264(const std::vector<std::vector<unsigned char>>& pictures, F onFrame)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->flags2 |= AV_CODEC_FLAG2_FAST;
    c->thread_count = 1;
    avcodec_open2(c, codec, nullptr);
    AVFrame* f = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    int frames = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(c, f) == 0) {
            onFrame(static_cast<const AVFrame*>(f));
            frames++;
        }
    };
    for (const std::vector<unsigned char>& pic : pictures) {
        pkt->data = const_cast<unsigned char*>(pic.data());
        pkt->size = (int)pic.size();
        avcodec_send_packet(c, pkt);
        receive();
    }
    avcodec_send_packet(c, nullptr);
    receive();
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return frames;
}
