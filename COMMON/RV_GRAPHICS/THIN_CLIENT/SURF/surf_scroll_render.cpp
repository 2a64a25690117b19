// CSurfScroll: drawing. Only children that meet the view are drawn, so a
// frame costs the same however many rows lie off screen; pinned headers are
// drawn last, stuck at the top while their section scrolls on; the bars go
// over everything.
#include "surf_scroll.h"

#include <GL/gl.h>

#include <algorithm>

#include "DIBDC32.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "gl_vbo.h"
#include "rvrectmath.h"
#include "shaders.h"
#include "text_atlas.h"

// Stacks every direct child at x 0 under the ones before it, at the height PreferredDY gives for
// the view's width; a child keeps its width only when that height equals its current one. Negative
// heights add nothing, so the bottoms never decrease, as RenderChildren's binary search needs.
// Example: heights 30, 50, 40 give bottoms 30, 80, 120 and content height 120.
void CSurfScroll::LayoutList(ORIENT eOrient)
{
    const int o = OrientIndex(eOrient);
    const int iWidth = ViewW(o);
    long long y = 0;
    m_List.clear();
    m_ListBottom.clear();
    m_Pinned.clear();
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        const CRVRect pos = p->Position(eOrient);
        const int h = p->PreferredDY(eOrient, iWidth);
        const int w = h == pos.height ? pos.width : iWidth;
        p->SetPosition(eOrient, CRVRect(0, rvrect::Clamp32(y), w, h), 0);
        y += std::max(h, 0);
        m_List.push_back(p);
        m_ListBottom.push_back(y);
        if (IsPinned(p))
            m_Pinned.push_back(p);
    }
    m_ContentSize[o].cx = iWidth;
    m_ContentSize[o].cy = rvrect::Clamp32(y);
}

