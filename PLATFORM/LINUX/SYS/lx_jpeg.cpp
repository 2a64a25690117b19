/*
 * Encodes RGBA pixels to JPEG in memory with libjpeg-turbo, then puts the result at the target
 * path in one step.
 */
#include "lx_jpeg.h"

#include <errno.h>
#include <string.h>
#include <turbojpeg.h>

#include "rvsafefile.h"

int LxWriteJPEG(
    const char* pszPath, const unsigned char* pRGBA, int iWidth, int iHeight, int iQuality, std::string* pError)
{
    auto fail = [&](const std::string& why) {
        if (pError)
            *pError = std::string(pszPath ? pszPath : "") + ": " + why;
        return 0;
    };
    if (pszPath == nullptr || pRGBA == nullptr || iWidth <= 0 || iHeight <= 0) {
        if (pError)
            *pError = "no image to write";
        return 0;
    }
    tjhandle h = tjInitCompress();
    if (h == nullptr)
        return fail("cannot start the JPEG encoder");
    unsigned char* pJpeg = nullptr;
    unsigned long ulSize = 0;
    // With pJpeg null the encoder allocates the output buffer, so tjFree releases it on every
    // path; the pitch is four bytes per pixel.
    const int iRc = tjCompress2(
        h, pRGBA, iWidth, iWidth * 4, iHeight, TJPF_RGBA, &pJpeg, &ulSize, TJSAMP_420, iQuality, TJFLAG_ACCURATEDCT);
    // The message is taken before tjDestroy, since it belongs to the handle.
    std::string why = iRc == 0 ? std::string() : std::string(tjGetErrorStr2(h));
    tjDestroy(h);
    if (iRc != 0) {
        tjFree(pJpeg);
        return fail(why);
    }
    // Written whole under a temporary name, so a failure leaves no half file.
    const int bOk = RVReplaceFileWith(pszPath, pJpeg, ulSize);
    // errno is saved before tjFree, which could change it.
    const int iError = errno;
    tjFree(pJpeg);
    return bOk ? 1 : fail(strerror(iError));
}
