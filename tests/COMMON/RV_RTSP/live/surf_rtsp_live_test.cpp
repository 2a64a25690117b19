// The video surface against a real camera (gst-rtsp-server): the stream
// thread pulls H.264 over UDP and TCP into the YUV render object and reports
// video acquired, the picture size and the rates, and times each decode; a camera that goes away is
// reported lost and found again when it comes back; a hidden surface stops
// its stream and a shown one starts it again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "loopback_port.h"
#include "recording_context.h"
#include "renderobject.h"
#include "rtsp_camera.h"
#include "rtsp_data.h"
#include "rvmsg.h"
#include "rvtick.h"
#include "surf_rtsp.h"

namespace {

std::unique_ptr<CRVMSG> Props(const std::string& url, int iTransport, int iKind = RTSP_KIND_H264)
{
    CRTSPProfile p;
    p.m_sStreamURL = url.c_str();
    p.m_sSetupURL = (url + "/stream=0").c_str();
    p.m_iKind = iKind;
    p.m_iTransport = iTransport;
    p.m_iPayloadType = iKind == RTSP_KIND_H264 ? 96 : 26;
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 20117, 0, 1));
    msg->PutInt(0);
    msg->PutBYTE(CSurfRTSP::PROFILE);
    p.WriteTo(msg.get());
    msg->ResetRead();
    return msg;
}

class SurfRtspLive : public testing::Test
{
protected:
    void SetUp() override
    {
        m_wPort = UnusedLoopbackPort();
        ASSERT_NE(0, m_wPort);
        m_camera.reset(new CRtspCamera(m_wPort));
        if (!m_camera->Skip().empty())
            GTEST_SKIP() << "no test camera: " << m_camera->Skip();
        ASSERT_TRUE(m_camera->Error().empty()) << m_camera->Error();
        m_root.SetContext(&m_context);
        NewSurface();
    }
    void NewSurface()
    {
        m_root.DeleteAllSubSurf();
        m_pVideo = new CSurfRTSP(&m_root, 7, CRVRect(0, 0, 320, 240), CRVRect(0, 0, 320, 240));
        m_root.AddChildTail(m_pVideo);
    }
    void TearDown() override
    {
        m_root.DeleteAllSubSurf();
        m_camera.reset();
    }
    // Properties twice: the second time the surface evaluates its visibility,
    // as after the page's animation.
    void Show(int iTransport, const char* pszMount = "/bars", int iKind = RTSP_KIND_H264)
    {
        const std::string url = m_camera->URL(CRtspCamera::NONE, pszMount);
        m_pVideo->SetSurfaceProps(Props(url, iTransport, iKind).get(), 0);
        m_root.EvaluateVisibility();
    }

    unsigned short m_wPort = 0;
    std::unique_ptr<CRtspCamera> m_camera;
    CRecordingContext m_context;
    CSurf m_root {nullptr, 1, CRVRect(0, 0, 640, 480), CRVRect(0, 0, 640, 480)};
    CSurfRTSP* m_pVideo = nullptr;
};

