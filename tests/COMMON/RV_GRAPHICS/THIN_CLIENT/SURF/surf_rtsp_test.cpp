// CSurfRTSP without a camera: the profile read from the properties, the
// controller's attribute commands, when the stream thread runs (visible,
// enabled, a profile, and for the fixed port a source address), and the
// fixed-port socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rtsp_data.h"
#include "rvmsg.h"
#include "rvtick.h"
#include "surf_rtsp.h"

namespace {

const CRVRect kRect(0, 0, 160, 120);

// Properties: fallback ID, presence byte, the profile (kind, URL) unless 0.
std::unique_ptr<CRVMSG> Props(int iPresence, int iKind = RTSP_KIND_H264, const char* pszURL = "rtsp://127.0.0.1:1/x")
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 20117, 0, 1));
    msg->PutInt(0);
    msg->PutBYTE((unsigned char)iPresence);
    if (iPresence) {
        CRTSPProfile p;
        p.m_sStreamURL = pszURL;
        p.m_sSetupURL = "track";
        p.m_sUserName = "user";
        p.m_iKind = iKind;
        p.m_iTransport = RTP_TRANSPORT_INTERLEAVED;
        p.m_iPayloadType = 97;
        p.WriteTo(msg.get());
        if (iPresence == CSurfRTSP::PROFILE_AND_CROP)
            for (int i = 1; i <= 4; i++)
                msg->PutBYTE((unsigned char)i);
    }
    msg->ResetRead();
    return msg;
}

// A camera that accepts connections, reads what it is sent and never
// answers: a stream thread stays in its wait for the first answer. Counts
// the connections made, those that sent a request and those closed.
class CSilentCamera
{
public:
    CSilentCamera()
    {
        m_hListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(m_hListen, (sockaddr*)&a, sizeof a) == 0 && listen(m_hListen, 16) == 0 &&
            getsockname(m_hListen, (sockaddr*)&a, &n) == 0)
            m_wPort = ntohs(a.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~CSilentCamera()
    {
        m_bEnd = true;
        m_Thread.join();
        for (int h : m_Peers)
            if (h >= 0)
                close(h);
        close(m_hListen);
    }
    std::string URL() const { return "rtsp://127.0.0.1:" + std::to_string(m_wPort) + "/cam"; }
    int Accepted() const { return m_iAccepted; }
    int Asked() const { return m_iAsked; }
    int Closed() const { return m_iClosed; }
    int Port() const { return m_wPort; }

private:
    void Serve()
    {
        std::vector<int> asked;
        while (!m_bEnd) {
            std::vector<pollfd> p = {{m_hListen, POLLIN, 0}};
            for (int h : m_Peers)
                p.push_back({h, POLLIN, 0});
            if (poll(p.data(), p.size(), 20) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                m_Peers.push_back(accept(m_hListen, nullptr, nullptr));
                asked.push_back(0);
                m_iAccepted++;
            }
            for (size_t i = 1; i < p.size(); i++) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[512];
                if (recv(m_Peers[i - 1], buf, sizeof buf, 0) > 0) {
                    if (!asked[i - 1]++)
                        m_iAsked++;
                    continue;
                }
                close(m_Peers[i - 1]);
                m_Peers[i - 1] = -1;
                m_iClosed++;
            }
            for (size_t i = m_Peers.size(); i-- > 0;)
                if (m_Peers[i] < 0) {
                    m_Peers.erase(m_Peers.begin() + (long)i);
                    asked.erase(asked.begin() + (long)i);
                }
        }
    }
    int m_hListen = -1;
    int m_wPort = 0;
    std::vector<int> m_Peers;  // the serving thread's
    std::atomic<int> m_iAccepted {0}, m_iAsked {0}, m_iClosed {0};
    std::atomic<bool> m_bEnd {false};
    std::thread m_Thread;
};

// Waits up to ms for a condition that another thread makes true.
template <class F>
bool WaitUntil(F f, unsigned int ms)
{
    const uint32_t start = RVGetTickCount();
    while (!f() && RVTickSince(start) < ms)
        Sleep(5);
    return f();
}

int WaitStopped(CSurfRTSP* p, unsigned int ms)
{
    const uint32_t start = RVGetTickCount();
    while (p->StreamRunning() && RVTickSince(start) < ms)
        Sleep(5);
    return !p->StreamRunning();
}

