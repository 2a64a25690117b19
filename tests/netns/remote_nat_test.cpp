// The viewer logs in by name across two real NAT routers (network
// namespaces, iptables MASQUERADE): through a punched reliable-UDP link when
// both routers are cone NATs, through the relay when the viewer's router is
// symmetric, and through the legacy server when the discovery servers stay
// silent. The discovery servers and the controller run as the simulator
// programs inside their namespaces; the viewer's session runs on a thread
// that has entered the viewer's namespace, or as the viewer program there.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_text.h"
#include "png_read.h"
#include "rvserver.h"
#include "scoped_temp_dir.h"
#include "status_texts.h"
#include "server_pool.h"
#include "z_client.h"

namespace {

const std::string kScript = std::string(ZV_SOURCE_DIR) + "/tests/netns/two_nat_topology.sh";
const std::string kDiscoSim = std::string(ZV_BINARY_DIR) + "/tools/discovery_sim/zdiscovery-sim";
const std::string kControllerSim = std::string(ZV_BINARY_DIR) + "/tools/controller_sim/zcontroller-sim";
const std::string kViewer = std::string(ZV_BINARY_DIR) + "/ZVIEWER_LINUX/zviewer";
const std::string kPanels = std::string(ZV_SOURCE_DIR) + "/tools/controller_sim/scripts/panels.sim";
const char kServers[] = "DiscoA,203.0.113.1,8500\nDiscoB,198.51.100.1,8500\n";

class RemoteAcrossNat : public testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root";
        m_sId = std::to_string(getpid() % 100000);
    }
    void TearDown() override
    {
        // Our children by PID, then the namespaces, whatever happened.
        for (pid_t pid : m_pids) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        m_pids.clear();
        if (m_bUp)
            Shell({kScript, "down", m_sId});
    }

    static int Shell(const std::vector<std::string>& args)
    {
        std::string cmd;
        for (const std::string& a : args)
            cmd += "'" + a + "' ";
        return system((cmd + ">/dev/null 2>&1").c_str());
    }

    // Brings the topology up; false (the test skips) when namespaces cannot
    // be made here.
    bool Up(const char* pszMode1, const char* pszMode2, const char* pszForward = "")
    {
        m_bUp = true;
        if (Shell({kScript, "up", m_sId, pszMode1, pszMode2, pszForward}) != 0)
            return false;
        return true;
    }

    // Starts args inside namespace sNs; its output goes to sOutput (or
    // nowhere). The PID, also kept for the tear-down.
    pid_t Run(const std::string& sNs, std::vector<std::string> args, const std::string& sOutput = "/dev/null")
    {
        args.insert(args.begin(), {"ip", "netns", "exec", sNs});
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        EXPECT_GT(pid, 0);
        if (pid > 0)
            m_pids.push_back(pid);
        return pid;
    }

    // Runs the viewer program in the viewer's namespace: --connect NAME with
    // a headless screenshot. Its exit status (-1: did not end within 60 s).
    int RunViewer(
        const char* pszName, const std::string& sShot, const std::vector<std::string>& extra, std::string* pOutput)
    {
        const std::string sLog = m_dir.path() + "/viewer.txt";
        std::vector<std::string> args = {kViewer, "--connect", pszName, "--password", "s3cret", "--cache-dir",
            m_dir.path(), "--screenshot", sShot, "--wait-ms", "500", "--log-level", "info"};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t pid = Run("v_" + m_sId, args, sLog);
        int iStatus = -1;
        for (int i = 0; i < 600 && pid > 0; ++i) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                iStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
                m_pids.erase(std::find(m_pids.begin(), m_pids.end(), pid));
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        *pOutput = ReadFileText(sLog);
        return iStatus;
    }

    void StartDiscovery(bool bSilent)
    {
        for (const char* pszIP : {"203.0.113.1", "198.51.100.1"}) {
            std::vector<std::string> args = {kDiscoSim, "--bind", pszIP, "--port", "8500", "--relay-port", "8501",
                "--server", "DiscoA,203.0.113.1,8500", "--server", "DiscoB,198.51.100.1,8500"};
            if (bSilent)
                args.push_back("--silent");
            // The first one is the legacy server too; it knows where the
            // controller's router forwards its port.
            if (pszIP[0] == '2')
                args.insert(args.end(), {"--legacy-port", "500", "--legacy-answer", "Lake House=198.51.100.2:5020"});
            Run("pub_" + m_sId, args);
        }
    }

    // The controller registers with the server responsible for its name.
    void StartController(const char* pszName, std::vector<std::string> extra = {})
    {
        WriteFileText(m_dir.path() + "/servers.txt", kServers);
        CServerPool pool((m_dir.path() + "/servers.txt").c_str());
        ASSERT_EQ(1, pool.Read());
        RVT_SERVER* p = pool.GetServerFor(pszName);
        ASSERT_NE(nullptr, p);
        std::vector<std::string> args = {
            kControllerSim, "--password", "s3cret", "--name", pszName, "--remote", std::string(p->szHost) + ":8500"};
        args.insert(args.end(), extra.begin(), extra.end());
        Run("c_" + m_sId, args);
        // Registration goes out every half second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }

    // Logs in by name from inside the viewer's namespace; 1 on success.
    int LoginFromViewer(const char* pszName, CStatusTexts* pTexts)
    {
        int iResult = -1;
        std::thread viewer([&] {
            const int fd = open(("/var/run/netns/v_" + m_sId).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || setns(fd, CLONE_NEWNET) != 0)
                return;
            close(fd);
            CRVServer session(m_dir.path().c_str());
            session.SetLoginContext(LOGIN_CONTEXT_VIEWER, CRVString("s3cret"));
            iResult = session.CreateConnection(CRVString(pszName), pTexts);
            session.CloseConnection();
        });
        viewer.join();
        return iResult;
    }

    // The viewer program logs in by name and shows the controller's first
    // page, carried over the path the topology leaves: the log names it
    // with sPathText.
    void ExpectThePageByName(const std::string& sPathText, const std::vector<std::string>& controllerArgs = {},
        const std::vector<std::string>& viewerArgs = {})
    {
        std::vector<std::string> args = {"--script", kPanels};
        args.insert(args.end(), controllerArgs.begin(), controllerArgs.end());
        StartController("Lake House", args);
        const std::string sShot = m_dir.path() + "/page.png";
        std::string sOutput;
        ASSERT_EQ(0, RunViewer("Lake House", sShot, viewerArgs, &sOutput)) << sOutput;
        PNG_RGB png;
        ASSERT_TRUE(ReadPNGFile(sShot, &png)) << sOutput;
        EXPECT_EQ(0x1B2430u, png.At(10, 10));    // the root
        EXPECT_EQ(0xE0702Au, png.At(190, 140));  // the orange panel
        EXPECT_EQ(0xF5F5F5u, png.At(420, 100));  // the small panel inside the blue one
        EXPECT_EQ(0x5FC46Au, png.At(834, 140));  // the green panel
        EXPECT_NE(std::string::npos, sOutput.find(sPathText)) << sOutput;
        EXPECT_NE(std::string::npos, sOutput.find("Login OK")) << sOutput;
    }

    std::string m_sId;
    bool m_bUp = false;
    std::vector<pid_t> m_pids;
    ScopedTempDir m_dir;
};

