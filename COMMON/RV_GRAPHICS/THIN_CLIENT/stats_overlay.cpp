/*
 * Turns per-frame draw times and periodic counter samples into the overlay's text, and draws that
 * text. OnFrame adds up the frame count, the sum of draw times and the worst draw time. Sample
 * receives cumulative byte and video counters. It does nothing until WINDOW_MS have passed since
 * the window started, then formats rates from the differences against the counters StartWindow
 * saved, and opens the next window. Render, on the drawing thread, rasterises m_sText only when it
 * differs from the text last drawn, then draws a translucent box with the text over it. The first
 * Sample only opens a window, so the text reads "measuring..." until a sample arrives a window
 * later.
 */
#include "stats_overlay.h"

#include <stdio.h>

#include <algorithm>

#include <GL/gl.h>

#include "FontServer.h"
#include "gl_es.h"
#include "rtsp_data.h"
#include "rvstring.h"
#include "shaders.h"

CStatsOverlay::~CStatsOverlay()
{
    if (m_pTexture)
        m_pTexture->Release();
}

void CStatsOverlay::OnFrame(unsigned int, unsigned int uDrawUs)
{
    // These are reset by StartWindow at each window; the frame's time stamp is not used.
    m_uFrames++;
    m_uDrawUsSum += uDrawUs;
    if (uDrawUs > m_uDrawUsMax)
        m_uDrawUsMax = uDrawUs;
}

void CStatsOverlay::Sample(unsigned int uNowMs, uint64_t uBytesIn, uint64_t uBytesOut)
{
    SAMPLE sample;
    sample.uBytesIn = uBytesIn;
    sample.uBytesOut = uBytesOut;
    Sample(uNowMs, sample);
}

void CStatsOverlay::Sample(unsigned int uNowMs, const SAMPLE& sample)
{
    // The first sample has nothing to subtract from, so it only records the starting counters.
    if (!m_bStarted) {
        m_bStarted = true;
        StartWindow(uNowMs, sample);
        return;
    }
    const uint64_t uBytesIn = sample.uBytesIn, uBytesOut = sample.uBytesOut;
    const unsigned int uElapsed = uNowMs - m_uWindowStart;  // the tick clock wraps; the difference does not
    // Early samples are dropped; the counters are cumulative, so the next sample covers the whole
    // span. Example: the window starts at 5000 and a sample at 5600 gives 600 and returns; a
    // sample at 6020 gives 1020, so dSeconds is 1.02.
    if (uElapsed < WINDOW_MS)
        return;
    const double dSeconds = uElapsed / 1000.0;
    char line1[96], line2[96];
    // Example: 60 frames that took 480000 us in all give 8.0 ms; a window with no frames shows 0
    // instead of dividing by zero.
    const double dMeanMs = m_uFrames ? m_uDrawUsSum / 1000.0 / m_uFrames : 0.0;
    snprintf(line1, sizeof line1, "%.1f fps  frame %.1f ms (worst %.1f)", m_uFrames / dSeconds, dMeanMs,
        m_uDrawUsMax / 1000.0);
    // A counter that went backwards (a new session) counts from zero again.
    const uint64_t uIn = uBytesIn >= m_uInAtStart ? uBytesIn - m_uInAtStart : uBytesIn;
    const uint64_t uOut = uBytesOut >= m_uOutAtStart ? uBytesOut - m_uOutAtStart : uBytesOut;
    snprintf(line2, sizeof line2, "link in %s  out %s", Rate(uIn / dSeconds).c_str(), Rate(uOut / dSeconds).c_str());
    m_sText = std::string(line1) + "\n" + line2;
    // The third line appears only while there is a session, and the round trip is added only when
    // it is known.
    if (sample.iLastMessageMs >= 0) {
        char line3[96];
        if (sample.iRoundTripUs >= 0)
            snprintf(line3, sizeof line3, "link rtt %.1f ms  last message %d ms ago", sample.iRoundTripUs / 1000.0,
                sample.iLastMessageMs);
        else
            snprintf(line3, sizeof line3, "last message %d ms ago", sample.iLastMessageMs);
        m_sText += std::string("\n") + line3;
    }
    // A pane absent when the window began gets null and shows "measuring...".
    for (const RVT_VIDEO_FIGURES& pane : sample.video) {
        const auto start = m_VideoAtStart.find(pane.iSurfaceID);
        m_sText += "\n" + VideoLine(pane, start == m_VideoAtStart.end() ? nullptr : &start->second, dSeconds);
    }
    // The counters just used become the new baseline, so no byte or frame is counted twice or lost
    // between windows.
    StartWindow(uNowMs, sample);
}