class SurfRtsp : public testing::Test
{
protected:
    CSurfRTSP* Add(int iAttribs = 0)
    {
        auto* p = new CSurfRTSP(&m_root, 5, kRect, kRect);
        p->Attribs(iAttribs);
        m_root.AddChildTail(p);
        return p;
    }
    CSurf m_root {nullptr, 1, kRect, kRect};
};

TEST_F(SurfRtsp, PropertiesGiveTheProfileAndCrop)
{
    CSurfRTSP* v = Add();
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE_AND_CROP, RTSP_KIND_VP8, "rtsp://127.0.0.1:1/cam").get(), 0);
    ASSERT_TRUE(v->HasProfile());
    CRTSPProfile copy(*v->Profile());
    EXPECT_STREQ("rtsp://127.0.0.1:1/cam", (char*)copy.m_sStreamURL);
    EXPECT_STREQ("user", (char*)copy.m_sUserName);
    EXPECT_EQ(RTSP_KIND_VP8, copy.m_iKind);
    EXPECT_EQ(97, copy.m_iPayloadType);
    EXPECT_EQ(4, v->Crop().bottom);
    // Presence 0 drops it again.
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE_NONE).get(), 0);
    EXPECT_FALSE(v->HasProfile());
    EXPECT_TRUE(v->ProfileBytes().empty());
}

TEST_F(SurfRtsp, AttributeCommands)
{
    const struct
    {
        const char* name;
        int kind, value;
        int flags;    // expected stream flags & (enabled)
        int state;    // expected state & 0x8000
        int obscure;  // expected obscure level
    } cases[] = {
        {"disable", CSurfRTSP::ATTR_VIDEO_ENABLE, 0, 0, 0, 0},
        {"enable", CSurfRTSP::ATTR_VIDEO_ENABLE, 3, CSurfRTSP::STREAM_ENABLED, 0, 0},
        {"state bit on", CSurfRTSP::ATTR_VIDEO_STATE_BIT, 1, CSurfRTSP::STREAM_ENABLED, 0x8000, 0},
        {"obscure at once", CSurfRTSP::ATTR_VIDEO_OBSCURE, 128, CSurfRTSP::STREAM_ENABLED, 0, 128},
        {"obscure clamped", CSurfRTSP::ATTR_VIDEO_OBSCURE, 999, CSurfRTSP::STREAM_ENABLED, 0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_root.DeleteAllSubSurf();
        CSurfRTSP* v = Add();
        v->SetAttribute(c.kind, c.value, 0);
        EXPECT_EQ(c.flags, v->Flags() & CSurfRTSP::STREAM_ENABLED);
        EXPECT_EQ(c.state, v->State() & 0x8000);
        EXPECT_EQ(c.obscure, v->Obscure());
        EXPECT_TRUE(WaitStopped(v, 1000)) << "without a profile no stream stays";
    }
}

TEST_F(SurfRtsp, StreamRunsOnlyWhileVisibleEnabledAndWithAProfile)
{
    CSurfRTSP* v = Add();
    // First properties: nothing starts until visibility is evaluated.
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE).get(), 0);
    EXPECT_FALSE(v->StreamRunning());
    m_root.EvaluateVisibility();
    EXPECT_TRUE(v->StreamRunning()) << "a camera that refuses is retried";
    EXPECT_TRUE(v->Flags() & CSurfRTSP::STREAM_RUN);

    // Hidden: the thread ends.
    m_root.Attribs(CSurf::SA_HIDE_ORIENT_0 | CSurf::SA_HIDE_ORIENT_1);
    m_root.EvaluateVisibility();
    EXPECT_TRUE(WaitStopped(v, 1000));
    m_root.Attribs(0);
    m_root.EvaluateVisibility();
    EXPECT_TRUE(v->StreamRunning());

    // Disabled by the controller.
    v->SetAttribute(CSurfRTSP::ATTR_VIDEO_ENABLE, 0, 0);
    EXPECT_TRUE(WaitStopped(v, 1000));
    v->SetAttribute(CSurfRTSP::ATTR_VIDEO_ENABLE, 1, 0);
    EXPECT_TRUE(v->StreamRunning());

    // New properties without a profile: the thread ends with nothing to play.
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE_NONE).get(), 0);
    EXPECT_TRUE(WaitStopped(v, 1000));
    EXPECT_EQ(0, v->Flags() & CSurfRTSP::STREAM_STREAMING);

    // Stream kind 0 ends the thread too.
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE, RTSP_KIND_NONE).get(), 0);
    EXPECT_TRUE(WaitStopped(v, 1000));
}

