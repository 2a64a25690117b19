// Pictures from the simulated controller in the viewer's headless
// screenshot: a GIF with a transparent colour, a JPEG, a JPEG sent in three
// chunks, and a JPEG kept in the resource cache by one image surface and
// taken back from it by another, each in an image surface of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_build.h"
#include "jpeg_encode.h"
#include "page_screenshot.h"
#include "rvmsg.h"
#include "screenshot_probes.h"

namespace {

const unsigned int kRoot = 0x202020;
const unsigned int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kOrange = 0xFF8000, kWhite = 0xFFFFFF;
const unsigned char kKey[16] = {0x1C, 0xED, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
enum { GIF_SURF = 31, JPEG_SURF, CHUNKED_SURF, CACHING_SURF, CACHED_SURF };

// 8 x 2: red on the left, the transparent index 2 on the right.
std::vector<unsigned char> HalfRedGIF()
{
    using namespace gifbuild;
    const std::string s = Screen(8, 2, {kWhite, kRed, kGreen, kBlue}) + ControlBlock(1, 2) +
        Image(0, 0, 8, 2, 2, Codes(2, {4, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 5})) + ";";
    return std::vector<unsigned char>(s.begin(), s.end());
}

// One image update (20125): surface, flags, length, bytes, then the key when
// the flags ask for one.
void SendUpdate(CControllerSim& s, int iSurface, int iFlags, const std::vector<unsigned char>& bytes)
{
    CRVMSG msg(0, 20125, 0, 1);
    msg.PutInt(iSurface);
    msg.PutInt(iFlags);
    msg.PutInt((int)bytes.size());
    msg.PutData(bytes.data(), (int)bytes.size());
    if (iFlags & 0x100000)
        msg.PutData(kKey, 16);
    s.Send(msg);
}

void SendPage(CControllerSim& s)
{
    SendRootColour(s, kRoot);
    CRVMSG add(4, 20114, 0, 1);  // five records: the count less one
    for (int i = 0; i < 5; i++) {
        add.PutInt(0);  // the parent: the root
        add.PutInt(GIF_SURF + i);
        add.PutInt(3 | 255 << 20);  // an image surface, no children, opaque
        const CRVRect rc(20 + 140 * i, 20, 120, 80);
        add.PutShortRECT(rc);
        add.PutShortRECT(rc);
        add.PutInt(0);
        add.PutInt(0);  // no lent picture
        add.PutBYTE(0);
    }
    s.Send(add);

    SendUpdate(s, GIF_SURF, 1, HalfRedGIF());
    SendUpdate(s, JPEG_SURF, 2, SolidJPEG(32, 24, kBlue));

    const std::vector<unsigned char> green = SolidJPEG(48, 32, kGreen, 3000);
    const int n = (int)green.size();
    for (int iOffset : {0, n / 3, 2 * n / 3}) {
        const int iLength = (iOffset == 2 * n / 3 ? n : iOffset + n / 3) - iOffset;
        CRVMSG chunk(0, 20140, 0, 1);
        chunk.PutInt(CHUNKED_SURF);
        chunk.PutInt(iOffset);
        chunk.PutInt(iLength);
        chunk.PutInt(n);
        chunk.PutData(green.data() + iOffset, iLength);
        s.Send(chunk);
    }

    SendUpdate(s, CACHING_SURF, 2 | 0x100000, SolidJPEG(16, 16, kOrange));
    SendUpdate(s, CACHED_SURF, 2 | 0x80000, std::vector<unsigned char>(kKey, kKey + 16));
}

TEST(PictureEndToEnd, HeadlessScreenshotShowsGIFAndJPEGPictures)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    PNG_RGB png;
    ASSERT_TRUE(ScreenshotOfPage(SendPage, dir, &png));
    const PROBE probes[] = {
        {10, 10, kRoot, 2, "bare screen"},
        {45, 60, kRed, 2, "GIF, left half"},
        {115, 60, kRoot, 2, "GIF, its transparent right half"},
        {220, 60, kBlue, 8, "JPEG"},
        {360, 60, kGreen, 8, "JPEG from three chunks"},
        {500, 60, kOrange, 8, "JPEG kept in the cache"},
        {640, 60, kOrange, 8, "the same JPEG taken from the cache"},
        {640, 110, kRoot, 2, "below the pictures"},
    };
    ExpectProbes(png, probes);
}

}  // namespace