TEST_F(RemoteAcrossNat, ConeNatsArePunched)
{
    if (!Up("cone", "cone"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(false);
    StartController("Lake House");
    CStatusTexts texts;
    EXPECT_EQ(1, LoginFromViewer("Lake House", &texts)) << texts.All();
    EXPECT_TRUE(texts.Saw("Asymm NAT Detected")) << texts.All();
    EXPECT_TRUE(texts.Saw("UDP Connect OK")) << texts.All();
    EXPECT_TRUE(texts.Saw("Login OK")) << texts.All();
}

TEST_F(RemoteAcrossNat, SymmetricNatTakesTheRelay)
{
    if (!Up("symm", "cone"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(false);
    StartController("Lake House");
    CStatusTexts texts;
    EXPECT_EQ(1, LoginFromViewer("Lake House", &texts)) << texts.All();
    EXPECT_TRUE(texts.Saw("Symm NAT Detected")) << texts.All();
    EXPECT_FALSE(texts.Saw("UDP Connect OK")) << texts.All();
    bool bTurn = false;
    for (const std::string& t : texts.texts)
        bTurn = bTurn || t.rfind("TURN:", 0) == 0;
    EXPECT_TRUE(bTurn) << texts.All();
    EXPECT_TRUE(texts.Saw("Login OK")) << texts.All();
}

TEST_F(RemoteAcrossNat, SilentDiscoveryServersLeaveTheLegacyServer)
{
    if (!Up("cone", "cone", "5020"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(true);
    StartController("Lake House", {"--public-port", "5020"});
    char szHost[256];
    unsigned short wPort = 0;
    CZConnection::GetLegacyServer(szHost, sizeof szHost, &wPort);
    CZConnection::SetLegacyServer("203.0.113.1", 500);
    CStatusTexts texts;
    const int iLogin = LoginFromViewer("Lake House", &texts);
    CZConnection::SetLegacyServer(szHost, wPort);
    EXPECT_EQ(1, iLogin) << texts.All();
    EXPECT_TRUE(texts.Saw("Server Error")) << texts.All();
    EXPECT_TRUE(texts.Saw("No Response from server")) << texts.All();
    EXPECT_TRUE(texts.Saw("-> 198.51.100.2:5020")) << texts.All();
    EXPECT_TRUE(texts.Saw("Login OK")) << texts.All();
}

TEST_F(RemoteAcrossNat, ThePageComesOverThePunchedLink)
{
    if (!Up("cone", "cone"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(false);
    ExpectThePageByName("UDP Connect OK");
}

TEST_F(RemoteAcrossNat, ThePageComesOverTheRelay)
{
    if (!Up("symm", "cone"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(false);
    ExpectThePageByName("TURN:");
}

TEST_F(RemoteAcrossNat, ThePageComesOverTheLegacyServersAddress)
{
    if (!Up("cone", "cone", "5020"))
        GTEST_SKIP() << "network namespaces cannot be made here";
    StartDiscovery(true);
    ExpectThePageByName("-> 198.51.100.2:5020", {"--public-port", "5020"}, {"--legacy-server", "203.0.113.1:500"});
}

}  // namespace
