// Vertex bytes in the layouts the GL programs read: position vertices (x, y,
// z = 0 as floats, 12 bytes) and coloured ones (the same and the bytes red,
// green, blue, alpha, 16 bytes), appended to a byte array before upload.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

namespace vertexbytes {
inline void PutFloat(std::vector<unsigned char>& out, float f)
{
    unsigned char b[4];
    memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

inline void PutPosition(std::vector<unsigned char>& out, long long x, long long y)
{
    PutFloat(out, (float)x);
    PutFloat(out, (float)y);
    PutFloat(out, 0.0f);
}

// Colour 0x00RRGGBB with an alpha.
inline void PutColored(std::vector<unsigned char>& out, long long x, long long y, uint32_t uColor, int iAlpha = 255)
{
    PutPosition(out, x, y);
    const unsigned char c[4] = {
        (unsigned char)(uColor >> 16), (unsigned char)(uColor >> 8), (unsigned char)uColor, (unsigned char)iAlpha};
    out.insert(out.end(), c, c + 4);
}

// The two triangles of a rectangle: (x, y), (x + w, y), (x, y + h), then
// (x, y + h), (x + w, y), (x + w, y + h); coloured ones with colour t on the
// top vertices and b on the bottom ones.
inline void PutQuad(std::vector<unsigned char>& out, long long x, long long y, long long w, long long h)
{
    const long long px[6] = {x, x + w, x, x, x + w, x + w};
    const long long py[6] = {y, y, y + h, y + h, y, y + h};
    for (int i = 0; i < 6; ++i)
        PutPosition(out, px[i], py[i]);
}
inline void PutColoredQuad(std::vector<unsigned char>& out, long long x, long long y, long long w, long long h,
    uint32_t t, uint32_t b, int iAlpha = 255)
{
    const long long px[6] = {x, x + w, x, x, x + w, x + w};
    const long long py[6] = {y, y, y + h, y + h, y, y + h};
    for (int i = 0; i < 6; ++i)
        PutColored(out, px[i], py[i], py[i] == y ? t : b, iAlpha);
}
}  // namespace vertexbytes
