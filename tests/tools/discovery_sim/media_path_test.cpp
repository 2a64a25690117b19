// Media paths against simulated servers on loopback: classification over
// the controller's media servers, the path a new media socket gets, and
// where a media datagram goes for direct and relayed paths.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bound_udp_socket.h"
#include "discovery_sim.h"
#include "loopback_port.h"
#include "stun_datagram.h"
#include "tavo_socket.h"
#include "z_client.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks media paths, using two CDiscoverySim servers on loopback as the controller's media
// servers. STUN_ResolvePortDelta classifies the network from them, and
// CZConnection::CreateRTP_Path gives a new media socket a direct or relayed path. STUN_SendPacket
// then sends a datagram according to both sides' path descriptors. The server pool and network
// state are process-wide, so the fixture resets both around each test. Path fills a descriptor
// from a send-to address and a public address.
RVT_RTP_PATH_DESCRIPTOR Path(const sockaddr_in& sendTo, const sockaddr_in& pub)
{
    RVT_RTP_PATH_DESCRIPTOR p;
    STUN_PutAddress(p.abySendTo, &sendTo);
    STUN_PutAddress(p.abyPublic, &pub);
    return p;
}

class MediaPath : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each simulated server must start before its UDP port goes into the pool.
        for (auto& s : m_sims)
            ASSERT_EQ(1, s.Start());
        memset(&m_pool, 0, sizeof m_pool);
        m_pool.nServers = 2;
        m_pool.aServers[0] = LoopbackAddress(m_sims[0].UdpPort());
        m_pool.aServers[1] = LoopbackAddress(m_sims[1].UdpPort());
        // The network state is shared, so each test starts unclassified.
        STUN_SetNetworkState(STUN_NETWORK_INIT);
    }
    void TearDown() override
    {
        // The connection's server pool is cleared so later tests do not see these servers.
        CZConnection::InitServerPool();
        STUN_SetNetworkState(STUN_NETWORK_INIT);
    }
    CDiscoverySim m_sims[2];
    RVT_SERVER_POOL m_pool;
};

TEST_F(MediaPath, ClassificationOverTheMediaServers)
{
    // Two answering servers on loopback classify as ASYMM_NAT. A single server, or a second server
    // that stays silent, gives SERVER_ERROR.
    EXPECT_EQ(STUN_NETWORK_ASYMM_NAT, STUN_ResolvePortDelta(&m_pool));
    m_pool.nServers = 1;
    EXPECT_EQ(STUN_NETWORK_SERVER_ERROR, STUN_ResolvePortDelta(&m_pool));
    m_pool.nServers = 2;
    m_sims[1].SetSilent(true);
    EXPECT_EQ(STUN_NETWORK_SERVER_ERROR, STUN_ResolvePortDelta(&m_pool));
}

