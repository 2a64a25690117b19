/*
 * A drawing context without pixels: it keeps the origin, colour, font, a stack of pushed clips and
 * an optional global clip, and its drawing methods are empty hooks for canvases to override. The
 * list and whole-source blit overloads forward to the general virtual blit. PushClip and PopClip
 * must pair; when memory runs out a counter of lost pushes stands in for stack entries, so each
 * PopClip still undoes the matching push in order.
 */
#include "rvdc.h"

#include "dibdc.h"
#include "rvrectmath.h"

#include <new>

CRVDC::CRVDC() : m_uColor(0), m_ptOrigin {0, 0}, m_iFont(0), m_iAttribs(0), m_iLostClips(0), m_bGlobalClip(0) {}

CRVDC::~CRVDC()
{
    // Entries are owned CRVRect pointers or null markers; deleting a null marker does nothing.
    while (!m_ClipStack.IsEmpty())
        delete static_cast<CRVRect*>(m_ClipStack.RemoveHead());
}

POINT CRVDC::GetOrigin() { return m_ptOrigin; }

// The base has no parent context, so the global origin is the stored one.
POINT CRVDC::GetOriginAbs() { return m_ptOrigin; }

void CRVDC::SetOrigin(int x, int y) { m_ptOrigin = POINT {x, y}; }

void CRVDC::FillRect(uint32_t, int, int, int, int) {}

void CRVDC::FillRoundRect(uint32_t, int, int, int, int, int, int) {}

void CRVDC::DrawLine(uint32_t, int, int, int, int, int) {}

void CRVDC::BltFromDibDC(int, int, CRVDibDC*, int, int, int, int, int) {}

void CRVDC::BltFromDibDC(CRVDibDC* pSource, int x, int y)
{
    if (pSource)
        BltFromDibDC(x, y, pSource, 0, 0, pSource->Width(), pSource->DY(), 0);
}

void CRVDC::BltFromDibDC(CRVDibDC* pSource, int x, int y, const CRectList* pList)
{
    if (!pSource || !pList)
        return;
    for (int i = 0; i < pList->Count(); i++) {
        CRVRect r = pList->RectAtIndex(i);
        // The sums are formed in 64 bits and clamped, so a destination such as INT_MAX plus an
        // offset cannot wrap to a negative coordinate.
        BltFromDibDC(rvrect::Clamp32(static_cast<long long>(x) + r.x), rvrect::Clamp32(static_cast<long long>(y) + r.y),
            pSource, r.x, r.y, r.width, r.height, 0);
    }
}

int CRVDC::TestClip(const CRVRect& rect)
{
    if (!m_bGlobalClip)
        return 1;
    POINT abs = GetOriginAbs();
    CRVRect r(rect);
    // The rect moves into global coordinates before the test, since the global clip is kept in
    // them.
    r.Translate(abs.x, abs.y);
    return r.IntersectsWith(m_GlobalClip);
}

int CRVDC::PushClip(const CRVRect* pRect)
{
    // Once a push is lost, later pushes are only counted, so the pops that follow consume the
    // counter before touching the stack.
    if (m_iLostClips) {
        m_iLostClips++;
        return 0;
    }
    CRVRect* pEntry = nullptr;
    if (pRect) {
        pEntry = new (std::nothrow) CRVRect(*pRect);
        if (!pEntry) {
            m_iLostClips++;
            return 0;
        }
        // Stored in canvas coordinates: (10, 10, 5, 5) pushed at origin (100, 50) is kept as (110,
        // 60, 5, 5).
        pEntry->Translate(m_ptOrigin.x, m_ptOrigin.y);
    }
    // A null pEntry is pushed as well, as a marker that adds no clip.
    if (!m_ClipStack.AddHead(pEntry)) {
        delete pEntry;
        m_iLostClips++;
        return 0;
    }
    return 1;
}

void CRVDC::PopClip()
{
    if (m_iLostClips) {
        m_iLostClips--;
        return;
    }
    // Pops a marker as well; only real rectangles need freeing.
    delete static_cast<CRVRect*>(m_ClipStack.RemoveHead());
}

const CRVRect* CRVDC::TopClip() const { return static_cast<const CRVRect*>(m_ClipStack.GetHead()); }

void CRVDC::SetGlobalClip(const CRVRect* pRect)
{
    m_bGlobalClip = pRect != nullptr;
    // Cleared to an empty rect so GlobalClip and TestClip never see a stale value.
    m_GlobalClip = pRect ? *pRect : CRVRect();
}

uint32_t CRVDC::BlendPCT(uint32_t a, uint32_t b, int iPercent)
{
    uint32_t p = iPercent < 0 ? 0 : (iPercent > 100 ? 100 : static_cast<uint32_t>(iPercent));
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t ca = (a >> shift) & 0xFF;
        uint32_t cb = (b >> shift) & 0xFF;
        // For example ca 200, cb 100 and 30 percent give (200 x 70 + 100 x 30) / 100 = 170; the
        // loop stops before shift 24, leaving alpha 0.
        out |= ((ca * (100 - p) + cb * p) / 100) << shift;
    }
    return out;
}
