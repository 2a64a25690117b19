// The zviewer program as a user runs it: exit codes and messages.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "controller_sim.h"
#include "demo_controller.h"
#include "file_text.h"
#include "loopback_port.h"
#include "not_a_controller.h"
#include "png_read.h"
#include "program_run.h"
#include "scoped_temp_dir.h"

namespace {

const std::string& kProgram = ZviewerProgram();

// The screenshot shows the demo controller's first page.
void ExpectDemoFirstPage(const std::string& shot)
{
    PNG_RGB png;
    ASSERT_TRUE(ReadPNGFile(shot, &png));
    int x = 0, y = 0;
    unsigned int uRooms = 0;
    ASSERT_EQ(1, CDemoController::PageProbe(0, &x, &y, &uRooms));
    EXPECT_EQ(uRooms, png.At(x, y));
}

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.ok());
        struct stat st;
        if (stat(kProgram.c_str(), &st) != 0)
            GTEST_SKIP() << "zviewer is not built: " << kProgram;
    }
    ScopedTempDir m_dir;
};

TEST_F(ProgramTest, BadCommandLinesExitWithTwoAndOneLine)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--connect"},
        {"--connect", "nohost:"},
        {"--connect", "bad\tname"},
        {"--headless"},
        {"--connect", "127.0.0.1:1", "--frames", "3"},
        {"--connect", "127.0.0.1:1", "--password-file", m_dir / "missing"},
    };
    for (const auto& args : cases) {
        RUN_RESULT r = RunProgram(m_dir, args);
        EXPECT_EQ(2, r.iExit) << args[0];
        EXPECT_EQ(0, r.sErr.compare(0, 9, "zviewer: ")) << r.sErr;
        EXPECT_EQ(1, std::count(r.sErr.begin(), r.sErr.end(), '\n')) << r.sErr;
        EXPECT_TRUE(r.sOut.empty()) << r.sOut;
    }
}

TEST_F(ProgramTest, VersionAndHelp)
{
    RUN_RESULT r = RunProgram(m_dir, {"--version"});
    EXPECT_EQ(0, r.iExit);
    EXPECT_EQ(0, r.sOut.compare(0, 8, "zviewer ")) << r.sOut;
    r = RunProgram(m_dir, {"--help"});
    EXPECT_EQ(0, r.iExit);
    EXPECT_NE(std::string::npos, r.sOut.find("--connect HOST:PORT")) << r.sOut;
}

// The whole program headless: exit 0 and a PNG; a dead port: exit 3.
TEST_F(ProgramTest, HeadlessScreenshotAndConnectFailure)
{
    CControllerSim sim;
    sim.SetPassword("pw");
    ASSERT_EQ(1, sim.Start(0));
    const std::string port = std::to_string(sim.Port());
    RUN_RESULT r = RunProgram(m_dir,
        {"--connect", "127.0.0.1:" + port, "--password", "pw", "--headless", "--screenshot", m_dir / "s.png",
            "--wait-ms", "300"});
    EXPECT_EQ(0, r.iExit) << r.sErr;
    struct stat st;
    EXPECT_EQ(0, stat((m_dir / "s.png").c_str(), &st));
    EXPECT_GT(st.st_size, 0);
    sim.Stop();

    r = RunProgram(m_dir, {"--connect", "127.0.0.1:" + port, "--headless", "--screenshot", m_dir / "t.png"});
    EXPECT_EQ(3, r.iExit);
    EXPECT_NE(std::string::npos, r.sErr.find("cannot connect to 127.0.0.1:" + port)) << r.sErr;
    EXPECT_NE(0, stat((m_dir / "t.png").c_str(), &st));
}

