// CSurfWaitGraphic: the turning timer, the dot image and the ring.
#include "surf_waitgraphic.h"

#include "dibdc.h"
#include "gl_es.h"
#include "gl_thread.h"
#include "gl_vbo.h"
#include "mainwnd.h"
#include "matrix.h"
#include "rvmsg.h"
#include "shaders.h"
#include "surf_animation.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// Variant 0 starts at speed 18 and turns at once, while variant 1 starts at speed 0 and stays
// still until it gets a speed. The default dot diameter is a quarter of the width in the current
// orientation, so a 200-pixel-wide graphic gets 50-pixel dots.
CSurfWaitGraphic::CSurfWaitGraphic(CSurf* pParent, int iID, CRVRect rc0, CRVRect rc1, int iVariant)
    : CSurf(pParent, iID, rc0, rc1),
      m_iTicks(0),
      m_iAngle(0),
      m_iSpeed(iVariant ? 0 : 18),
      m_iCos {},
      m_iSin {},
      m_pDot(nullptr),
      m_pQuad(nullptr),
      m_iVariant(iVariant),
      m_bTimerRunning(0),
      m_bInitialised(0),
      m_uDotColor(0x6464FF),
      m_iDotCount(10),
      m_iFirstAlpha(0),
      m_iLastAlpha(255),
      m_iDiameter(m_rcPos[OrientIndex(CMainWnd::m_eOrientation)].width / 4)
{
    // Only a moving ring asks for a timer. If the context refuses, RenderThis starts it on the
    // first draw.
    if (m_iSpeed != 0)
        StartTimer();
}

void CSurfWaitGraphic::SetSurfaceProps(CRVMSG* pMsg, int)
{
    // The look is the wait graphic's own variant's, not the record's.
    if (m_iVariant != 1)
        return;
    // The fields are read in the controller's order. Each byte field is limited to 0..255, and a
    // diameter of 0 makes InitDots fail, so nothing is drawn.
    m_uDotColor = pMsg->GetColorBYTE();
    m_iDotCount = pMsg->GetBYTE();
    m_iFirstAlpha = pMsg->GetBYTE();
    m_iLastAlpha = pMsg->GetBYTE();
    m_iDiameter = pMsg->GetBYTE();
    m_bInitialised = 0;  // the dot image follows the new look
    Invalidate();
}
CSurfWaitGraphic::~CSurfWaitGraphic()
{
    // The callback is cancelled before the members go, so the context keeps no tick aimed at this
    // surface.
    StopTimer();
    if (m_pDot)
        m_pDot->Release();
    delete m_pQuad;  // its buffer goes through the GL trash
}

void CSurfWaitGraphic::StartTimer()
{
    // A context without timers (a subtree still being built) leaves it for
    // the first draw to start.
    if (!m_bTimerRunning && m_pContext->SetDelayCallback(this, TICK_MS, 1))
        m_bTimerRunning = 1;
}

void CSurfWaitGraphic::StopTimer()
{
    // The exchange clears the flag and reports whether it was set, so repeated calls reach
    // CancelDelayCallback only once.
    if (!m_bTimerRunning.exchange(0))
        return;
    m_pContext->CancelDelayCallback(this);
}

void CSurfWaitGraphic::UpdateTimer(int iAlpha)
{
    // A positive alpha with speed 0 leaves the timer as it is.
    if (iAlpha < 1)
        StopTimer();
    else if (m_iSpeed != 0)
        StartTimer();
}

int CSurfWaitGraphic::SetAlpha(int iAlpha, MODIFY_CONTEXT ctx)
{
    const int iChanged = CSurf::SetAlpha(iAlpha, ctx);
    // The base has already stored the new alpha, so the stored value is the one the timer follows.
    UpdateTimer(m_iAlpha);
    return iChanged;
}

void CSurfWaitGraphic::SetAttribute(int iKind, int iValue, int iTime)
{
    if (iKind != ATTR_SPEED) {
        CSurf::SetAttribute(iKind, iValue, iTime);
        return;
    }
    m_iSpeed = iValue;
    // A negative speed runs too and turns the ring backwards.
    if (m_iSpeed != 0 && m_iAlpha > 0)
        StartTimer();
    else
        StopTimer();
}

void CSurfWaitGraphic::ProcessAnimationUpdate(CSurfAnimation* pAnimation)
{
    CSurf::ProcessAnimationUpdate(pAnimation);
    // Each step of an alpha animation re-checks the timer, so a fade-out stops the ring when it
    // reaches 0.
    if (pAnimation->Key() == AK_ALPHA)
        UpdateTimer(m_iAlpha);
}

void CSurfWaitGraphic::ExecuteTimer()
{
    CSurf::ExecuteTimer();
    m_iTicks++;
    // In C++ the remainder keeps the dividend's sign. From 350 at speed 18 the result is 368 % 360
    // = 8; from 5 at speed -18 it is -13, which the next step turns into 347.
    m_iAngle = (m_iAngle + m_iSpeed) % ANGLES;
    if (m_iAngle < 0)
        m_iAngle += ANGLES;
    m_iState |= SS_NEEDS_REDRAW;
    // The root's redraw request wakes the animation thread.
    Invalidate();
}