TEST_F(SurfRtsp, ShowingAgainStartsANewStreamWithoutWaitingForTheStuckOne)
{
    CSilentCamera camera;
    ASSERT_NE(0, camera.Port());
    CSurfRTSP* v = Add();
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE, RTSP_KIND_H264, camera.URL().c_str()).get(), 0);
    m_root.EvaluateVisibility();
    // The stream asked and now waits (up to 5 s) for an answer that never comes.
    ASSERT_TRUE(WaitUntil([&] { return camera.Asked() == 1; }, 5000));

    // Hidden and shown again at once, as a page flip does: the old stream was
    // told to stop, but the new one must not wait for it, nor may the old one
    // take the run flag as its own and carry on reconnecting.
    const uint32_t start = RVGetTickCount();
    m_root.Attribs(CSurf::SA_HIDE_ORIENT_0 | CSurf::SA_HIDE_ORIENT_1);
    m_root.EvaluateVisibility();
    m_root.Attribs(0);
    m_root.EvaluateVisibility();
    const int iAcceptedWhenShown = camera.Accepted();
    RecordProperty("reshow_ms", (int)RVTickSince(start));
    EXPECT_LE(iAcceptedWhenShown, 2) << "the pane was held while the stream reconnected";
    EXPECT_TRUE(v->StreamStarted());
    EXPECT_TRUE(v->Flags() & CSurfRTSP::STREAM_RUN);

    // The new stream connects and asks; the old connection is closed and
    // its thread ends.
    EXPECT_TRUE(WaitUntil([&] { return camera.Asked() >= 2; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return camera.Closed() >= 1; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return v->StreamsStopping() == 0; }, 5000));
    EXPECT_TRUE(v->StreamStarted());

    // Hidden for good: nothing runs any more.
    m_root.Attribs(CSurf::SA_HIDE_ORIENT_0 | CSurf::SA_HIDE_ORIENT_1);
    m_root.EvaluateVisibility();
    EXPECT_TRUE(WaitStopped(v, 5000));
    EXPECT_TRUE(WaitUntil([&] { return camera.Closed() == camera.Accepted(); }, 5000));
}

TEST_F(SurfRtsp, FixedPortWaitsForTheSourceAddress)
{
    // Port 9500 + the signed byte in the attribute's top bits.
    const int iOffset = -3;
    CSurfRTSP* v = Add(CSurfRTSP::SA_VIDEO_FIXED_PORT | (iOffset & 0xFF) << 24);
    v->SetSurfaceProps(Props(CSurfRTSP::PROFILE, RTSP_KIND_VP8).get(), 0);
    ASSERT_GE(v->RelaySocket(), 0) << "port " << CSurfRTSP::FIXED_PORT_BASE + iOffset << " busy?";
    sockaddr_in a = {};
    socklen_t n = sizeof a;
    ASSERT_EQ(0, getsockname(v->RelaySocket(), (sockaddr*)&a, &n));
    EXPECT_EQ(CSurfRTSP::FIXED_PORT_BASE + iOffset, ntohs(a.sin_port));

    m_root.EvaluateVisibility();
    EXPECT_FALSE(v->StreamRunning()) << "no source address yet";
    CRVMSG other(0, 20300, 0, 1);
    other.PutInt(3);
    other.ResetRead();
    v->ProcessSTUN_MSG(&other);
    EXPECT_FALSE(v->StreamRunning()) << "only type 2 carries the source";
    CRVMSG stun(0, 20300, 0, 1);
    stun.PutInt(2);
    unsigned char path[CSurfRTSP::PATH_DESCRIPTOR] = {2, 0, 0x12, 0x34, 127, 0, 0, 1};
    stun.PutData(path, sizeof path);
    stun.ResetRead();
    v->ProcessSTUN_MSG(&stun);
    EXPECT_TRUE(v->StreamRunning());
}

}  // namespace
