// CSurfRTSP: a live camera picture (kind 19).
//
// The controller gives the surface a stream profile; while the surface is
// visible and enabled, a stream thread of its own connects, receives,
// depacketizes and decodes, and hands each picture to a render object that
// the drawing thread uploads and draws. The surface reports video acquired
// and lost (20217), the picture size (20221) and the received bit rate with
// the drawn frame rate (20218).
//
// Threads: the message threads change properties and attributes under the
// tree lock; the stream thread never takes the tree lock. It reads the
// flags (atomic), its own copy of the profile, and a snapshot of the context
// and parent ID taken when it was started, so it never walks the tree. The
// render object is shared through the surface's lock; render objects are
// released on the drawing thread through the trash list.
//
// Stopping never waits under the tree lock: each stream thread has a run
// record of its own (a stop flag and a wake), and a stopped run is never
// started again. Hiding the pane stops the run and wakes it from whatever it
// waits on; showing it again starts a new run at once, while the old thread,
// which may still be inside a connect to a silent camera, finds its run
// stopped and ends by itself. Ended runs are joined later; only destruction
// and disconnection wait for them.
#pragma once

#include "RVThread.h"
#include "rvcritical.h"
#include "rvwakeup.h"
#include "surf.h"
#include "video_figures.h"

#include <atomic>
#include <memory>
#include <vector>

class CRTSP;
class CRTSPProfile;
class CYUVDIB;
struct RVT_YUV_DATA;

class CSurfRTSP : public CSurf
{
public:
    // Stream flags.
    enum {
        STREAM_RUN = 0x1,
        STREAM_STREAMING = 0x2,
        STREAM_ENABLED = 0x4,
        STREAM_ACQUIRED = 0x8,
        STREAM_PROPS = 0x10,
        STREAM_NEW_PICTURE = 0x20,
    };
    // The presence byte of the properties.
    enum { PROFILE_NONE = 0, PROFILE = 1, PROFILE_AND_CROP = 2 };
    enum { PATH_DESCRIPTOR = 32, TRASH = 8 };
    // Attribute bits only this kind reads.
    enum {
        SA_VIDEO_FLIP = 0x10000,        // drawn turned by 180 degrees
        SA_VIDEO_RELAY = 0x40000,       // packets come over a relay path
        SA_VIDEO_FIXED_PORT = 0x80000,  // packets come to a fixed local UDP port
    };
    // Attribute commands only this kind reads.
    enum {
        ATTR_VIDEO_ENABLE = 0x20000,
        ATTR_VIDEO_STATE_BIT = 0x200000,  // sets or clears state bit 0x8000
        ATTR_VIDEO_OBSCURE = 0x4000000,
    };
    enum { AK_OBSCURE = 29 };
    enum { VIDEO_STATE_BIT = 0x8000 };
    enum { FIXED_PORT_BASE = 9500 };
    // Messages to the controller.
    enum { MSG_VIDEO_STATE = 20217, MSG_VIDEO_RATES = 20218, MSG_VIDEO_SIZE = 20221, MSG_VIDEO_PATH = 20300 };
    enum { RELAY_ATTEMPTS = 5 };
    // Times, in ms.
    enum {
        PROPS_STOP_WAIT_MS = 60000,
        DISABLE_WAIT_MS = 100,
        PACKET_WAIT_MS = 250,
        JPEG_PACKET_WAIT_MS = 500,
        LOST_AFTER_MS = 5000,
        VP8_LOST_AFTER_MS = 2000,
        RATE_SAMPLE_MS = 5000,
        OTHER_KIND_SLEEP_MS = 50,
    };
    // Packet buffers: interleaved RTP/JPEG packets may be large.
    enum { PACKET_BYTES = 2048, JPEG_TCP_PACKET_BYTES = 128000 };

    CSurfRTSP(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1);
    ~CSurfRTSP() override;

