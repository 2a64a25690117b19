// CGraphicEncoder: a vector drawing the controller sends to an image surface
// (update encoding 7): filled rectangles, gradient rectangles and polylines,
// drawn straight with the GL programs.
//
// Message body, after the update's own fields:
//   short, short   ignored
//   int            primitive count
//   per primitive  short type, then by type:
//     1  colour, int alpha, int n, n short rectangles          filled rectangles
//     2  colour 1, colour 2, int n, n short rectangles         vertical gradients
//     3  colour, byte (ignored), int n, n points (short x, y)  polyline
//     4  colour 1, colour 2, border colour, int n, rectangles  gradients in a border
//     5  colour 1, colour 2, word (ignored), int n, rectangles gradients
//     6  as 5 with an outline colour after colour 2            outlined gradients
// Colours are three bytes (red, green, blue); a short rectangle is x, y,
// width, height. A type outside 1 to 6 carries nothing further. The reader
// cannot skip what it does not know, so reading stops at the first entry
// that does not fit the message (logged); what was read before stays.
//
// Geometry is computed when read; the buffers are uploaded on the first draw
// (drawing thread) and handed to the GL trash when the primitive goes.
#pragma once

#include <stdint.h>

#include <vector>

class CGLBuffer;
class CRVMSG;
struct RVT_MATRIX_CONFIG;

// One vertex buffer: the bytes wait in memory until the first draw uploads
// them.
class CPrimitiveBuffer
{
public:
    CPrimitiveBuffer() = default;
    ~CPrimitiveBuffer();
    CPrimitiveBuffer(const CPrimitiveBuffer&) = delete;
    CPrimitiveBuffer& operator=(const CPrimitiveBuffer&) = delete;

    std::vector<unsigned char>& Bytes() { return m_Bytes; }
    // The GL name, uploading first when needed; -1 without bytes or GL.
    int ID();
    // Vertices of iStride bytes held (before or after the upload).
    int Count(int iStride) const { return iStride > 0 ? m_iBytes / iStride : 0; }
    void Seal() { m_iBytes = (int)m_Bytes.size(); }
    // The context and the buffer with it are gone; the bytes too, once
    // uploaded: the owner builds the buffer again.
    void OnGLContextLost();

private:
    std::vector<unsigned char> m_Bytes;
    int m_iBytes = 0;
    CGLBuffer* m_pBuffer = nullptr;
};

class CGraphicPrimitive
{
public:
    enum { POSITION_STRIDE = 12, COLORED_STRIDE = 16 };
    // GL modes.
    enum { MODE_LINES = 1, MODE_LINE_STRIP = 3, MODE_TRIANGLES = 4 };

    CGraphicPrimitive() = default;
    virtual ~CGraphicPrimitive() = default;
    CGraphicPrimitive(const CGraphicPrimitive&) = delete;
    CGraphicPrimitive& operator=(const CGraphicPrimitive&) = delete;
    // Nothing in the base.
    virtual void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    virtual int Type() const { return 0; }

    CGraphicPrimitive* m_pNext = nullptr;
};

class CFillRectPrimitive : public CGraphicPrimitive
{
public:
    CFillRectPrimitive(uint32_t uColor, int iAlpha, const std::vector<int>& rects);
    void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int Type() const override { return 1; }
    CPrimitiveBuffer m_Buffer;
    uint32_t m_uColor;
    int m_iAlpha;
    int m_iRects;
};

class CGradientPrimitive : public CGraphicPrimitive
{
public:
    // Type 2, or 4 with a border in uBorder.
    CGradientPrimitive(int iType, uint32_t uColor1, uint32_t uColor2, uint32_t uBorder, const std::vector<int>& rects);
    void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int Type() const override { return m_iType; }
    CPrimitiveBuffer m_Buffer;
    int m_iType;
    int m_iRects;
};

class CGradientPrimitiveFixDY : public CGraphicPrimitive
{
public:
    // Type 5, or 6 with an outline in uOutline.
    CGradientPrimitiveFixDY(
        int iType, uint32_t uColor1, uint32_t uColor2, uint32_t uOutline, const std::vector<int>& rects);
    void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int Type() const override { return m_iType; }
    CPrimitiveBuffer m_Outline;
    CPrimitiveBuffer m_Fill;
    int m_iType;
    int m_iRects;
    uint32_t m_uOutline;
};

class CPLinePrimitive : public CGraphicPrimitive
{
public:
    CPLinePrimitive(uint32_t uColor, const std::vector<int>& points);
    void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int Type() const override { return 3; }
    CPrimitiveBuffer m_Buffer;
    uint32_t m_uColor;
    int m_iPoints;
};

class CGraphicEncoder
{
public:
    // Entries past this many, and rectangles or points past MAX_ITEMS in one
    // entry, are more than any message can hold.
    enum { MAX_PRIMITIVES = 100000, MAX_ITEMS = 1 << 20 };

    CGraphicEncoder();
    ~CGraphicEncoder();
    CGraphicEncoder(const CGraphicEncoder&) = delete;
    CGraphicEncoder& operator=(const CGraphicEncoder&) = delete;

    // Replaces the list by the primitives of the message (read from its
    // read position). 1 when every announced primitive was read.
    int Read(CRVMSG* pMsg);
    // Draws every primitive in order, moved by the configuration's offset.
    void Render(int iAlpha, const float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    void RemoveAll();

    CGraphicPrimitive* First() const { return m_pFirst; }
    int Count() const;

private:
    void Append(CGraphicPrimitive* pPrim);

    CGraphicPrimitive* m_pFirst;
    CGraphicPrimitive* m_pLast;
    float m_fMatrix[16];
};
