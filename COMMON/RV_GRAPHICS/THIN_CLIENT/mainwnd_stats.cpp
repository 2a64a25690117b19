// CMainWnd: the statistics overlay's figures and its drawing.
#include "mainwnd.h"

#include "rvserver.h"
#include "rvtick.h"
#include "surf_rtsp.h"

namespace {

// The walk is depth first over every descendant, including the children of video surfaces. Each
// CSurfRTSP whose figures have a non-zero kind adds one entry. The caller holds the tree lock.
void CollectFrom(CSurf* pSurf, std::vector<RVT_VIDEO_FIGURES>* pFigures)
{
    for (CSurf* pChild = pSurf->FirstChild(); pChild; pChild = pChild->NextSibling()) {
        if (const CSurfRTSP* pVideo = dynamic_cast<const CSurfRTSP*>(pChild)) {
            const RVT_VIDEO_FIGURES figures = pVideo->Figures();
            if (figures.iKind != 0)
                pFigures->push_back(figures);
        }
        CollectFrom(pChild, pFigures);
    }
}

}  // namespace

void CMainWnd::CollectVideoFigures(std::vector<RVT_VIDEO_FIGURES>* pFigures)
{
    // The vector is cleared first, so each frame's sample holds only the current videos.
    pFigures->clear();
    CRVHold tree(&m_TreeLock);
    CollectFrom(this, pFigures);
}

void CMainWnd::DrawStatsOverlay(RVT_MATRIX_CONFIG* pConfig, unsigned int uDrawUs)
{
    // The overlay is freed on every frame while unwanted, or when drawing is not through GL.
    // Turning it back on starts from a new overlay.
    if (!m_bStatsWanted || !g_bRenderGL) {
        delete m_pStats;
        m_pStats = nullptr;
        return;
    }
    if (!m_pStats)
        m_pStats = new CStatsOverlay;
    const unsigned int uNow = RVGetTickCount();
    m_pStats->OnFrame(uNow, uDrawUs);
    CStatsOverlay::SAMPLE sample;
    if (g_pRVServer) {
        sample.uBytesIn = g_pRVServer->BytesReceived();
        sample.uBytesOut = g_pRVServer->BytesSent();
        sample.iRoundTripUs = g_pRVServer->LinkRoundTripUs();
        // The milliseconds are clamped to the int maximum before the cast, so a long silence
        // cannot turn negative.
        sample.iLastMessageMs = (int)std::min<uint32_t>(g_pRVServer->MsSinceLastMessage(), 0x7FFFFFFF);
    }
    CollectVideoFigures(&sample.video);
    m_pStats->Sample(uNow, sample);
    m_pStats->Render(pConfig, m_fCombined);
}
