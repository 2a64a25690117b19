// The reliable-UDP link over real loopback sockets: two links exchange a
// stream directly and through the seeded lossy forwarder; BYE, strangers'
// datagrams, HELLO, the parameter exchange and a hostile peer.
#include "rudp_client.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bound_udp_socket.h"
#include "udp_forwarder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// The seeded generator lets sender and check build identical bytes. Each char is the low byte of
// one output, and different seeds per direction reveal streams that cross.
std::string Pattern(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string s(n, 0);
    for (char& c : s)
        c = (char)rng();
    return s;
}

// Reads from the link until n bytes came, the link ended, or ms passed.
std::string ReadStream(CRUDPClient& c, size_t n, int ms)
{
    std::string got;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    char buf[5000];
    while (got.size() < n && Clock::now() < end) {
        // Waiting in 100 ms slices lets the deadline be checked even when nothing arrives.
        if (!c.WaitReadState(100))
            continue;
        const int r = c.RecvUDP(buf, sizeof buf);
        // A read of 0 or less ends the loop only once the link is no longer connected; otherwise
        // it is retried.
        if (r <= 0 && !c.IsConnected())
            break;
        if (r > 0)
            got.append(buf, (size_t)r);
    }
    return got;
}

// Two links, A and B, either wired directly or through a forwarder.
struct CLinkPair
{
    // Wired directly, each link's peer is the other's bound address. With a forwarder, each link
    // points at the forwarder side that relays to the other.
    explicit CLinkPair(const UDP_FORWARDER_OPTIONS* pImpair)
    {
        sockaddr_in peerOfA = b.addr, peerOfB = a.addr;
        if (pImpair) {
            if (!fwd.Start(a.addr, b.addr, *pImpair))
                ADD_FAILURE() << "forwarder did not start";
            peerOfA = fwd.SideA();
            peerOfB = fwd.SideB();
        }
        // Each socket is handed over to its link; the last argument differs between B and A.
        pB.reset(new CRUDPClient(b.Release(), &peerOfB, 1));
        pA.reset(new CRUDPClient(a.Release(), &peerOfA, 0));
    }
    // The links are destroyed before the forwarder stops.
    ~CLinkPair()
    {
        pA.reset();
        pB.reset();
        fwd.Stop();
    }
    CBoundSocket a, b;
    CUdpForwarder fwd;
    std::unique_ptr<CRUDPClient> pA, pB;
};

