// The password as other users of the machine would see it: a running viewer
// logged in with each way of giving it shows it nowhere in its command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_sim.h"
#include "program_run.h"
#include "sim_page.h"

namespace {

// /proc/PID/cmdline: the arguments as the process list shows them.
std::string CommandLineOf(pid_t pid)
{
    std::string text;
    const int fd = open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY);
    if (fd < 0)
        return text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, (size_t)n);
    close(fd);
    return text;
}

TEST(PasswordProgram, NotInTheProcessListOnceLoggedIn)
{
    const struct
    {
        const char* pszWay;
        std::vector<std::string> args;  // {} for the file, given below
        std::string sStdin;
    } cases[] = {
        {"argument", {"--password", "secret"}, ""},
        {"argument=", {"--password=secret"}, ""},
        {"file", {}, ""},
        {"stdin", {"--password-stdin"}, "secret\n"},
    };
    struct stat st;
    if (stat(ZviewerProgram().c_str(), &st) != 0)
        GTEST_SKIP() << "zviewer is not built";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWay);
        ScopedTempDir dir;
        ASSERT_TRUE(dir.ok());
        WriteFileText(dir / "pw.txt", "secret\n");
        CControllerSim sim;
        sim.SetPassword("secret");
        ASSERT_EQ(1, sim.Start(0));
        // A page, so that the screenshot need not wait for one in vain.
        sim.SetFrameHook([](CControllerSim& s, const CRVMSG& frame) {
            if (frame.MessageID() == 20000)
                SendRootColour(s, 0x3366CC);
        });
        std::vector<std::string> args = {"--connect", "127.0.0.1:" + std::to_string(sim.Port()), "--headless",
            "--screenshot", dir / "s.png", "--wait-ms", "1000"};
        if (c.args.empty())
            args.insert(args.end(), {"--password-file", dir / "pw.txt"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        CProgramRun run;
        ASSERT_TRUE(run.Start(dir, args, {}, c.sStdin));
        // The session start comes only after a login the sim accepted.
        EXPECT_NE(nullptr, sim.WaitFor(20000, 15000));
        const std::string cmdline = CommandLineOf(run.Pid());
        EXPECT_NE(std::string::npos, cmdline.find("--connect")) << cmdline;
        EXPECT_EQ(std::string::npos, cmdline.find("secret")) << cmdline;
        const RUN_RESULT r = run.Wait();
        EXPECT_EQ(0, r.iExit) << r.sErr;
    }
}

}  // namespace
