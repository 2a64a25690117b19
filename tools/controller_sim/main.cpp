// zcontroller-sim: a simulated controller on 127.0.0.1 for the viewer.
#include "controller_sim.h"
#include "demo_controller.h"
#include "demo_layout.h"
#include "sim_bitmapfont.h"
#include "sim_announcer.h"
#include "sim_fault.h"
#include "sim_remote.h"
#include "z_client.h"
#include "rvlog.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

// Lock-free, so the handler may set it.
std::atomic<int> g_bQuit {0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flag");

// Only sets the flag. The main loop notices it within about 200 ms, since each of its waits times
// out after that long.
void OnSignal(int) { g_bQuit = 1; }

const char kUsage[] = "usage: zcontroller-sim [options]\n"
                      "  --demo              serve the demo panel (system \"Corvin Demo\", its password)\n"
                      "  --port N            listen on 127.0.0.1:N (0, the default: a free port)\n"
                      "  --password P        password the login is checked against (default empty)\n"
                      "  --challenge TEXT    fixed login challenge (default: random per connection)\n"
                      "  --reject-with ID    answer a wrong login with message ID (default: silence)\n"
                      "  --no-login-check    answer the session start even without a login\n"
                      "  --session-id N      session ID of the session-start answer (default 1)\n"
                      "  --name TEXT         system name (default \"Simulated Controller\")\n"
                      "  --keepalive MS      echo message every MS ms after login (default 3000, 0 off)\n"
                      "  --script FILE       run FILE on every connection (format: README.md)\n"
                      "  --log FILE          write the traffic of both directions to FILE\n"
                      "  --once              exit when the first connection ends\n"
                      "  --announce N        answer discovery queries on UDP 127.0.0.1:N (0: a free\n"
                      "                      port) with this controller's name and port\n"
                      "  --remote HOST:PORT  register the name (--name) with the discovery server at\n"
                      "                      HOST:PORT and take viewers that come through it\n"
                      "  --public-port N     with --remote: also take viewers that connect directly\n"
                      "                      on TCP port N of every interface\n"
                      "  --demo-layout       print where the demo's tabs are and which pixel shows\n"
                      "                      each page (for window tests), and exit\n"
                      "  --fault NAME        misbehave on purpose (--fault list: the names)\n"
                      "  --log-level LEVEL   debug, info, warn (default), error or off\n"
                      "  --bitmap-font TTF OUT [HEIGHTS [rle]]\n"
                      "                      write the bitmap font file made from TTF to OUT and exit;\n"
                      "                      HEIGHTS like 12,16,20 (the default); rle: run-length coded\n";

// Accepts a decimal, hex or octal number up to max (base 0: "0x1F90" is 8080). Returns false with
// pOut untouched for null, empty, trailing characters, values above max, or a leading '-', which
// strtoul would otherwise wrap to a huge value.
bool ParseUInt(const char* text, unsigned long max, unsigned long* pOut)
{
    char* end = nullptr;
    if (!text || !*text || *text == '-')
        return false;
    unsigned long v = strtoul(text, &end, 0);
    if (*end || v > max)
        return false;
    *pOut = v;
    return true;
}

// With a reason, both the reason and the usage go to stderr and the exit code is 2. Without one,
// as for --help, the usage goes to stdout and the code is 0.
int Usage(const char* why)
{
    if (why)
        fprintf(stderr, "zcontroller-sim: %s\n", why);
    fputs(kUsage, why ? stderr : stdout);
    return why ? 2 : 0;
}

// "tab N X Y" for each tab's centre, "probe N X Y RRGGBB" for the pixel
// that shows page N, and "key X Y" for a point on the + key's face, in
// window coordinates; "root RRGGBB", the colour of the bare screen.
int PrintDemoLayout()
{
    printf("root %06X\n", (unsigned)DEMO_COLOR_ROOT);
    for (int i = 0; i < CDemoController::TABS; i++) {
        int x = 0, y = 0;
        unsigned int rgb = 0;
        // A tab or page the demo cannot place prints no line rather than zeros.
        if (CDemoController::TabCenter(i, &x, &y))
            printf("tab %d %d %d\n", i, x, y);
        if (CDemoController::PageProbe(i, &x, &y, &rgb))
            printf("probe %d %d %d %06X\n", i, x, y, rgb);
    }
    int x, y;
    CDemoController::PlusKeyFace(&x, &y);
    printf("key %d %d\n", x, y);
    return 0;
}

int PrintFaults()
{
    // The list ends at the entry whose name is null.
    for (const SIM_FAULT* p = SimFaults(); p->pszName; ++p)
        printf("%-26s %s\n", p->pszName, p->pszWhat);
    return 0;
}

// Scans every argument, option values included, before the main loop parses them, because the sim
// that the options configure has to exist first.
bool HasOption(int argc, char** argv, const char* pszOption)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], pszOption) == 0)
            return true;
    return false;
}

