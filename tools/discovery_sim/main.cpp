// zdiscovery-sim: a simulated discovery server for remote-access tests and
// demos (the protocol it speaks is in README.md).
#include "discovery_sim.h"
#include "legacy_sim.h"

#include <arpa/inet.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Set only by OnSignal. main checks it every 100 ms.
std::atomic<int> g_bQuit {0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flag");
void OnSignal(int) { g_bQuit = 1; }

const char kUsage[] = "usage: zdiscovery-sim [options]\n"
                      "  --bind ADDRESS      IPv4 address to listen on (default 127.0.0.1)\n"
                      "  --port N            UDP port (default 8500; 0: a free one)\n"
                      "  --relay-port N      TCP relay port (default 8501; 0: a free one)\n"
                      "  --server NAME,HOST,PORT\n"
                      "                      a server of the list handed out by a sync (repeat it;\n"
                      "                      the list's checksum goes into every address answer)\n"
                      "  --silent            answer nothing\n"
                      "  --legacy-port N     also be the legacy discovery server on TCP port N\n"
                      "  --legacy-answer NAME=ADDRESS:PORT\n"
                      "                      where the legacy server says NAME is (repeat it)\n";

// Without a reason, it prints the usage to stdout and returns 0 for --help. With one, it prints
// the reason and the usage to stderr and returns 2, which main returns as the exit status.
int Usage(const char* why)
{
    if (why)
        fprintf(stderr, "zdiscovery-sim: %s\n", why);
    fputs(kUsage, why ? stderr : stdout);
    return why ? 2 : 0;
}

bool ParsePort(const char* text, unsigned short* pOut)
{
    char* end = nullptr;
    const unsigned long v = strtoul(text, &end, 10);
    // Rejects empty text, trailing characters such as "80x", and values above 65535.
    if (!*text || *end || v > 65535)
        return false;
    *pOut = (unsigned short)v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t uIP = htonl(INADDR_LOOPBACK);
    unsigned short wPort = 8500, wRelay = 8501;
    bool bSilent = false;
    std::vector<DISCOVERY_SIM_SERVER> list;
    bool bLegacy = false;
    unsigned short wLegacy = 0;
    // Created before parsing so each --legacy-answer is stored as it is read, before the server
    // starts.
    CLegacySim legacy;
    for (int i = 1; i < argc; i++) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h")
            return Usage(nullptr);
        if (opt == "--silent") {
            bSilent = true;
            continue;
        }
        // Every option other than --help and --silent takes the next argument as its value.
        if (i + 1 >= argc)
            return Usage((opt + " needs a value").c_str());
        const char* value = argv[++i];
        if (opt == "--bind") {
            // inet_pton writes network order into uIP, the order both Start calls expect.
            if (inet_pton(AF_INET, value, &uIP) != 1)
                return Usage("bad --bind");
        } else if (opt == "--port") {
            if (!ParsePort(value, &wPort))
                return Usage("bad --port");
        } else if (opt == "--relay-port") {
            if (!ParsePort(value, &wRelay))
                return Usage("bad --relay-port");
        } else if (opt == "--legacy-port") {
            if (!ParsePort(value, &wLegacy))
                return Usage("bad --legacy-port");
            bLegacy = true;
        } else if (opt == "--legacy-answer") {
            const std::string v = value;
            const size_t eq = v.find('='), colon = v.rfind(':');
            unsigned short wAnswerPort = 0;
            if (eq == std::string::npos || colon == std::string::npos || colon < eq ||
                !ParsePort(v.substr(colon + 1).c_str(), &wAnswerPort))
                return Usage("bad --legacy-answer (NAME=ADDRESS:PORT)");
            legacy.SetAnswer(v.substr(0, eq), v.substr(eq + 1, colon - eq - 1), wAnswerPort);
        } else if (opt == "--server") {
            const std::string v = value;
            const size_t a = v.find(','), b = v.rfind(',');
            DISCOVERY_SIM_SERVER s;
            if (a == std::string::npos || a == b || !ParsePort(v.substr(b + 1).c_str(), &s.wPort))
                return Usage("bad --server (NAME,HOST,PORT)");
            s.sName = v.substr(0, a);
            s.sHost = v.substr(a + 1, b - a - 1);
            list.push_back(s);
        } else {
            return Usage(("unknown option " + opt).c_str());
        }
    }

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    // The handler only sets the flag, so the sleep loop below notices a signal within 100 ms.
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    CDiscoverySim sim;
    sim.SetServerList(list);
    sim.SetSilent(bSilent);
    if (!sim.Start(wPort, wRelay, uIP)) {
        fprintf(stderr, "zdiscovery-sim: cannot bind UDP %u / TCP %u\n", wPort, wRelay);
        return 1;
    }
    if (bLegacy && !legacy.Start(wLegacy, uIP)) {
        fprintf(stderr, "zdiscovery-sim: cannot bind legacy TCP %u\n", wLegacy);
        return 1;
    }
    char szIP[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &uIP, szIP, sizeof szIP);
    // Prints the bound ports, which differ from the requested ones when 0 was given.
    printf("zdiscovery-sim on %s: UDP %u, relay TCP %u\n", szIP, sim.UdpPort(), sim.RelayPort());
    fflush(stdout);
    while (!g_bQuit)
        usleep(100 * 1000);
    // Each Stop joins its threads and closes its sockets.
    legacy.Stop();
    sim.Stop();
    return 0;
}
