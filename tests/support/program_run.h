// The zviewer program run as a child process, its output caught in files of
// a test's temporary directory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_text.h"
#include "scoped_temp_dir.h"

inline const std::string& ZviewerProgram()
{
    static const std::string path = std::string(ZV_BINARY_DIR) + "/ZVIEWER_LINUX/zviewer";
    return path;
}

struct RUN_RESULT
{
    int iExit = -1;
    std::string sOut, sErr;
};

// One run: Start, then (while it runs) Pid, then Wait.
class CProgramRun
{
public:
    CProgramRun() = default;
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;
    // A run still going when the test ends is stopped.
    ~CProgramRun()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // extraEnv: NAME=value entries that replace the test's own. sStdin: what
    // the child reads on standard input (then end of file).
    bool Start(const ScopedTempDir& dir, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
        const std::string& sStdin = "")
    {
        m_sOut = dir / "out.txt";
        m_sErr = dir / "err.txt";
        const std::string in = dir / "in.txt";
        WriteFileText(in, sStdin);
        args.insert(args.begin(), ZviewerProgram());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The child may only make plain system calls (the test has threads),
        // so its environment is made here.
        std::vector<std::string> env = extraEnv;
        env.push_back("XDG_CACHE_HOME=" + (dir / "cache"));
        for (char** e = environ; *e; ++e) {
            const char* pszEq = strchr(*e, '=');
            const size_t n = pszEq ? (size_t)(pszEq - *e) + 1 : strlen(*e);
            bool bReplaced = false;
            for (const std::string& mine : env)
                bReplaced = bReplaced || mine.compare(0, n, *e, n) == 0;
            if (!bReplaced)
                env.push_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            const int fi = open(in.c_str(), O_RDONLY);
            const int fo = open(m_sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fe = open(m_sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0);
            dup2(fo, 1);
            dup2(fe, 2);
            execve(ZviewerProgram().c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return m_pid > 0;
    }

    pid_t Pid() const { return m_pid; }

    // Whether the child has ended (then Wait returns at once).
    bool Ended()
    {
        if (m_pid <= 0 || m_bEnded)
            return true;
        const pid_t got = waitpid(m_pid, &m_iStatus, WNOHANG);
        m_bEnded = got == m_pid || got < 0;
        return m_bEnded;
    }

    RUN_RESULT Wait()
    {
        RUN_RESULT r;
        if (m_pid > 0 && !m_bEnded && waitpid(m_pid, &m_iStatus, 0) != m_pid)
            m_iStatus = -1;
        if (m_pid > 0 && m_iStatus != -1 && WIFEXITED(m_iStatus))
            r.iExit = WEXITSTATUS(m_iStatus);
        m_pid = -1;
        r.sOut = ReadFileText(m_sOut);
        r.sErr = ReadFileText(m_sErr);
        return r;
    }

private:
    pid_t m_pid = -1;
    bool m_bEnded = false;
    int m_iStatus = -1;
    std::string m_sOut, m_sErr;
};

inline RUN_RESULT RunProgram(
    const ScopedTempDir& dir, std::vector<std::string> args, const std::vector<std::string>& extraEnv = {})
{
    CProgramRun run;
    run.Start(dir, std::move(args), extraEnv);
    return run.Wait();
}
