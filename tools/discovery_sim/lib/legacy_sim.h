// CLegacySim: the simulated legacy discovery server (TCP). Each connection
// asks with one frame (message 18003, the name packed twice) and gets one
// frame back: 18004 with the controller's address and port when the name is
// known, else an 18004 whose address is 0.0.0.0. One connection at a time.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "rvcritical.h"

class CLegacySim
{
public:
    CLegacySim();
    ~CLegacySim();
    CLegacySim(const CLegacySim&) = delete;
    CLegacySim& operator=(const CLegacySim&) = delete;

    // Listens on uIP (network order; 127.0.0.1 by default) at wPort (0: a
    // free one). 1 on success.
    int Start(unsigned short wPort = 0, uint32_t uIP = 0);
    void Stop();
    unsigned short Port() const { return m_wPort; }

    // Where sName is: a dotted address and a TCP port.
    void SetAnswer(const std::string& sName, const std::string& sAddress, unsigned short wPort);
    int Queries() const { return m_nQueries; }

private:
    void Run();
    void Serve(int fd);

    int m_fd = -1;
    unsigned short m_wPort = 0;
    std::atomic<bool> m_bStop {false};
    std::atomic<int> m_nQueries {0};
    std::thread m_Thread;
    CRVCritical m_Lock;  // the answers
    std::map<std::string, std::pair<std::string, unsigned short>> m_Answers;
};