int CSurfWaitGraphic::DotAlpha(int d, int x, int y)
{
    // q is a quarter of the diameter and e is its radius. For d = 40, a pixel at distance 15 gets
    // (20 - 15) * 255 / 10 = 127.
    const int q = d / 4, e = d / 2;
    const int dx = x - d / 2, dy = y - d / 2;
    const int rho = (int)std::sqrt((double)(dy * dy + dx * dx));
    if (rho <= q)
        return 255;
    // Tiny dots have no soft edge: a hard disc.
    if (q == 0)
        return rho <= e ? 255 : 0;
    return std::max(0, e - rho) * 255 / q;
}

int CSurfWaitGraphic::InitDots()
{
    const int d = m_iDiameter;
    // m_bInitialised stays 0 here, so every draw tries again.
    if (d < 1)
        return 0;
    CAlphaDIB dc(d, d, 0, 0, 0, 0);
    // Canvases hold red, green, blue in memory order: the 0x00RRGGBB colour
    // with red and blue exchanged.
    const uint32_t rgb = ((m_uDotColor >> 16) & 0xFF) | (m_uDotColor & 0xFF00) | ((m_uDotColor & 0xFF) << 16);
    for (int y = 0; y < d; y++) {
        uint32_t* pRow = dc.Pixel(0, y);
        for (int x = 0; x < d; x++)
            pRow[x] = (uint32_t)DotAlpha(d, x, y) << 24 | rgb;
    }
    // The shader draws with source factor GL_ONE, so the colour must already be scaled by the
    // alpha.
    dc.MakePreMult();
    // On a new look the previous image is released before it is replaced.
    if (m_pDot)
        m_pDot->Release();
    m_pDot = new CGLDIB(&dc, 0);
    if (!m_pQuad)
        m_pQuad = new CVBO;
    // The quad is made once, then re-initialised with each new size and image.
    m_pQuad->Init(0, 0, d, d, m_pDot, 0);
    for (int i = 0; i < ANGLES; i++) {
        // Both tables are indexed by degree, with 6.28318 taken as two pi. At index 90, sin gives
        // 1000 and cos truncates to 0.
        m_iCos[i] = (int)(std::cos(i * 6.28318 / 360) * 1000);
        m_iSin[i] = (int)(std::sin(i * 6.28318 / 360) * 1000);
    }
    m_bInitialised = 1;
    return 1;
}

int CSurfWaitGraphic::RenderThis(int iAlpha, CClipStack*, float* pMatrix, RVT_MATRIX_CONFIG* pConfig)
{
    if (!g_bRenderGL || !g_pShaderTexture || !GLIsDrawingThread())
        return 0;
    // This starts the timer that the constructor or SetAttribute could not start while the context
    // had no timers.
    if (!m_bTimerRunning && m_iSpeed != 0 && m_iAlpha > 0)
        StartTimer();
    if (!m_bInitialised && !InitDots())
        return 0;
    const int iCount = m_iDotCount;
    const int iVBO = m_pQuad->BufferID();
    if (iCount <= 0 || iVBO == -1 || !m_pDot->HasTexture())
        return 0;
    const CRVRect pos = Position(pConfig);
    const int W = pos.width, H = pos.height, d = m_iDiameter;
    for (int i = 0; i < iCount; i++) {
        // Dots are spaced 360 / count degrees apart, in integer degrees: 10 dots are 36 degrees
        // apart, and 7 dots are 51 degrees apart.
        const int a = DotAngle(m_iAngle, i, iCount);
        // The ring radius W/2 - d/2 - 1 keeps every dot inside the rectangle. With W = 200 and d =
        // 50, angle 0 puts the centre at 174, and the dot spans 149 to 199.
        const int cx = W / 2 + (W / 2 - d / 2 - 1) * m_iCos[a] / 1000 + pConfig->iOffsetX;
        const int cy = H / 2 + (H / 2 - d / 2 - 1) * m_iSin[a] / 1000 + pConfig->iOffsetY;
        float fMatrix[16];
        MatrixTranslate((float)(cx - d / 2), (float)(cy - d / 2), 0.0f, pMatrix, fMatrix);
        // The alphas step from the first value toward the last but never reach it. With 10 dots
        // going from 0 to 255, dot 9 gets 229.
        const int iDotAlpha = m_iFirstAlpha + i * (m_iLastAlpha - m_iFirstAlpha) / iCount;
        // The dot alpha is scaled by the surface alpha and drawn additively.
        g_pShaderTexture->Render(pConfig, fMatrix, iAlpha * iDotAlpha / 255, iVBO, (int)m_pDot->TextureID(),
            m_pQuad->Mode(), m_pQuad->Count(), GL_ONE, GL_ONE);
    }
    return 1;
}
