// CRTSP against a hand-written server: authentication, session set-up,
// TEARDOWN, interleaved frames, receiver reports, and servers that answer
// wrongly or not at all.
#include "rtsp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "RVThread.h"
#include "fake_rtsp_server.h"
#include "rvtick.h"
#include "rvwakeup.h"

namespace {

const char* const CHALLENGE_DIGEST = "WWW-Authenticate: Digest realm=\"cam\", nonce=\"n0nce\"\r\n";
const char* const CHALLENGE_BASIC = "WWW-Authenticate: Basic realm=\"cam\"\r\n";

std::string Header(const std::string& request, const char* name)
{
    const size_t at = request.find(name);
    if (at == std::string::npos)
        return "";
    return request.substr(at, request.find("\r\n", at) - at);
}

std::string ExpectedDigest(const char* method, const std::string& uri)
{
    char ha1[33], ha2[33], response[33];
    MakeMD5String("viewer:cam:secret", ha1);
    MakeMD5String((std::string(method) + ":" + uri).c_str(), ha2);
    MakeMD5String((std::string(ha1) + ":n0nce:" + ha2).c_str(), response);
    return "Authorization: Digest username=\"viewer\", realm=\"cam\", nonce=\"n0nce\", uri=\"" + uri +
        "\", response=\"" + response + "\"";
}

TEST(RtspClient, ChallengedOptions)
{
    const struct
    {
        const char* name;
        const char* challenge;
        int challenges;  // how many times the server says 401
        int ok;
        int auth;
    } cases[] = {
        {"Digest", CHALLENGE_DIGEST, 1, 1, RTSP_AUTH_DIGEST},
        {"Basic", CHALLENGE_BASIC, 1, 1, RTSP_AUTH_BASIC},
        {"a second challenge fails", CHALLENGE_DIGEST, 2, 0, RTSP_AUTH_DIGEST},
        {"401 without a challenge: Basic", "", 1, 1, RTSP_AUTH_BASIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeRtspServer server([&](const std::string& req, int i) {
            if (i < c.challenges)
                return Answer(req, "401 Unauthorized", c.challenge);
            return Answer(req, "200 OK", "Public: OPTIONS, DESCRIBE\r\n");
        });
        {
            CRTSP rtsp(server.URL().c_str(), "", RTP_TRANSPORT_INTERLEAVED, "viewer", "secret");
            ASSERT_TRUE(rtsp.Connected());
            EXPECT_EQ(rtsp.Login(), c.ok);
            EXPECT_EQ(rtsp.Auth(), c.auth);
        }
        const std::vector<std::string> req = server.Requests();
        ASSERT_EQ(req.size(), 2u);
        EXPECT_EQ(req[0], "OPTIONS " + server.URL() + " RTSP/1.0\r\nCSeq: 2\r\nUser-Agent: TAVO RTP Client\r\n\r\n");
        EXPECT_EQ(req[1].substr(0, req[1].find("\r\nUser-Agent")), "OPTIONS " + server.URL() + " RTSP/1.0\r\nCSeq: 3");
        if (c.auth == RTSP_AUTH_DIGEST)
            EXPECT_EQ(Header(req[1], "Authorization:"), ExpectedDigest("OPTIONS", server.URL()));
        else
            EXPECT_EQ(Header(req[1], "Authorization:"), "Authorization: Basic dmlld2VyOnNlY3JldA==");
        EXPECT_EQ(Header(req[0], "Authorization:"), "");
    }
}

// A server that plays a whole session: OPTIONS, DESCRIBE (with a content
// base), SETUP (answered with extraSetup), PLAY, TEARDOWN.
std::string Session(const std::string& req, const std::string& base, const std::string& setupHeaders)
{
    if (req.compare(0, 8, "DESCRIBE") == 0)
        return Answer(req, "200 OK", "Content-Base: " + base + "\r\nContent-Length: 11\r\n") + "v=0\r\no=- \r\n";
    if (req.compare(0, 5, "SETUP") == 0)
        return Answer(req, "200 OK", setupHeaders);
    return Answer(req, "200 OK");
}

TEST(RtspClient, SessionSetUpAndTeardown)
{
    const struct
    {
        const char* name;
        std::string setup;  // the SETUP answer's headers
        int ok;
        const char* session;
        size_t requests;  // OPTIONS, DESCRIBE, SETUP, PLAY?, TEARDOWN?
    } cases[] = {
        {"session with a timeout", "Session: 4711;timeout=60\r\nTransport: RTP/AVP/TCP;interleaved=0-1\r\n", 1, "4711",
            5},
        {"no Session header", "Transport: RTP/AVP/TCP;interleaved=0-1\r\n", 0, "", 3},
        {"an empty Session header", "Session: \r\n", 0, "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base;
        CFakeRtspServer server([&](const std::string& req, int) { return Session(req, base, c.setup); });
        base = server.URL("/live/");
        {
            CRTSP rtsp(server.URL().c_str(), server.URL("/live/track1").c_str(), RTP_TRANSPORT_INTERLEAVED, "", "");
            ASSERT_EQ(rtsp.Login(), 1);
            ASSERT_EQ(rtsp.GetDescription(), 1);
            EXPECT_EQ(rtsp.ContentBase(), base);
            ASSERT_EQ(rtsp.Init(nullptr), 1);
            EXPECT_EQ(rtsp.InitSession(), c.ok);
            EXPECT_STREQ(rtsp.SessionID(), c.session);
            rtsp.Stop();
        }
        const std::vector<std::string> req = server.Requests();
        ASSERT_EQ(req.size(), c.requests);
        EXPECT_EQ(Header(req[1], "Accept:"), "Accept: application/sdp");
        EXPECT_EQ(req[2].substr(0, req[2].find(" RTSP")), "SETUP " + server.URL("/live/track1"));
        EXPECT_EQ(Header(req[2], "Transport:"), "Transport: RTP/AVP/TCP;unicast;interleaved=0-1");
        if (c.ok) {
            EXPECT_EQ(req[3].substr(0, req[3].find(" RTSP")), "PLAY " + server.URL());
            EXPECT_EQ(Header(req[3], "Session:"), "Session: 4711");
            EXPECT_EQ(req[4].substr(0, req[4].find(" RTSP")), "TEARDOWN " + server.URL());
            EXPECT_EQ(Header(req[4], "Session:"), "Session: 4711");
            EXPECT_EQ(Header(req[4], "CSeq:"), "CSeq: 6");
        }
    }
}

// A streaming session keeps itself alive with GET_PARAMETER naming its
// session, once the interval has passed, and not before.
TEST(RtspClient, KeepAliveWhileStreaming)
{
    for (unsigned int uInterval : {50u, 60000u}) {
        SCOPED_TRACE(uInterval);
        std::string base;
        CFakeRtspServer server([&](const std::string& req, int) { return Session(req, base, "Session: 4711\r\n"); });
        base = server.URL("/live/");
        {
            CRTSP rtsp(server.URL().c_str(), server.URL("/live/track1").c_str(), RTP_TRANSPORT_INTERLEAVED, "", "");
            rtsp.SetKeepAliveInterval(uInterval);
            ASSERT_EQ(rtsp.Login(), 1);
            ASSERT_EQ(rtsp.GetDescription(), 1);
            ASSERT_EQ(rtsp.Init(nullptr), 1);
            ASSERT_EQ(rtsp.InitSession(), 1);
            unsigned char buffer[2048];
            const uint32_t start = RVGetTickCount();
            while (RVTickSince(start) < 400)
                rtsp.WaitNextPacket(buffer, sizeof buffer, 20);
            rtsp.Stop();
        }
        int iKeepAlives = 0;
        for (const std::string& r : server.Requests()) {
            if (r.compare(0, 13, "GET_PARAMETER") != 0)
                continue;
            iKeepAlives++;
            EXPECT_EQ(r.substr(0, r.find(" RTSP")), "GET_PARAMETER " + server.URL());
            EXPECT_EQ(Header(r, "Session:"), "Session: 4711");
        }
        if (uInterval == 50u) {
            EXPECT_GE(iKeepAlives, 2);
        } else {
            EXPECT_EQ(iKeepAlives, 0);
        }
        // The stream still ends with its TEARDOWN.
        EXPECT_EQ(server.Requests().back().compare(0, 8, "TEARDOWN"), 0);
    }
}

TEST(RtspClient, DigestCoversTheContentBase)
{
    std::string base;
    CFakeRtspServer server([&](const std::string& req, int) {
        if (req.compare(0, 5, "SETUP") == 0 && req.find("Authorization") == std::string::npos)
            return Answer(req, "401 Unauthorized", CHALLENGE_DIGEST);
        return Session(req, base, "Session: 1\r\n");
    });
    base = server.URL("/live/");
    CRTSP rtsp(server.URL().c_str(), server.URL("/live/track1").c_str(), RTP_TRANSPORT_INTERLEAVED, "viewer", "secret");
    ASSERT_EQ(rtsp.Login(), 1);
    ASSERT_EQ(rtsp.GetDescription(), 1);
    ASSERT_EQ(rtsp.InitSession(), 1);
    const std::vector<std::string> req = server.Requests();
    ASSERT_EQ(req.size(), 5u);
    // The request line names the track; the digest, the content base.
    EXPECT_EQ(req[3].substr(0, req[3].find(" RTSP")), "SETUP " + server.URL("/live/track1"));
    EXPECT_EQ(Header(req[3], "Authorization:"), ExpectedDigest("SETUP", base));
    EXPECT_EQ(Header(req[4], "Authorization:"), ExpectedDigest("PLAY", base));
}

TEST(RtspClient, ServersThatAnswerWrongly)
{
    const struct
    {
        const char* name;
        std::function<std::string(const std::string&)> answer;
        int login;
    } cases[] = {
        {"503", [](const std::string& r) { return Answer(r, "503 Service Unavailable"); }, 0},
        {"404", [](const std::string& r) { return Answer(r, "404 Not Found"); }, 0},
        {"garbage", [](const std::string&) { return std::string("\x17\x03\x03garbage\r\n\r\n"); }, 0},
        {"an endless header", [](const std::string&) { return std::string(100000, 'A'); }, 0},
        {"closed", [](const std::string&) { return std::string(CFakeRtspServer::Close()); }, 0},
        {"a 10,000-character nonce, twice",
            [](const std::string& r) {
                return Answer(r, "401 Unauthorized",
                    "WWW-Authenticate: Digest realm=\"cam\", nonce=\"" + std::string(10000, 'n') + "\"\r\n");
            },
            0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeRtspServer server([&](const std::string& req, int) { return c.answer(req); });
        CRTSP rtsp(server.URL().c_str(), "", RTP_TRANSPORT_INTERLEAVED, "viewer", "secret");
        EXPECT_EQ(rtsp.Login(), c.login);
    }
    // SETUP answered with 503.
    CFakeRtspServer server([&](const std::string& req, int) {
        if (req.compare(0, 5, "SETUP") == 0)
            return Answer(req, "503 Service Unavailable", "Session: 1\r\n");
        return Answer(req, "200 OK");
    });
    CRTSP rtsp(server.URL().c_str(), server.URL().c_str(), RTP_TRANSPORT_INTERLEAVED, "", "");
    ASSERT_EQ(rtsp.Login(), 1);
    EXPECT_EQ(rtsp.InitSession(), 0);
}

TEST(RtspClient, RequestsThatDoNotFitAreNotSent)
{
    CFakeRtspServer server([](const std::string& req, int) { return Answer(req, "200 OK"); });
    const std::string url = server.URL(("/" + std::string(1100, 'p')).c_str());
    CRTSP rtsp(url.c_str(), "", RTP_TRANSPORT_INTERLEAVED, "", "");
    ASSERT_TRUE(rtsp.Connected());
    EXPECT_EQ(rtsp.Login(), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(RtspClient, UnreachableOrMalformedAddresses)
{
    // A port nobody listens on (the fake server's, after it closed).
    int port;
    {
        CFakeRtspServer gone([](const std::string&, int) { return std::string(); });
        port = gone.Port();
    }
    const std::string urls[] = {
        "rtsp://127.0.0.1:" + std::to_string(port) + "/live",
        "rtsp://127.0.0.1:8554",  // no path
        "rtsp:///live",
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        CRTSP rtsp(url.c_str(), "", RTP_TRANSPORT_INTERLEAVED, "", "");
        EXPECT_FALSE(rtsp.Connected());
        EXPECT_EQ(rtsp.Login(), 0);
        unsigned char buf[64];
        EXPECT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 10), 0);
    }
}

TEST(RtspClient, AWakeEndsTheWaitOnAStalledServer)
{
    // The server stops in the middle of its answer; a wake from another
    // thread ends the client's wait long before its own time-out (5 s).
    const struct
    {
        const char* name;
        std::string before;  // what the server sends before it stalls
    } cases[] = {{"no answer", ""}, {"half an answer", "RTSP/1.0 200 OK\r\nCSe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeRtspServer server([&](const std::string&, int i) {
            return i == 0 && !c.before.empty() ? c.before : std::string(CFakeRtspServer::Stall());
        });
        CRVWakeup wake;
        CRTSP rtsp(server.URL().c_str(), "", RTP_TRANSPORT_INTERLEAVED, "", "", -1, nullptr, nullptr, wake.Fd());
        std::thread stopper([&] {
            Sleep(100);
            wake.Wake();
        });
        const uint32_t start = RVGetTickCount();
        rtsp.Login();
        EXPECT_LT(RVTickSince(start), (uint32_t)CRTSP::ANSWER_WAIT_MS);
        stopper.join();
    }
}

std::string Frame(int channel, const std::string& data)
{
    std::string f = "$";
    f += (char)channel;
    f += (char)(data.size() >> 8);
    f += (char)(data.size() & 0xFF);
    return f + data;
}

TEST(RtspClient, InterleavedYieldsOnlyTheRtpChannel)
{
    const std::string head("\x80\x60\x00", 3);
    const std::string rtp[3] = {head + "\x01rtp one", head + "\x02rtp two", head + "\x03rtp three"};
    CFakeRtspServer server([&](const std::string& req, int) {
        if (req.compare(0, 5, "SETUP") == 0)
            return Answer(req, "200 OK", "Transport: RTP/AVP/TCP;unicast;interleaved=2-3\r\nSession: 9\r\n");
        if (req.compare(0, 4, "PLAY") == 0)
            return Answer(req, "200 OK") + Frame(3, "\x80\xc8 sender report") + Frame(2, rtp[0]) + "garbage" +
                Frame(2, rtp[1]) + Answer("CSeq: 99\r\n", "200 OK") + Frame(3, "rtcp") + Frame(2, rtp[2]);
        return Answer(req, "200 OK");
    });
    CRTSP rtsp(server.URL().c_str(), server.URL().c_str(), RTP_TRANSPORT_INTERLEAVED, "", "");
    ASSERT_EQ(rtsp.Login(), 1);
    ASSERT_EQ(rtsp.InitSession(), 1);
    EXPECT_EQ(rtsp.Channel(), 2);
    unsigned char buf[2048];
    for (const std::string& want : rtp) {
        const int n = rtsp.WaitNextPacket(buf, sizeof buf, 2000);
        ASSERT_EQ(std::string((const char*)buf, (size_t)(n > 0 ? n : 0)), want);
    }
    // Then nothing more within the time-out.
    EXPECT_EQ(rtsp.WaitNextPacket(buf, sizeof buf, 100), 0);
}

int BoundUdp(int* port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&addr, sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, (sockaddr*)&addr, &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

void SendTo(int fd, int port, const std::string& bytes)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons((unsigned short)port);
    sendto(fd, bytes.data(), bytes.size(), 0, (sockaddr*)&to, sizeof to);
}

TEST(RtspClient, UdpPacketsAndReceiverReports)
{
    for (int interval : {0, 100}) {
        SCOPED_TRACE(interval);
        // The "server's RTCP port": reports go to server_port + 1.
        int rtcpPort = 0;
        const int fdRtcp = BoundUdp(&rtcpPort);
        CFakeRtspServer server([&](const std::string& req, int) {
            if (req.compare(0, 5, "SETUP") == 0)
                return Answer(req, "200 OK",
                    "Transport: RTP/AVP;unicast;server_port=" + std::to_string(rtcpPort - 1) + "-" +
                        std::to_string(rtcpPort) + "\r\nSession: 5\r\n");
            if (req.compare(0, 4, "PLAY") == 0 && interval)
                return Answer(req, "200 OK", "RTCP-Interval: " + std::to_string(interval) + "\r\n");
            return Answer(req, "200 OK");
        });
        CRTSP rtsp(server.URL().c_str(), server.URL().c_str(), RTP_TRANSPORT_UDP, "", "");
        ASSERT_EQ(rtsp.Login(), 1);
        ASSERT_EQ(rtsp.Init(nullptr), 1);
        ASSERT_NE(rtsp.LocalRTPPort(), 0);
        EXPECT_EQ(rtsp.LocalRTPPort() % 2, 0);
        ASSERT_EQ(rtsp.InitSession(), 1);
        const std::vector<std::string> req = server.Requests();
        EXPECT_EQ(Header(req[1], "Transport:"),
            "Transport: RTP/AVP;unicast;client_port=" + std::to_string(rtsp.LocalRTPPort()) + "-" +
                std::to_string(rtsp.LocalRTPPort() + 1));
        EXPECT_EQ(Header(req[2], "Range:"), "Range: npt=0.000-");
        EXPECT_EQ(rtsp.ReportInterval(), (unsigned)interval);
        // A sender report to our RTCP port, then RTP to our RTP port.
        SendTo(fdRtcp, rtsp.LocalRTPPort() + 1,
            std::string("\x80\xc8\x00\x06\xAA\xBB\xCC\xDD\x01\x02\x03\x04\x05\x06", 14));
        const std::string rtp = std::string("\x80\x60\x00\x07", 4) + "payload";
        SendTo(fdRtcp, rtsp.LocalRTPPort(), rtp);
        unsigned char buf[2048];
        int n = rtsp.WaitNextPacket(buf, sizeof buf, 2000);
        ASSERT_EQ(std::string((const char*)buf, (size_t)(n > 0 ? n : 0)), rtp);
        // Packets are awaited for 400 ms: with an interval, reports go out.
        const uint32_t start = RVGetTickCount();
        while (RVTickSince(start) < 400)
            rtsp.WaitNextPacket(buf, sizeof buf, 50);
        unsigned char report[64];
        const ssize_t got = recv(fdRtcp, report, sizeof report, MSG_DONTWAIT);
        if (!interval) {
            EXPECT_EQ(got, -1);
        } else {
            ASSERT_EQ(got, 32);
            const unsigned char head[4] = {0x81, 0xC9, 0x00, 0x07};
            EXPECT_EQ(memcmp(report, head, 4), 0);
            const uint32_t ssrc = rtsp.ReporterSSRC();
            const unsigned char mine[4] = {(unsigned char)(ssrc >> 24), (unsigned char)(ssrc >> 16),
                (unsigned char)(ssrc >> 8), (unsigned char)ssrc};
            EXPECT_EQ(memcmp(report + 4, mine, 4), 0);
            const unsigned char sender[4] = {0xAA, 0xBB, 0xCC, 0xDD};
            EXPECT_EQ(memcmp(report + 8, sender, 4), 0);
            const unsigned char zeros[20] = {};
            EXPECT_EQ(memcmp(report + 12, zeros, 20), 0);
        }
        close(fdRtcp);
    }
}

}  // namespace
