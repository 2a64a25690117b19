#include "stats_overlay.h"

#include <stdio.h>

#include <GL/gl.h>

#include "FontServer.h"
#include "gl_es.h"
#include "rvstring.h"
#include "shaders.h"

CStatsOverlay::~CStatsOverlay()
{
    if (m_pTexture)
        m_pTexture->Release();
}

void CStatsOverlay::OnFrame(unsigned int, unsigned int uDrawUs)
{
    m_uFrames++;
    m_uDrawUsSum += uDrawUs;
    if (uDrawUs > m_uDrawUsMax)
        m_uDrawUsMax = uDrawUs;
}

void CStatsOverlay::Sample(unsigned int uNowMs, uint64_t uBytesIn, uint64_t uBytesOut)
{
    if (!m_bStarted) {
        m_bStarted = true;
        StartWindow(uNowMs, uBytesIn, uBytesOut);
        return;
    }
    const unsigned int uElapsed = uNowMs - m_uWindowStart;  // the tick clock wraps; the difference does not
    if (uElapsed < WINDOW_MS)
        return;
    const double dSeconds = uElapsed / 1000.0;
    char line1[96], line2[96];
    const double dMeanMs = m_uFrames ? m_uDrawUsSum / 1000.0 / m_uFrames : 0.0;
    snprintf(line1, sizeof line1, "%.1f fps  frame %.1f ms (worst %.1f)", m_uFrames / dSeconds, dMeanMs,
        m_uDrawUsMax / 1000.0);
    // A counter that went backwards (a new session) counts from zero again.
    const uint64_t uIn = uBytesIn >= m_uInAtStart ? uBytesIn - m_uInAtStart : uBytesIn;
    const uint64_t uOut = uBytesOut >= m_uOutAtStart ? uBytesOut - m_uOutAtStart : uBytesOut;
    snprintf(line2, sizeof line2, "link in %s  out %s", Rate(uIn / dSeconds).c_str(), Rate(uOut / dSeconds).c_str());
    m_sText = std::string(line1) + "\n" + line2;
    StartWindow(uNowMs, uBytesIn, uBytesOut);
}

void CStatsOverlay::StartWindow(unsigned int uNowMs, uint64_t uBytesIn, uint64_t uBytesOut)
{
    m_uWindowStart = uNowMs;
    m_uInAtStart = uBytesIn;
    m_uOutAtStart = uBytesOut;
    m_uFrames = 0;
    m_uDrawUsSum = 0;
    m_uDrawUsMax = 0;
}

std::string CStatsOverlay::Rate(double d)
{
    char sz[32];
    if (d < 1000.0)
        snprintf(sz, sizeof sz, "%.0f B/s", d);
    else if (d < 1000000.0)
        snprintf(sz, sizeof sz, "%.1f KB/s", d / 1000.0);
    else
        snprintf(sz, sizeof sz, "%.2f MB/s", d / 1000000.0);
    return sz;
}

void CStatsOverlay::Render(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix)
{
    if (!g_pShaderFill || !g_pShaderText || !g_pFontServer)
        return;
    if (m_sDrawn != m_sText || !m_pTexture) {
        RVT_TEXT_RENDER_PARAMS params;
        params.iSize = FONT_SIZE;
        params.iWrapMode = RVT_TEXT_RENDER_PARAMS::WRAP_LINES;
        params.iMaxLines = 4;
        params.iMaxWidth = 480;
        params.iMaxHeight = 4 * 2 * FONT_SIZE;
        CGLDIB* pNew = g_pFontServer->CreateGLDIB(CRVString(m_sText.c_str()), &params);
        if (pNew == nullptr)
            return;
        if (m_pTexture)
            m_pTexture->Release();
        m_pTexture = pNew;
        m_sDrawn = m_sText;
        m_TextQuad.Init(
            MARGIN + PADDING, MARGIN + PADDING, m_pTexture->ImageWidth(), m_pTexture->ImageHeight(), m_pTexture, 0);
        m_Box.Init(
            CRVRect(MARGIN, MARGIN, m_pTexture->ImageWidth() + 2 * PADDING, m_pTexture->ImageHeight() + 2 * PADDING));
    }
    g_pShaderFill->Render1(pConfig, pMatrix, 190, 0x101418, m_Box.BufferID(), 12, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_pShaderText->Render(pConfig, pMatrix, 255, 0xF0F0F0, m_TextQuad.BufferID(), (int)m_pTexture->TextureID());
}
