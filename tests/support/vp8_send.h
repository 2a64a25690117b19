// The viewers' own camera stream as a test sends it: pictures encoded with
// libvpx's VP8 encoder and cut into RTP packets with the 12-byte fragment
// header (frame number, length, offset, flags; little-endian), sent to a UDP
// port on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <vector>

#include "h264_encode.h"

class CVP8Sender
{
public:
    enum { FRAGMENT = 1288 };

    CVP8Sender(int w, int h) : m_w(w), m_h(h)
    {
        vpx_codec_enc_cfg_t cfg;
        if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
            return;
        cfg.g_w = (unsigned)w;
        cfg.g_h = (unsigned)h;
        cfg.g_timebase.num = 1;
        cfg.g_timebase.den = 30;
        cfg.g_lag_in_frames = 0;
        cfg.rc_end_usage = VPX_CBR;
        cfg.rc_target_bitrate = 2000;
        cfg.kf_max_dist = 30;
        if (vpx_codec_enc_init(&m_codec, vpx_codec_vp8_cx(), &cfg, 0) != VPX_CODEC_OK)
            return;
        m_bOpen = vpx_img_alloc(&m_image, VPX_IMG_FMT_I420, (unsigned)w, (unsigned)h, 16) != nullptr;
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, (sockaddr*)&a, sizeof a);
    }
    ~CVP8Sender()
    {
        if (m_bOpen)
            vpx_img_free(&m_image);
        vpx_codec_destroy(&m_codec);
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Ok() const { return m_bOpen && m_fd >= 0; }

    // Where the datagrams come from, as a 32-byte path descriptor (a
    // sockaddr_in in the first 16 bytes).
    void SourcePath(unsigned char path[32]) const
    {
        sockaddr_in a = {};
        socklen_t n = sizeof a;
        getsockname(m_fd, (sockaddr*)&a, &n);
        memset(path, 0, 32);
        memcpy(path, &a, sizeof a);
    }

    // Seven vertical bars of these colours over the whole picture; Cb goes
    // to the V plane and Cr to the U plane, as the viewers' encoder does.
    void PaintBars(const BAR_YUV* pBars)
    {
        for (int y = 0; y < m_h; y++)
            for (int x = 0; x < m_w; x++)
                m_image.planes[VPX_PLANE_Y][y * m_image.stride[VPX_PLANE_Y] + x] = pBars[x * 7 / m_w].y;
        for (int y = 0; y < m_h / 2; y++)
            for (int x = 0; x < m_w / 2; x++) {
                const BAR_YUV& b = pBars[x * 2 * 7 / m_w];
                m_image.planes[VPX_PLANE_V][y * m_image.stride[VPX_PLANE_V] + x] = b.cb;
                m_image.planes[VPX_PLANE_U][y * m_image.stride[VPX_PLANE_U] + x] = b.cr;
            }
    }

    // Encodes the picture and sends its fragments to 127.0.0.1:wPort with
    // the rotation flags (0x2, 0x4, 0x8 or 0); the fragments sent.
    int SendFrame(unsigned short wPort, unsigned int uRotationFlags = 0)
    {
        if (vpx_codec_encode(&m_codec, &m_image, m_iFrame, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
            return 0;
        int sent = 0;
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&m_codec, &iter)) {
            if (pkt->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            const unsigned char* p = (const unsigned char*)pkt->data.frame.buf;
            const size_t n = pkt->data.frame.sz;
            for (size_t off = 0; off < n; off += FRAGMENT) {
                const size_t len = n - off < (size_t)FRAGMENT ? n - off : (size_t)FRAGMENT;
                const unsigned int flags = uRotationFlags | (off + len == n ? 1u : 0u);
                std::vector<unsigned char> d = {
                    0x80, 0x6E, (unsigned char)(m_wSeq >> 8), (unsigned char)m_wSeq, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
                m_wSeq++;
                const unsigned int v[4] = {(unsigned)(m_iFrame & 0xFFFF) | (unsigned)len << 16, (unsigned)off, flags};
                for (int i = 0; i < 3; i++)
                    for (int b = 0; b < 4; b++)
                        d.push_back((unsigned char)(v[i] >> (8 * b)));
                d.insert(d.end(), p + off, p + off + len);
                sockaddr_in to = {};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(wPort);
                sent += sendto(m_fd, d.data(), d.size(), 0, (sockaddr*)&to, sizeof to) == (ssize_t)d.size();
            }
        }
        m_iFrame++;
        return sent;
    }

private:
    int m_w, m_h;
    vpx_codec_ctx_t m_codec = {};
    vpx_image_t m_image = {};
    bool m_bOpen = false;
    int m_fd = -1;
    int m_iFrame = 0;
    unsigned short m_wSeq = 0;
};