// Each way a connect or a session fails has its own exit code and one line,
// and ends at once: what was not a controller used to hold the program 30 s.
TEST_F(ProgramTest, EachFailureHasItsOwnExitCodeAndLine)
{
    CNotAController web(CNotAController::HTTP_400), webClosing(CNotAController::HTTP_400_CLOSE),
        silent(CNotAController::SILENT);
    const unsigned short wDead = UnusedLoopbackPort();
    ASSERT_NE(0, wDead);
    struct
    {
        const char* pszHow;
        unsigned short wPort;  // 0: a simulated controller with this fault
        const char* pszFault;
        const char* pszPassword;
        int iExit;
        const char* pszLine;  // after "zviewer: "; %s is HOST:PORT
    } const cases[] = {
        {"nobody listens", wDead, nullptr, "pw", 3, "cannot connect to %s"},
        {"web server", web.Port(), nullptr, "pw", 9, "%s is not a controller"},
        {"web server that closes", webClosing.Port(), nullptr, "pw", 9, "%s is not a controller"},
        {"junk before the challenge", 0, "garbage-before-challenge", "pw", 9, "%s is not a controller"},
        {"silent server", silent.Port(), nullptr, "pw", 10,
            "%s accepted the connection but did not answer (No Response From Server)"},
        {"wrong password", 0, nullptr, "wrong", 4, "login to %s failed: Password Rejected"},
        {"controller closes", 0, "close-after-start", "pw", 6, "Connection lost: closed by the controller"},
        {"controller resets", 0, "reset-after-start", "pw", 6, "Connection lost: the connection was reset"},
        {"frame too long", 0, "oversize-after-start", "pw", 6,
            "Connection lost: the controller sent a frame longer than the viewer takes"},
    };
    for (const auto& c : cases) {
        CControllerSim sim;
        sim.SetPassword("pw");
        sim.SetWrongPasswordReply(29);
        if (c.pszFault) {
            ASSERT_EQ(1, sim.SetFault(c.pszFault)) << c.pszHow;
        }
        unsigned short wPort = c.wPort;
        if (wPort == 0) {
            ASSERT_EQ(1, sim.Start(0));
            wPort = sim.Port();
        }
        const std::string where = "127.0.0.1:" + std::to_string(wPort);
        char want[256];
        snprintf(want, sizeof want, c.pszLine, where.c_str());
        const auto start = std::chrono::steady_clock::now();
        RUN_RESULT r = RunProgram(m_dir,
            {"--connect", where, "--password", c.pszPassword, "--headless", "--answer-timeout", "500", "--log-level",
                "error"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.pszHow;
        EXPECT_EQ(c.iExit, r.iExit) << c.pszHow << ": " << r.sErr;
        EXPECT_EQ("zviewer: " + std::string(want) + "\n", r.sErr) << c.pszHow;
        sim.Stop();
    }
}

// Without a display the windows cannot open: one line and exit 7 at once,
// never a window drawn by a driver that shows nothing.
TEST_F(ProgramTest, WindowsWithoutDisplay)
{
    const std::string sConfig = "XDG_CONFIG_HOME=" + (m_dir / "config");
    struct CASE
    {
        const char* pszHow;
        std::vector<std::string> args, env;
        const char* pszSays;
    } const cases[] = {
        {"connect window, no display named", {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "is not set"},
        {"demo, no display named", {"--demo"}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "is not set"},
        {"demo, a display that does not answer", {"--demo"}, {"DISPLAY=:9999", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
            "cannot open the display ':9999'"},
        {"demo, a Wayland display that does not answer", {"--demo"},
            {"DISPLAY=", "WAYLAND_DISPLAY=zv-none", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + m_dir.path()},
            "no display answered"},
        {"the driver the user chose, failing", {}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
            "cannot open the display"},
    };
    for (const CASE& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back(sConfig);
        // Under a sanitizer, what the display libraries keep until exit is
        // theirs, not the viewer's.
        env.push_back(
            "LSAN_OPTIONS=print_suppressions=0:suppressions=" ZV_TESTDATA_DIR "/../ZVIEWER_LINUX/window_lsan.supp");
        const auto start = std::chrono::steady_clock::now();
        RUN_RESULT r = RunProgram(m_dir, c.args, env);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.pszHow;
        EXPECT_EQ(7, r.iExit) << c.pszHow << ": " << r.sErr;
        EXPECT_EQ(0, r.sErr.compare(0, 9, "zviewer: ")) << c.pszHow << ": " << r.sErr;
        EXPECT_NE(std::string::npos, r.sErr.find(c.pszSays)) << c.pszHow << ": " << r.sErr;
        EXPECT_EQ(1, std::count(r.sErr.begin(), r.sErr.end(), '\n')) << c.pszHow << ": " << r.sErr;
    }
}

// --demo runs the built-in demo controller: headless, its first page is
// what the screenshot shows.
TEST_F(ProgramTest, DemoRunsHeadless)
{
    const std::string shot = m_dir / "demo.png";
    RUN_RESULT r = RunProgram(m_dir, {"--demo", "--headless", "--screenshot", shot, "--wait-ms", "1500"});
    ASSERT_EQ(0, r.iExit) << r.sErr;
    ExpectDemoFirstPage(shot);
}

// Ctrl+C (or SIGTERM) while the login waits for an answer that will not
// come ends the attempt at once, with one line, not after the time-out.
TEST_F(ProgramTest, InterruptEndsAWaitingLogin)
{
    for (int iSignal : {SIGINT, SIGTERM}) {
        CControllerSim sim;
        sim.SetSilent(1);
        ASSERT_EQ(1, sim.Start(0));
        CProgramRun run;
        ASSERT_TRUE(run.Start(m_dir, {"--connect", "127.0.0.1:" + std::to_string(sim.Port()), "--headless"}));
        // The viewer has asked for the challenge: it now waits.
        ASSERT_NE(nullptr, sim.WaitFor(14, 10000)) << iSignal;
        const auto start = std::chrono::steady_clock::now();
        kill(run.Pid(), iSignal);
        while (!run.Ended() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            usleep(10000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << iSignal;
        const RUN_RESULT r = run.Wait();
        EXPECT_EQ(1, r.iExit) << r.sErr;
        EXPECT_NE(std::string::npos, r.sErr.find("interrupted while connecting to 127.0.0.1:")) << r.sErr;
        EXPECT_EQ(1, std::count(r.sErr.begin(), r.sErr.end(), '\n')) << r.sErr;
        sim.Stop();
    }
}

// The screenshot's wait starts once the page stands: even --wait-ms 1
// shows the first page, not the black before it; frames asked for beyond
// what a still page draws are said, and the picture taken anyway.
TEST_F(ProgramTest, ScreenshotWaitsForThePage)
{
    const std::string shot = m_dir / "soon.png";
    RUN_RESULT r = RunProgram(m_dir, {"--demo", "--screenshot", shot, "--wait-ms", "1"});
    ASSERT_EQ(0, r.iExit) << r.sErr;
    ExpectDemoFirstPage(shot);

    const std::string more = m_dir / "frames.png";
    r = RunProgram(m_dir, {"--demo", "--screenshot", more, "--frames", "100000", "--wait-ms", "300"});
    ASSERT_EQ(0, r.iExit) << r.sErr;
    EXPECT_NE(std::string::npos, r.sErr.find("of the 100000 frames asked for were drawn")) << r.sErr;
    ExpectDemoFirstPage(more);
}

// The cache is optional: where it cannot be made (its folder's name is
// taken by a plain file, which no one, root included, can write into) the
// viewer says so once and still connects and draws.
TEST_F(ProgramTest, AnUnusableCacheStillDraws)
{
    const std::string sCacheHome = m_dir / "cache-home";
    ASSERT_EQ(0, mkdir(sCacheHome.c_str(), 0700));
    WriteFileText(sCacheHome + "/zviewer", "not a folder");
    const std::string shot = m_dir / "nocache.png";
    RUN_RESULT r = RunProgram(
        m_dir, {"--demo", "--headless", "--screenshot", shot, "--wait-ms", "1500"}, {"XDG_CACHE_HOME=" + sCacheHome});
    ASSERT_EQ(0, r.iExit) << r.sErr;
    size_t at = r.sErr.find("running without a cache");
    EXPECT_NE(std::string::npos, at) << r.sErr;
    EXPECT_EQ(std::string::npos, r.sErr.find("running without a cache", at + 1)) << r.sErr;
    EXPECT_EQ("not a folder", ReadFileText(sCacheHome + "/zviewer"));
    ExpectDemoFirstPage(shot);
}

}  // namespace
