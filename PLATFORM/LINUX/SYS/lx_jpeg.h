// Writing screenshots as JPEG files (libjpeg-turbo).
#pragma once

#include <string>

// Writes iWidth x iHeight RGBA pixels (rows top first, iWidth * 4 bytes each)
// as a baseline JPEG of the given quality (1 to 100), 4:2:0. 1 on success;
// 0 with a one-line reason in *pError (no file is left half written).
int LxWriteJPEG(
    const char* pszPath, const unsigned char* pRGBA, int iWidth, int iHeight, int iQuality, std::string* pError);
