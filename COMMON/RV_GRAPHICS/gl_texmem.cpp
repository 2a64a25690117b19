/*
 * Counts, under one lock, the bytes each texture name's storage holds and their total, and passes
 * every change on to the shared pixel budget. GLTexAllocate assigns bytes before it allocates, the
 * GL trash reports names after deleting them, and a lost context drops them all at once without GL
 * calls.
 */
#include "gl_texmem.h"

#include "rvalloc.h"
#include "rvcritical.h"

#include <GL/gl.h>

#include <unordered_map>

namespace {

struct TEX_MEM
{
    CRVCritical lock;
    std::unordered_map<unsigned int, int64_t> bytes;  // by texture name
    int64_t llTotal = 0;
};

// Never destroyed: textures released during process exit may still report.
TEX_MEM& Mem()
{
    static TEX_MEM* pMem = new TEX_MEM;
    return *pMem;
}

}  // namespace

int64_t GLTexBytes(int iInternalFormat, int iWidth, int iHeight)
{
    if (iWidth < 1 || iHeight < 1)
        return 0;
    const int iTexel = (iInternalFormat == GL_ALPHA || iInternalFormat == GL_LUMINANCE) ? 1 : 4;
    return (int64_t)iWidth * iHeight * iTexel;
}

int GLTexMemAssign(unsigned int uTexture, int64_t llBytes)
{
    TEX_MEM& m = Mem();
    CRVHold hold(&m.lock);
    auto it = m.bytes.find(uTexture);
    // Only the difference moves: a name holding 65536 bytes that is to hold 262144 reserves
    // 196608, and a refusal returns 0 with the map and the total unchanged.
    const int64_t llBefore = it == m.bytes.end() ? 0 : it->second;
    if (llBytes > llBefore && !RVReservePixelBytes(llBytes - llBefore))
        return 0;
    if (llBytes < llBefore)
        RVReleasePixelBytes(llBefore - llBytes);
    m.llTotal += llBytes - llBefore;
    // Zero bytes remove the entry, so the map holds only names with storage.
    if (llBytes > 0)
        m.bytes[uTexture] = llBytes;
    else if (it != m.bytes.end())
        m.bytes.erase(it);
    return 1;
}

void GLTexMemDeleted(const unsigned int* pTextures, int n)
{
    TEX_MEM& m = Mem();
    CRVHold hold(&m.lock);
    for (int i = 0; i < n; i++) {
        auto it = m.bytes.find(pTextures[i]);
        if (it == m.bytes.end())
            continue;
        RVReleasePixelBytes(it->second);
        m.llTotal -= it->second;
        m.bytes.erase(it);
    }
}

void GLTexMemForget()
{
    TEX_MEM& m = Mem();
    CRVHold hold(&m.lock);
    RVReleasePixelBytes(m.llTotal);
    m.llTotal = 0;
    m.bytes.clear();
}

int64_t GLTexMemBytes()
{
    TEX_MEM& m = Mem();
    CRVHold hold(&m.lock);
    return m.llTotal;
}
