// The whole viewer under a flood: 100,000 rounded rectangles in four batches
// of 25,000. Without limits this took some 3 GB and half a minute of drawing;
// the viewer must refuse what passes its surface limit with one line per
// message, stay within a bounded memory and still end at its deadline.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "program_run.h"
#include "sim_page.h"

namespace {

// The peak resident size of a running process, in KiB; 0 when unknown.
long PeakRssKiB(pid_t pid)
{
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    fclose(f);
    return kib;
}

// Four batches of 25,000 rounded rectangles (radius 16, each its own colour),
// as one controller message each.
void SendFlood(CControllerSim& sim)
{
    SendRootColour(sim, 0x1B2430);
    for (int b = 0; b < 4; ++b) {
        CSimBatch batch(SIM_MSG_ADD_SURFACES);
        for (int i = 0; i < 25000; ++i) {
            const int n = b * 25000 + i;
            const CRVRect rc((n % 24) * 42, ((n / 24) % 14) * 40, 48, 40);
            if (!batch.AddSurface(0, SimRect(1000 + n, rc, 0x204060u + (unsigned)n * 97u % 0x9F9F9Fu, 16)))
                return;
        }
        sim.Send(batch.Message());
    }
}

TEST(SurfaceFlood, IsRefusedPastTheLimitAndStaysBounded)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    struct stat st;
    if (stat(ZviewerProgram().c_str(), &st) != 0)
        GTEST_SKIP() << "zviewer is not built";
    CControllerSim sim;
    ASSERT_EQ(1, StartPageSim(&sim, SendFlood));
    CProgramRun run;
    ASSERT_TRUE(run.Start(dir,
        {"--connect", "127.0.0.1:" + std::to_string(sim.Port()), "--password", "pw", "--headless", "--screenshot",
            dir / "flood.png", "--wait-ms", "3000"}));
    // VmHWM only grows; its last reading before the exit is the peak.
    long peakKiB = 0;
    while (!run.Ended()) {
        const long kib = PeakRssKiB(run.Pid());
        peakKiB = kib > peakKiB ? kib : peakKiB;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const RUN_RESULT r = run.Wait();
    EXPECT_EQ(0, r.iExit) << r.sErr;
    EXPECT_TRUE(FileExists(dir / "flood.png"));
    // One line for each of the four messages, whatever they held.
    int nLines = 0;
    for (size_t at = r.sErr.find("the screen holds the most surfaces"); at != std::string::npos;
         at = r.sErr.find("the screen holds the most surfaces", at + 1))
        ++nLines;
    EXPECT_EQ(4, nLines) << r.sErr;
    // 20,000 rounded rectangles take some 700 MB on a software GL (a 16 KiB
    // corner texture each and the driver's own records); without the limit
    // the same run peaked at 2.7 GB.
    ASSERT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 1536L * 1024) << "peak RSS " << peakKiB << " KiB";
    RecordProperty("peak_rss_kib", std::to_string(peakKiB));
}

}  // namespace
