// JPEG files written by libjpeg-turbo's command-line encoder, cjpeg, and
// their segments read back: the reference for rebuilt JPEG headers (cjpeg
// -baseline writes the standard Huffman tables and, for -quality Q, the
// quantisation tables RFC 2435 derives from Q).
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scoped_temp_dir.h"

inline bool HaveCjpeg() { return access("/usr/bin/cjpeg", X_OK) == 0; }

// w x h RGB pixels with smooth colour ramps and a few edges, so every table
// and subsampling matters.
inline std::vector<unsigned char> TestPicture(int w, int h)
{
    std::vector<unsigned char> px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px.insert(px.end(),
                {(unsigned char)(x * 255 / w), (unsigned char)(y * 255 / h),
                    (unsigned char)(((x / 8 + y / 8) & 1) ? 200 : 40)});
    return px;
}

// The picture through cjpeg with these options; empty when it failed.
inline std::vector<unsigned char> Cjpeg(
    const ScopedTempDir& dir, const std::vector<unsigned char>& rgb, int w, int h, const std::string& options)
{
    const std::string ppm = dir / "in.ppm";
    FILE* f = fopen(ppm.c_str(), "wb");
    if (!f)
        return {};
    fprintf(f, "P6 %d %d 255\n", w, h);
    fwrite(rgb.data(), 1, rgb.size(), f);
    fclose(f);
    std::vector<unsigned char> out;
    FILE* p = popen(("/usr/bin/cjpeg " + options + " '" + ppm + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return {};
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.insert(out.end(), buf, buf + n);
    return pclose(p) == 0 ? out : std::vector<unsigned char>();
}

// What a baseline file's headers say, up to its scan.
struct JPEG_SEGMENTS
{
    std::vector<unsigned char> quant[4];  // 64 entries each, by table ID
    int iInterval = 0;                    // DRI, 0 when none
    int iScan = -1;                       // offset of the scan data after SOS
};

inline JPEG_SEGMENTS ReadSegments(const std::vector<unsigned char>& jpeg)
{
    JPEG_SEGMENTS s;
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const int marker = jpeg[i + 1];
        const size_t len = (size_t)jpeg[i + 2] << 8 | jpeg[i + 3];
        const size_t body = i + 4, end = i + 2 + len;
        if (end > jpeg.size())
            break;
        if (marker == 0xDB) {
            for (size_t t = body; t + 65 <= end; t += 65)
                s.quant[jpeg[t] & 3].assign(jpeg.begin() + t + 1, jpeg.begin() + t + 65);
        } else if (marker == 0xDD) {
            s.iInterval = jpeg[body] << 8 | jpeg[body + 1];
        } else if (marker == 0xDA) {
            s.iScan = (int)end;
            break;
        }
        i = end;
    }
    return s;
}
