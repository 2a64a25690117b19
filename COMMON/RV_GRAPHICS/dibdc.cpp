// CRVDibDC: construction, origin, the clip chain and the update list.
#include "dibdc.h"

#include "rvalloc.h"
#include "rvdebug.h"
#include "rvrectmath.h"

#include <new>

using rvrect::Clamp32;

// Memory type 1 sets ATTR_MEMORY_TYPE1, type 2 clears ATTR_MEMORY_MARK, and any other type leaves
// the attributes as given; the guard bit among them decides the extra row and column.
CRVDibDC::CRVDibDC(int iWidth, int iHeight, int x, int y, int iMemoryType, int iAttribs)
    : m_iX(x), m_iY(y), m_pUpdateList(nullptr)
{
    uint32_t uAttribs = static_cast<uint32_t>(iAttribs);
    if (iMemoryType == 1)
        uAttribs |= ATTR_MEMORY_TYPE1;
    else if (iMemoryType == 2)
        uAttribs &= ~static_cast<uint32_t>(ATTR_MEMORY_MARK);
    Init(iWidth, iHeight, static_cast<int>(uAttribs), (uAttribs & ATTR_GUARD) != 0);
    // Built after Init so it uses the width and DY that Init settled; after a failed allocation
    // both are 0.
    CRVRect clip(x, y, m_iWidth, m_iDY);
    SetGlobalClip(&clip);
}

CRVDibDC::CRVDibDC(int iWidth, int iHeight) : m_iX(0), m_iY(0), m_pUpdateList(nullptr) { Init(iWidth, iHeight, 0, 0); }

void CRVDibDC::Init(int iWidth, int iHeight, int iAttribs, int bGuard)
{
    m_iAttribs = iAttribs;
    // A negative size is a caller's error; it makes an empty canvas.
    RV_ASSERT(iWidth >= 0 && iHeight >= 0);
    long long w = iWidth < 0 ? 0 : iWidth;
    long long h = iHeight < 0 ? 0 : iHeight;
    // Sizes are widened to 64 bits before rounding, so a width near the int limit cannot overflow
    // before RVAllocPixels judges it. Example: width 12 with a guard gives (12 + 1 + 3) / 4 * 4 =
    // 16; without one it stays 12.
    long long dx = ((w + (bGuard ? 1 : 0) + 3) / 4) * 4;
    long long dy = h + (bGuard ? 1 : 0);
    // A 0 x 0 request still asks for a one-pixel block rather than none.
    if (dx < 1)
        dx = 1;
    if (dy < 1)
        dy = 1;
    m_pBits = RVAllocPixels(dx, dy);
    if (!m_pBits) {
        // Zeroing every size makes IsValid 0 and turns the logical bounds into an empty rectangle.
        m_iWidth = m_iHeight = m_iDX = m_iDY = 0;
        return;
    }
    m_iWidth = static_cast<int>(w);
    m_iHeight = static_cast<int>(h);
    m_iDX = static_cast<int>(dx);
    m_iDY = static_cast<int>(dy);
}

CRVDibDC::~CRVDibDC()
{
    RVFreePixels(m_pBits);
    delete m_pUpdateList;
}

void CRVDibDC::Attribs(int iAttribs)
{
    // The caller's copy of the type-1 mark is ignored; the current value is carried over.
    uint32_t keep = static_cast<uint32_t>(m_iAttribs) & ATTR_MEMORY_TYPE1;
    m_iAttribs = static_cast<int>((static_cast<uint32_t>(iAttribs) & ~static_cast<uint32_t>(ATTR_MEMORY_TYPE1)) | keep);
}

CRVDibDC* CRVDibDC::CreateCanvas(int iWidth, int iHeight, int iAttribs) const
{
    // An invalid canvas is deleted here, so the copy operations receive either null or a usable
    // canvas.
    CRVDibDC* p = new (std::nothrow) CRVDibDC(iWidth, iHeight, 0, 0, 0, iAttribs);
    if (p && !p->IsValid()) {
        delete p;
        p = nullptr;
    }
    return p;
}

// ---- origin ----

POINT CRVDibDC::GetOriginAbs()
{
    // The stored origin is relative to the canvas's position, so the absolute origin adds that
    // position back, clamped to the int range.
    return POINT {
        Clamp32(static_cast<long long>(m_ptOrigin.x) + m_iX), Clamp32(static_cast<long long>(m_ptOrigin.y) + m_iY)};
}

void CRVDibDC::SetOrigin(int x, int y)
{
    m_ptOrigin = POINT {Clamp32(static_cast<long long>(x) - m_iX), Clamp32(static_cast<long long>(y) - m_iY)};
}

// ---- clips ----

CRVRect CRVDibDC::LocalClipRect()
{
    // The global clip is in global coordinates and is shifted to canvas pixels; the top clip is
    // used as it stands.
    CRVRect bounds(0, 0, m_iWidth, m_iDY);
    const CRVRect* pGlobal = GlobalClip();
    CRVRect global;
    if (pGlobal) {
        // In 64 bits: a position of INT_MIN has no int negation.
        global = *pGlobal;
        global.x = Clamp32(static_cast<long long>(pGlobal->x) - m_iX);
        global.y = Clamp32(static_cast<long long>(pGlobal->y) - m_iY);
    }
    if (const CRVRect* pTop = TopClip()) {
        CRVRect active = *pTop;
        if (pGlobal)
            active = active.IntersectWith(global);
        return bounds.IntersectWith(active);
    }
    return pGlobal ? bounds.IntersectWith(global) : bounds;
}

CRVRect CRVDibDC::ClipToCanvas(long long x, long long y, long long dx, long long dy)
{
    CRVRect clip = LocalClipRect();
    // Example: origin x 10, x -15, dx 20 and clip x 0 give x0 -5, cut to 0, and x1 5, a width of
    // 5.
    long long x0 = x + m_ptOrigin.x;
    long long y0 = y + m_ptOrigin.y;
    long long x1 = x0 + dx;
    long long y1 = y0 + dy;
    if (x0 < clip.x)
        x0 = clip.x;
    if (y0 < clip.y)
        y0 = clip.y;
    if (x1 > static_cast<long long>(clip.x) + clip.width)
        x1 = static_cast<long long>(clip.x) + clip.width;
    if (y1 > static_cast<long long>(clip.y) + clip.height)
        y1 = static_cast<long long>(clip.y) + clip.height;
    if (x1 <= x0 || y1 <= y0)
        return CRVRect();
    return CRVRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

// ---- update list ----

void CRVDibDC::AddUpdateRect(const CRVRect& rect)
{
    // The list is made on first use; if that allocation fails, the rectangle is dropped.
    if (!m_pUpdateList) {
        m_pUpdateList = new (std::nothrow) CRectList;
        if (!m_pUpdateList)
            return;
    }
    m_pUpdateList->AddRectDirectRef(rect);
}
