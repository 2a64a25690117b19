// The controller's own fonts in the viewer's headless screenshot: the
// simulated controller chooses a TrueType file (the viewer asks for it and
// it is downloaded in chunks) or sends the bitmap font file, then a page of
// labels. Both files are made from a monospaced face while the system's
// server has a proportional one pinned, so equal widths of "iiiiiiii" and
// "MMMMMMMM" show which server drew. Each label's ink stays in its box; a
// long label in one line is cut to its box; a long text in a tall box wraps.
#include "lx_directconnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FontServer.h"
#include "controller_sim.h"
#include "headless_options.h"
#include "pinned_fonts.h"
#include "png_read.h"
#include "rvmsg.h"
#include "scoped_temp_dir.h"
#include "sim_bitmapfont.h"
#include "sim_page.h"

namespace {

const unsigned int kRoot = 0x203040;
const unsigned int kWhite = 0xFFFFFF;
const std::string kMono = std::string(ZV_TESTDATA_DIR) + "/fonts/NotoMono-Regular.ttf";
const int kChunk = 30000;

struct LABEL
{
    int iID;
    CRVRect rc;
    const char* pszText;
    int iLayout;  // 0 one line, cut; 1 lines
};
const LABEL kLabels[] = {
    {40, CRVRect(40, 40, 400, 50), "iiiiiiii", 0},
    {41, CRVRect(40, 120, 400, 50), "MMMMMMMM", 0},
    {42, CRVRect(40, 220, 150, 50), "Thermostat setpoint in the hall", 0},
    {43, CRVRect(500, 40, 300, 220), "The quick brown fox jumps over the lazy dog", 1},
};

void SendPage(CControllerSim& s)
{
    SendRootColour(s, kRoot);
    CRVMSG add((short)(std::size(kLabels) - 1), 20114, 0, 1);
    for (const LABEL& l : kLabels) {
        add.PutInt(0);
        add.PutInt(l.iID);
        add.PutInt(6 | 255 << 20);
        add.PutShortRECT(l.rc);
        add.PutShortRECT(l.rc);
        add.PutInt(0);
        add.PutString(CRVString(l.pszText));
        add.PutColorBYTE(kWhite);
        add.PutBYTE(28);  // size
        add.PutBYTE(0);   // left, top
        add.PutBYTE((unsigned char)l.iLayout);
        add.PutBYTE(100);  // line spacing
    }
    s.Send(add);
}

std::string FileBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Sum(const std::string& s)
{
    uint32_t u = 0;
    for (unsigned char c : s)
        u += c;
    return (int)u;
}

// Bounds of what differs from the background in a box.
CRVRect Ink(const PNG_RGB& png, const CRVRect& box)
{
    int x0 = box.x + box.width, x1 = -1, y0 = box.y + box.height, y1 = -1;
    for (int y = box.y; y < box.y + box.height; y++) {
        for (int x = box.x; x < box.x + box.width; x++) {
            const unsigned int c = png.At(x, y);
            if (c == kRoot)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    return x1 < 0 ? CRVRect() : CRVRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

void ExpectLabels(const PNG_RGB& png)
{
    CRVRect ink[std::size(kLabels)];
    for (size_t i = 0; i < std::size(kLabels); i++) {
        SCOPED_TRACE(kLabels[i].pszText);
        ink[i] = Ink(png, kLabels[i].rc);
        ASSERT_FALSE(ink[i].IsEmpty());
        // Nothing of it in a 20-pixel band around the box.
        const CRVRect& rc = kLabels[i].rc;
        const CRVRect band(rc.x - 20, rc.y - 20, rc.width + 40, rc.height + 40);
        for (int y = band.y; y < band.y + band.height; y++) {
            for (int x = band.x; x < band.x + band.width; x++) {
                const bool bInBox = x >= rc.x && x < rc.x + rc.width && y >= rc.y && y < rc.y + rc.height;
                if (!bInBox && x >= 0 && y >= 0) {
                    ASSERT_EQ(kRoot, png.At(x, y)) << x << "," << y;
                }
            }
        }
    }
    // Monospaced: the two rows of eight are about as wide (a proportional
    // face makes "MMMMMMMM" three times as wide).
    EXPECT_GT(ink[0].width * 10, ink[1].width * 7);
    // Cut to its box, and filling most of it.
    EXPECT_GT(ink[2].width, kLabels[2].rc.width * 6 / 10);
    // Several lines.
    EXPECT_GT(ink[3].height, 28 * 3 / 2);
    EXPECT_LE(ink[3].width, kLabels[3].rc.width);
}

class FontsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_fonts.ok())
            GTEST_SKIP() << "the pinned face is not installed";
        ASSERT_TRUE(m_dir.ok());
    }
    void TearDown() override { CFontServer::SetFontDirectory(CRVString("")); }

    // Runs the viewer against the sim until its screenshot.
    void Run(CControllerSim* pSim, PNG_RGB* pPng)
    {
        LX_OPTIONS o = HeadlessOptions(pSim->Port(), m_dir / "cache", m_dir / "fonts.png", 2500);
        ASSERT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
        pSim->Stop();
        ASSERT_TRUE(ReadScreenshot(o.sScreenshot, pPng));
    }

    CPinnedFonts m_fonts;
    ScopedTempDir m_dir;
};

// First start: the choice of a font the viewer does not have starts the
// download, and once it is there (20210) the page follows. Second start: the
// same choice finds the file with its checksum, downloads nothing, and is
// kept in "font.config" for the start after.
TEST_F(FontsEndToEnd, DownloadedTrueTypeFontDrawsTheLabels)
{
    const std::string sTtf = FileBytes(kMono);
    ASSERT_GT(sTtf.size(), 10000u);
    for (int iStart = 1; iStart <= 2; iStart++) {
        SCOPED_TRACE(testing::Message() << "start " << iStart);
        CControllerSim sim;
        sim.SetPassword("pw");
        ASSERT_TRUE(sim.Start(0));
        std::atomic<int> iRequests {0}, iReady {0};
        sim.SetFrameHook([&](CControllerSim& s, const CRVMSG& frame) {
            if (frame.MessageID() == 20000) {
                CRVMSG m(0, 20156, 0, 1);
                m.PutInt(60);
                m.PutInt(40);
                m.PutString(CRVString(""));
                m.PutInt(0);
                m.PutString(CRVString("Brand.ttf"));
                m.PutInt(Sum(sTtf));
                s.Send(m);
                if (iStart == 2)
                    SendPage(s);
            } else if (frame.MessageID() == 8398) {
                iRequests++;
                for (size_t i = 0; i < sTtf.size(); i += kChunk) {
                    const std::string sPart = sTtf.substr(i, kChunk);
                    CRVMSG m(CFontServer::DOWNLOAD_SENDER, 8301, 0, 1);
                    m.PutInt((int)sTtf.size());
                    m.PutInt((int)sPart.size());
                    m.PutData(reinterpret_cast<const unsigned char*>(sPart.data()), (int)sPart.size());
                    s.Send(m);
                }
            } else if (frame.MessageID() == 20210 && ++iReady == 2) {
                SendPage(s);
            }
        });
        PNG_RGB png;
        ASSERT_NO_FATAL_FAILURE(Run(&sim, &png));
        EXPECT_EQ(iStart == 1 ? 1 : 0, iRequests.load());
        EXPECT_EQ(iStart == 1 ? 2 : 0, iReady.load());
        ExpectLabels(png);
    }

    // The choice holds for the next start.
    CFontServer::SetFontDirectory(CRVString((m_dir / "cache").c_str()));
    int iType = -1;
    CRVString sName;
    ASSERT_TRUE(CFontServer::LoadFontServerConfig(&iType, &sName));
    EXPECT_EQ(FONTSERVER_TYPE_FT, iType);
    std::unique_ptr<CFontServer> next(CFontServer::CreateFontServer());
    EXPECT_EQ(FONTSERVER_TYPE_FT, next->ServerType());
    EXPECT_TRUE(next->HasInit(CFontServer::GetFontFilePath(CRVString("Brand.ttf"))));
}

TEST_F(FontsEndToEnd, BitmapFontFileDrawsTheLabels)
{
    SimBitmapFontOptions options;
    options.heights = {16, 20, 24, 28, 32};
    options.bRunLength = 1;
    std::vector<uint8_t> file;
    std::string strError;
    ASSERT_TRUE(SimEncodeBitmapFont(kMono, options, &file, &strError)) << strError;
    const std::string sFile(file.begin(), file.end());
    CControllerSim sim;
    ASSERT_TRUE(StartPageSim(&sim, [&](CControllerSim& s) {
        for (size_t i = 0; i < sFile.size(); i += kChunk) {
            const std::string sPart = sFile.substr(i, kChunk);
            CRVMSG m(0, 20123, 0, 1);
            m.PutInt((int)sFile.size());
            m.PutInt((int)i);
            m.PutInt((int)sPart.size());
            m.PutData(reinterpret_cast<const unsigned char*>(sPart.data()), (int)sPart.size());
            s.Send(m);
        }
        SendPage(s);
    }));
    PNG_RGB png;
    ASSERT_NO_FATAL_FAILURE(Run(&sim, &png));
    ExpectLabels(png);
}

}  // namespace