    int SetAlpha(int iAlpha, MODIFY_CONTEXT ctx = 0) override;
    CRenderObject* GetRenderObject() override;
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    void OnTouchScale(int iScale, int iAnchorX, int iAnchorY, int iOffsetX, int iOffsetY, ORIENT eOrient) override;
    // Int fallback surface ID; byte presence: 0 no profile, 1 a profile, 2 a
    // profile and four bytes of crop insets (left, right, top, bottom).
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    void SetAttribute(int iKind, int iValue, int iTime) override;
    // Starts the stream when the surface is visible and enabled, stops it
    // otherwise.
    void EvaluateVisibility() override;
    void OnDisconnectController() override;
    void ProcessSTUN_MSG(CRVMSG* pMsg) override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;

    int Flags() const { return m_iFlags; }
    int FallbackID() const { return m_iFallbackID; }
    int HasProfile() const { return m_pProfile != nullptr; }
    const CRTSPProfile* Profile() const { return m_pProfile; }
    // The profile's bytes as they came in the properties.
    const std::vector<unsigned char>& ProfileBytes() const { return m_Profile; }
    RVT_INSETS Crop() const { return m_Crop; }
    int Obscure() const { return m_iObscure; }
    int RelaySocket() const { return m_iRelaySocket; }
    // 1 while a stream thread of this surface runs, the current one or one
    // still on its way out.
    int StreamRunning();
    // 1 while the current (not stopped) stream thread runs.
    int StreamStarted() { return m_pRun && m_pRun->thread.IsRunning(); }
    // Stopped stream threads that have not ended yet.
    int StreamsStopping();
    // Frames drawn since the surface was made.
    unsigned int DrawnFrames() const { return m_uDrawnTotal; }
    // The stream's figures for the statistics overlay; kind 0 while no stream is open
    // (a stream that waits for its camera to come back is listed, at 0 fps).
    RVT_VIDEO_FIGURES Figures() const;

    // Reads one stream profile (five strings, eight ints, int length n, n
    // bytes padded to a multiple of 4) and appends its bytes to pBytes.
    // 0 when the message ends inside it.
    static int ReadProfileBytes(CRVMSG* pMsg, std::vector<unsigned char>* pBytes);

protected:
    // One stream thread and what ends it; see the top of the file.
    struct CStreamRun
    {
        CSurfRTSP* pSurf = nullptr;
        std::atomic<bool> bStop {false};  // set under the surface's lock
        CRVWakeup wake;                   // set once, when stopped
        CRVThread thread;
    };

    // ---- stream thread (surf_rtsp_stream.cpp) ----
    static void* StreamProc(void* pArg);
    void RunRTSP(CStreamRun& run);
    // One connection of each stream kind; they return to let the loop
    // reconnect.
    void RunH264(CStreamRun& run, CRTSPProfile* pProfile);
    void RunJPEG(CStreamRun& run, CRTSPProfile* pProfile);
    void RunVP8(CStreamRun& run, CRTSPProfile* pProfile);
    // The first steps of every kind: the old render object to the trash, a
    // session set up from the profile (null when any step failed).
    std::unique_ptr<CRTSP> OpenStream(CStreamRun& run, CRTSPProfile* pProfile);
    // Starts a new run.
    void StartStream();
    // Clears flags 0x1 and 0x2, stops the current run and wakes it from any
    // wait; never waits.
    void StopStream();
    // Joins the stopped runs that have ended.
    void ReapStreams();
    // StopStream, then waits up to uWaitMs for each stopped run (terminating
    // one that does not end when bTerminate).
    void EndStreamThread(unsigned int uWaitMs, int bTerminate = 1);
    // Flag 0x1 still set and this run not stopped.
    int ShouldRun(const CStreamRun& run) const { return (m_iFlags & STREAM_RUN) != 0 && !run.bStop; }

    // ---- relay set-up thread (surf_rtsp_relay.cpp) ----
    static void* RelayProc(void* pArg);
    void RunRelaySetup();

    // ---- reports, from any thread ----
    void SendReport(short sID, int a, int b, int nValues);
    // 20217 on a change of flag 0x8, while enabled.
    void ReportAcquired(int bAcquired);
    // 20221 when the size differs from the last one sent.
    void ReportSize(int iWidth, int iHeight);
    // Counts received bytes; 20218 every RATE_SAMPLE_MS.
    void CountBytes(int n);
    // The redraw request of a new picture; wakes the animation thread.
    void RequestRedraw();

