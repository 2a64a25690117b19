// A GIF decoded by giflib (DGifSlurp), the reference our decoder's pixels are
// held against, turned into canvas pixels by the viewer's rules: the last
// image only, its own colour table or the global one (a grey ramp when the
// file has neither), black for an index past the table, and with
// transparency the transparent index as 0 and every other colour opaque.
#pragma once

#include <gif_lib.h>
#include <string.h>

#include <stdint.h>
#include <vector>

struct GIF_REFERENCE
{
    int iWidth = 0, iHeight = 0;   // of the last image
    int iTransparent = -1;         // from its graphic control block
    bool bControl = false;         // it has one
    uint32_t palette[256] = {};    // the image's table, then black
    std::vector<uint8_t> indexes;  // iWidth x iHeight
    // The canvas colour of index i by the viewer's rules.
    uint32_t Colour(int i, bool bTransparency) const
    {
        if (!bTransparency)
            return palette[i];
        return i == iTransparent ? 0 : palette[i] | 0xFF000000u;
    }
};

struct GIF_MEMORY
{
    const uint8_t* p;
    int n, pos;
};

inline int GifMemoryRead(GifFileType* gif, GifByteType* pOut, int iWanted)
{
    auto* m = static_cast<GIF_MEMORY*>(gif->UserData);
    const int iTake = iWanted < m->n - m->pos ? iWanted : m->n - m->pos;
    if (iTake > 0)
        memcpy(pOut, m->p + m->pos, (size_t)iTake);
    m->pos += iTake > 0 ? iTake : 0;
    return iTake > 0 ? iTake : 0;
}

// False when giflib refuses the file or it holds no image. iImage picks
// another image than the last (0 the first).
inline bool GiflibDecode(const uint8_t* p, int n, GIF_REFERENCE* pOut, int iImage = -1)
{
    GIF_MEMORY mem = {p, n, 0};
    int iError = 0;
    GifFileType* gif = DGifOpen(&mem, GifMemoryRead, &iError);
    if (!gif)
        return false;
    bool bOk = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && iImage < gif->ImageCount;
    if (bOk) {
        const SavedImage& im = gif->SavedImages[iImage < 0 ? gif->ImageCount - 1 : iImage];
        pOut->iWidth = im.ImageDesc.Width;
        pOut->iHeight = im.ImageDesc.Height;
        const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        memset(pOut->palette, 0, sizeof(pOut->palette));
        if (map) {
            for (int i = 0; i < map->ColorCount && i < 256; i++)
                pOut->palette[i] = map->Colors[i].Red | map->Colors[i].Green << 8 | (uint32_t)map->Colors[i].Blue << 16;
        } else {
            // No table at all: a grey ramp as long as the screen's size bits say.
            const int iCount = 2 << (p[10] & 7);
            for (int i = 0; i < iCount; i++)
                pOut->palette[i] = (uint32_t)i * 0x010101u;
        }
        pOut->iTransparent = -1;
        pOut->bControl = false;
        for (int e = 0; e < im.ExtensionBlockCount; e++) {
            const ExtensionBlock& b = im.ExtensionBlocks[e];
            if (b.Function == GRAPHICS_EXT_FUNC_CODE && b.ByteCount >= 4) {
                pOut->iTransparent = (b.Bytes[0] & 1) ? b.Bytes[3] : -1;
                pOut->bControl = true;
            }
        }
        pOut->indexes.assign(im.RasterBits, im.RasterBits + (size_t)pOut->iWidth * pOut->iHeight);
    }
    DGifCloseFile(gif, &iError);
    return bOk;
}
