// Any bytes as an RTSP server's answer: read as a response (in pieces of the
// sizes the input chooses), then taken apart the way the client does.
//
// Input: byte 0 = the piece size (1..256); the rest is what the server sends.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "memory_source.h"
#include "rtsp_io.h"
#include "rtsp_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = (size_t)data[0] + 1;
    std::vector<CMemorySource::CHUNK> chunks;
    for (size_t at = 1; at < size; at += piece)
        chunks.push_back({std::string((const char*)data + at, size - at < piece ? size - at : piece), 1});
    CMemorySource src(chunks, (data[0] & 1) != 0);
    char buf[4096];
    const int r = ReadResponse(&src, buf, sizeof buf, 5000);
    if (r >= (int)sizeof buf || buf[sizeof buf - 1] != 0)
        abort();
    if (r <= 0)
        return 0;
    char value[RTSP_VALUE_MAX + 1];
    int port, channel;
    RTSPStatus(buf);
    ParseSession(buf, value);
    ParseTransport(buf, &port, &channel);
    Extract(buf, "\nContent-Base:", value);
    if (strlen(value) > RTSP_VALUE_MAX)
        abort();
    ExtractInt(buf, "\nRTCP-Interval:", 0);
    RTSP_CHALLENGE challenge;
    if (ParseChallenge(buf, &challenge)) {
        char auth[1024];
        BuildAuthorization(&challenge, "viewer", "secret", "DESCRIBE", "rtsp://127.0.0.1/live", auth, sizeof auth);
    }
    return 0;
}
