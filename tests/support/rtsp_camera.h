// The test camera (rtsp_camera.py, gst-rtsp-server) as a child process: it
// reports its three ports (no authentication, Basic, Digest) on a line of its
// output, and ends when its standard input closes or when it is killed.
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "h264_encode.h"

// The camera's test pattern paints seven full-amplitude bars across the
// upper two thirds (BT.601, limited range): white, yellow, cyan, green,
// magenta, red, blue.
inline const BAR_YUV g_cameraBars[7] = {
    {235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34}, {106, 202, 222}, {81, 90, 240}, {41, 240, 110}};

class CRtspCamera
{
public:
    // iPort: the port without authentication (0: any free one).
    explicit CRtspCamera(int iPort = 0)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            m_sSkip = "no pipes";
            return;
        }
        const std::string script = std::string(ZV_TESTDATA_DIR) + "/../support/rtsp_camera.py";
        if (access("/usr/bin/python3", X_OK) != 0) {
            m_sSkip = "/usr/bin/python3 is missing";
            return;
        }
        const std::string port = std::to_string(iPort);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl("/usr/bin/python3", "python3", script.c_str(), port.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_fdIn = in[1];
        m_fdOut = out[0];
        std::string line;
        // Starting GStreamer takes a second or two; a loaded machine more.
        pollfd p = {m_fdOut, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
            char c[256];
            const ssize_t n = read(m_fdOut, c, sizeof c);
            if (n <= 0)
                break;
            line.append(c, (size_t)n);
        }
        if (line.compare(0, 5, "SKIP ") == 0) {
            m_sSkip = line.substr(5);
        } else if (sscanf(line.c_str(), "PORTS %d %d %d", &m_iPorts[0], &m_iPorts[1], &m_iPorts[2]) != 3) {
            m_sError = "the camera did not start: \"" + line + "\"";
        }
    }
    ~CRtspCamera()
    {
        if (m_fdIn >= 0)
            close(m_fdIn);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fdOut >= 0)
            close(m_fdOut);
    }
    CRtspCamera(const CRtspCamera&) = delete;
    CRtspCamera& operator=(const CRtspCamera&) = delete;

    enum AUTH { NONE = 0, BASIC = 1, DIGEST = 2 };
    // Why the tests cannot run here (packages missing), or empty.
    const std::string& Skip() const { return m_sSkip; }
    // Why the camera failed although it could run, or empty.
    const std::string& Error() const { return m_sError; }
    int Port(AUTH eAuth) const { return m_iPorts[eAuth]; }
    std::string URL(AUTH eAuth, const char* pszMount) const
    {
        return "rtsp://127.0.0.1:" + std::to_string(m_iPorts[eAuth]) + pszMount;
    }

private:
    pid_t m_pid = -1;
    int m_fdIn = -1, m_fdOut = -1;
    int m_iPorts[3] = {0, 0, 0};
    std::string m_sSkip, m_sError;
};
