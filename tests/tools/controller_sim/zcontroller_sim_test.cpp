// The zcontroller-sim program: options, the printed port, the script per
// connection and --once.
#include "sim_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Runs the built zcontroller-sim program as a child process and checks it from outside.
// CSimProcess forks and execs it with the given arguments, reads the port it prints on stdout, and
// collects stderr and the exit status. One test logs in through a CTestViewer, receives the
// scripted message, and expects exit status 0 once the connection closes under --once. The other
// expects status 2 and a matching stderr message for each bad argument or script. Both skip when
// the program is not built.
const std::string kProgram = std::string(ZV_BINARY_DIR) + "/tools/controller_sim/zcontroller-sim";

// The program started with these arguments, stdout and stderr read through pipes.
class CSimProcess
{
public:
    explicit CSimProcess(const std::vector<std::string>& args)
    {
        int out[2], err[2];
        // If a pipe cannot be made, m_pid stays -1 and m_out null, so ReadPort returns 0 and the
        // destructor sends no signal.
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // In the child, stdout and stderr go to the pipes' write ends, and the read ends are
            // closed.
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kProgram.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(kProgram.c_str(), argv.data());
            // _exit leaves the child without running the test process's exit handlers; status 127
            // marks a failed exec.
            _exit(127);
        }
        // The parent closes its copies of the write ends, so its reads see end of file once the
        // child's copies are gone.
        close(out[1]);
        close(err[1]);
        m_out = fdopen(out[0], "r");
        m_err = err[0];
    }
    ~CSimProcess()
    {
        if (m_pid > 0 && !m_bReaped) {
            // A child still running is sent SIGTERM and given up to 5 seconds to exit.
            kill(m_pid, SIGTERM);
            Wait(5000);
        }
        if (m_out)
            fclose(m_out);
        if (m_err >= 0)
            close(m_err);
    }

    // The port from "zcontroller-sim listening on 127.0.0.1:PORT"; 0 if none.
    unsigned short ReadPort()
    {
        char line[256];
        // fgets blocks until the program writes its first line or closes stdout.
        if (!m_out || !fgets(line, sizeof line, m_out))
            return 0;
        unsigned int port = 0;
        if (sscanf(line, "zcontroller-sim listening on 127.0.0.1:%u", &port) != 1)
            return 0;
        return (unsigned short)port;
    }

    // The exit status within ms, -1 if it is still running.
    int Wait(int ms)
    {
        // Polls every 10 ms, so 5000 ms gives 500 tries. A child ended by a signal reports 128
        // plus the signal number.
        for (int i = 0; i < ms / 10; i++) {
            int status;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bReaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return -1;
    }

    std::string Stderr()
    {
        std::string s;
        char buffer[4096];
        // The pipe is made non-blocking, so the loop stops at the first read with nothing left
        // instead of waiting for the child to close stderr.
        fcntl(m_err, F_SETFL, O_NONBLOCK);
        ssize_t n;
        while ((n = read(m_err, buffer, sizeof buffer)) > 0)
            s.append(buffer, (size_t)n);
        return s;
    }

private:
    pid_t m_pid = -1;
    bool m_bReaped = false;
    FILE* m_out = nullptr;
    int m_err = -1;
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(kProgram.c_str(), &st) != 0)
            GTEST_SKIP() << kProgram << " is not built";
    }
};

TEST_F(ProgramTest, LoginScriptAndOnce)
{
    char path[] = "/tmp/zv_sim_cli_XXXXXX";
    // mkstemp replaces the XXXXXX in place, so path then holds the file's name for --script and
    // unlink.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "wait 20000 5000\n20114 0 i:42\n";
    ASSERT_EQ((ssize_t)strlen(text), write(fd, text, strlen(text)));
    close(fd);

    CSimProcess sim(
        {"--port", "0", "--password", "pw", "--challenge", "chal", "--session-id", "77", "--script", path, "--once"});
    unsigned short port = sim.ReadPort();
    ASSERT_NE(0, port);

    CTestViewer v;
    ASSERT_TRUE(v.Connect(port));
    ASSERT_TRUE(v.Send(1, SIM_MSG_GET_CHALLENGE));
    TestFrame f;
    ASSERT_TRUE(v.ReadFrameID(SIM_MSG_CHALLENGE, &f));
    size_t off = 0;
    EXPECT_EQ("chal", ReadString(f, &off));
    CRVMSG login(2, SIM_MSG_LOGIN, 0, 1);
    BuildLogin(login, ExpectedResponse("pw", "chal"));
    ASSERT_TRUE(v.Send(login));
    ASSERT_TRUE(v.ReadFrameID(SIM_MSG_LOGIN_OK, &f));
    // The session request carries 52 zero bytes; the reply's first int must be the --session-id
    // value.
    ASSERT_TRUE(v.Send(3, SIM_MSG_INIT_SESSION, Bytes(52, 0)));
    ASSERT_TRUE(v.ReadFrameID(SIM_MSG_INIT_SESSION_REPLY, &f));
    EXPECT_EQ(77, ReadInt(f, 0));
    ASSERT_TRUE(v.ReadFrameID(20114, &f));
    EXPECT_EQ(42, ReadInt(f, 0));
    v.Close();
    // Closing the only connection under --once makes the program exit with status 0 expected;
    // stderr is shown if it does not.
    EXPECT_EQ(0, sim.Wait(5000)) << sim.Stderr();
    unlink(path);
}

TEST_F(ProgramTest, BadArgumentsAndScriptsAreRefused)
{
    char path[] = "/tmp/zv_sim_cli_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "sleep 10\nbogus line\n";
    ASSERT_EQ((ssize_t)strlen(text), write(fd, text, strlen(text)));
    close(fd);
    struct Case
    {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{"--port", "70000"}, "bad --port"},
        {{"--port"}, "needs a value"},
        {{"--frobnicate", "1"}, "unknown option"},
        {{"--script", path}, "line 2: expected a message ID"},
        {{"--script", "/nonexistent/script"}, "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        CSimProcess sim(c.args);
        // Every refusal exits with status 2.
        EXPECT_EQ(2, sim.Wait(5000));
        EXPECT_NE(std::string::npos, sim.Stderr().find(c.fragment));
    }
    unlink(path);
}

}  // namespace
