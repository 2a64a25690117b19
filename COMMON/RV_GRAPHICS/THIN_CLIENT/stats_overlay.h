// CStatsOverlay: what a user checking a slow screen or link wants to see,
// drawn by the main window over the page's top left corner while it is
// turned on (off by default): frames drawn per second, the time a frame
// takes to draw (mean and worst), the link's traffic each way, its round
// trip and the time since the controller's last message, and for each live
// video pane its codec, picture size, drawn frame rate, bit rate, the
// decoder's mean time per picture and dropped pictures.
//
// The figures cover the last whole second and change once a second; the
// text is rasterised again only when it changes.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "gl_vbo.h"
#include "video_figures.h"

class CGLDIB;
struct RVT_MATRIX_CONFIG;

class CStatsOverlay
{
public:
    enum { WINDOW_MS = 1000, FONT_SIZE = 14, MARGIN = 8, PADDING = 6, MAX_LINES = 12 };

    CStatsOverlay() = default;
    // Hands the text's texture to the GL trash.
    ~CStatsOverlay();
    CStatsOverlay(const CStatsOverlay&) = delete;
    CStatsOverlay& operator=(const CStatsOverlay&) = delete;

    // A frame was drawn at uNowMs (the tick clock) in uDrawUs microseconds.
    void OnFrame(unsigned int uNowMs, unsigned int uDrawUs);
    // What the session and the video panes have counted at one moment.
    struct SAMPLE
    {
        uint64_t uBytesIn = 0, uBytesOut = 0;
        int iRoundTripUs = -1;                 // -1: not known
        int iLastMessageMs = -1;               // since the controller's last message; -1: no session
        std::vector<RVT_VIDEO_FIGURES> video;  // the panes with a running stream
    };
    // Takes the counters at uNowMs; once a window has passed since the last
    // figures, new figures replace them.
    void Sample(unsigned int uNowMs, const SAMPLE& sample);
    void Sample(unsigned int uNowMs, uint64_t uBytesIn, uint64_t uBytesOut);
    // The figures as lines, "measuring..." before the first window ends.
    const std::string& Text() const { return m_sText; }

    // Drawing thread: the box and the text at the top left, in the
    // coordinates of pMatrix (the screen's).
    void Render(RVT_MATRIX_CONFIG* pConfig, const float* pMatrix);

private:
    void StartWindow(unsigned int uNowMs, const SAMPLE& sample);
    // One pane's line over the window of dSeconds; pStart: its figures when
    // the window began (null for a pane new in this window).
    static std::string VideoLine(const RVT_VIDEO_FIGURES& now, const RVT_VIDEO_FIGURES* pStart, double dSeconds);
    // Bytes per second as "812 B/s", "12.4 KB/s" or "3.10 MB/s".
    static std::string Rate(double dBytesPerSecond);

    bool m_bStarted = false;
    unsigned int m_uWindowStart = 0;
    uint64_t m_uInAtStart = 0, m_uOutAtStart = 0;
    std::map<int, RVT_VIDEO_FIGURES> m_VideoAtStart;  // by surface ID
    unsigned int m_uFrames = 0;
    uint64_t m_uDrawUsSum = 0;
    unsigned int m_uDrawUsMax = 0;
    std::string m_sText = "measuring...";

    std::string m_sDrawn;  // the text m_pTexture shows
    CGLDIB* m_pTexture = nullptr;
    CVBO m_TextQuad;
    CFillRectVBO m_Box;
};