TEST_F(MediaPath, NewSocketGetsADirectOrARelayedPath)
{
    RVT_RTP_PATH_DESCRIPTOR path;
    CZConnection::InitServerPool();
    EXPECT_EQ(-1, CZConnection::CreateRTP_Path(&path)) << "no servers";
    m_pool.nServers = 16;
    CZConnection::SetServerPool(&m_pool);
    // A pool count of 16 is refused even though the first two entries are valid.
    EXPECT_EQ(-1, CZConnection::CreateRTP_Path(&path)) << "more than 15 servers";

    m_pool.nServers = 2;
    // iFirst makes server 1 the first choice, which the relayed path below must use.
    m_pool.iFirst = 1;
    CZConnection::SetServerPool(&m_pool);
    const int fd = CZConnection::CreateRTP_Path(&path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(STUN_NETWORK_ASYMM_NAT, STUN_GetNetworkState()) << "classified on first use";
    EXPECT_EQ(0, STUN_IsTURN(&path));
    sockaddr_in own = {}, pub;
    socklen_t n = sizeof own;
    getsockname(fd, (sockaddr*)&own, &n);
    ASSERT_EQ(1, STUN_GetAddress(path.abyPublic, &pub));
    // The matching port shows the path was built from this socket's own binding.
    EXPECT_EQ(own.sin_port, pub.sin_port) << "the socket stays bound to the port the servers saw";
    close(fd);

    // Forcing symmetric NAT makes the next path relayed.
    STUN_SetNetworkState(STUN_NETWORK_SYMM_NAT);
    const int fdRelayed = CZConnection::CreateRTP_Path(&path);
    ASSERT_GE(fdRelayed, 0);
    EXPECT_EQ(1, STUN_IsTURN(&path));
    sockaddr_in relay;
    ASSERT_EQ(1, STUN_GetAddress(path.abySendTo, &relay));
    EXPECT_TRUE(STUN_SameAddress(&relay, &m_pool.aServers[1])) << "the first-choice server relays";
    close(fdRelayed);

    m_sims[1].SetSilent(true);
    // With the relay silent, no path is made and the call returns -1.
    EXPECT_EQ(-1, CZConnection::CreateRTP_Path(&path)) << "a relay that does not answer";
}

TEST(MediaSend, DirectAndRelayedDatagrams)
{
    CBoundSocket me, peer, peerRelay, ownRelay;
    // The public addresses on ports 40000 and 40001 are only written into descriptors; no socket
    // receives on them.
    const sockaddr_in peerPublic = LoopbackAddress(40000), myPublic = LoopbackAddress(40001);
    const RVT_RTP_PATH_DESCRIPTOR ownDirect = Path(myPublic, myPublic);
    const RVT_RTP_PATH_DESCRIPTOR ownRelayed = Path(ownRelay.addr, myPublic);
    const RVT_RTP_PATH_DESCRIPTOR peerDirect = Path(peer.addr, peer.addr);
    const RVT_RTP_PATH_DESCRIPTOR peerRelayed = Path(peerRelay.addr, peerPublic);
    const uint8_t payload[] = {0x80, 0x60, 0, 1, 'x'};
    uint8_t scratch[64];

    ASSERT_EQ(1, STUN_SendPacket(me.fd, payload, 5, scratch, &ownDirect, &peerDirect));
    EXPECT_EQ(Bytes(payload, payload + 5), peer.Receive(1000));

    // Relayed: [24, the peer's public address, payload] to the relay.
    Bytes wrapped = {STUN_RELAYED_MEDIA};
    // The wrapped datagram is 1 + 16 + 5 = 22 bytes: the marker, the peer's 16-byte public
    // address, then the payload.
    wrapped.insert(wrapped.end(), peerRelayed.abyPublic, peerRelayed.abyPublic + 16);
    wrapped.insert(wrapped.end(), payload, payload + 5);
    // When only the peer is relayed, the datagram goes to the peer's relay, wrapped with the
    // peer's public address.
    ASSERT_EQ(1, STUN_SendPacket(me.fd, payload, 5, scratch, &ownDirect, &peerRelayed));
    EXPECT_EQ(wrapped, peerRelay.Receive(1000));
    ASSERT_EQ(1, STUN_SendPacket(me.fd, payload, 5, scratch, &ownRelayed, &peerRelayed));
    EXPECT_EQ(wrapped, peerRelay.Receive(1000)) << "the peer's relay wins";

    Bytes toOwnRelay = {STUN_RELAYED_MEDIA};
    toOwnRelay.insert(toOwnRelay.end(), peerDirect.abyPublic, peerDirect.abyPublic + 16);
    toOwnRelay.insert(toOwnRelay.end(), payload, payload + 5);
    // When only this side is relayed, the datagram goes to its own relay, wrapped with the peer's
    // direct public address.
    ASSERT_EQ(1, STUN_SendPacket(me.fd, payload, 5, scratch, &ownRelayed, &peerDirect));
    EXPECT_EQ(toOwnRelay, ownRelay.Receive(1000));

    // A zero-length payload sends nothing and returns 0.
    EXPECT_EQ(0, STUN_SendPacket(me.fd, payload, 0, scratch, &ownDirect, &peerDirect));
    EXPECT_TRUE(peer.Receive(50).empty());
}

}  // namespace