// --bitmap-font TTF OUT [HEIGHTS [rle]]
int WriteBitmapFont(int argc, char** argv)
{
    SimBitmapFontOptions options;
    // HEIGHTS is optional: without argv[4], the defaults in SimBitmapFontOptions stay.
    if (argc > 4) {
        options.heights.clear();
        for (const char* p = argv[4]; *p;) {
            char* end = nullptr;
            // Takes comma-separated numbers from 1 to 255: "12,16,20" gives 12, 16 and 20.
            // "12,,16" or "12;16" fails when strtol reads no digits at the second separator.
            long v = strtol(p, &end, 10);
            if (end == p || v < 1 || v > 255)
                return Usage("bad bitmap font heights");
            options.heights.push_back((int)v);
            p = *end == ',' ? end + 1 : end;
        }
    }
    // Only the exact word "rle" turns run-length coding on; any other fifth word leaves it off.
    options.bRunLength = argc > 5 && strcmp(argv[5], "rle") == 0;
    std::vector<uint8_t> file;
    std::string strError;
    if (!SimEncodeBitmapFont(argv[2], options, &file, &strError)) {
        fprintf(stderr, "zcontroller-sim: %s\n", strError.c_str());
        return 1;
    }
    FILE* pOut = fopen(argv[3], "wb");
    const bool bWritten = pOut && fwrite(file.data(), 1, file.size(), pOut) == file.size();
    // A failed close counts as failure even after every byte was written, since fclose flushes
    // buffered data.
    if (pOut && fclose(pOut) != 0)
        return 1;
    return bWritten ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // This applies only as the first argument with 2 to 4 words after it. Anywhere else, the loop
    // below rejects it as an unknown option or as one lacking a value.
    if (argc >= 4 && argc <= 6 && strcmp(argv[1], "--bitmap-font") == 0)
        return WriteBitmapFont(argc, argv);
    // The demo brings its own sim with its name and password; the other
    // options apply to that sim as to a plain one.
    const bool bDemo = HasOption(argc, argv, "--demo");
    std::unique_ptr<CDemoController> demo(bDemo ? new CDemoController : nullptr);
    std::unique_ptr<CControllerSim> plain(bDemo ? nullptr : new CControllerSim);
    // sim refers into demo or plain, and both live until main returns.
    CControllerSim& sim = bDemo ? demo->Sim() : *plain;
    CSimScript script;
    unsigned long port = 0;
    bool bOnce = false, bScript = false, bAnnounce = false;
    unsigned long announcePort = 0;
    std::string sName = bDemo ? CDemoController::SystemName() : "Simulated Controller";
    const char* pszLog = nullptr;
    const char* pszRemote = nullptr;
    unsigned long publicPort = 0;
    // ZV_LOG sets the level first. An empty value is ignored, and a --log-level given later
    // overrides it.
    if (const char* env = getenv("ZV_LOG")) {
        RV_LOG_LEVEL level;
        if (*env && !RVParseLogLevel(env, &level))
            return Usage("bad log level in ZV_LOG (debug, info, warn, error or off)");
        if (*env)
            RVSetLogLevel(level);
    }

    // Options may come in any order; the checks that involve two options follow the loop.
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long n;
        if (opt == "--help" || opt == "-h")
            return Usage(nullptr);
        if (opt == "--once") {
            bOnce = true;
            continue;
        }
        if (opt == "--demo")
            continue;
        if (opt == "--demo-layout")
            return PrintDemoLayout();
        if (opt == "--no-login-check") {
            sim.SetRequireLogin(0);
            continue;
        }
        // Flags without a value are handled above. Every option from here takes the next argument
        // and skips past it.
        if (!value)
            return Usage((opt + " needs a value").c_str());
        i++;
        // 0 lets the sim choose a free port, and sim.Port() reports the one it got.
        if (opt == "--port") {
            if (!ParseUInt(value, 65535, &port))
                return Usage("bad --port");
        } else if (opt == "--password") {
            sim.SetPassword(value);
        } else if (opt == "--challenge") {
            sim.SetChallenge(value);
        } else if (opt == "--reject-with") {
            if (!ParseUInt(value, 65535, &n))
                return Usage("bad --reject-with");
            sim.SetWrongPasswordReply((short)n);
        } else if (opt == "--session-id") {
            // Unlike the ParseUInt options, this accepts negative numbers, in any base strtol
            // reads with base 0.
            char* end = nullptr;
            long v = strtol(value, &end, 0);
            if (!*value || *end)
                return Usage("bad --session-id");
            sim.SetSessionID((int)v);
        } else if (opt == "--name") {
            sim.SetSystemName(value);
            // sName is the name given to the announcer and the discovery server.
            sName = value;
        } else if (opt == "--announce") {
            if (!ParseUInt(value, 65535, &announcePort))
                return Usage("bad --announce");
            bAnnounce = true;
        } else if (opt == "--remote") {
            pszRemote = value;
        } else if (opt == "--public-port") {
            // 0 is refused because publicPort == 0 means no public listener below.
            if (!ParseUInt(value, 65535, &publicPort) || publicPort == 0)
                return Usage("bad --public-port");
        } else if (opt == "--keepalive") {
            // Accepts up to 3600000 ms, one hour; 0 turns the echo off.
            if (!ParseUInt(value, 3600000, &n))
                return Usage("bad --keepalive");
            sim.SetKeepAlive((unsigned int)n);
        } else if (opt == "--script") {
            // The script is parsed once here and run anew for each connection.
            if (!script.ParseFile(value)) {
                fprintf(stderr, "zcontroller-sim: %s: %s\n", value, script.Error().c_str());
                return 2;
            }
            bScript = true;
        } else if (opt == "--fault") {
            if (strcmp(value, "list") == 0)
                return PrintFaults();
            if (!sim.SetFault(value))
                return Usage(("unknown fault " + std::string(value) + " (--fault list: the names)").c_str());
        } else if (opt == "--log") {
            pszLog = value;
        } else if (opt == "--log-level") {
            RV_LOG_LEVEL level;
            if (!RVParseLogLevel(value, &level))
                return Usage("bad --log-level");
            RVSetLogLevel(level);
        } else {
            return Usage(("unknown option " + opt).c_str());
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (bDemo && bScript)
        return Usage("--demo and --script cannot be combined");
    if (pszLog && !sim.OpenLog(pszLog)) {
        fprintf(stderr, "zcontroller-sim: cannot write %s\n", pszLog);
        return 2;
    }

    // sa_flags stays 0 from the memset, and the handler only sets g_bQuit.
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    if (!sim.Start((unsigned short)port)) {
        fprintf(stderr, "zcontroller-sim: cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    printf("zcontroller-sim listening on 127.0.0.1:%u\n", sim.Port());
    CSimAnnouncer announcer;
    if (bAnnounce) {
        // The announcer advertises sim.Port(), the bound port, not the requested one, which may be
        // 0.
        if (!announcer.Start((unsigned short)announcePort, sim.Port(), sName.c_str())) {
            fprintf(stderr, "zcontroller-sim: cannot answer discovery on UDP 127.0.0.1:%lu\n", announcePort);
            // Every exit after a successful Start stops the sim first.
            sim.Stop();
            return 1;
        }
        printf("zcontroller-sim announcing on 127.0.0.1:%u\n", announcer.Port());
    }
    CSimRemote remote;
    if (pszRemote) {
        // HOST:PORT, the host a dotted address or a name.
        const char* pszColon = strrchr(pszRemote, ':');
        unsigned long discoPort = 0;
        sockaddr_in server;
        if (!pszColon || !ParseUInt(pszColon + 1, 65535, &discoPort) || discoPort == 0 ||
            !ResolveHostIPv4(
                std::string(pszRemote, (size_t)(pszColon - pszRemote)).c_str(), (unsigned short)discoPort, &server) ||
            !remote.Start(server, sName, sim.Port())) {
            fprintf(stderr, "zcontroller-sim: cannot register with %s\n", pszRemote);
            sim.Stop();
            return 1;
        }
        // The public listener is opened only together with --remote.
        if (publicPort && !remote.ListenPublic((unsigned short)publicPort)) {
            fprintf(stderr, "zcontroller-sim: cannot listen on TCP port %lu\n", publicPort);
            sim.Stop();
            return 1;
        }
        printf("zcontroller-sim registering \"%s\" with %s\n", sName.c_str(), pszRemote);
    }
    // Flushed here so that a process reading stdout through a pipe gets the listening lines before
    // any connection, not at exit.
    fflush(stdout);

    int rc = 0;
    int iServed = 0;
    while (!g_bQuit) {
        // Connections are counted, not only looked at: one that comes and
        // goes between two looks (a busy machine) must still be served and,
        // with --once, end the program.
        if (sim.ConnectionCount() == iServed && !sim.WaitConnected(200))
            continue;
        // Marks every connection so far as served, so that only a later one starts the next round.
        iServed = sim.ConnectionCount();
        if (bScript) {
            std::string error;
            // A failed script sets the exit code to 1, but the program keeps serving.
            if (!sim.RunScript(script, &error)) {
                fprintf(stderr, "zcontroller-sim: script: %s\n", error.c_str());
                rc = 1;
            }
        }
        // Waits in 200 ms slices so that a signal also ends the wait for the disconnect.
        while (!g_bQuit && !sim.WaitDisconnected(200)) {
        }
        // --once ends the program after the first connection, whether or not its script succeeded.
        if (bOnce)
            break;
    }
    sim.Stop();
    return rc;
}
