// CSurfRTSP: the stream thread, its restart rule and the H.264 stream.
#include "surf_rtsp.h"

#include "decode_timer.h"
#include "depacketizer.h"
#include "h264_decoder.h"
#include "renderobject.h"
#include "rtsp.h"
#include "rtsp_data.h"
#include "rvlog.h"
#include "rvtick.h"

#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

void* CSurfRTSP::StreamProc(void* pArg)
{
    // Thread entry. The argument is the CStreamRun whose pSurf runs the stream.
    CStreamRun* pRun = static_cast<CStreamRun*>(pArg);
    pRun->pSurf->RunRTSP(*pRun);
    return nullptr;
}

void CSurfRTSP::RunRTSP(CStreamRun& run)
{
    // Each pass copies the profile under the lock and runs one stream until it ends, stops or is
    // lost, and then the loop opens it again. A missing profile or RTSP_KIND_NONE ends the thread.
    // An unknown kind only sleeps before the profile is read again.
    while (ShouldRun(run)) {
        std::unique_ptr<CRTSPProfile> profile;
        {
            CRVHold hold(&m_Lock);
            if (m_pProfile)
                profile.reset(m_pProfile->CreateCopy());
        }
        if (!profile)
            break;
        m_iStreamKind = profile->m_iKind;
        switch (profile->m_iKind) {
        case RTSP_KIND_NONE:
            return;
        case RTSP_KIND_H264:
            RunH264(run, profile.get());
            break;
        case RTSP_KIND_JPEG:
            RunJPEG(run, profile.get());
            break;
        case RTSP_KIND_VP8:
            RunVP8(run, profile.get());
            break;
        default:
            Sleep(OTHER_KIND_SLEEP_MS);
            break;
        }
    }
}

std::unique_ptr<CRTSP> CSurfRTSP::OpenStream(CStreamRun& run, CRTSPProfile* pProfile)
{
    {
        CRenderObject* pOld = nullptr;
        {
            CRVHold hold(&m_Lock);
            if (run.bStop)
                return nullptr;
            // The old render object is dropped before connecting. The stream's TakeRenderObject
            // then makes a new one of the kind it needs: RGB for JPEG, YUV for H.264 and VP8.
            pOld = m_pRenderObject;
            m_pRenderObject = nullptr;
        }
        ReleaseRenderObject(pOld);
    }
    // The paths as they are now; the controller may send new ones meanwhile.
    unsigned char own[PATH_DESCRIPTOR], source[PATH_DESCRIPTOR];
    int hRelay;
    {
        CRVHold hold(&m_Lock);
        memcpy(own, m_OwnPath, PATH_DESCRIPTOR);
        memcpy(source, m_SourcePath, PATH_DESCRIPTOR);
        // hRelay is -1 when neither the relay set-up nor OpenFixedPort has stored a socket.
        hRelay = m_iRelaySocket;
    }
    std::unique_ptr<CRTSP> rtsp(new CRTSP(pProfile->m_sStreamURL, pProfile->m_sSetupURL, pProfile->m_iTransport,
        pProfile->m_sUserName, pProfile->m_sPassword, hRelay, own, source, run.wake.Fd()));
    // The steps run in order and stop at the first one that fails. All of them must succeed for
    // the stream to be returned.
    if (!rtsp->Connected() || !rtsp->Login() || !rtsp->GetDescription() || !rtsp->Init(pProfile) ||
        !rtsp->InitSession()) {
        // Not at once again: a camera that refuses would be asked in a tight loop.
        if (ShouldRun(run))
            run.wake.Wait(PACKET_WAIT_MS);
        return nullptr;
    }
    return rtsp;
}

void CSurfRTSP::RunH264(CStreamRun& run, CRTSPProfile* pProfile)
{
    std::unique_ptr<CRTSP> stream = OpenStream(run, pProfile);
    if (!stream)
        return;
    CRTSP& rtsp = *stream;
    int bRelayed;
    {
        CRVHold hold(&m_Lock);
        // A stream over a relay socket is never reported lost by the timeout below. It keeps
        // waiting for packets until stopped.
        bRelayed = m_iRelaySocket >= 0;
    }
    // The decoder is primed with the profile's startup bytes before any packet.
    CH264Decoder decoder(pProfile->m_startup.data(), (int)pProfile->m_startup.size());
    CRenderObject* pObject = TakeRenderObject(run, 0);
    CH264Depacketizer depacketizer(pProfile->m_iPayloadType);
    CDecodeTimer timer;
    m_iFlags |= STREAM_STREAMING;

    unsigned char packet[PACKET_BYTES];
    unsigned int uLastPacket = RVGetTickCount();
    while (ShouldRun(run)) {
        const int n = rtsp.WaitNextPacket(packet, sizeof packet, PACKET_WAIT_MS);
        if (n > 0) {
            uLastPacket = RVGetTickCount();
            CountBytes(n);
            depacketizer.PushNextPacket(packet, n);
            while (CDataPacket* pUnit = depacketizer.GetNextDataPacket()) {
                std::unique_ptr<CDataPacket> unit(pUnit);
                // When NoteUnit reports that the depacketizer recovered from an error, the decoder
                // restarts and the pending timing is discarded, so the broken picture's time is
                // not added.
                if (depacketizer.NoteUnit(pUnit)) {
                    RVLog(RV_LOG_DEBUG, "Depacketizer recovered error state");
                    m_uDroppedTotal++;  // at least the picture the loss broke
                    decoder.Restart();
                    timer.Discard();
                }
                RVT_YUV_DATA picture = RVT_YUV_DATA();
                timer.Start();
                const int iDecoded = decoder.DecodePacket(pUnit->m_pData, pUnit->m_iLength, &picture, 0);
                timer.Stop();
                // Only a result of 2 delivers a picture. Other results feed the decoder without
                // producing output here.
                if (iDecoded == 2)
                    DeliverPicture(pObject, &picture, picture.iWidth, picture.iHeight, timer.TakePicture());
            }
        } else if (RVTickSince(uLastPacket) > LOST_AFTER_MS && !bRelayed) {
            RVLog(RV_LOG_INFO, "RTSP: no video for %u ms", RVTickSince(uLastPacket));
            ReportLost();
            pObject->Release();
            return;
        }
    }
    // Stopped: the flags are the stopper's (and maybe the next run's) now.
    rtsp.Stop();
    pObject->Release();
}

void CSurfRTSP::OpenFixedPort()
{
    if (m_iRelaySocket >= 0)
        return;
    const int hSocket = socket(AF_INET, SOCK_DGRAM, 0);
    if (hSocket < 0)
        return;
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // The port is FIXED_PORT_BASE plus the top byte of m_iAttribs read as signed. A top byte of
    // 0x03 adds 3, and 0xFE subtracts 2.
    addr.sin_port = htons((unsigned short)(FIXED_PORT_BASE + (signed char)(m_iAttribs >> 24)));
    if (bind(hSocket, (sockaddr*)&addr, sizeof addr) != 0) {
        RVLog(RV_LOG_WARN, "RTSP: cannot bind the video port %d", FIXED_PORT_BASE + (signed char)(m_iAttribs >> 24));
        close(hSocket);
        return;
    }
    CRVHold hold(&m_Lock);
    // The bound socket is stored as the relay socket. OpenStream then hands it to CRTSP, and
    // RunH264 treats the stream as relayed.
    m_iRelaySocket = hSocket;
}
