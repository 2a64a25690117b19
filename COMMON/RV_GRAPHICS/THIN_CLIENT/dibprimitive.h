// CDIBPrimitive: the template of a shaped control (a button face, a panel):
// one or two shade maps plus the shading parameters, from which the graphic
// store makes images in any colours, alpha and height.
//
// Template bytes (32-bit little-endian integers):
//   0   size A of the main map (0 for none)
//   4   size B of the edge map (0 for none)
//   8   width of the images
//   12  default height of the images
//   16  main map, A bytes of the compressed image format
//   16 + A  edge map, B bytes
//
// Not thread-safe: making an image sets the maps' virtual height, so the
// graphic store makes its images under its lock.
#pragma once

#include <stdint.h>

class CAlphaDIB;
class CRVMSG;
class CShadeDIB;

class CDIBPrimitive
{
public:
    // Shading flags.
    enum {
        SHADE_BLEND_OUTLINE = 0x4,  // outline pixels blend onto the edge layer
        SHADE_BLACK = 0x10,         // the shape in black instead of the two colours
    };
    enum { HEADER_SIZE = 16, MAX_SIDE = 4096 };

    CDIBPrimitive();
    ~CDIBPrimitive();
    CDIBPrimitive(const CDIBPrimitive&) = delete;
    CDIBPrimitive& operator=(const CDIBPrimitive&) = delete;

    // Decodes the template. 0 when its header does not fit the bytes or
    // announces a side outside 1 to 4096, or when a map fails to decode (that
    // map is dropped and loading stops).
    int Load(const unsigned char* pData, int iLength);
    // x and y offsets (short), a colour value (word, unused by the painting),
    // flags (int), shine at the top, at the half height, glow at the bottom,
    // rounded shine rows (words), and one word read and discarded.
    void ReadShadingParams(CRVMSG* pMsg);

    // A new alpha canvas, not premultiplied, of the template's width and the
    // given height (the default height when below 1): the edge layer, then
    // the shape in a gradient from colour 1 to colour 2 (0x00RRGGBB with red
    // and blue swapped, see SwapRGB), then the shine. Transparent without
    // maps. Null when the canvas cannot be made (height above 4096, memory).
    CAlphaDIB* CreateImage(uint32_t uColor1, uint32_t uColor2, int iAlpha, int iHeight);

    // Exchanges bits 0 to 7 with bits 16 to 23.
    static uint32_t SwapRGB(uint32_t uColor);

    int Width() const { return m_iWidth; }
    int DefaultHeight() const { return m_iHeight; }
    const CShadeDIB* MainMap() const { return m_pMain; }
    const CShadeDIB* EdgeMap() const { return m_pEdge; }
    int ID() const { return m_iID; }
    void ID(int iID) { m_iID = iID; }
    int ShadeFlags() const { return m_iFlags; }

private:
    // The map of iSize bytes at pData; null when it does not decode.
    static CShadeDIB* LoadMap(const unsigned char* pData, int iSize);

    int m_iWidth;
    int m_iHeight;
    CShadeDIB* m_pMain;
    CShadeDIB* m_pEdge;
    int m_iOffsetX;
    int m_iOffsetY;
    int m_iColorValue;
    int m_iFlags;
    int m_iShine0;
    int m_iShine1;
    int m_iGlow;
    int m_iRounded;
    int m_iID;
};
