/*
 * Picks the writer for a screenshot from the ending of its file name and passes the pixels to the
 * PNG or JPEG writer.
 */
#include "lx_screenshot.h"

#include <string.h>
#include <strings.h>

#include "lx_jpeg.h"
#include "lx_png.h"

namespace {

// High enough that a screenshot compared by eye or by probe shows no blocks.
const int kJpegQuality = 92;

bool EndsWith(const std::string& s, const char* pszEnd)
{
    const size_t n = strlen(pszEnd);
    // The name must be longer than the ending, and case does not matter: "shot.PNG" matches
    // ".png", but ".png" alone does not.
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, pszEnd) == 0;
}

}  // namespace

LX_IMAGE_TYPE LxImageTypeForName(const std::string& sPath)
{
    if (EndsWith(sPath, ".png"))
        return LX_IMAGE_PNG;
    if (EndsWith(sPath, ".jpg") || EndsWith(sPath, ".jpeg"))
        return LX_IMAGE_JPEG;
    return LX_IMAGE_NONE;
}

int LxWriteScreenshot(
    const std::string& sPath, const unsigned char* pRGBA, int iWidth, int iHeight, std::string* pError)
{
    switch (LxImageTypeForName(sPath)) {
    case LX_IMAGE_PNG:
        return LxWritePNG(sPath.c_str(), pRGBA, iWidth, iHeight, pError);
    case LX_IMAGE_JPEG:
        return LxWriteJPEG(sPath.c_str(), pRGBA, iWidth, iHeight, kJpegQuality, pError);
    // Any other ending fails without touching the disk.
    default:
        if (pError)
            *pError = sPath + ": not a .png, .jpg or .jpeg name";
        return 0;
    }
}
