// libavcodec's H.264 decoder on its own, as the video benchmarks' references
// run it: one thread and the speed flag, as the engine's decoder has them,
// each whole coded picture in one call, the stream drained at the end.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <vector>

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
