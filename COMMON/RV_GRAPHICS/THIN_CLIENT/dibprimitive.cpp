// CDIBPrimitive: loading a template and making images from it.
#include "dibprimitive.h"

#include "dibdc.h"
#include "rvmsg.h"
#include "rvwire.h"
#include "shadedib.h"
#include "tcf.h"

#include <new>

CDIBPrimitive::CDIBPrimitive()
    : m_iWidth(0),
      m_iHeight(0),
      m_pMain(nullptr),
      m_pEdge(nullptr),
      m_iOffsetX(0),
      m_iOffsetY(0),
      m_iColorValue(0),
      m_iFlags(0),
      m_iShine0(0),
      m_iShine1(0),
      m_iGlow(0),
      m_iRounded(0),
      m_iID(0)
{}

CDIBPrimitive::~CDIBPrimitive()
{
    delete m_pMain;
    delete m_pEdge;
}

// Bits 24 to 31 and 8 to 15 stay where they are: 0x11223344 becomes 0x11443322.
uint32_t CDIBPrimitive::SwapRGB(uint32_t uColor)
{
    return (uColor & 0xFF00FF00u) | (uColor & 0xFF) << 16 | (uColor >> 16 & 0xFF);
}

CShadeDIB* CDIBPrimitive::LoadMap(const unsigned char* pData, int iSize)
{
    const RVT_COMPRESSED_IMAGE image = {pData, (uint32_t)iSize};
    // The size comes from the compressed image itself, and the canvas made below has that size.
    const SIZE size = CTAVOImageFormat::ExtractImageSize(&image);
    if (size.cx < 1 || size.cy < 1)
        return nullptr;
    CShadeDIB* pMap = new (std::nothrow) CShadeDIB(size.cx, size.cy, 0);
    if (pMap && pMap->IsValid() && CTAVOImageFormat::DecompressImage(pMap->Bits(), pMap->DX(), &image))
        return pMap;
    delete pMap;
    return nullptr;
}

int CDIBPrimitive::Load(const unsigned char* pData, int iLength)
{
    if (!pData || iLength < HEADER_SIZE)
        return 0;
    // The map sizes are read as signed 32-bit values and widened, so the sum below cannot
    // overflow, and a size with the top bit set reads as negative and is rejected. With A = 10 and
    // B = 6 the template needs at least 32 bytes.
    const long long A = (int)RVLoad32(pData), B = (int)RVLoad32(pData + 4);
    const int iWidth = (int)RVLoad32(pData + 8), iHeight = (int)RVLoad32(pData + 12);
    if (A < 0 || B < 0 || HEADER_SIZE + A + B > iLength || iWidth < 1 || iWidth > MAX_SIDE || iHeight < 1 ||
        iHeight > MAX_SIDE)
        return 0;
    // The width and height are stored before the maps decode, so they stay even when loading
    // fails.
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    if (A > 0 && !(m_pMain = LoadMap(pData + HEADER_SIZE, (int)A)))
        return 0;
    // The edge map starts right after the main map, at byte 16 + A.
    if (B > 0 && !(m_pEdge = LoadMap(pData + HEADER_SIZE + A, (int)B)))
        return 0;
    return 1;
}

void CDIBPrimitive::ReadShadingParams(CRVMSG* pMsg)
{
    // The controller's order is read here, 20 bytes in all.
    m_iOffsetX = pMsg->GetShort();
    m_iOffsetY = pMsg->GetShort();
    m_iColorValue = pMsg->GetWORD();
    m_iFlags = pMsg->GetInt();
    m_iShine0 = pMsg->GetWORD();
    m_iShine1 = pMsg->GetWORD();
    m_iGlow = pMsg->GetWORD();
    m_iRounded = pMsg->GetWORD();
    pMsg->GetWORD();  // carried by the controller, without meaning here
}

CAlphaDIB* CDIBPrimitive::CreateImage(uint32_t uColor1, uint32_t uColor2, int iAlpha, int iHeight)
{
    // The maps keep their rounded ends at any height.
    const int iVirtual = iHeight < 1 ? 0 : iHeight;
    if (iHeight < 1)
        iHeight = m_iHeight;
    if (iHeight < 1 || iHeight > MAX_SIDE || m_iWidth < 1)
        return nullptr;
    for (CShadeDIB* pMap : {m_pMain, m_pEdge})
        if (pMap)
            pMap->SetVirtualDY(iVirtual);
    CAlphaDIB* pImage = new (std::nothrow) CAlphaDIB(m_iWidth, iHeight, 0, 0, 0, 0);
    if (!pImage || !pImage->IsValid()) {
        delete pImage;
        return nullptr;
    }
    // The canvas is cleared to transparent, so without maps the image stays empty.
    pImage->Fill(0);
    if (m_pEdge) {
        // The edge layer spans the main map's width and virtual height when there is a main map,
        // so the two layers line up.
        const CShadeDIB* pSpan = m_pMain ? m_pMain : m_pEdge;
        m_pEdge->ApplyTo(pImage, m_iOffsetX, m_iOffsetY, 0, 0, pSpan->Width(), pSpan->VirtualDY());
    }
    if (!m_pMain)
        return pImage;
    // With SHADE_BLACK the shape takes colour 0 and both given colours are ignored.
    if (m_iFlags & SHADE_BLACK)
        m_pMain->ApplyToWithColor(pImage, m_iOffsetX, m_iOffsetY, m_iColorValue, 0, m_iFlags, iAlpha);
    else
        m_pMain->ApplyToWithColors(
            pImage, m_iOffsetX, m_iOffsetY, m_iColorValue, SwapRGB(uColor1), SwapRGB(uColor2), m_iFlags, iAlpha);
    // The shine is applied last, over the coloured shape.
    m_pMain->ApplyShineyGradient(pImage, m_iOffsetX, m_iOffsetY, m_iShine0, m_iShine1, m_iGlow, m_iRounded);
    return pImage;
}