    // ---- render objects (surf_rtsp_render.cpp) ----
    // Hands an object to the drawing thread for release.
    void ReleaseRenderObject(CRenderObject* pObject);
    // Drawing thread: releases everything in the trash.
    void EmptyTrash();
    // Draws one render object over the client rectangle; 1 when drawn.
    int DrawObject(CRenderObject* pObject, int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    // Stream thread: the current render object, made when there is none
    // (YUV, or RGB for bRGB), retained for the caller. A stopped run gets one
    // of its own, so it never replaces the picture of the run after it.
    CRenderObject* TakeRenderObject(const CStreamRun& run, int bRGB);
    // Stream thread: a decoded picture, which took the decoder uDecodeUs, to
    // the render object, then redraw, acquired, frame count, size.
    void DeliverPicture(CRenderObject* pObject, RVT_YUV_DATA* pPicture, int iReportW, int iReportH, uint64_t uDecodeUs);
    // The rest of a delivery, once the object has the picture.
    void PictureDelivered(int iReportW, int iReportH, uint64_t uDecodeUs);
    // Stream thread: a picture cannot be shown any more (stream lost).
    void ReportLost();

    // The fixed-port socket (attribute 0x80000).
    void OpenFixedPort();

    CRVCritical m_Lock;  // render object, fallback, trash, profile pointer
    CRenderObject* m_pRenderObject;
    CRenderObject* m_pFallback;  // retained
    int m_iFallbackID;
    std::vector<unsigned char> m_Profile;
    CRTSPProfile* m_pProfile;
    std::atomic<int> m_iFlags;
    std::atomic<int> m_iRotation;
    int m_iObscure;  // 0 .. 255
    int m_iZoomX;    // thousandths
    int m_iZoomY;
    int m_iZoomScale;  // thousandths, as last given to the render object
    RVT_INSETS m_Crop;
    SIZE m_ReportedSize;
    int m_iRelaySocket;  // -1: none
    unsigned char m_OwnPath[PATH_DESCRIPTOR];
    unsigned char m_SourcePath[PATH_DESCRIPTOR];

    // Statistics. Drawn counts and the bit rate, as the stream and drawing
    // threads keep them.
    unsigned int m_uDrawnFrames;    // drawing thread
    unsigned int m_uDrawnSample;    // drawing thread
    std::atomic<int> m_iDrawnRate;  // hundredths of a frame per second
    std::atomic<unsigned int> m_uDrawnTotal;
    // For the statistics overlay: totals since the surface was made, and the
    // stream kind and picture size now. Decode time is a total too, not a
    // smoothed figure: the overlay takes the mean over the same second as the
    // frame and bit rates, exact however often it looks and with no time
    // constant to choose.
    std::atomic<uint64_t> m_uBytesTotal {0};
    std::atomic<unsigned int> m_uDroppedTotal {0};
    std::atomic<unsigned int> m_uDecodedTotal {0};
    std::atomic<uint64_t> m_uDecodeUsTotal {0};
    std::atomic<int> m_iStreamKind {0};
    std::atomic<int> m_iPictureWidth {0}, m_iPictureHeight {0};
    unsigned int m_uBytes;  // stream thread
    unsigned int m_uBytesSample;
    int m_iBitRate;  // kilobits per second

    CRenderObject* m_Trash[TRASH];
    int m_iTrash;

    // What the stream thread uses instead of the tree.
    std::atomic<CSurfContext*> m_pStreamContext;
    std::atomic<int> m_iStreamParentID;
    std::atomic<bool> m_bEnding {false};  // the surface goes: set-up attempts stop

    // The current run (null when stopped) and the stopped ones not yet
    // joined: message threads, under the tree lock.
    std::unique_ptr<CStreamRun> m_pRun;
    std::vector<std::unique_ptr<CStreamRun>> m_Stopping;
    CRVThread m_RelayThread;
};