TEST(RudpClientLink, DeliversEveryByteInOrderBothWays)
{
    const struct
    {
        const char* pszWhat;
        bool bForwarder;
        UDP_FORWARDER_OPTIONS impair;
        size_t nBytes;
    } cases[] = {
        {"direct", false, {}, 2 << 20},
        {"forwarder without loss", true, {7, 0, 0, 0, 0}, 1 << 20},
        {"20 % loss, duplicates, reordering", true, {11, 20, 10, 25, 15}, 96 << 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CLinkPair pair(c.bForwarder ? &c.impair : nullptr);
        // A offers the punched parameters before Start, and B must then hold exactly the same
        // struct.
        const RVT_RUDP_PARAMS punched = RUDP_PunchedParams();
        ASSERT_EQ(1, pair.pA->SetParams(&punched));
        ASSERT_EQ(1, pair.pA->Start());
        const RVT_RUDP_PARAMS taken = pair.pB->Params();
        EXPECT_EQ(0, memcmp(&punched, &taken, sizeof punched)) << "the peer took the offer";

        // B receives nBytes and A half as many, with different seeds.
        const std::string toB = Pattern(c.nBytes, 1), toA = Pattern(c.nBytes / 2, 2);
        int okA = 0, okB = 0;
        // Both sends and both reads run at once, so data and acknowledgements of the two
        // directions interleave on the same sockets.
        std::thread sendA([&] { okA = pair.pA->SendUDP(toB.data(), (int)toB.size(), SEND_CTX_NORMAL); });
        std::thread sendB([&] { okB = pair.pB->SendUDP(toA.data(), (int)toA.size(), SEND_CTX_NORMAL); });
        std::string gotA;
        std::thread readA([&] { gotA = ReadStream(*pair.pA, toA.size(), 60000); });
        // B reads on the test thread while A reads on its own thread.
        const std::string gotB = ReadStream(*pair.pB, toB.size(), 60000);
        readA.join();
        sendA.join();
        sendB.join();
        EXPECT_EQ(1, okA);
        EXPECT_EQ(1, okB);
        EXPECT_TRUE(gotB == toB) << "B got " << gotB.size() << " of " << toB.size() << " bytes";
        EXPECT_TRUE(gotA == toA) << "A got " << gotA.size() << " of " << toA.size() << " bytes";
        // The counters are checked only for the lossy case, where drops, duplicates, delays and
        // retransmissions must all be nonzero.
        if (c.impair.iLossPct) {
            // The path really was bad, and the link really recovered.
            EXPECT_GT(pair.fwd.Dropped(), 0u);
            EXPECT_GT(pair.fwd.Duplicated(), 0u);
            EXPECT_GT(pair.fwd.Delayed(), 0u);
            EXPECT_GT(pair.pA->Retransmits(), 0u);
        }
    }
}

TEST(RudpClientLink, ByeEndsThePeersLinkAndWakesItsReader)
{
    CLinkPair pair(nullptr);
    pair.pA->Start();
    ASSERT_EQ(1, pair.pA->SendUDP("last words", 10, SEND_CTX_NORMAL));
    EXPECT_EQ("last words", ReadStream(*pair.pB, 10, 5000));

    std::atomic<int> woke {0};
    // The reader blocks for up to 10 s unless something wakes it.
    std::thread reader([&] { woke = pair.pB->WaitReadState(10000); });
    const Clock::time_point start = Clock::now();
    // A's Close(1) must reach B, wake the reader in under 3 s and leave B closed, so later reads
    // and sends on B return 0.
    pair.pA->Close(1);
    reader.join();
    EXPECT_EQ(1, woke.load());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(RUDP_STATE_CLOSED, pair.pB->State());
    EXPECT_EQ(0, pair.pB->IsConnected());
    char buf[8];
    EXPECT_EQ(0, pair.pB->RecvUDP(buf, sizeof buf));
    EXPECT_EQ(0, pair.pB->SendUDP("x", 1, SEND_CTX_NORMAL));
}

TEST(RudpClientLink, DatagramsFromStrangersAreDropped)
{
    CLinkPair pair(nullptr);
    pair.pA->Start();
    CBoundSocket stranger;
    uint8_t frame[16];
    // A well-formed data frame, plus a BYE, both from an address that is not the link's peer.
    const int n = RUDP_BuildFrame(frame, 0, (const uint8_t*)"EVIL", 4, nullptr);
    ASSERT_TRUE(stranger.SendTo(pair.b.addr, Bytes(frame, frame + n)));
    ASSERT_TRUE(stranger.SendTo(pair.b.addr, Bytes {STUN_BYE}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms B is still connected, and the next read gets only A's "good", so "EVIL" was not
    // delivered.
    EXPECT_EQ(1, pair.pB->IsConnected()) << "a stranger's BYE ended the link";
    ASSERT_EQ(1, pair.pA->SendUDP("good", 4, SEND_CTX_NORMAL));
    EXPECT_EQ("good", ReadStream(*pair.pB, 4, 5000));
}

TEST(RudpClientPeer, AnswersHelloAndParameterOffers)
{
    CBoundSocket mine, peer;
    CRUDPClient link(mine.Release(), &peer.addr, 1);

    ASSERT_TRUE(peer.SendTo(mine.addr, Bytes {STUN_HELLO}));
    EXPECT_EQ(Bytes {STUN_HELLO_ACK}, peer.Receive(2000));

    // An offer before any data is taken and answered; the same offer again
    // (our answer lost) is answered again.
    RVT_RUDP_PARAMS offer = RUDP_PunchedParams();
    uint8_t aby[RUDP_PARAMS_SIZE];
    RUDP_BuildParams(aby, &offer);
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(peer.SendTo(mine.addr, Bytes(aby, aby + sizeof aby)));
        EXPECT_EQ(Bytes {STUN_RUDP_PARAMS_ACK}, peer.Receive(2000)) << i;
    }
    EXPECT_EQ(1390u, link.Params().uFramePayload);

    // Once data moved, a different offer would lose the stream: not taken.
    ASSERT_EQ(1, link.SendUDP("abc", 3, SEND_CTX_NORMAL));
    Bytes frame = peer.Receive(2000);
    // Three bytes of data come out as a 6-byte frame.
    ASSERT_EQ(6u, frame.size());
    offer.uFramePayload = 600;
    RUDP_BuildParams(aby, &offer);
    ASSERT_TRUE(peer.SendTo(mine.addr, Bytes(aby, aby + sizeof aby)));
    // The changed offer of 600 gets no answer within 300 ms, and the link keeps 1390 and stays
    // connected.
    EXPECT_TRUE(peer.Receive(300).empty());
    EXPECT_EQ(1390u, link.Params().uFramePayload);
    EXPECT_EQ(1, link.IsConnected());
}

TEST(RudpClientPeer, SilentPeerLeavesTheParametersAlone)
{
    CBoundSocket mine, peer;
    CRUDPClient link(mine.Release(), &peer.addr, 0);
    const RVT_RUDP_PARAMS punched = RUDP_PunchedParams();
    const Clock::time_point start = Clock::now();
    // Nobody answers, so SetParams returns 0 after at least 5 × 200 ms, and the payload size stays
    // at 509.
    EXPECT_EQ(0, link.SetParams(&punched));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(5 * 200));
    EXPECT_EQ(509u, link.Params().uFramePayload);
    // The offer went five times.
    int nOffers = 0;
    // Counts the offers, reading until 50 ms pass with nothing.
    while (!peer.Receive(50).empty())
        nOffers++;
    EXPECT_EQ(5, nOffers);
}

TEST(RudpClientPeer, HostilePeerNeitherCrashesNorHangsTheLink)
{
    CBoundSocket mine, peer;
    CRUDPClient link(mine.Release(), &peer.addr, 1);
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; i++) {
        // 20000 random datagrams of 1 to 1500 bytes; a HELLO is cut to its single type byte.
        Bytes d(1 + rng() % 1500);
        for (uint8_t& b : d)
            b = (uint8_t)rng();
        // Mostly types the link reads.
        const uint8_t types[] = {RUDP_TX_PACKET, RUDP_TX_PACKET_ACK, RUDP_RX_ACK, STUN_RUDP_PARAMS, STUN_HELLO};
        d[0] = types[rng() % 5];
        if (d[0] == STUN_HELLO)
            d.resize(1);
        peer.SendTo(mine.addr, d);
        // Every 64 datagrams, whatever became readable is drained.
        if (i % 64 == 0) {
            char buf[4096];
            while (link.WaitReadState(0) && link.RecvUDP(buf, sizeof buf) > 0) {
            }
        }
    }
    // Whatever the link made of that, a reader gets an answer in time.
    const Clock::time_point start = Clock::now();
    // Afterwards WaitReadState and Close(0) must each return within 2 s, and the link must end up
    // disconnected.
    link.WaitReadState(500);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    const Clock::time_point closing = Clock::now();
    link.Close(0);
    EXPECT_LT(Clock::now() - closing, std::chrono::seconds(2));
    EXPECT_EQ(0, link.IsConnected());
}

}  // namespace
