// JPEG files made with libjpeg-turbo's encoder for the image tests: a picture
// of one colour, padded with a comment segment to a chosen least size (the
// viewer refuses JPEG data under 1024 bytes).
#pragma once

#include <turbojpeg.h>

#include <vector>

// w x h of colour 0xRRGGBB at quality 90, 4:2:0, at least iMinBytes long.
inline std::vector<unsigned char> SolidJPEG(int w, int h, unsigned int uColour, int iMinBytes = 1024)
{
    std::vector<unsigned char> rgb;
    for (int i = 0; i < w * h; i++)
        rgb.insert(rgb.end(), {(unsigned char)(uColour >> 16), (unsigned char)(uColour >> 8), (unsigned char)uColour});
    tjhandle t = tjInitCompress();
    unsigned char* pOut = nullptr;
    unsigned long n = 0;
    std::vector<unsigned char> jpeg;
    if (t && tjCompress2(t, rgb.data(), w, 0, h, TJPF_RGB, &pOut, &n, TJSAMP_420, 90, 0) == 0)
        jpeg.assign(pOut, pOut + n);
    tjFree(pOut);
    if (t)
        tjDestroy(t);
    // A comment segment (FF FE, length) right after the start marker.
    const int iPad = iMinBytes - (int)jpeg.size() - 4;
    if (!jpeg.empty() && iPad > 0) {
        std::vector<unsigned char> com = {0xFF, 0xFE, (unsigned char)((iPad + 2) >> 8), (unsigned char)(iPad + 2)};
        com.insert(com.end(), (size_t)iPad, (unsigned char)'z');
        jpeg.insert(jpeg.begin() + 2, com.begin(), com.end());
    }
    return jpeg;
}
