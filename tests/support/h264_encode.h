// Makes real H.264 streams in-process with libx264 through libavcodec, from
// pictures of vertical colour bars whose YUV values tests can probe after
// decoding.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <string.h>

#include <string>
#include <vector>

// Seven bars at 75%: white, yellow, cyan, green, magenta, red, blue (BT.601
// limited range), as a test pattern generator paints them.
struct BAR_YUV
{
    unsigned char y, cb, cr;
};
static const BAR_YUV g_bars[7] = {
    {180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58}, {84, 184, 198}, {65, 100, 212}, {35, 212, 114}};

// The bar under column x of a picture w pixels wide.
inline int BarAt(int x, int w) { return x * 7 / w; }

struct H264_OPTIONS
{
    int width = 320;
    int height = 240;
    int frames = 10;
    const char* profile = "baseline";
    int bframes = 0;
    int slices = 1;
    int gop = 250;
    bool globalHeader = false;  // parameter sets in extradata instead of the stream
    bool texture = false;       // a moving texture over the bars, for a camera-like bit rate
    const char* preset = "ultrafast";
};

struct H264_STREAM
{
    std::vector<unsigned char> annexB;                 // the whole stream
    std::vector<std::vector<unsigned char>> pictures;  // the bytes of each coded picture
    std::vector<unsigned char> extradata;
    bool ok = false;
};

inline H264_STREAM EncodeBars(const H264_OPTIONS& o)
{
    H264_STREAM out;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return out;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = o.width;
    c->height = o.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational {1, 30};
    c->framerate = AVRational {30, 1};
    c->gop_size = o.gop;
    c->max_b_frames = o.bframes;
    c->thread_count = 1;
    if (o.globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "profile", o.profile, 0);
    av_opt_set(c->priv_data, "preset", o.preset, 0);
    if (!o.bframes)
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    std::string params = "slices=" + std::to_string(o.slices) + ":bframes=" + std::to_string(o.bframes);
    if (strcmp(o.profile, "baseline") != 0)
        params += ":cabac=1";
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return out;
    }
    if (c->extradata_size > 0)
        out.extradata.assign(c->extradata, c->extradata + c->extradata_size);
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    av_frame_get_buffer(f, 0);
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(c, pkt) == 0) {
            out.annexB.insert(out.annexB.end(), pkt->data, pkt->data + pkt->size);
            out.pictures.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    };
    for (int n = 0; n < o.frames; n++) {
        av_frame_make_writable(f);
        for (int y = 0; y < o.height; y++)
            for (int x = 0; x < o.width; x++)
                f->data[0][y * f->linesize[0] + x] = g_bars[BarAt(x, o.width)].y;
        for (int y = 0; y < o.height / 2; y++)
            for (int x = 0; x < o.width / 2; x++) {
                f->data[1][y * f->linesize[1] + x] = g_bars[BarAt(2 * x, o.width)].cb;
                f->data[2][y * f->linesize[2] + x] = g_bars[BarAt(2 * x, o.width)].cr;
            }
        if (o.texture)
            for (int y = 0; y < o.height; y++)
                for (int x = 0; x < o.width; x++) {
                    unsigned char& v = f->data[0][y * f->linesize[0] + x];
                    v = (unsigned char)(v / 2 + ((((x + 3 * n) ^ (y + n)) * 2654435761u) >> 29));
                }
        // A small moving square so the pictures differ.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                f->data[0][(o.height - 20 + y) * f->linesize[0] + (n * 4 + x) % o.width] = 16;
        f->pts = n;
        if (avcodec_send_frame(c, f) < 0)
            break;
        drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    out.ok = !out.pictures.empty();
    return out;
}
