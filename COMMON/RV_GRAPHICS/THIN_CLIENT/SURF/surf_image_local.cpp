// CSurfImageLocal: properties, attributes, the lent picture and the drawing.
#include "surf_image_local.h"

#include <algorithm>

#include "gl_thread.h"
#include "graphicencoder.h"
#include "jpegdecode.h"
#include "h264_decoder.h"
#include "renderobject.h"
#include "rvmsg.h"
#include "shaders.h"
#include "surf_animation.h"

CSurfImageLocal::CSurfImageLocal(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1)
    : CSurfDrawn(pParent, iID, rc0, rc1),
      m_pJPEG(nullptr),
      m_pChunks(nullptr),
      m_iChunkTotal(0),
      m_pRenderObject(nullptr),
      m_pShared(nullptr),
      m_pEncoder(nullptr),
      m_pPrimitiveMsg(nullptr),
      m_iSourceID(0),
      m_bViewParams(0),
      m_byViewParams {},
      m_iEncoding(0),
      m_iRenderMode(0),
      m_iFillLevel(0),
      m_pDrawing(nullptr),
      m_bDrawn(0)
{}

CSurfImageLocal::~CSurfImageLocal()
{
    // Render objects are destroyed on the drawing thread whoever drops the
    // last reference.
    if (m_pRenderObject)
        m_pRenderObject->Release();
    // The lent object was retained when RenderThis borrowed it, so its reference is given back
    // here.
    if (m_pShared)
        m_pShared->Release();
    delete m_pEncoder;  // its buffers go to the GL trash
    delete m_pPrimitiveMsg;
    delete m_pJPEG;
    DropChunks();
    delete m_pDecoder;
}

void CSurfImageLocal::SetSurfaceProps(CRVMSG* pMsg, int)
{
    // The view parameters are present only when the flag byte is non-zero, so the read position
    // depends on that byte.
    const int iSource = pMsg->GetInt();
    m_bViewParams = pMsg->GetBYTE() != 0;
    if (m_bViewParams) {
        for (unsigned char& b : m_byViewParams)
            b = pMsg->GetBYTE();
    }
    // Attribute 0x1000000 is applied on every properties message. This line only sets mode 2 and
    // never resets it to 0.
    if (m_iAttribs & SA_RENDER_MODE_2)
        m_iRenderMode = 2;
    // The same source keeps the object already lent.
    if (iSource == m_iSourceID)
        return;
    // The new source is looked up when the picture is next needed.
    m_iSourceID = iSource;
    // The next draw looks up the new source and borrows its picture.
    ReleaseHeld(&m_pShared);
}

void CSurfImageLocal::SetAttribute(int iKind, int iValue, int iTime)
{
    switch (iKind) {
    case ATTR_FREEZE:
        if (iValue)
            m_iState |= SS_FROZEN;
        else
            m_iState &= ~SS_FROZEN;
        break;
    case ATTR_FILL_LEVEL: {
        // An out-of-range value is clamped first, for example 1500 becomes 1000 and -5 becomes 0.
        const int iLevel = std::clamp(iValue, 0, 1000);
        if (iTime > 0) {
            // The animation starts from the current level. Its steps arrive through
            // ProcessAnimationUpdate.
            Animate(AK_FILL_LEVEL, m_iFillLevel, iLevel, (unsigned int)iTime, 0, ACCEL_TRAPEZOID, 0);
            break;
        }
        // Stopping any running animation keeps a later step from overwriting the level set now.
        StopAnimation(AK_FILL_LEVEL, (ORIENT)ANIMATION_BOTH_ORIENTATIONS);
        m_iFillLevel = iLevel;
        Invalidate();
        break;
    }
    default:
        CSurf::SetAttribute(iKind, iValue, iTime);
        break;
    }
}

void CSurfImageLocal::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    if (pAnimation->Key() == AK_FILL_LEVEL) {
        const int v = pAnimation->Value();
        // Animated values are clamped as well, so an overshooting step still stays within 0 ..
        // 1000.
        m_iFillLevel = std::clamp(v, 0, 1000);
        Invalidate();
    }
    // The base class still sees every step, including those with other keys.
    CSurf::ProcessAnimationUpdate(pAnimation);
}

CRenderObject* CSurfImageLocal::GetRenderObject()
{
    // The lock covers only the read of the pointer. No reference is added, so a caller that keeps
    // the object must Retain it, as RenderThis does.
    CRVHold hold(&m_Lock);
    return m_pRenderObject;
}

int CSurfImageLocal::PreferredDY(ORIENT eOrient, int iWidth)
{
    const CRVRect& own = m_rcPos[OrientIndex(eOrient)];
    // For example, own size 200 x 100 at width 150 gives 100 * 150 / 200 = 75. The product is
    // taken in 64 bits.
    if (own.width > 0 && iWidth < own.width)
        return (int)((long long)own.height * iWidth / own.width);
    return CSurf::PreferredDY(eOrient, iWidth);
}