std::string CStatsOverlay::VideoLine(const RVT_VIDEO_FIGURES& now, const RVT_VIDEO_FIGURES* pStart, double dSeconds)
{
    const char* pszCodec = now.iKind == RTSP_KIND_H264 ? "H.264"
        : now.iKind == RTSP_KIND_JPEG                  ? "JPEG"
        : now.iKind == RTSP_KIND_VP8                   ? "VP8"
                                                       : "?";
    char sz[128];
    const int n = snprintf(sz, sizeof sz, "video %d: %s %dx%d", now.iSurfaceID, pszCodec, now.iWidth, now.iHeight);
    // snprintf returns the length it wanted, or a negative value on error; the clamp keeps the
    // string to what was actually written.
    std::string s(sz, (size_t)std::max(0, std::min(n, (int)sizeof sz - 1)));
    // Counters that went backwards belong to another surface of the same ID.
    if (pStart && now.uDrawn >= pStart->uDrawn && now.uBytes >= pStart->uBytes && now.uDecoded >= pStart->uDecoded &&
        now.uDecodeUs >= pStart->uDecodeUs) {
        snprintf(sz, sizeof sz, "  %.1f fps  %.2f Mbit/s", (now.uDrawn - pStart->uDrawn) / dSeconds,
            (double)(now.uBytes - pStart->uBytes) * 8 / dSeconds / 1e6);
        s += sz;
        // The mean over the pictures of the window; none decoded, none shown.
        if (const unsigned int uPictures = now.uDecoded - pStart->uDecoded) {
            const double dMs = (double)(now.uDecodeUs - pStart->uDecodeUs) / uPictures / 1000.0;
            snprintf(sz, sizeof sz, dMs < 1.0 ? "  decode %.2f ms" : "  decode %.1f ms", dMs);
            s += sz;
        }
    } else {
        s += "  measuring...";
    }
    // The dropped figure is the pane's running total, not this window's difference.
    snprintf(sz, sizeof sz, "  dropped %u", now.uDropped);
    return s + sz;
}

void CStatsOverlay::StartWindow(unsigned int uNowMs, const SAMPLE& sample)
{
    m_uWindowStart = uNowMs;
    m_uInAtStart = sample.uBytesIn;
    m_uOutAtStart = sample.uBytesOut;
    m_VideoAtStart.clear();
    for (const RVT_VIDEO_FIGURES& pane : sample.video)
        m_VideoAtStart[pane.iSurfaceID] = pane;
    m_uFrames = 0;
    m_uDrawUsSum = 0;
    m_uDrawUsMax = 0;
}

std::string CStatsOverlay::Rate(double d)
{
    char sz[32];
    // The thresholds are decimal: 12400 gives "12.4 KB/s" and 3100000 gives "3.10 MB/s".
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
    // When CreateGLDIB fails, the frame draws nothing, and the old texture and m_sDrawn stay as
    // they were, so the next frame tries again.
    if (m_sDrawn != m_sText || !m_pTexture) {
        RVT_TEXT_RENDER_PARAMS params;
        params.iSize = FONT_SIZE;
        params.iWrapMode = RVT_TEXT_RENDER_PARAMS::WRAP_LINES;
        params.iMaxLines = MAX_LINES;
        params.iMaxWidth = 680;
        params.iMaxHeight = MAX_LINES * 2 * FONT_SIZE;
        CGLDIB* pNew = g_pFontServer->CreateGLDIB(CRVString(m_sText.c_str()), &params);
        if (pNew == nullptr)
            return;
        if (m_pTexture)
            m_pTexture->Release();
        m_pTexture = pNew;
        m_sDrawn = m_sText;
        // The geometry follows the new texture's size: the box sits MARGIN from the corner and the
        // text sits PADDING inside it. Example: a 300 x 80 image gives a box at (8, 8) of 312 x
        // 92, with the text at (14, 14).
        m_TextQuad.Init(
            MARGIN + PADDING, MARGIN + PADDING, m_pTexture->ImageWidth(), m_pTexture->ImageHeight(), m_pTexture, 0);
        m_Box.Init(
            CRVRect(MARGIN, MARGIN, m_pTexture->ImageWidth() + 2 * PADDING, m_pTexture->ImageHeight() + 2 * PADDING));
    }
    // The box goes first, at alpha 190 of 255 so the page shows through, and the text is drawn
    // over it.
    g_pShaderFill->Render1(pConfig, pMatrix, 190, 0x101418, m_Box.BufferID(), 12, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_pShaderText->Render(pConfig, pMatrix, 255, 0xF0F0F0, m_TextQuad.BufferID(), (int)m_pTexture->TextureID());
}
