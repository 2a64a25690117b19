// Screenshots in the file type their name asks for.
#pragma once

#include <string>

enum LX_IMAGE_TYPE { LX_IMAGE_NONE, LX_IMAGE_PNG, LX_IMAGE_JPEG };

// By the name's ending, any case: ".png", ".jpg" or ".jpeg"; none else.
LX_IMAGE_TYPE LxImageTypeForName(const std::string& sPath);

// Writes RGBA rows (top first) as the name's type. 1 on success; 0 with a
// one-line reason.
int LxWriteScreenshot(
    const std::string& sPath, const unsigned char* pRGBA, int iWidth, int iHeight, std::string* pError);