CRVRect CSurfImageLocal::ContentRect(int w, int h, int iSourceW, int iSourceH) const
{
    CRVRect rc(0, 0, w, h);
    // Without the aspect attribute, or when the source size is unknown, the picture takes the
    // whole surface.
    if (!(m_iAttribs & SA_CONFINE_ASPECT) || iSourceW < 1 || iSourceH < 1)
        return rc;
    rc = rc.ConfineToAspect(iSourceW, iSourceH);
    if (m_iFillLevel <= 0 || rc.width < 1)
        return rc;
    // Scale in thousandths: 1000 at fill 0, width / content width at 1000.
    const long long m = (long long)w * 1000 / rc.width * m_iFillLevel / 1000 + (1000 - m_iFillLevel);
    // Doubling the centre keeps it exact. For example, x 100 and width 200 give cx 400. A new
    // width of 300 then gives x (400 - 300) / 2 = 50, so the picture stays centred.
    const long long cx = rc.x * 2LL + rc.width, cy = rc.y * 2LL + rc.height;  // centre, doubled
    const long long nw = rc.width * m / 1000, nh = rc.height * m / 1000;
    return CRVRect((int)((cx - nw) / 2), (int)((cy - nh) / 2), (int)nw, (int)nh);
}

int CSurfImageLocal::Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    if (!(m_iAttribs & SA_SETS_PANEL_ALPHA))
        return CSurf::Render(iAlpha, pClip, pMatrix, pConfig);
    // The global panel alpha is restored afterwards, so surfaces outside this subtree are
    // unaffected. For example, iAlpha 255 with m_iAlpha 128 gives 128.
    const int iSaved = CShaderPanel::g_iPanelAlpha;
    CShaderPanel::g_iPanelAlpha = iAlpha * m_iAlpha / 255;
    const int bDrawn = CSurf::Render(iAlpha, pClip, pMatrix, pConfig);
    CShaderPanel::g_iPanelAlpha = iSaved;
    return bDrawn;
}

int CSurfImageLocal::DrawObject(
    CRenderObject* pObject, int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const CRVRect pos = Position(pConfig);
    const SIZE source = pObject->SourceSize();
    const CRVRect rc = ContentRect(pos.width, pos.height, source.cx, source.cy);
    // An empty content rectangle draws nothing and returns 0.
    if (rc.width < 1 || rc.height < 1)
        return 0;
    m_rcDrawn = rc;
    // DrawShape has no parameters for these, so the object and its result pass through members for
    // the length of DrawWithReflection.
    m_pDrawing = pObject;
    m_bDrawn = 0;
    DrawWithReflection(iAlpha, pClip, pMatrix, pConfig);
    m_pDrawing = nullptr;
    return m_bDrawn;
}

void CSurfImageLocal::DrawShape(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix, int iAlpha, int bReflection)
{
    RVT_RENDER_PARAMS params;
    // A negative alpha becomes 0 before the unsigned cast.
    params.uAlpha = (unsigned int)(iAlpha < 0 ? 0 : iAlpha);
    params.uMode = (unsigned int)m_iRenderMode;
    // Pictures are shown upright in either screen orientation.
    const int bDrawn = m_pDrawing->Render(m_rcDrawn, 0, pConfig, pMatrix, &params);
    // Only the direct drawing decides the result. The reflection pass does not.
    if (!bReflection)
        m_bDrawn = bDrawn;
}

int CSurfImageLocal::RenderThis(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // Uploads and draws belong to the drawing thread.
    if (!g_bRenderGL || !GLIsDrawingThread() || iAlpha <= 0)
        return 0;
    // The lock is held for the whole draw, so an update cannot swap or release a render object in
    // the middle of it.
    CRVHold hold(&m_Lock);
    // A vector drawing takes precedence over the own picture.
    int bDrawn = RenderPrimitives(iAlpha, pMatrix, pConfig);
    if (!bDrawn && m_pRenderObject) {
        // Any picture handed over by an update is uploaded before the object is drawn.
        m_pRenderObject->UpdateGL();
        bDrawn = DrawObject(m_pRenderObject, iAlpha, pClip, pMatrix, pConfig);
    }
    if (bDrawn) {
        // A picture of its own: the lent one is not needed any more.
        if (m_pShared) {
            m_pShared->Release();
            m_pShared = nullptr;
        }
    } else {
        // A lookup happens only while nothing is lent. The surface never borrows from itself.
        if (!m_pShared && m_iSourceID != 0) {
            CSurf* pSource = Root()->FindSurface(m_iSourceID);
            CRenderObject* pObject = (pSource && pSource != this) ? pSource->GetRenderObject() : nullptr;
            if (pObject) {
                // The reference is taken because GetRenderObject adds none.
                pObject->Retain();
                m_pShared = pObject;
            }
        }
        if (m_pShared) {
            m_pShared->UpdateGL();
            bDrawn = DrawObject(m_pShared, iAlpha, pClip, pMatrix, pConfig);
        }
    }
    return bDrawn;
}

int CSurfImageLocal::RenderPrimitives(int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // The pending copy is read once, on the drawing thread, and then freed. The encoder is kept
    // and drawn again on later draws.
    if (m_pPrimitiveMsg) {
        if (!m_pEncoder)
            m_pEncoder = new CGraphicEncoder;
        m_pEncoder->Read(m_pPrimitiveMsg);
        delete m_pPrimitiveMsg;
        m_pPrimitiveMsg = nullptr;
    }
    // A kept encoder is drawn only while the last update shown was a vector drawing.
    if (!m_pEncoder || m_iEncoding != IMAGE_PRIMITIVE)
        return 0;
    m_pEncoder->Render(iAlpha, pMatrix, pConfig);
    return 1;
}