TEST_F(SurfRtspLive, ReportsVideoSizeAndRatesOverUdpAndTcp)
{
    const struct
    {
        const char* name;
        const char* mount;
        int transport;
        int kind;
    } cases[] = {
        {"H.264, UDP", "/bars", RTP_TRANSPORT_UDP, RTSP_KIND_H264},
        {"H.264, TCP", "/bars", RTP_TRANSPORT_INTERLEAVED, RTSP_KIND_H264},
        {"JPEG type 0, UDP", "/jpeg-422", RTP_TRANSPORT_UDP, RTSP_KIND_JPEG},
        {"JPEG type 1, TCP", "/jpeg-420", RTP_TRANSPORT_INTERLEAVED, RTSP_KIND_JPEG},
        {"JPEG type 65, UDP", "/jpeg-restart", RTP_TRANSPORT_UDP, RTSP_KIND_JPEG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewSurface();
        size_t from = m_context.Count();
        Show(c.transport, c.mount, c.kind);
        EXPECT_EQ((std::vector<int> {20217, 1, 7, 1}), m_context.WaitFor(20217, 10000, &from));
        EXPECT_EQ((std::vector<int> {20221, 1, 7, 320, 240}), m_context.WaitFor(20221, 1000, &from));
        const std::vector<int> rates = m_context.WaitFor(20218, 6000, &from);
        ASSERT_EQ(5u, rates.size());
        EXPECT_GT(rates[3], 0) << "bit rate";
        // Each picture was timed through its decoder: more than nothing, and
        // a 320x240 picture far less than a second.
        const RVT_VIDEO_FIGURES f = m_pVideo->Figures();
        ASSERT_GT(f.uDecoded, 0u);
        EXPECT_GT(f.uDecodeUs, 0u);
        EXPECT_LT(f.uDecodeUs / f.uDecoded, 1000000u);
        CRenderObject* pObject = m_pVideo->GetRenderObject();
        ASSERT_NE(nullptr, pObject);
        // The YUV object knows its picture at once; the RGB one (JPEG) only
        // once the drawing thread uploaded it.
        if (c.kind == RTSP_KIND_H264) {
            EXPECT_EQ(320, pObject->SourceSize().cx);
            EXPECT_EQ(240, pObject->SourceSize().cy);
        }
        // New properties report the video lost and start again from them.
        from = m_context.Count();
        m_pVideo->SetSurfaceProps(Props("rtsp://127.0.0.1:1/none", c.transport).get(), 0);
        EXPECT_EQ((std::vector<int> {20217, 1, 7, 0}), m_context.WaitFor(20217, 1000, &from));
    }
}

TEST_F(SurfRtspLive, CameraThatGoesAwayIsLostAndFoundAgain)
{
    size_t from = 0;
    Show(RTP_TRANSPORT_UDP);
    ASSERT_EQ((std::vector<int> {20217, 1, 7, 1}), m_context.WaitFor(20217, 10000, &from));
    m_camera.reset();
    const uint32_t stopped = RVGetTickCount();
    EXPECT_EQ((std::vector<int> {20217, 1, 7, 0}), m_context.WaitFor(20217, 8000, &from));
    EXPECT_GE(RVTickSince(stopped), 4500u) << "lost only after 5 s without packets";
    m_camera.reset(new CRtspCamera(m_wPort));
    ASSERT_TRUE(m_camera->Error().empty()) << m_camera->Error();
    EXPECT_EQ((std::vector<int> {20217, 1, 7, 1}), m_context.WaitFor(20217, 15000, &from));
}

TEST_F(SurfRtspLive, HiddenSurfaceStopsItsStreamAndShownStartsIt)
{
    size_t from = 0;
    Show(RTP_TRANSPORT_INTERLEAVED);
    ASSERT_EQ((std::vector<int> {20217, 1, 7, 1}), m_context.WaitFor(20217, 10000, &from));
    m_root.SetAlpha(0);
    m_root.EvaluateVisibility();
    const uint32_t hidden = RVGetTickCount();
    while (m_pVideo->StreamRunning() && RVTickSince(hidden) < 2000)
        Sleep(10);
    EXPECT_FALSE(m_pVideo->StreamRunning());
    EXPECT_LT(RVTickSince(hidden), 1000u);
    EXPECT_EQ(0, m_pVideo->Flags() & (CSurfRTSP::STREAM_RUN | CSurfRTSP::STREAM_STREAMING));

    m_root.SetAlpha(255);
    m_root.EvaluateVisibility();
    const uint32_t shown = RVGetTickCount();
    while (!(m_pVideo->Flags() & CSurfRTSP::STREAM_STREAMING) && RVTickSince(shown) < 10000)
        Sleep(20);
    EXPECT_TRUE(m_pVideo->Flags() & CSurfRTSP::STREAM_STREAMING);
    EXPECT_TRUE(m_pVideo->StreamRunning());
}

}  // namespace