int CSurfScroll::Render(int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    const ORIENT eOrient = pConfig->eOrientation == ORIENT_1 ? ORIENT_1 : ORIENT_0;
    const int o = OrientIndex(eOrient);
    // A new orientation forces a layout and stores its offsets again, so the base's content offset
    // matches the orientation drawn.
    if (eOrient != m_eLastOrient) {
        m_iState |= SS_LAYOUT;
        m_eLastOrient = eOrient;
        StoreX(o, m_Offset[o].x);
        StoreY(o, m_Offset[o].y);
    }
    // The layout runs before the hide test, so a hidden view still gets its list and bars.
    if (m_iState & SS_LAYOUT) {
        if (m_iAttribs & SA_VERTICAL_LIST) {
            LayoutList(eOrient);
        } else {
            m_List.clear();
            m_ListBottom.clear();
            m_Pinned.clear();
        }
        InitScrollInfo(eOrient, &m_VBar, SCROLLBAR_VERTICAL);
        InitScrollInfo(eOrient, &m_HBar, SCROLLBAR_HORIZONTAL);
        m_iState &= ~SS_LAYOUT;
    }
    if (pConfig->iOrientMode == 0 &&
        ((eOrient == ORIENT_1 && (m_iAttribs & SA_HIDE_ORIENT_1)) ||
            (eOrient == ORIENT_0 && (m_iAttribs & SA_HIDE_ORIENT_0))))
        return 0;

    const CRVRect screen = ScreenRect(pConfig);
    if (!pClip->PushClip(screen))
        return 0;
    const CRVRect visible = pClip->Clip();
    m_iState = (m_iState & ~SS_NEEDS_REDRAW) | SS_DRAWN;
    // A product at or below 254 would give an effective alpha of 0 after the /255 below.
    if (visible.width < 1 || visible.height < 1 || (m_iState & SS_HIDDEN) || iAlpha * m_iAlpha <= 254 ||
        screen.IsEmpty()) {
        pClip->PopClip();
        return 0;
    }

    // Offsets, blended while the screen turns.
    int iOffX = m_Offset[o].x;
    int iOffY = m_Offset[o].y;
    if (pConfig->iOrientMode != 0) {
        // While the screen turns, the offsets blend by a progress out of 1000, which mode 1
        // reverses. Example: offsets -400 and -800 at progress 250 give -500 in mode 2 and -700 in
        // mode 1.
        const long long t = pConfig->iOrientMode == 1 ? 1000 - pConfig->iOrientProgress : pConfig->iOrientProgress;
        iOffX = rvrect::Clamp32(((long long)m_Offset[0].x * (1000 - t) + (long long)m_Offset[1].x * t) / 1000);
        iOffY = rvrect::Clamp32(((long long)m_Offset[0].y * (1000 - t) + (long long)m_Offset[1].y * t) / 1000);
    }
    const CRVRect pos = Position(pConfig);

    int bClip = 0;
    // The clip is set only when the content overflows the view; SetClip reads the config offset,
    // so that offset is moved to the view's position for the call.
    if ((m_iAttribs & SA_STENCIL_CLIP) || (eOrient == ORIENT_0 && (m_iAttribs & SA_CLIP_ORIENT_0)) ||
        (eOrient == ORIENT_1 && (m_iAttribs & SA_CLIP_ORIENT_1))) {
        const int iFlags = (pos.width < m_ContentSize[o].cx ? 1 : 0) | (pos.height < m_ContentSize[o].cy ? 2 : 0);
        if (iFlags) {
            const int iSavedX = pConfig->iOffsetX;
            const int iSavedY = pConfig->iOffsetY;
            pConfig->iOffsetX += pos.x;
            pConfig->iOffsetY += pos.y;
            SetClip(pMatrix, pConfig, 0);
            pConfig->iOffsetX = iSavedX;
            pConfig->iOffsetY = iSavedY;
            bClip = 1;
        }
    }

    const int iEffective = iAlpha * m_iAlpha / 255;
    const int iSavedX = pConfig->iOffsetX;
    const int iSavedY = pConfig->iOffsetY;
    pConfig->iOffsetX = rvrect::Clamp32((long long)iSavedX + pos.x);
    pConfig->iOffsetY = rvrect::Clamp32((long long)iSavedY + pos.y);
    RenderThis(iEffective, pClip, pMatrix, pConfig);

    pConfig->iOffsetX = rvrect::Clamp32((long long)pConfig->iOffsetX + iOffX);
    pConfig->iOffsetY = rvrect::Clamp32((long long)pConfig->iOffsetY + iOffY);
    pConfig->iDepth++;
    pConfig->iClipCount++;
    const int bPinned = RenderChildren(iEffective, pClip, pMatrix, pConfig, pos, iOffX, iOffY);
    const int iClipCount = pConfig->iClipCount;
    // The clip count is zeroed while the text atlas and the headers draw, then restored one lower
    // to undo the increment above.
    pConfig->iClipCount = 0;
    if (m_pTextAtlas)
        m_pTextAtlas->Render();
    if (bPinned)
        RenderPinnedHeaders(iEffective, pClip, pMatrix, pConfig, pos.height, iOffY);
    pConfig->iClipCount = iClipCount - 1;
    // The bars are drawn in the view's own coordinates, after the children and so over them.
    pConfig->iOffsetX = rvrect::Clamp32((long long)iSavedX + pos.x);
    pConfig->iOffsetY = rvrect::Clamp32((long long)iSavedY + pos.y);
    pConfig->iDepth--;

    // The three 0-255 factors are shifted by 16, close to a division by 255². Example: 255, 255
    // and 64 give 63.
    const int iBarAlpha = (m_iBarLocalAlpha * iEffective * m_iBarBaseAlpha) >> 16;
    if (m_HBar.bEnabled)
        RenderScrollBarHZ(iBarAlpha, pClip, pMatrix, pConfig);
    if (m_VBar.bEnabled)
        RenderScrollBarVT(iBarAlpha, pClip, pMatrix, pConfig);
    pConfig->iOffsetX = iSavedX;
    pConfig->iOffsetY = iSavedY;
    pClip->PopClip();
    if (bClip)
        ReleaseClip(pConfig);
    return 1;
}

int CSurfScroll::RenderChildren(
    int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig, CRVRect pos, int iOffX, int iOffY)
{
    // A child is drawn when its rectangle, moved by the offsets, meets the view's box, touching
    // edges included.
    auto DrawIfSeen = [&](CSurf* p) {
        const CRVRect c = p->Position(pConfig);
        const long long x = (long long)c.x + iOffX;
        const long long y = (long long)c.y + iOffY;
        if (y <= pos.height && x <= pos.width && x + c.width >= 0 && y + c.height >= 0)
            p->Render(iAlpha, pClip, pMatrix, pConfig);
    };
    // This path runs only when the screen is not turning, since the bottoms come from the current
    // orientation's layout.
    if (!m_List.empty() && pConfig->iOrientMode == 0) {
        // The first row whose bottom reaches the top, then on to the bottom.
        size_t i = std::lower_bound(m_ListBottom.begin(), m_ListBottom.end(), -(long long)iOffY) - m_ListBottom.begin();
        for (; i < m_List.size() && (i == 0 ? 0 : m_ListBottom[i - 1]) + iOffY <= pos.height; i++) {
            if (!IsPinned(m_List[i]))
                DrawIfSeen(m_List[i]);
        }
        return !m_Pinned.empty();
    }
    int bPinned = 0;
    for (CSurf* p = m_pFirstChild; p; p = p->NextSibling()) {
        if (IsPinned(p))
            bPinned = 1;
        else
            DrawIfSeen(p);
    }
    return bPinned;
}

