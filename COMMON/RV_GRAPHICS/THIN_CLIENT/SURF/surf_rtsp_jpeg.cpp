// CSurfRTSP: the RTP/JPEG stream. Frames are rebuilt from their fragments,
// decoded into RGB and shown through an RGB render object.
#include "surf_rtsp.h"

#include "decode_timer.h"
#include "jpegdecode.h"
#include "renderobject.h"
#include "rtsp.h"
#include "rtsp_data.h"
#include "rvlog.h"
#include "rvtick.h"
#include "surf_rtsp_jpegframe.h"

#include <memory>
#include <vector>

void CSurfRTSP::RunJPEG(CStreamRun& run, CRTSPProfile* pProfile)
{
    std::unique_ptr<CRTSP> rtsp = OpenStream(run, pProfile);
    if (!rtsp)
        return;
    CRenderObject* pObject = TakeRenderObject(run, 1);
    m_iFlags |= STREAM_STREAMING;
    std::unique_ptr<CRTPJPEGAssembler> assembler(new CRTPJPEGAssembler);
    CJPEGDecoder decoder;
    // A stream interleaved on the RTSP TCP connection gets a buffer of JPEG_TCP_PACKET_BYTES, and
    // any other transport gets PACKET_BYTES. WaitNextPacket takes the buffer size as its limit.
    std::vector<unsigned char> packet(
        pProfile->m_iTransport == RTP_TRANSPORT_INTERLEAVED ? JPEG_TCP_PACKET_BYTES : PACKET_BYTES);

    unsigned int uLastPacket = RVGetTickCount();
    while (ShouldRun(run)) {
        const int n = rtsp->WaitNextPacket(packet.data(), (int)packet.size(), JPEG_PACKET_WAIT_MS);
        if (n <= 0) {
            // Only a silence longer than LOST_AFTER_MS ends the run. A shorter gap just waits
            // again for up to JPEG_PACKET_WAIT_MS.
            if (RVTickSince(uLastPacket) > LOST_AFTER_MS) {
                RVLog(RV_LOG_INFO, "RTSP: no video for %u ms", RVTickSince(uLastPacket));
                ReportLost();
                pObject->Release();
                return;
            }
            continue;
        }
        uLastPacket = RVGetTickCount();
        CountBytes(n);
        // PushPacket returns 1 only when this packet's arrival completed the previous frame, so
        // each frame is decoded at most once, one frame period late.
        if (!assembler->PushPacket(packet.data(), n))
            continue;
        CDecodeTimer timer;
        timer.Start();
        CRGBBuf* pPicture = decoder.Decode(assembler->Frame(), assembler->FrameLength());
        timer.Stop();
        if (!pPicture) {
            // A frame that does not decode is counted as dropped, together with the pictures that
            // PictureDelivered finds overwritten.
            m_uDroppedTotal++;
            continue;
        }
        const int w = pPicture->Width(), h = pPicture->Height();
        pObject->Update(pPicture);  // the object owns it now
        PictureDelivered(w, h, timer.TakePicture());
    }
    rtsp->Stop();
    pObject->Release();
}
