// CSurfImageLocal: an image whose content the controller sends to this
// surface alone (kind 3): pictures, snapshots, frames.
//
// Updates (message 20125, UpdateImageData) carry a length and the image
// bytes; the low 16 bits of the flags give the encoding: GIF (1), JPEG (2,
// and 8 drawn in render mode 2) and PNG (5) become a picture in an RGB render
// object; 100 drops the picture. With flag 0x80000 the bytes are a
// resource-cache key and the image comes from the cache; with 0x100000 a key
// follows the image and its bytes are kept in the cache. A vector drawing
// (encoding 7) is kept as a copy of the rest of the message and read into a
// graphic encoder on the next draw, which then draws it in place of a
// picture. H.264 (9) is not built yet: such updates are read no further,
// logged once, and leave the picture as it was.
//
// Large JPEG pictures come in chunks (message 20140, UpdateImageDataSub),
// gathered in a buffer of the announced total and decoded when the chunk
// reaching the total arrives; media sources hand whole JPEG frames to
// ProcessData. A picture that does not decode leaves the previous one.
//
// The picture is decoded outside the tree lock and handed to the render
// object, which uploads it on the drawing thread. A surface without a
// picture of its own draws the one another surface lends (the source ID of
// its properties).
//
// Locks: the surface's own lock guards the render object pointers; it is
// taken under the tree lock when drawing and alone when updating. The JPEG
// decoder has a lock of its own, as updates and media frames come from
// different threads; the chunk buffer belongs to the message thread.
#pragma once

#include "rvcritical.h"
#include "surf_drawn.h"

class CGraphicEncoder;
class CJPEGDecoder;
class CRGBBuf;
class CRVDibDC;
class CH264Decoder;

class CSurfImageLocal : public CSurfDrawn
{
public:
    // Attribute bits.
    enum {
        SA_CONFINE_ASPECT = 0x20000,
        SA_REPORTS_FRAMES = 0x100000,  // each media frame shown is reported (20211)
        SA_RENDER_MODE_2 = 0x1000000,
        SA_SETS_PANEL_ALPHA = 0x8000000,  // the subtree's panels fade with this surface
    };
    // SetAttribute kinds.
    enum { ATTR_FILL_LEVEL = 0x40000, ATTR_FREEZE = 0x200000 };
    // State bit: the picture is frozen.
    enum { SS_FROZEN = 0x8000 };
    // Animation key of the fill level (0 .. 1000).
    enum { AK_FILL_LEVEL = 27 };
    enum { VIEW_PARAMS = 6 };
    // The largest JPEG picture taken in chunks: far above any camera frame.
    enum { MAX_CHUNKED_BYTES = 8 << 20 };

    CSurfImageLocal(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1);
    // Releases its own and the lent render object.
    ~CSurfImageLocal() override;

    // Int source surface ID (0: none), byte extra flag; when the flag is
    // non-zero, four bytes and two bytes of view parameters.
    void SetSurfaceProps(CRVMSG* pMsg, int iVariant) override;
    // Kind 0x200000 freezes (non-zero) or unfreezes the picture; 0x40000
    // animates the fill level over the time; others as every surface.
    void SetAttribute(int iKind, int iValue, int iTime) override;
    void ProcessAnimationUpdate(CSurfAnimation* pAnimation) override;
    // The read position is at the update's length.
    void UpdateImageData(int iFlags, CRVMSG* pMsg) override;
    // Int offset, int chunk length, int total, then the chunk.
    void UpdateImageDataSub(CRVMSG* pMsg) override;
    // A whole JPEG frame from a media source (any thread): shown unless the
    // picture is frozen; 1 when shown.
    virtual int ProcessData(const unsigned char* pData, int iLength);
    // The own picture (no reference added), or null.
    CRenderObject* GetRenderObject() override;
    // With attribute 0x8000000 the subtree's panels fade with this surface.
    int Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    int RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig) override;
    // Narrower than its own width, the height shrinks in proportion.
    int PreferredDY(ORIENT eOrient, int iWidth) override;

    int SourceID() const { return m_iSourceID; }
    int HasViewParams() const { return m_bViewParams; }
    int ViewParam(int i) const { return (i >= 0 && i < VIEW_PARAMS) ? m_byViewParams[i] : 0; }
    int RenderMode() const { return m_iRenderMode; }
    int Encoding() const { return m_iEncoding; }
    int FillLevel() const { return m_iFillLevel; }
    CRenderObject* SharedObject() const { return m_pShared; }
    // The vector drawing read at the last draw, or null.
    CGraphicEncoder* Encoder() const { return m_pEncoder; }
    // Where the picture was last drawn, relative to the surface.
    CRVRect DrawnRect() const { return m_rcDrawn; }
    // The rectangle the picture takes in a w x h surface, for a picture of
    // iSourceW x iSourceH: all of it, or with attribute 0x20000 the largest
    // rectangle of the picture's aspect centred in it, widened about its
    // centre by the fill level (0 fits, 1000 fills the width).
    CRVRect ContentRect(int w, int h, int iSourceW, int iSourceH) const;

