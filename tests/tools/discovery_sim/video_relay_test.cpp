// A video surface that receives over a relay path: its set-up thread makes a
// media path through the controller's media servers (simulated on
// loopback), keeps the socket, and tells the controller the path (20300);
// without servers it gives up and tells nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "discovery_sim.h"
#include "loopback_port.h"
#include "recording_context.h"
#include "rtsp_data.h"
#include "stun_datagram.h"
#include "tavo_socket.h"
#include "surf_rtsp.h"
#include "z_client.h"

namespace {

// Each test gets two started discovery sims, a server pool pointing at their UDP ports, and a root
// surface (ID 3) that records what it sends in m_context.
class VideoRelay : public testing::Test
{
protected:
    void SetUp() override
    {
        for (auto& s : m_sims)
            ASSERT_EQ(1, s.Start());
        // The pool is zeroed first so every field and server slot but the two filled in below
        // starts at zero.
        memset(&m_pool, 0, sizeof m_pool);
        m_pool.nServers = 2;
        m_pool.aServers[0] = LoopbackAddress(m_sims[0].UdpPort());
        m_pool.aServers[1] = LoopbackAddress(m_sims[1].UdpPort());
        // The network state is set to init here and again in TearDown, so each test starts from
        // the same state whatever an earlier test left.
        STUN_SetNetworkState(STUN_NETWORK_INIT);
        m_root.SetContext(&m_context);
    }
    void TearDown() override
    {
        m_root.DeleteAllSubSurf();
        // The pool a test installed is reset so that it does not carry into the next test.
        CZConnection::InitServerPool();
        STUN_SetNetworkState(STUN_NETWORK_INIT);
    }
    // Builds surface 12 under the root, marks it as relayed video and hands it a properties
    // message carrying a VP8 profile with relayed transport.
    CSurfRTSP* AddRelayedVideo()
    {
        auto* v = new CSurfRTSP(&m_root, 12, CRVRect(0, 0, 64, 48), CRVRect(0, 0, 64, 48));
        v->Attribs(CSurfRTSP::SA_VIDEO_RELAY);
        m_root.AddChildTail(v);
        CRTSPProfile p;
        p.m_iKind = RTSP_KIND_VP8;
        p.m_iTransport = RTP_TRANSPORT_RELAYED;
        // The message holds an int 0, the PROFILE tag byte and then the profile; ResetRead rewinds
        // it so SetSurfaceProps reads from the start.
        CRVMSG props(0, 20117, 0, 1);
        props.PutInt(0);
        props.PutBYTE(CSurfRTSP::PROFILE);
        p.WriteTo(&props);
        props.ResetRead();
        v->SetSurfaceProps(&props, 0);
        return v;
    }
    CDiscoverySim m_sims[2];
    RVT_SERVER_POOL m_pool;
    CRecordingContext m_context;
    CSurf m_root {nullptr, 3, CRVRect(0, 0, 64, 48), CRVRect(0, 0, 64, 48)};
};

TEST_F(VideoRelay, SetUpThreadReportsItsPath)
{
    CZConnection::SetServerPool(&m_pool);
    CSurfRTSP* v = AddRelayedVideo();
    size_t from = 0;
    const std::vector<int> sent = m_context.WaitFor(20300, 10000, &from);
    // Traced layout: sent[0] is 20300, sent[1..3] are 3, 12, 0 (root, surface, zero), and
    // sent[4..11] carry the 32-byte descriptor as eight ints.
    ASSERT_EQ(1u + 3 + 8, sent.size()) << "parent, surface, 0 and the 32-byte path";
    EXPECT_EQ((std::vector<int> {20300, 3, 12, 0}), std::vector<int>(sent.begin(), sent.begin() + 4));
    ASSERT_GE(v->RelaySocket(), 0);
    RVT_RTP_PATH_DESCRIPTOR path;
    // The descriptor is copied back out of the ints starting at sent[4].
    memcpy(&path, &sent[4], sizeof path);
    sockaddr_in own = {}, pub;
    socklen_t n = sizeof own;
    // The socket's own bound port must equal the port in the descriptor's public address.
    getsockname(v->RelaySocket(), (sockaddr*)&own, &n);
    ASSERT_EQ(1, STUN_GetAddress(path.abyPublic, &pub));
    EXPECT_EQ(own.sin_port, pub.sin_port) << "the path leads to the surface's socket";

    // The source's path lets the stream start.
    EXPECT_FALSE(v->StreamRunning());
    // The source's reply is an int 2 followed by a descriptor; the surface's own path stands in
    // for the far end.
    CRVMSG source(0, 20300, 0, 1);
    source.PutInt(2);
    RVT_RTP_PATH_DESCRIPTOR far = path;
    source.PutData((const unsigned char*)&far, sizeof far);
    source.ResetRead();
    v->ProcessSTUN_MSG(&source);
    EXPECT_TRUE(v->StreamRunning());
}

TEST_F(VideoRelay, WithoutServersNothingIsReported)
{
    // With the pool reset there are no servers, so within 1500 ms no 20300 is sent and no relay
    // socket is kept.
    CZConnection::InitServerPool();
    CSurfRTSP* v = AddRelayedVideo();
    size_t from = 0;
    EXPECT_TRUE(m_context.WaitFor(20300, 1500, &from).empty());
    EXPECT_LT(v->RelaySocket(), 0);
}

}  // namespace
