// A JPEG file decoded by libjpeg-turbo's own command-line decoder, djpeg, as
// the reference our decoder's pixels are held against.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

struct DJPEG_IMAGE
{
    int iWidth = 0, iHeight = 0;
    int iChannels = 0;                  // 1 grey, 3 RGB
    std::vector<unsigned char> pixels;  // rows without padding
};

// False when djpeg is missing or refuses the file.
inline bool DjpegDecode(const std::string& sPath, DJPEG_IMAGE* pOut)
{
    const std::string sCommand = "djpeg -pnm '" + sPath + "' 2>/dev/null";
    FILE* f = popen(sCommand.c_str(), "r");
    if (!f)
        return false;
    char magic[3] = {};
    int iMax = 0;
    bool bOk =
        fscanf(f, "%2s %d %d %d", magic, &pOut->iWidth, &pOut->iHeight, &iMax) == 4 && iMax == 255 && fgetc(f) != EOF;
    pOut->iChannels = std::string(magic) == "P6" ? 3 : std::string(magic) == "P5" ? 1 : 0;
    bOk = bOk && pOut->iChannels && pOut->iWidth > 0 && pOut->iHeight > 0;
    if (bOk) {
        pOut->pixels.resize((size_t)pOut->iWidth * pOut->iHeight * pOut->iChannels);
        bOk = fread(pOut->pixels.data(), 1, pOut->pixels.size(), f) == pOut->pixels.size();
    }
    return pclose(f) == 0 && bOk;
}
