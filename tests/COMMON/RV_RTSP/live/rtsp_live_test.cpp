// The whole stream path against a real camera (gst-rtsp-server): RTSP over
// UDP and TCP, without authentication and with Basic and Digest, RTP through
// the depacketizer into the decoder, and the colour bars probed on the
// decoded planes.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "depacketizer.h"
#include "h264_decoder.h"
#include "h264_encode.h"
#include "lossy_proxy.h"
#include "rtp_build.h"
#include "rtsp.h"
#include "rtsp_camera.h"
#include "rvtick.h"

namespace {

CRtspCamera* g_pCamera = nullptr;

class RtspLive : public testing::Test
{
protected:
    static void SetUpTestSuite() { g_pCamera = new CRtspCamera; }
    static void TearDownTestSuite()
    {
        delete g_pCamera;
        g_pCamera = nullptr;
    }
    void SetUp() override
    {
        if (!g_pCamera->Skip().empty())
            GTEST_SKIP() << "no test camera: " << g_pCamera->Skip();
        ASSERT_TRUE(g_pCamera->Error().empty()) << g_pCamera->Error();
    }
};

struct PULL
{
    int steps = 0;  // how many of the five set-up steps succeeded
    int auth = -1;  // the authentication the client ended up using
    int pictures = 0;
    int picturesAfterRecovery = 0;
    bool sawError = false;
    std::set<int> payloadTypes;  // NAL types of the RTP payloads (24 STAP-A, 28 FU-A)
    int width = 0, height = 0;
    BYTES y, cb, cr;  // the last picture, rows packed
};

// Pulls until iPictures pictures are decoded (or 10 s pass), then stops.
PULL Pull(const std::string& url, int iTransport, const char* user, const char* password, int iPictures)
{
    PULL r;
    CRTSP rtsp(url.c_str(), (url + "/stream=0").c_str(), iTransport, user, password);
    if (!rtsp.Connected() || !(++r.steps, rtsp.Login()) || !(++r.steps, rtsp.GetDescription()) ||
        !(++r.steps, rtsp.Init(nullptr)) || !(++r.steps, rtsp.InitSession()))
        return r;
    ++r.steps;
    r.auth = rtsp.Auth();
    CH264Depacketizer depack(96);
    CH264Decoder dec(nullptr, 0);
    unsigned char packet[2048];
    const uint32_t start = RVGetTickCount();
    while (r.pictures < iPictures && RVTickSince(start) < 10000) {
        const int n = rtsp.WaitNextPacket(packet, sizeof packet, 250);
        if (n <= 12)
            continue;
        r.payloadTypes.insert(packet[12] & 0x1F);
        depack.PushNextPacket(packet, n);
        while (CDataPacket* unit = depack.GetNextDataPacket()) {
            r.sawError |= depack.ErrorState() != 0;
            if (depack.NoteUnit(unit))
                dec.Restart();
            RVT_YUV_DATA pic = RVT_YUV_DATA();
            if (dec.DecodePacket(unit->m_pData, unit->m_iLength, &pic, 0) == 2) {
                r.pictures++;
                if (r.sawError && !depack.ErrorState())
                    r.picturesAfterRecovery++;
                r.width = pic.iWidth;
                r.height = pic.iHeight;
                r.y.clear();
                r.cb.clear();
                r.cr.clear();
                for (int row = 0; row < pic.iHeight; row++)
                    r.y.insert(r.y.end(), pic.pY + row * pic.iStrideY, pic.pY + row * pic.iStrideY + pic.iWidth);
                for (int row = 0; row < (pic.iHeight + 1) / 2; row++) {
                    const int w = (pic.iWidth + 1) / 2;
                    r.cb.insert(r.cb.end(), pic.pCb + row * pic.iStrideCb, pic.pCb + row * pic.iStrideCb + w);
                    r.cr.insert(r.cr.end(), pic.pCr + row * pic.iStrideCr, pic.pCr + row * pic.iStrideCr + w);
                }
            }
            delete unit;
        }
    }
    rtsp.Stop();
    return r;
}

void ExpectBars(const PULL& r)
{
    ASSERT_EQ(r.width, 320);
    ASSERT_EQ(r.height, 240);
    const int y = 240 / 3;
    for (int bar = 0; bar < 7; bar++) {
        SCOPED_TRACE(testing::Message() << "bar " << bar);
        const int x = (2 * bar + 1) * 320 / 14;
        EXPECT_NEAR(r.y[y * 320 + x], g_cameraBars[bar].y, 12);
        EXPECT_NEAR(r.cb[y / 2 * 160 + x / 2], g_cameraBars[bar].cb, 12);
        EXPECT_NEAR(r.cr[y / 2 * 160 + x / 2], g_cameraBars[bar].cr, 12);
    }
}

TEST_F(RtspLive, PullsAndDecodesTheBars)
{
    const struct
    {
        const char* name;
        const char* mount;
        int transport;
        CRtspCamera::AUTH auth;
    } cases[] = {
        {"UDP, no authentication", "/bars", RTP_TRANSPORT_UDP, CRtspCamera::NONE},
        {"TCP, no authentication", "/bars", RTP_TRANSPORT_INTERLEAVED, CRtspCamera::NONE},
        {"UDP, Basic", "/bars", RTP_TRANSPORT_UDP, CRtspCamera::BASIC},
        {"TCP, Basic", "/bars", RTP_TRANSPORT_INTERLEAVED, CRtspCamera::BASIC},
        {"UDP, Digest", "/bars", RTP_TRANSPORT_UDP, CRtspCamera::DIGEST},
        {"TCP, Digest", "/bars", RTP_TRANSPORT_INTERLEAVED, CRtspCamera::DIGEST},
        {"main profile with B-frames, UDP", "/main-bframes", RTP_TRANSPORT_UDP, CRtspCamera::NONE},
        {"high profile, four slices, TCP", "/high-slices", RTP_TRANSPORT_INTERLEAVED, CRtspCamera::DIGEST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PULL r = Pull(g_pCamera->URL(c.auth, c.mount), c.transport, "viewer", "secret", 20);
        ASSERT_EQ(r.steps, 5);
        EXPECT_EQ(r.auth, (int)c.auth);
        ASSERT_GE(r.pictures, 20);
        ExpectBars(r);
    }
}

TEST_F(RtspLive, SmallMtuGivesFragmentsAndAggregates)
{
    for (int transport : {RTP_TRANSPORT_UDP, RTP_TRANSPORT_INTERLEAVED}) {
        SCOPED_TRACE(transport);
        const PULL r = Pull(g_pCamera->URL(CRtspCamera::NONE, "/small-mtu"), transport, "", "", 20);
        ASSERT_EQ(r.steps, 5);
        EXPECT_EQ(r.payloadTypes.count(28), 1u) << "no FU-A";
        EXPECT_EQ(r.payloadTypes.count(24), 1u) << "no STAP-A";
        ASSERT_GE(r.pictures, 20);
        ExpectBars(r);
    }
}

TEST_F(RtspLive, WrongCredentialsAreRefused)
{
    const struct
    {
        const char* name;
        CRtspCamera::AUTH auth;
        const char* user;
        const char* password;
    } cases[] = {
        {"Basic, wrong password", CRtspCamera::BASIC, "viewer", "wrong"},
        {"Digest, wrong password", CRtspCamera::DIGEST, "viewer", "wrong"},
        {"Digest, no user", CRtspCamera::DIGEST, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PULL r = Pull(g_pCamera->URL(c.auth, "/bars"), RTP_TRANSPORT_INTERLEAVED, c.user, c.password, 1);
        // OPTIONS is not challenged; DESCRIBE is, and fails after one answer.
        EXPECT_EQ(r.steps, 2);
        EXPECT_EQ(r.pictures, 0);
    }
}

TEST_F(RtspLive, LossyStreamRecoversAtTheNextKeyFrame)
{
    // A forwarder drops every 50th RTP packet; key frames come twice a second.
    // The camera codes each picture in two slices (its encoder's threads).
    for (int transport : {RTP_TRANSPORT_UDP, RTP_TRANSPORT_INTERLEAVED}) {
        SCOPED_TRACE(transport);
        CLossyProxy proxy(g_pCamera->Port(CRtspCamera::NONE), 50);
        const PULL r = Pull("rtsp://127.0.0.1:" + std::to_string(proxy.Port()) + "/short-gop", transport, "", "", 60);
        ASSERT_EQ(r.steps, 5);
        EXPECT_TRUE(r.sawError);
        EXPECT_GE(r.picturesAfterRecovery, 10) << r.pictures << " pictures in all";
        ExpectBars(r);
    }
}

}  // namespace
