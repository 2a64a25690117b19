// Relayed reception, with a UDP socket of the test as the relay: probes
// before data, echoes answered, packets counted, and the 16-byte reports.
#include "rtsp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RVThread.h"

namespace {

struct CUdp
{
    CUdp()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr*)&addr, sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, (sockaddr*)&addr, &len);
    }
    ~CUdp() { close(fd); }
    void SendTo(const CUdp& to, const std::string& bytes)
    {
        sendto(fd, bytes.data(), bytes.size(), 0, (const sockaddr*)&to.addr, sizeof to.addr);
    }
    // Every datagram waiting now.
    std::vector<std::string> Drain()
    {
        std::vector<std::string> got;
        char buf[2048];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) >= 0)
            got.emplace_back(buf, (size_t)n);
        return got;
    }
    int fd;
    sockaddr_in addr = {};
};

std::string Rtp(int seq) { return std::string("\x80\x60", 2) + (char)(seq >> 8) + (char)seq + "payload-bytes"; }

uint32_t Le32(const std::string& s, int at)
{
    return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
        (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}

TEST(RtspRelay, ProbesThenReports)
{
    CUdp viewer, relay;
    unsigned char own[32] = {}, source[32] = {};
    memcpy(source, &relay.addr, sizeof relay.addr);
    CRTSP rtsp("", "", RTP_TRANSPORT_RELAYED, "", "", viewer.fd, own, source);
    // No RTSP session on our side: every step succeeds at once.
    ASSERT_TRUE(rtsp.Connected());
    EXPECT_EQ(rtsp.Login(), 1);
    EXPECT_EQ(rtsp.GetDescription(), 1);
    EXPECT_EQ(rtsp.Init(nullptr), 1);
    EXPECT_EQ(rtsp.InitSession(), 1);
    EXPECT_EQ(rtsp.ReportInterval(), 0u);

    unsigned char buf[2048];
    const std::string zero(16, '\0');
    // Before data: a probe on every call; an echo is answered with another.
    EXPECT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 20), 0);
    EXPECT_EQ(relay.Drain(), std::vector<std::string> {zero});
    relay.SendTo(viewer, zero);
    EXPECT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    EXPECT_EQ(relay.Drain(), (std::vector<std::string> {zero, zero}));

    // Data: returned whole. The call that gets the first packet still
    // probes (it sends before it waits); the next ones do not.
    for (int seq : {100, 101, 102}) {
        relay.SendTo(viewer, Rtp(seq));
        ASSERT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 200), (int)Rtp(seq).size());
        EXPECT_EQ(std::string((const char*)buf, Rtp(seq).size()), Rtp(seq));
        EXPECT_EQ(relay.Drain(), seq == 100 ? std::vector<std::string> {zero} : std::vector<std::string>());
    }

    // After 1.5 s of data, the next packet brings a report: the first carries no loss.
    Sleep(CRTSP::RELAY_REPORT_MS + 100);
    relay.SendTo(viewer, Rtp(104));  // 103 lost
    ASSERT_GT(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    std::vector<std::string> got = relay.Drain();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 16u);
    EXPECT_EQ((unsigned char)got[0][0], 0xFF);
    EXPECT_EQ(Le32(got[0], 5), 104u);
    EXPECT_EQ(Le32(got[0], 9), 0u);
    EXPECT_EQ(got[0].substr(13), std::string(3, '\0'));
    // 4 packets of 17 bytes over about 1.6 s: well under 1 kbit/s, rounded down.
    EXPECT_EQ(Le32(got[0], 1), 0u);

    // The second report carries the loss: the first report shows none and
    // does not restart the count, so it covers every packet: 2 lost of 7.
    relay.SendTo(viewer, Rtp(106));  // 105 lost
    ASSERT_GT(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    relay.SendTo(viewer, Rtp(107));
    ASSERT_GT(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    Sleep(CRTSP::RELAY_REPORT_MS + 100);
    relay.SendTo(viewer, Rtp(108));
    ASSERT_GT(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    got = relay.Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Le32(got[0], 5), 108u);
    EXPECT_EQ(Le32(got[0], 9), 1000u * 2 / 7);

    // An echo after data started is not answered.
    relay.SendTo(viewer, zero);
    EXPECT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 200), 0);
    EXPECT_TRUE(relay.Drain().empty());
}

}  // namespace
