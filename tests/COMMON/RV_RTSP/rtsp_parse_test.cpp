// Reading RTSP responses and building the Authorization header.
#include "rtsp_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RtspParse, ExtractAndExtractParam)
{
    const char* response =
        "RTSP/1.0 200 OK\r\nCSeq: 3\r\nsession:   12345678;timeout=60\r\nTransport: RTP/AVP;unicast;"
        "client_port=4232-4233;server_port=6970-6971\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"n1\"\r\n\r\n";
    const struct
    {
        const char* key;
        int found;
        const char* value;
    } cases[] = {
        {"CSeq:", 1, "3"},
        {"Session:", 1, "12345678;timeout=60"},  // names match without regard to case
        {"server_port=", 1, "6970-6971"},
        {"Content-Base:", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        char out[RTSP_VALUE_MAX + 1];
        EXPECT_EQ(Extract(response, c.key, out), c.found);
        EXPECT_STREQ(out, c.value);
    }
    char out[RTSP_VALUE_MAX + 1];
    EXPECT_EQ(ExtractParam(response, "realm", out), 1);
    EXPECT_STREQ(out, "cam");
    EXPECT_EQ(ExtractParam("realm=\"unterminated", "realm", out), 0);
    EXPECT_EQ(ExtractParam("realm=nothing", "realm", out), 0);
    EXPECT_EQ(ExtractInt(response, "server_port=", -1), 6970);
    EXPECT_EQ(ExtractInt(response, "CSeq:", -1), 3);
    EXPECT_EQ(ExtractInt("Content-Length: lots", "Content-Length:", -1), -1);
    EXPECT_EQ(ExtractInt("Content-Length: 99999999999", "Content-Length:", -1), -1);
}

TEST(RtspParse, ValuesAreCutAt255Characters)
{
    const std::string longValue(10000, 'x');
    const std::string header = "Session: " + longValue + "\r\n";
    const std::string param = "nonce=\"" + longValue + "\"";
    char out[RTSP_VALUE_MAX + 1];
    ASSERT_EQ(Extract(header.c_str(), "Session:", out), 1);
    EXPECT_EQ(std::string(out), longValue.substr(0, 255));
    ASSERT_EQ(ExtractParam(param.c_str(), "nonce", out), 1);
    EXPECT_EQ(std::string(out), longValue.substr(0, 255));
}

TEST(RtspParse, Status)
{
    const struct
    {
        const char* text;
        int status;
    } cases[] = {
        {"RTSP/1.0 200 OK\r\n", 200},
        {"RTSP/1.0 401 Unauthorized\r\n", 401},
        {"RTSP/1.0 503 Service Unavailable", 503},
        {"\r\nRTSP/1.0 200 OK\r\n", 200},
        {"HTTP/1.1 200 OK\r\n", 0},
        {"RTSP/1.0 2", 0},
        {"RTSP/1.0", 0},
        {"", 0},
        {"garbage", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RTSPStatus(c.text), c.status);
    }
}

TEST(RtspParse, Challenge)
{
    const std::string longNonce(10000, 'n');
    const struct
    {
        const char* name;
        std::string response;
        int found;
        int auth;
        const char* realm;
        std::string nonce;
    } cases[] = {
        {"Digest", "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"abc\"\r\n\r\n", 1,
            RTSP_AUTH_DIGEST, "cam", "abc"},
        {"Basic with a realm and no nonce",
            "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n", 1, RTSP_AUTH_BASIC, "cam",
            ""},
        {"Basic first, Digest second: Digest is taken",
            "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"b\"\r\nWWW-Authenticate: Digest "
            "realm=\"d\", nonce=\"x\"\r\n\r\n",
            1, RTSP_AUTH_DIGEST, "d", "x"},
        {"Digest without a nonce is Basic", "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\"\r\n\r\n",
            1, RTSP_AUTH_BASIC, "r", ""},
        {"a nonce of 10,000 characters is cut",
            "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"" + longNonce + "\"\r\n\r\n", 1,
            RTSP_AUTH_DIGEST, "r", longNonce.substr(0, 255)},
        {"a nonce on the next line is not this header's",
            "RTSP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nX: nonce=\"z\"\r\n\r\n", 1,
            RTSP_AUTH_BASIC, "r", ""},
        {"no challenge", "RTSP/1.0 401 Unauthorized\r\n\r\n", 0, RTSP_AUTH_NONE, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTSP_CHALLENGE ch;
        EXPECT_EQ(ParseChallenge(c.response.c_str(), &ch), c.found);
        EXPECT_EQ(ch.iAuth, c.auth);
        EXPECT_STREQ(ch.szRealm, c.realm);
        EXPECT_EQ(std::string(ch.szNonce), c.nonce);
    }
}

TEST(RtspParse, Authorization)
{
    char out[1024];
    char md5[33];
    MakeMD5String("", md5);
    EXPECT_STREQ(md5, "d41d8cd98f00b204e9800998ecf8427e");
    MakeMD5String("abc", md5);
    EXPECT_STREQ(md5, "900150983cd24fb0d6963f7d28e17f72");

    RTSP_CHALLENGE basic = {RTSP_AUTH_BASIC, "cam", ""};
    ASSERT_EQ(BuildAuthorization(&basic, "viewer", "secret", "DESCRIBE", "rtsp://x/", out, sizeof out), 1);
    EXPECT_STREQ(out, "Authorization: Basic dmlld2VyOnNlY3JldA==");

    // response = MD5(MD5(user:realm:password):nonce:MD5(method:uri)), worked out independently.
    RTSP_CHALLENGE digest = {RTSP_AUTH_DIGEST, "cam realm", "abc123"};
    ASSERT_EQ(BuildAuthorization(&digest, "viewer", "secret", "OPTIONS", "rtsp://127.0.0.1/live", out, sizeof out), 1);
    EXPECT_STREQ(out,
        "Authorization: Digest username=\"viewer\", realm=\"cam realm\", nonce=\"abc123\", "
        "uri=\"rtsp://127.0.0.1/live\", response=\"4284745de30704207e2a22609c72f91f\"");

    EXPECT_EQ(BuildAuthorization(&digest, "viewer", "secret", "OPTIONS", "rtsp://x/", out, 40), 0);
    RTSP_CHALLENGE none = {RTSP_AUTH_NONE, "", ""};
    EXPECT_EQ(BuildAuthorization(&none, "viewer", "secret", "OPTIONS", "rtsp://x/", out, sizeof out), 0);
}

TEST(RtspParse, SessionAndTransport)
{
    const struct
    {
        const char* response;
        int ok;
        const char* session;
    } cases[] = {
        {"RTSP/1.0 200 OK\r\nSession: 12345678;timeout=60\r\n\r\n", 1, "12345678"},
        {"RTSP/1.0 200 OK\r\nSession: abc\r\n\r\n", 1, "abc"},
        {"RTSP/1.0 200 OK\r\nSession: abc \r\n\r\n", 1, "abc"},
        {"RTSP/1.0 200 OK\r\nSession: \r\n\r\n", 0, ""},
        {"RTSP/1.0 200 OK\r\nSession: ;timeout=5\r\n\r\n", 0, ""},
        {"RTSP/1.0 200 OK\r\nX-Session: abc\r\n\r\n", 0, ""},
        {"RTSP/1.0 200 OK\r\n\r\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        char out[RTSP_VALUE_MAX + 1];
        EXPECT_EQ(ParseSession(c.response, out), c.ok);
        if (c.ok) {
            EXPECT_STREQ(out, c.session);
        }
    }
    int port = 0, channel = 0;
    ParseTransport("RTSP/1.0 200 OK\r\nTransport: RTP/AVP/TCP;unicast;interleaved=2-3\r\n\r\n", &port, &channel);
    EXPECT_EQ(port, -1);
    EXPECT_EQ(channel, 2);
    ParseTransport("RTSP/1.0 200 OK\r\nTransport: RTP/AVP;unicast;server_port=6970-6971\r\n\r\n", &port, &channel);
    EXPECT_EQ(port, 6970);
    EXPECT_EQ(channel, 0);
}

}  // namespace
