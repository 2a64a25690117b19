// The viewer logs in by name across two real NAT routers (network
// namespaces, iptables MASQUERADE): through a punched reliable-UDP link when
// both routers are cone NATs, through the relay when the viewer's router is
// symmetric, and through the legacy server when the discovery servers stay
// silent. The discovery servers and the controller run as the simulator
// programs inside their namespaces; the viewer's session runs on a thread
// that has entered the viewer's namespace.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_text.h"
#include "rvserver.h"
#include "scoped_temp_dir.h"
#include "status_texts.h"
#include "server_pool.h"
#include "z_client.h"

namespace {

const std::string kScript = std::string(ZV_SOURCE_DIR) + "/tests/netns/two_nat_topology.sh";
const std::string kDiscoSim = std::string(ZV_BINARY_DIR) + "/tools/discovery_sim/zdiscovery-sim";
const std::string kControllerSim = std::string(ZV_BINARY_DIR) + "/tools/controller_sim/zcontroller-sim";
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

    void Run(const std::string& sNs, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"ip", "netns", "exec", sNs});
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open("/dev/null", O_WRONLY);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        m_pids.push_back(pid);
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

}  // namespace
