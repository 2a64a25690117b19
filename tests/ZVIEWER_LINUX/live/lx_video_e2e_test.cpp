// A camera pane end to end: the simulated controller sends a page with a
// video surface pointing at the test camera (gst-rtsp-server, colour bars),
// the viewer runs headless and its screenshot shows the bars inside the pane;
// the controller hears video acquired, the picture size and the rates; a
// camera that stops is reported lost and its picture comes back when it
// starts again.
#include "lx_directconnect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "controller_sim.h"
#include "headless_options.h"
#include "loopback_port.h"
#include "png_read.h"
#include "rtsp_camera.h"
#include "scoped_temp_dir.h"
#include "screenshot_probes.h"
#include "sim_page.h"
#include "sim_video.h"
#include "vp8_send.h"

namespace {

const unsigned int kRoot = 0x303030;
const CRVRect kPane(100, 60, 640, 480);
const int kPaneID = 40;

const char* const kBarNames[7] = {
    "white bar", "yellow bar", "cyan bar", "green bar", "magenta bar", "red bar", "blue bar"};

// How a bar's samples become the colour on the screen.
enum COLOURS {
    // H.264 through the viewer's YUV program, which reads them as full
    // range: R = Y + 1.28033 V, G = Y - 0.21482 U - 0.38059 V, B = Y + 2.12798 U.
    YUV_PROGRAM,
    // The camera's JPEG encoder takes the samples as they are, and the JPEG
    // decoder converts them as JFIF (full range, BT.601).
    JFIF,
    // The still behind the restart-marker mount was made from RGB: the bars'
    // own colours (limited-range BT.601).
    RGB,
};

unsigned int Shown(const BAR_YUV& bar, COLOURS eColours)
{
    const double y = bar.y, u = bar.cb - 128.0, v = bar.cr - 128.0;
    double c[3];
    if (eColours == YUV_PROGRAM) {
        c[0] = y + 1.28033 * v;
        c[1] = y - 0.21482 * u - 0.38059 * v;
        c[2] = y + 2.12798 * u;
    } else if (eColours == JFIF) {
        c[0] = y + 1.402 * v;
        c[1] = y - 0.344136 * u - 0.714136 * v;
        c[2] = y + 1.772 * u;
    } else {
        const double l = 1.164 * (y - 16);
        c[0] = l + 1.596 * v;
        c[1] = l - 0.392 * u - 0.813 * v;
        c[2] = l + 2.017 * u;
    }
    unsigned int rgb = 0;
    for (double x : c)
        rgb = rgb << 8 | (unsigned int)(std::clamp(x, 0.0, 255.0) + 0.5);
    return rgb;
}

void SendPage(CControllerSim& s, const std::string& url, int iTransport, int iKind = 2)
{
    SendRootColour(s, kRoot);
    std::vector<std::string> words = {"0", std::to_string(kPaneID),
        std::to_string(kPane.x) + "," + std::to_string(kPane.y) + "," + std::to_string(kPane.width) + "," +
            std::to_string(kPane.height),
        url, "transport=" + std::to_string(iTransport), "kind=" + std::to_string(iKind),
        iKind == 1 ? "pt=26" : "pt=96"};
    std::vector<SIM_BYTES> frames;
    std::string why;
    ASSERT_TRUE(SimVideoFrames(words, &frames, &why)) << why;
    for (const SIM_BYTES& f : frames)
        s.SendRaw(f.data(), f.size());
}

void ExpectBarsInPane(const std::string& sScreenshot, COLOURS eColours = YUV_PROGRAM)
{
    PNG_RGB png;
    ASSERT_TRUE(ReadScreenshot(sScreenshot, &png));
    PROBE probes[9] = {
        {kPane.x - 20, kPane.y + 100, kRoot, 2, "left of the pane"},
        {kPane.x + kPane.width + 20, kPane.y + 100, kRoot, 2, "right of the pane"},
    };
    for (int bar = 0; bar < 7; bar++)
        probes[2 + bar] = {kPane.x + (2 * bar + 1) * kPane.width / 14, kPane.y + kPane.height / 3,
            Shown(g_cameraBars[bar], eColours), 16, kBarNames[bar]};
    ExpectProbes(png, probes);
}

// The ints of a recorded frame after the parent and surface IDs.
std::vector<int> Values(const std::unique_ptr<CRVMSG>& msg)
{
    std::vector<int> v;
    if (!msg)
        return v;
    msg->ResetRead();
    int i;
    while (msg->GetInt(&i))
        v.push_back(i);
    return v;
}

class VideoEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        m_wPort = UnusedLoopbackPort();
        ASSERT_NE(0, m_wPort);
        m_camera.reset(new CRtspCamera(m_wPort));
        if (!m_camera->Skip().empty())
            GTEST_SKIP() << "no test camera: " << m_camera->Skip();
        ASSERT_TRUE(m_camera->Error().empty()) << m_camera->Error();
    }
    unsigned short m_wPort = 0;
    std::unique_ptr<CRtspCamera> m_camera;
};