protected:
    // Bytes of one update in an encoding this build decodes: into the render
    // object; 0 when nothing could be shown.
    int UpdateImageDataPNG(const unsigned char* pData, int iLength);
    int UpdateImageDataGIF(const unsigned char* pData, int iLength);
    int UpdateImageDataJPEG(const unsigned char* pData, int iLength, int iEncoding);
    // A decoded picture (one of the two) into the RGB render object, which
    // takes it; a render object of another encoding is replaced. The render
    // mode changes with it unless negative. 0 when there is no picture.
    int ShowPicture(int iEncoding, CRVDibDC* pDib, CRGBBuf* pBuf, int iRenderMode = -1);
    // The bytes of a GIF, JPEG or PNG update by encoding; 0 when nothing
    // could be shown.
    int DecodeByEncoding(int iEncoding, const unsigned char* pData, int iLength);
    // Frees the chunk buffer.
    void DropChunks();
    // Encoding 9: one access unit into the decoder, its picture into a YUV
    // render object.
    int UpdateImageDataH264(const unsigned char* pData, int iLength);
    // Drops the own render object.
    void ReleaseRenderObject() { ReleaseHeld(&m_pRenderObject); }
    // Encoding 7: the rest of the message is kept for the next draw.
    void UpdateImageDataPrimitive(CRVMSG* pMsg);
    // Any other encoding: the vector drawing and its pending copy go.
    void DropPrimitives();
    // Drawing thread, under the lock: a pending copy read into a new encoder,
    // which then draws. 1 when something was drawn.
    int RenderPrimitives(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    // Under the lock: the render object for a picture of iEncoding, made by
    // pMake when there is none or the one there held another encoding; that
    // one is handed back in *ppOld, for release once the lock is let go.
    CRenderObject* ObjectForEncoding(int iEncoding, CRenderObject* (*pMake)(), CRenderObject** ppOld);
    // Clears *ppObject under the lock and releases what it held outside it.
    // Off the drawing thread the last release goes through the garbage.
    void ReleaseHeld(CRenderObject** ppObject);
    // Draws pObject into the content rectangle, once more reflected below a
    // mirror; 1 when drawn.
    int DrawObject(CRenderObject* pObject, int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig);
    void DrawShape(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int bReflection) override;

    CRVCritical m_Lock;
    CRVCritical m_DecodeLock;  // the JPEG decoder
    CJPEGDecoder* m_pJPEG;     // made on first use
    unsigned char* m_pChunks;  // a chunked JPEG being gathered (message thread)
    int m_iChunkTotal;
    CRenderObject* m_pRenderObject;      // own content
    CRenderObject* m_pShared;            // lent by the source surface, retained
    CGraphicEncoder* m_pEncoder;         // the vector drawing, made on the drawing thread
    CRVMSG* m_pPrimitiveMsg;             // a vector drawing waiting to be read
    CH264Decoder* m_pDecoder = nullptr;  // for H.264 updates, made by the first
    int m_iSourceID;
    int m_bViewParams;
    unsigned char m_byViewParams[VIEW_PARAMS];
    int m_iEncoding;    // of the last update shown
    int m_iRenderMode;  // 0, or 2
    int m_iFillLevel;   // 0 .. 1000
    CRVRect m_rcDrawn;
    // What DrawShape draws during DrawObject, and whether it drew.
    CRenderObject* m_pDrawing;
    int m_bDrawn;
};
