// Reading responses and interleaved frames from hostile and ordinary servers,
// over scripted bytes with a scripted clock.
#include "rtsp_io.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_source.h"

namespace {

std::string Frame(int channel, const std::string& data, int announced = -1)
{
    const int n = announced < 0 ? (int)data.size() : announced;
    std::string f = "$";
    f += (char)channel;
    f += (char)(n >> 8);
    f += (char)(n & 0xFF);
    return f + data;
}

const std::string OK = "RTSP/1.0 200 OK\r\nCSeq: 2\r\n\r\n";

std::string WithBody(const std::string& body, int announced)
{
    return "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n" + body;
}

TEST(RtspReadResponse, Table)
{
    const std::string body(300, 'b');
    const std::string big(3000, 'B');
    const struct
    {
        const char* name;
        std::vector<CMemorySource::CHUNK> chunks;
        bool silentAtEnd;
        int result;          // -1, 0, or the count read
        std::string text;    // what the buffer holds, when result > 0
        unsigned int maxMs;  // the call may take at most this long
    } cases[] = {
        {"one piece", {{OK, 0}}, false, (int)OK.size(), OK, 0},
        {"three pieces", {{OK.substr(0, 5), 10}, {OK.substr(5, 10), 100}, {OK.substr(15), 100}}, false, (int)OK.size(),
            OK, 210},
        {"body in a later piece", {{WithBody("", 300), 0}, {body, 50}}, false, (int)WithBody(body, 300).size(),
            WithBody(body, 300), 50},
        {"a Content-Length that lies", {{WithBody(body.substr(0, 10), 300), 0}}, true,
            (int)WithBody(body.substr(0, 10), 300).size(), WithBody(body.substr(0, 10), 300), 1000},
        {"a body longer than the buffer is read and dropped", {{WithBody(big, 3000), 0}}, false, 1023,
            WithBody(big, 3000).substr(0, 1023), 0},
        {"a body of a gigabyte", {{WithBody("", 1000000000), 0}}, true, -1, "", 0},
        {"no blank line, endless", {{std::string(5000, 'A'), 0}}, true, -1, "", 0},
        {"a header longer than the buffer", {{"RTSP/1.0 200 OK\r\nX: " + std::string(2000, 'x') + "\r\n\r\n", 0}},
            false, -1, "", 0},
        {"silence", {}, true, 0, "", 5000},
        {"closed at once", {}, false, -1, "", 0},
        {"half a response, then silence", {{OK.substr(0, 10), 0}}, true, 10, OK.substr(0, 10), 1000},
        {"half a response, then closed", {{OK.substr(0, 10), 0}}, false, -1, "", 0},
        {"a zero byte inside the header", {{std::string("RTSP/1.0 200 OK\r\nX: a\0b\r\n\r\n", 27), 0}}, false, 27,
            "RTSP/1.0 200 OK\r\nX: a", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemorySource src(c.chunks, c.silentAtEnd);
        char buf[1024];
        const unsigned int start = src.Now();
        const int r = ReadResponse(&src, buf, sizeof buf, 5000);
        EXPECT_EQ(r, c.result);
        if (c.result > 0) {
            // The text reads up to its first zero byte.
            EXPECT_EQ(std::string(buf), c.text.substr(0, c.text.find('\0')));
        }
        EXPECT_LE(src.Now() - start, c.maxMs);
    }
}

TEST(RtspReadResponse, ADrippingServerIsCutOff)
{
    // One byte every 900 ms, never a blank line: the call ends within its bound.
    std::vector<CMemorySource::CHUNK> drip;
    for (int i = 0; i < 100; i++)
        drip.push_back({"x", 900});
    CMemorySource src(drip);
    char buf[1024];
    const unsigned int start = src.Now();
    EXPECT_GT(ReadResponse(&src, buf, sizeof buf, 5000), 0);
    EXPECT_LE(src.Now() - start, 5000u + MAX_EXTRA_MS);
}

TEST(RtspReadResponse, AFrameRightBehindTheAnswerIsLeftForTheNextReader)
{
    for (const std::string& answer : {OK, WithBody("v=0\r\n", 5)}) {
        SCOPED_TRACE(answer);
        CMemorySource src({{answer + Frame(0, "rtp") + Frame(0, "more"), 0}});
        char buf[1024];
        ASSERT_EQ(ReadResponse(&src, buf, sizeof buf, 5000), (int)answer.size());
        EXPECT_EQ(std::string(buf), answer);
        unsigned char frame[64];
        ASSERT_EQ(ReadInterleaved(&src, 0, frame, sizeof frame, 100), 3);
        EXPECT_EQ(std::string((const char*)frame, 3), "rtp");
        ASSERT_EQ(ReadInterleaved(&src, 0, frame, sizeof frame, 100), 4);
    }
}

TEST(RtspReadResponse, TheBodyIsConsumedSoTheNextResponseIsInStep)
{
    CMemorySource src({{WithBody(std::string(3000, 'B'), 3000) + OK, 0}});
    char buf[1024];
    ASSERT_GT(ReadResponse(&src, buf, sizeof buf, 5000), 0);
    ASSERT_EQ(ReadResponse(&src, buf, sizeof buf, 5000), (int)OK.size());
    EXPECT_EQ(std::string(buf), OK);
}

TEST(RtspReadInterleaved, Table)
{
    const std::string rtp = "\x80\x60rtp-packet";
    const std::string rtcp = "\x80\xc8sender-report";
    const struct
    {
        const char* name;
        std::vector<CMemorySource::CHUNK> chunks;
        bool silentAtEnd;
        int channel;
        int result;
    } cases[] = {
        {"one frame", {{Frame(0, rtp), 0}}, false, 0, (int)rtp.size()},
        {"RTCP on channel 1 is skipped", {{Frame(1, rtcp) + Frame(0, rtp), 0}}, false, 0, (int)rtp.size()},
        {"another RTP channel", {{Frame(0, rtcp) + Frame(2, rtp), 0}}, false, 2, (int)rtp.size()},
        {"garbage before the '$'", {{"garbage" + Frame(0, rtp), 0}}, false, 0, (int)rtp.size()},
        {"a keep-alive answer between frames", {{OK + Frame(0, rtp), 0}}, false, 0, (int)rtp.size()},
        {"a frame of 65535 bytes is dropped whole", {{Frame(0, std::string(65535, 'z')) + Frame(0, rtp), 0}}, false, 0,
            (int)rtp.size()},
        {"an empty frame", {{Frame(0, "") + Frame(0, rtp), 0}}, false, 0, (int)rtp.size()},
        {"a frame split in pieces", {{Frame(0, rtp).substr(0, 3), 0}, {Frame(0, rtp).substr(3), 100}}, false, 0,
            (int)rtp.size()},
        {"silence", {}, true, 0, 0},
        {"closed", {}, false, 0, -1},
        {"closed inside a frame", {{Frame(0, rtp, 100), 0}}, false, 0, -1},
        {"a frame announcing more than comes, then silence", {{Frame(0, rtp, 100), 0}}, true, 0, 0},
        {"garbage without a '$', then silence", {{std::string(3000, 'g'), 0}}, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemorySource src(c.chunks, c.silentAtEnd);
        unsigned char buf[2048];
        const unsigned int start = src.Now();
        const int r = ReadInterleaved(&src, c.channel, buf, sizeof buf, 500);
        EXPECT_EQ(r, c.result);
        if (r > 0) {
            EXPECT_EQ(std::string((const char*)buf, (size_t)r), rtp);
        }
        // A frame once begun is read on for up to a second past the time-out.
        EXPECT_LE(src.Now() - start, 500u + 1000u);
    }
}

}  // namespace