TEST_F(VideoEndToEnd, HeadlessScreenshotShowsTheBars)
{
    const struct
    {
        const char* name;
        const char* mount;
        int transport;
        int kind;
        COLOURS colours;
    } cases[] = {
        {"H.264, UDP", "/bars", 0, 2, YUV_PROGRAM},
        {"H.264, TCP", "/bars", 1, 2, YUV_PROGRAM},
        {"RTP/JPEG type 1, UDP", "/jpeg-420", 0, 1, JFIF},
        {"RTP/JPEG type 65, TCP", "/jpeg-restart", 1, 1, RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        ASSERT_TRUE(dir.ok());
        CControllerSim sim;
        const std::string url = m_camera->URL(CRtspCamera::NONE, c.mount);
        ASSERT_EQ(1, StartPageSim(&sim, [&](CControllerSim& s) { SendPage(s, url, c.transport, c.kind); }));
        LX_OPTIONS o = HeadlessOptions(sim.Port(), dir / "cache", dir / "video.png", 7000);
        ASSERT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
        EXPECT_EQ((std::vector<int> {0, kPaneID, 1}), Values(sim.WaitFor(20217, 1000)));
        EXPECT_EQ((std::vector<int> {0, kPaneID, 320, 240}), Values(sim.WaitFor(20221, 1000)));
        const std::vector<int> rates = Values(sim.WaitFor(20218, 1000));
        ASSERT_EQ(4u, rates.size()) << "no rates within the run";
        EXPECT_GT(rates[2], 0) << "bit rate";
        sim.Stop();
        ExpectBarsInPane(o.sScreenshot, c.colours);
    }
}

TEST_F(VideoEndToEnd, CameraThatStopsIsLostAndItsPictureComesBack)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    CControllerSim sim;
    const std::string url = m_camera->URL(CRtspCamera::NONE, "/bars");
    ASSERT_EQ(1, StartPageSim(&sim, [&](CControllerSim& s) { SendPage(s, url, 0); }));
    std::vector<int> lost, found;
    std::thread cameraman([&] {
        if (Values(sim.WaitFor(20217, 20000)) != std::vector<int> {0, kPaneID, 1})
            return;
        m_camera.reset();
        lost = Values(sim.WaitFor(20217, 10000));
        m_camera.reset(new CRtspCamera(m_wPort));
        found = Values(sim.WaitFor(20217, 15000));
    });
    // Long enough for the loss (5 s), the camera's start and the reconnection.
    LX_OPTIONS o = HeadlessOptions(sim.Port(), dir / "cache", dir / "video.png", 16000);
    EXPECT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
    cameraman.join();
    EXPECT_EQ((std::vector<int> {0, kPaneID, 0}), lost);
    EXPECT_EQ((std::vector<int> {0, kPaneID, 1}), found);
    // The drawn frame rate, sampled every 5 s, is in the later reports.
    int iBestRate = 0;
    while (std::unique_ptr<CRVMSG> rates = sim.WaitFor(20218, 0)) {
        const std::vector<int> v = Values(rates);
        if (v.size() == 4)
            iBestRate = std::max(iBestRate, v[3]);
    }
    EXPECT_GT(iBestRate, 0) << "drawn frame rate, hundredths per second";
    sim.Stop();
    ExpectBarsInPane(o.sScreenshot);
}

// Another viewer's camera: VP8 fragments sent to the pane's fixed port once
// the controller has told the viewer where they come from.
TEST(VideoEndToEndVP8, HeadlessScreenshotShowsFramesFromTheFixedPort)
{
    const int iOffset = -81;
    const unsigned short wPort = (unsigned short)(9500 + iOffset);
    CVP8Sender sender(352, 288);
    ASSERT_TRUE(sender.Ok());
    sender.PaintBars(g_cameraBars);
    unsigned char path[32];
    sender.SourcePath(path);

    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    CControllerSim sim;
    ASSERT_EQ(1, StartPageSim(&sim, [&](CControllerSim& s) {
        SendRootColour(s, kRoot);
        std::vector<std::string> words = {"0", std::to_string(kPaneID),
            std::to_string(kPane.x) + "," + std::to_string(kPane.y) + "," + std::to_string(kPane.width) + "," +
                std::to_string(kPane.height),
            "udp://fixed-port", "kind=3", "transport=2", "attr=" + std::to_string(0x80000 | (iOffset & 0xFF) << 24)};
        std::vector<SIM_BYTES> frames;
        std::string why;
        ASSERT_TRUE(SimVideoFrames(words, &frames, &why)) << why;
        for (const SIM_BYTES& f : frames)
            s.SendRaw(f.data(), f.size());
        CRVMSG source(0, 20300, 0, 1);
        source.PutInt(kPaneID);
        source.PutInt(2);
        source.PutData(path, 32);
        s.Send(source);
    }));
    std::atomic<bool> bRun(true);
    std::thread camera([&] {
        while (bRun) {
            sender.SendFrame(wPort);
            usleep(33000);
        }
    });
    LX_OPTIONS o = HeadlessOptions(sim.Port(), dir / "cache", dir / "vp8.png", 3000);
    EXPECT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
    bRun = false;
    camera.join();
    EXPECT_EQ((std::vector<int> {0, kPaneID, 1}), Values(sim.WaitFor(20217, 1000)));
    EXPECT_EQ((std::vector<int> {0, kPaneID, 352, 288}), Values(sim.WaitFor(20221, 1000)));
    sim.Stop();
    ExpectBarsInPane(o.sScreenshot, YUV_PROGRAM);
}

}  // namespace
