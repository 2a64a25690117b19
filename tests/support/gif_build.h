// Small GIF files built byte by byte, for the decoder's edge cases: LZW codes
// packed least significant bit first at the widths a decoder reads them.
#pragma once

#include <string>
#include <vector>

namespace gifbuild {

// Header, logical screen and (for iGlobalBits 1 .. 8) a global table whose
// entry i is (i, 2i, 3i) mod 256.
inline std::string Screen(int w, int h, int iGlobalBits)
{
    std::string s = "GIF89a";
    s += (char)(w & 0xFF);
    s += (char)(w >> 8);
    s += (char)(h & 0xFF);
    s += (char)(h >> 8);
    s += (char)(iGlobalBits ? 0x80 | (iGlobalBits - 1) : 0);
    s += '\0';
    s += '\0';
    for (int i = 0; iGlobalBits && i < (1 << iGlobalBits); i++) {
        s += (char)i;
        s += (char)(2 * i);
        s += (char)(3 * i);
    }
    return s;
}

// The same with the given global colours (0xRRGGBB; a power of two of them).
inline std::string Screen(int w, int h, const std::vector<unsigned int>& colours)
{
    int iBits = 1;
    while ((1u << iBits) < colours.size())
        iBits++;
    std::string s = Screen(w, h, 0);
    s[10] = (char)(0x80 | (iBits - 1));
    for (unsigned int c : colours) {
        s += (char)(c >> 16);
        s += (char)(c >> 8);
        s += (char)c;
    }
    return s;
}

inline std::string ControlBlock(int iPacked, int iTransparent)
{
    return std::string("\x21\xF9\x04", 3) + (char)iPacked + '\0' + '\0' + (char)iTransparent + '\0';
}

// The bytes in sub-blocks of up to 255, then (when asked) the empty one.
inline std::string SubBlocks(const std::string& data, bool bTerminate = true)
{
    std::string s;
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        s += (char)n;
        s += data.substr(i, n);
    }
    if (bTerminate)
        s += '\0';
    return s;
}

// Image descriptor (no local table, not interlaced unless asked), code size
// and the LZW bytes in sub-blocks.
inline std::string Image(int left, int top, int w, int h, int iMinCodeSize, const std::string& lzw,
    bool bInterlaced = false, bool bTerminate = true)
{
    std::string s = "\x2C";
    for (int v : {left, top, w, h}) {
        s += (char)(v & 0xFF);
        s += (char)(v >> 8);
    }
    s += (char)(bInterlaced ? 0x40 : 0);
    s += (char)iMinCodeSize;
    return s + SubBlocks(lzw, bTerminate);
}

// Codes packed at the widths a GIF decoder reads them: the width starts at
// code size + 1, grows when the next free code reaches 2^width (up to 12),
// and a clear code resets it. Every code but a clear one and the first after
// a clear defines a table entry.
inline std::string Codes(int iMinCodeSize, const std::vector<int>& codes)
{
    const int iClear = 1 << iMinCodeSize;
    int iWidth = iMinCodeSize + 1, iNext = iClear + 2;
    bool bFirst = true;
    std::string out;
    unsigned long long acc = 0;
    int iBits = 0;
    for (int c : codes) {
        acc |= (unsigned long long)c << iBits;
        iBits += iWidth;
        while (iBits >= 8) {
            out += (char)(acc & 0xFF);
            acc >>= 8;
            iBits -= 8;
        }
        if (c == iClear) {
            iWidth = iMinCodeSize + 1;
            iNext = iClear + 2;
            bFirst = true;
        } else if (!bFirst) {
            iNext++;
            if (iNext == (1 << iWidth) && iWidth < 12)
                iWidth++;
        } else {
            bFirst = false;
        }
    }
    if (iBits > 0)
        out += (char)(acc & 0xFF);
    return out;
}

}  // namespace gifbuild
