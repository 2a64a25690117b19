// The local RTP port pool.
#include "rtsp.h"

#include <gtest/gtest.h>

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
