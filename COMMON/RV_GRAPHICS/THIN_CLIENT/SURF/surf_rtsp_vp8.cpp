// CSurfRTSP: the VP8 stream of another viewer's camera, on the fixed port or
// a relay path: fragments reassembled by CVPXBuffer, decoded by libvpx, shown
// through the YUV render object turned as the sender's flags say.
#include "surf_rtsp.h"

#include "decode_timer.h"
#include "h264_decoder.h"
#include "renderobject.h"
#include "rtsp.h"
#include "rtsp_data.h"
#include "rvlog.h"
#include "rvtick.h"
#include "surf_rtsp_vpxbuffer.h"
#include "yuv.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <memory>

namespace {

const int RTP_HEADER_BYTES = 12;

// The drawing rotation the fragment flags ask for.
int RotationOf(uint32_t uFlags)
{
    // Flags are checked from 270 down, so combined flags take the largest turn. For example, 0x2 |
    // 0x8 gives ORIENT_90_CCW.
    if (uFlags & CVPXBuffer::FLAG_ROTATE_270)
        return CYUVDIB::ORIENT_90_CCW;
    if (uFlags & CVPXBuffer::FLAG_ROTATE_180)
        return CYUVDIB::ORIENT_180;
    if (uFlags & CVPXBuffer::FLAG_ROTATE_90)
        return CYUVDIB::ORIENT_TRANSPOSED;
    return CYUVDIB::ORIENT_UPRIGHT;
}

}  // namespace

void CSurfRTSP::RunVP8(CStreamRun& run, CRTSPProfile* pProfile)
{
    std::unique_ptr<CRTSP> rtsp = OpenStream(run, pProfile);
    if (!rtsp)
        return;
    vpx_codec_ctx_t codec;
    if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK) {
        RVLog(RV_LOG_ERROR, "RTSP: the VP8 decoder cannot start");
        // If the decoder will not start, this waits PACKET_WAIT_MS and returns, and RunRTSP then
        // opens the stream again.
        run.wake.Wait(PACKET_WAIT_MS);
        return;
    }
    CRenderObject* pObject = TakeRenderObject(run, 0);
    std::unique_ptr<CVPXBuffer> frames(new CVPXBuffer);
    CDecodeTimer timer;
    m_iFlags |= STREAM_STREAMING;

    const int iHeaders = RTP_HEADER_BYTES + CVPXBuffer::HEADER_BYTES;
    unsigned char packet[PACKET_BYTES];
    unsigned int uLastPacket = RVGetTickCount();
    while (ShouldRun(run)) {
        const int n = rtsp->WaitNextPacket(packet, sizeof packet, PACKET_WAIT_MS);
        if (n <= 0) {
            // Uses VP8_LOST_AFTER_MS. It breaks rather than returns, so the codec is still
            // destroyed and the render object released below.
            if (RVTickSince(uLastPacket) > VP8_LOST_AFTER_MS) {
                RVLog(RV_LOG_INFO, "RTSP: no video for %u ms", RVTickSince(uLastPacket));
                ReportLost();
                break;
            }
            continue;
        }
        uLastPacket = RVGetTickCount();
        CountBytes(n);
        // A packet must carry at least one payload byte after the RTP header and the fragment
        // header.
        if (n <= iHeaders)
            continue;
        const VPX_HEADER header = CVPXBuffer::ReadHeader(packet + RTP_HEADER_BYTES);
        const unsigned char* pFrame = nullptr;
        // pFrame points into a CVPXBuffer slot. It is decoded here before the next packet can make
        // the buffer take another frame number.
        const int iFrame = frames->ProcessFrameData(header, packet + iHeaders, n - iHeaders, &pFrame);
        if (iFrame <= 0)
            continue;
        const int iRotation = RotationOf(header.uFlags);
        // Stored for DrawObject, which draws the YUV object with this rotation unless
        // SA_VIDEO_FLIP is set.
        m_iRotation = iRotation;
        timer.Start();
        const vpx_codec_err_t err = vpx_codec_decode(&codec, pFrame, (unsigned int)iFrame, nullptr, 0);
        timer.Stop();
        if (err != VPX_CODEC_OK) {
            RVLog(RV_LOG_DEBUG, "RTSP: a VP8 frame did not decode");
            m_uDroppedTotal++;
            // A frame that fails to decode counts as dropped, and its time is discarded.
            timer.Discard();
            continue;
        }
        vpx_codec_iter_t iter = nullptr;
        // Every image the decoder returns for this frame is delivered.
        while (vpx_image_t* pImage = vpx_codec_get_frame(&codec, &iter)) {
            // The sender keeps Cb in the V plane and Cr in the U plane.
            RVT_YUV_DATA picture = RVT_YUV_DATA();
            picture.pY = pImage->planes[VPX_PLANE_Y];
            picture.pCb = pImage->planes[VPX_PLANE_V];
            picture.pCr = pImage->planes[VPX_PLANE_U];
            picture.iStrideY = pImage->stride[VPX_PLANE_Y];
            picture.iStrideCb = pImage->stride[VPX_PLANE_V];
            picture.iStrideCr = pImage->stride[VPX_PLANE_U];
            picture.iWidth = (int)pImage->d_w;
            picture.iHeight = (int)pImage->d_h;
            // For a quarter turn the reported size is swapped, so a 640 by 480 picture reports 480
            // by 640.
            const int bTurned = iRotation == CYUVDIB::ORIENT_TRANSPOSED || iRotation == CYUVDIB::ORIENT_90_CCW;
            DeliverPicture(pObject, &picture, bTurned ? picture.iHeight : picture.iWidth,
                bTurned ? picture.iWidth : picture.iHeight, timer.TakePicture());
        }
    }
    // Stop is sent only when the run was asked to end, not after a loss.
    if (!ShouldRun(run))
        rtsp->Stop();
    vpx_codec_destroy(&codec);
    pObject->Release();
}
