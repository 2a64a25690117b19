// The local RTP port pool.
#include "rtsp.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

TEST(RtspPortPool, EvenPortsFrom4232AndReuse)
{
    const unsigned short a = CRTSP::GetRTPPort();
    const unsigned short b = CRTSP::GetRTPPort();
    EXPECT_EQ(a, 4232);
    EXPECT_EQ(b, 4234);
    CRTSP::FreeRTPPort(a);
    EXPECT_EQ(CRTSP::GetRTPPort(), 4232);
    CRTSP::FreeRTPPort(4232);
    CRTSP::FreeRTPPort(b);
    CRTSP::FreeRTPPort(5000);  // never given: nothing happens
    EXPECT_EQ(CRTSP::GetRTPPort(), 4232);
    CRTSP::FreeRTPPort(4232);
}

TEST(RtspPortPool, SixtyFourAtMost)
{
    std::vector<unsigned short> ports;
    for (int i = 0; i < CRTSP::MAX_PORTS; i++)
        ports.push_back(CRTSP::GetRTPPort());
    EXPECT_EQ(ports.front(), 4232);
    EXPECT_EQ(ports.back(), 4232 + 2 * (CRTSP::MAX_PORTS - 1));
    EXPECT_EQ(CRTSP::GetRTPPort(), 0);
    // Freeing one in the middle keeps the others and makes it the next.
    CRTSP::FreeRTPPort(ports[10]);
    EXPECT_EQ(CRTSP::GetRTPPort(), ports[10]);
    for (unsigned short p : ports)
        CRTSP::FreeRTPPort(p);
    EXPECT_EQ(CRTSP::GetRTPPort(), 4232);
    CRTSP::FreeRTPPort(4232);
}

}  // namespace

namespace {

// Holds a UDP port on all interfaces (as the client binds); whether this
// bind or another program's holds it, the port is taken either way.
struct CHeldPort
{
    explicit CHeldPort(int port)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons((unsigned short)port);
        bind(fd, (sockaddr*)&addr, sizeof addr);
    }
    ~CHeldPort() { close(fd); }
    int fd;
};

TEST(RtspPortPool, PortsOtherProgramsHoldAreSkipped)
{
    CHeldPort a(4232), b(4234);
    unsigned short got;
    {
        CRTSP rtsp("rtsp://127.0.0.1:1/live", "", RTP_TRANSPORT_UDP, "", "");
        ASSERT_EQ(rtsp.Init(nullptr), 1);
        got = rtsp.LocalRTPPort();
        EXPECT_GE(got, 4236);
        EXPECT_EQ(got % 2, 0);
        // The refused ports went back to the pool; the one in use did not.
        EXPECT_EQ(CRTSP::GetRTPPort(), 4232);
        CRTSP::FreeRTPPort(4232);
    }
    // Destruction returned it.
    std::vector<unsigned short> ports;
    for (int i = 0; i < 4; i++)
        ports.push_back(CRTSP::GetRTPPort());
    EXPECT_NE(std::find(ports.begin(), ports.end(), got), ports.end());
    for (unsigned short p : ports)
        CRTSP::FreeRTPPort(p);
}

}  // namespace