void CSurfScroll::RenderPinnedHeaders(
    int iAlpha, CClipStack* pClip, float* pMatrix, RVT_MATRIX_CONFIG* pConfig, int iViewH, int iOffY)
{
    // Headers are drawn from the last upward, so each learns through limit where the one below it
    // stands.
    long long limit = iViewH;
    if (!m_List.empty()) {
        for (auto it = m_Pinned.rbegin(); it != m_Pinned.rend(); ++it)
            RenderPinnedHeader(*it, iAlpha, pClip, pMatrix, pConfig, iViewH, iOffY, &limit);
        return;
    }
    for (CSurf* p = m_pLastChild; p; p = p->PrevSibling()) {
        if (IsPinned(p))
            RenderPinnedHeader(p, iAlpha, pClip, pMatrix, pConfig, iViewH, iOffY, &limit);
    }
}

void CSurfScroll::RenderPinnedHeader(CSurf* p, int iAlpha, CClipStack* pClip, float* pMatrix,
    RVT_MATRIX_CONFIG* pConfig, int iViewH, int iOffY, long long* pLimit)
{
    const CRVRect c = p->Position(pConfig);
    const long long k = (long long)c.y + iOffY;
    // A header whose top is below the view is not drawn, and its content offset goes back to 0.
    if (k >= iViewH) {
        p->SetContentOffset(0, 0);
        return;
    }
    // Scrolled above the top it sticks there, pushed up by the header below
    // once that one reaches it.
    const long long f = k >= 0 ? 0 : k + std::max<long long>(0, c.height - *pLimit);
    // f is stored as the content offset and taken from the drawing offset, so the header is drawn
    // at k - f: at 0, or higher so its bottom meets the limit. Example: height 40, k -100 and
    // limit 30 give f -90, drawn at -10.
    p->SetContentOffset(0, rvrect::Clamp32(f));
    const int iSavedY = pConfig->iOffsetY;
    pConfig->iOffsetY = rvrect::Clamp32((long long)iSavedY - f);
    p->Render(iAlpha, pClip, pMatrix, pConfig);
    pConfig->iOffsetY = iSavedY;
    *pLimit = std::min(*pLimit, k + f);
}

int CSurfScroll::RenderScrollBarVT(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    return RenderBar(&m_VBar, 0, iAlpha, pMatrix, pConfig);
}

int CSurfScroll::RenderScrollBarHZ(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    return RenderBar(&m_HBar, 1, iAlpha, pMatrix, pConfig);
}

int CSurfScroll::RenderBar(
    RVT_SCROLLBAR_INFO* pBar, int bHorizontal, int iAlpha, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    // Nothing is drawn without alpha, an image, its texture, GL rendering or the texture shader,
    // or off the GL drawing thread.
    if (iAlpha < 1 || !pBar->pImage || !g_bRenderGL || !g_pShaderTexture || !GLIsDrawingThread())
        return 0;
    CGLDIB* pTexture = pBar->pImage->GetGLDIB();
    if (!pTexture)
        return 0;
    // The geometry is made on first use and rebuilt while flag bit 0 is set; a horizontal bar is
    // thumb-long by track-high, a vertical one track-wide by thumb-long.
    if (!pBar->pGeometry || (pBar->iFlags & 1)) {
        if (!pBar->pGeometry)
            pBar->pGeometry = new CScrollBarVBO;
        if (bHorizontal)
            pBar->pGeometry->Init(
                pBar->iThumbLength, pBar->rcTrack.height, pTexture, 1, pBar->wStartCap, pBar->wEndCap);
        else
            pBar->pGeometry->Init(pBar->rcTrack.width, pBar->iThumbLength, pTexture, 0, pBar->wStartCap, pBar->wEndCap);
        pBar->iFlags &= ~1;
    }
    const int iVBO = pBar->pGeometry->BufferID();
    if (iVBO == -1)
        return 0;
    const int iSavedX = pConfig->iOffsetX;
    const int iSavedY = pConfig->iOffsetY;
    // Drawn at the track's origin plus the thumb position along the bar's axis, blended as
    // premultiplied alpha.
    pConfig->iOffsetX += pBar->rcTrack.x + (bHorizontal ? pBar->iThumbPos : 0);
    pConfig->iOffsetY += pBar->rcTrack.y + (bHorizontal ? 0 : pBar->iThumbPos);
    g_pShaderTexture->Render(pConfig, pMatrix, iAlpha, iVBO, (int)pTexture->TextureID(), pBar->pGeometry->Mode(),
        pBar->pGeometry->Count(), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    pConfig->iOffsetX = iSavedX;
    pConfig->iOffsetY = iSavedY;
    return 1;
}
