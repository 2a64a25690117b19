/*
 * Turns the viewer's command line into LX_OPTIONS and carries out the steps that depend on it:
 * LxParseArgs validates every option and their combinations, LxReadPassword then fills the
 * password from a file or standard input, LxHidePasswordArgs overwrites password values in argv
 * using the spans the parser recorded, and LxApplyRemoteServers hands any given discovery servers
 * to the remote-access classes. The last three read the options LxParseArgs filled, so it comes
 * first. Errors come back as a 0 return with a one-line message in *pError.
 */
#include "lx_args.h"

#include "server_pool.h"
#include "z_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lx_screenshot.h"
#include "rvsafefile.h"

namespace {

// Returned unchanged by LxUsageText; LxParseArgs never prints it. The options listed are exactly
// the names the parser matches, with -h also accepted for --help.
const char kUsage[] = "Usage: zviewer [OPTION]...\n"
                      "Thin-client viewer for a home-automation controller.\n"
                      "Without --connect or --demo it opens the connect window, which lists the\n"
                      "controllers on the local network and connects to one by name or HOST:PORT.\n"
                      "\n"
                      "  --demo                run the built-in demo controller and view it\n"
                      "  --connect HOST:PORT   connect directly to the controller at HOST:PORT\n"
                      "  --connect NAME        connect to the controller of that system name: on the\n"
                      "                        local network if it answers there, else remotely\n"
                      "  --password P          password for the login (default: empty); other users\n"
                      "                        can read it in the process list until it is read\n"
                      "  --password-file FILE  read the password from the first line of FILE\n"
                      "  --password-stdin      read the password from the first line of standard input\n"
                      "                        (neither of these two is visible to other users)\n"
                      "  --answer-timeout T    give up when an answer of the login takes longer than\n"
                      "                        T milliseconds (default 30000 for the first, 10000 after)\n"
                      "  --headless            draw offscreen instead of in a window\n"
                      "  --fullscreen          open the viewer window full screen (F11 toggles it)\n"
                      "  --stats               show frames per second, frame time and the link's traffic\n"
                      "                        over the page (Ctrl+Alt+Shift+S toggles it)\n"
                      "  --no-reconnect        end with exit status 6 when the link is lost, instead of\n"
                      "                        showing the last picture and reconnecting (1, 2, 4 ... 30 s)\n"
                      "  --scale FACTOR        open the viewer window at FACTOR times the controller's\n"
                      "                        screen (0.25 to 4; the window can be resized)\n"
                      "  --screenshot FILE     write the screen to FILE and exit (drawn offscreen, as\n"
                      "                        with --headless; PNG or JPEG by the name's ending)\n"
                      "  --frames N            ... after N frames have been drawn\n"
                      "  --wait-ms T           ... or after T milliseconds, whichever comes first\n"
                      "                        (default 2000 ms; at most 10000 ms with --frames alone)\n"
                      "  --cache-dir DIR       cache directory (default $XDG_CACHE_HOME/zviewer)\n"
                      "  --locator IP:PORT     connect window and --connect NAME: send discovery\n"
                      "                        queries there instead of the local broadcast on port 444\n"
                      "  --discovery HOST:PORT remote access: the discovery server to start from when\n"
                      "                        the cache directory holds no servers.txt yet\n"
                      "  --legacy-server HOST:PORT\n"
                      "                        remote access: the legacy discovery server (TCP)\n"
                      "  --audio-device NAME   play sound on the output device NAME (default: the\n"
                      "                        \"AudioDevice\" setting, else the system's default)\n"
                      "  --mute                play no sound (the controller still sees it played)\n"
                      "  --log-level LEVEL     debug, info, warn (default), error or off\n"
                      "  --version             print the version and exit\n"
                      "  --help                print this help and exit\n"
                      "\n"
                      "In the viewer window, F11 toggles full screen, Ctrl+Alt+Shift+S the statistics\n"
                      "and Ctrl+Q closes the viewer.\n"
                      "\n"
                      "Exit status: 0 done, 2 bad command line, 3 cannot connect, 4 login failed,\n"
                      "5 session start failed, 6 connection lost, 7 no display or OpenGL,\n"
                      "8 screenshot failed, 9 not a controller, 10 no answer to the login,\n"
                      "1 other errors.\n";

// 1 with *pOut set when the whole of psz is a decimal number from lMin to lMax; on 0, *pOut is
// left untouched.
int ParseNumber(const char* psz, long lMin, long lMax, long* pOut)
{
    // Requiring a leading digit refuses what strtol would otherwise accept, such as leading blanks
    // and a sign: " 5", "+5" and "-5" all fail here.
    if (psz == nullptr || *psz < '0' || *psz > '9')
        return 0;
    char* end = nullptr;
    // Cleared so that an ERANGE seen below can only come from this strtol call, e.g. for
    // "99999999999999999999".
    errno = 0;
    long v = strtol(psz, &end, 10);
    // Trailing text is refused, so "80x" fails; "65536" fails on the range when lMax is 65535.
    if (*end != '\0' || errno != 0 || v < lMin || v > lMax)
        return 0;
    *pOut = v;
    return 1;
}

// HOST:PORT with a non-empty host and a port from 1 to 65535. The last colon
// separates them; a host with colons of its own (IPv6) is refused, since the
// link is IPv4.
int ParseAddress(const std::string& s, std::string* pHost, unsigned short* pPort)
{
    // The last colon is used, so "a:b:80" makes the host "a:b", which is then refused; a colon at
    // position 0 means an empty host.
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return 0;
    const std::string host = s.substr(0, colon);
    if (host.find(':') != std::string::npos || host.find('[') != std::string::npos)
        return 0;
    long port = 0;
    // The port text starts after the colon, so "plant:" gives an empty string, which ParseNumber
    // refuses on its leading-digit check; "plant:8080" gives host "plant" and port 8080.
    if (!ParseNumber(s.c_str() + colon + 1, 1, 65535, &port))
        return 0;
    *pHost = host;
    *pPort = (unsigned short)port;
    return 1;
}

// Always returns 0, so a caller can write "return Fail(...)"; a null pError only drops the
// message.
int Fail(std::string* pError, const std::string& why)
{
    if (pError)
        *pError = why;
    return 0;
}

// One more way to give the password; repeating one way is no second way.
void TakePasswordFrom(LX_PASSWORD_FROM eFrom, LX_OPTIONS* pOptions, int* pnWays)
{
    // Counts a change of way, not an occurrence: "--password a --password b" counts one way and
    // the later value wins.
    if (pOptions->ePasswordFrom != eFrom)
        ++*pnWays;
    pOptions->ePasswordFrom = eFrom;
}

}  // namespace

const char* LxUsageText() { return kUsage; }

// 1 for 1 to nMaxBytes bytes with no C0 control byte or DEL and at least one byte that is not a
// space. The limit counts bytes, and bytes of 0x80 and above, such as UTF-8, pass.
int LxIsNameText(const std::string& s, size_t nMaxBytes)
{
    if (s.empty() || s.size() > nMaxBytes)
        return 0;
    bool bBlank = true;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F)
            return 0;
        // Stays true only while every byte so far is a space, so "  " gives 0 and " a" gives 1.
        bBlank = bBlank && c == ' ';
    }
    return !bBlank;
}

// Parses into a local LX_OPTIONS and copies it to *pOptions only at the end, so on a 0 return
// *pOptions keeps what it held.
int LxParseArgs(int argc, const char* const* argv, LX_OPTIONS* pOptions, std::string* pError)
{
    LX_OPTIONS o;
    bool bConnect = false, bDemo = false;
    int nPasswordWays = 0;  // of --password, --password-file and --password-stdin
    // A first pass lets --help, -h or --version anywhere win over every other argument, even
    // invalid ones, and returns default options carrying only the action.
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            *pOptions = LX_OPTIONS();
            pOptions->eAction = LX_ACTION_HELP;
            return 1;
        }
        if (!strcmp(argv[i], "--version")) {
            *pOptions = LX_OPTIONS();
            pOptions->eAction = LX_ACTION_VERSION;
            return 1;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        std::string value;
        bool bHasValue = false;
        const size_t eq = opt.find('=');
        // Only "--" options may take "=value". The value is everything after the first '=' and may
        // be empty, e.g. "--cache-dir=" gives an empty value with bHasValue set.
        if (opt.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = opt.substr(eq + 1);
            opt.erase(eq);
            bHasValue = true;
        }
        if (opt == "--headless" || opt == "--demo" || opt == "--password-stdin" || opt == "--fullscreen" ||
            opt == "--no-reconnect" || opt == "--stats" || opt == "--mute") {
            // A flag written as "--demo=1" is refused rather than having its value ignored.
            if (bHasValue)
                return Fail(pError, "option '" + opt + "' takes no value");
            // The remaining flags are set through a conditional chain of bool references, and the
            // last choice, --headless, is the only flag still unmatched at that point.
            if (opt == "--password-stdin")
                TakePasswordFrom(LX_PASSWORD_STDIN, &o, &nPasswordWays);
            else if (opt == "--mute")
                o.bMute = true;
            else
                (opt == "--demo"                  ? bDemo
                        : opt == "--fullscreen"   ? o.bFullscreen
                        : opt == "--no-reconnect" ? o.bNoReconnect
                        : opt == "--stats"        ? o.bStats
                                                  : o.bHeadless) = true;
            continue;
        }
        static const char* const kValued[] = {"--connect", "--password", "--password-file", "--screenshot", "--frames",
            "--wait-ms", "--cache-dir", "--log-level", "--locator", "--answer-timeout", "--scale", "--discovery",
            "--legacy-server", "--audio-device"};
        bool bKnown = false;
        for (const char* k : kValued)
            bKnown = bKnown || opt == k;
        if (!bKnown) {
            // Single-dash words other than -h reach here as unknown options, and bare words as
            // stray arguments.
            if (opt.compare(0, 1, "-") == 0)
                return Fail(pError, "unknown option '" + opt + "'");
            return Fail(pError, "unexpected argument '" + opt + "'");
        }
        // Where the value stands in argv, so that a password can be blotted out.
        LX_ARG_SPAN span {i, bHasValue ? (int)eq + 1 : 0};
        if (!bHasValue) {
            // The next argument is taken as the value whatever it looks like, so "--connect
            // --demo" asks for the system named "--demo".
            if (i + 1 >= argc)
                return Fail(pError, "option '" + opt + "' needs a value");
            value = argv[++i];
            span.iArg = i;
        }
        long n = 0;
        if (opt == "--connect") {
            // A colon asks for HOST:PORT; anything else is a system name.
            o.sHost.clear();
            o.sSystemName.clear();
            if (value.find(':') != std::string::npos) {
                if (!ParseAddress(value, &o.sHost, &o.wPort))
                    return Fail(pError, "bad address '" + value + "' (expected HOST:PORT, port 1 to 65535)");
            } else if (!LxIsNameText(value, LX_MAX_SYSTEM_NAME)) {
                return Fail(pError,
                    "bad system name '" + value + "' (1 to " + std::to_string(LX_MAX_SYSTEM_NAME) +
                        " characters, not blank, no control characters)");
            } else {
                o.sSystemName = value;
            }
            bConnect = true;
        } else if (opt == "--locator") {
            std::string sIP;
            in_addr addr;
            // The host must be dotted IPv4, so "localhost:444" fails; inet_pton stores s_addr in
            // network byte order, and it is kept that way.
            if (!ParseAddress(value, &sIP, &o.wLocatorPort) || inet_pton(AF_INET, sIP.c_str(), &addr) != 1)
                return Fail(pError, "bad locator address '" + value + "' (expected IPv4:PORT)");
            o.dwLocatorIP = addr.s_addr;
            o.bLocator = true;
        } else if (opt == "--discovery" || opt == "--legacy-server") {
            const bool bDisco = opt == "--discovery";
            // Discovery and legacy hosts may be names: only the colon, "[" and port rules of
            // ParseAddress apply.
            if (!ParseAddress(
                    value, bDisco ? &o.sDiscoveryHost : &o.sLegacyHost, bDisco ? &o.wDiscoveryPort : &o.wLegacyPort))
                return Fail(pError, "bad address '" + value + "' (expected HOST:PORT, port 1 to 65535)");
        } else if (opt == "--password") {
            o.sPassword = value;
            // Each --password occurrence adds its span, so repeated values are all blotted out
            // later, not only the one kept.
            o.passwordArgs.push_back(span);
            TakePasswordFrom(LX_PASSWORD_ARGUMENT, &o, &nPasswordWays);
        } else if (opt == "--password-file") {
            if (value.empty())
                return Fail(pError, "option '--password-file' needs a file name");
            o.sPasswordFile = value;
            TakePasswordFrom(LX_PASSWORD_FILE, &o, &nPasswordWays);
        } else if (opt == "--screenshot") {
            if (value.empty())
                return Fail(pError, "option '--screenshot' needs a file name");
            // Checked now so that a bad screenshot name fails before any connecting is done.
            if (LxImageTypeForName(value) == LX_IMAGE_NONE)
                return Fail(pError, "--screenshot '" + value + "': the name must end in .png, .jpg or .jpeg");
            o.sScreenshot = value;
        } else if (opt == "--frames") {
            if (!ParseNumber(value.c_str(), 1, 1000000, &n))
                return Fail(pError, "bad frame count '" + value + "' (1 to 1000000)");
            o.iFrames = (int)n;
        } else if (opt == "--wait-ms") {
            if (!ParseNumber(value.c_str(), 1, 3600000, &n))
                return Fail(pError, "bad time '" + value + "' (1 to 3600000 ms)");
            o.iWaitMs = (int)n;
        } else if (opt == "--scale") {
            char* pEnd = nullptr;
            errno = 0;
            const double f = strtod(value.c_str(), &pEnd);
            // value.empty() is tested because strtod on "" parses nothing and leaves pEnd on the
            // terminating '\0'. The negated range test also refuses NaN, and "0.2" or "5" fail on
            // the range.
            if (value.empty() || *pEnd != '\0' || errno != 0 || !(f >= 0.25 && f <= 4.0))
                return Fail(pError, "bad scale '" + value + "' (0.25 to 4)");
            o.fScale = f;
            o.bScaleGiven = true;
        } else if (opt == "--answer-timeout") {
            if (!ParseNumber(value.c_str(), 1, 3600000, &n))
                return Fail(pError, "bad time '" + value + "' (1 to 3600000 ms)");
            // A zero uAnswerTimeoutMs means the option was not given, which the combination checks
            // below rely on.
            o.uAnswerTimeoutMs = (unsigned int)n;
        } else if (opt == "--audio-device") {
            if (value.empty())
                return Fail(pError, "option '--audio-device' needs a device name");
            o.sAudioDevice = value;
        } else if (opt == "--cache-dir") {
            if (value.empty())
                return Fail(pError, "option '--cache-dir' needs a directory");
            o.sCacheDir = value;
        } else {  // --log-level
            // Every kValued name without a branch of its own lands here and is parsed as a log
            // level.
            if (!RVParseLogLevel(value.c_str(), &o.eLogLevel))
                return Fail(pError, "bad log level '" + value + "' (debug, info, warn, error or off)");
            o.bLogLevel = true;
        }
    }
    // The environment's level, unless the command line gave one: a value
    // that is not a level is a mistake worth saying, not a silent default.
    const char* pszEnvLevel = getenv("ZV_LOG");
    // An unset or empty ZV_LOG leaves the level alone; a command-line --log-level always takes
    // precedence.
    if (!o.bLogLevel && pszEnvLevel && *pszEnvLevel) {
        if (!RVParseLogLevel(pszEnvLevel, &o.eLogLevel))
            return Fail(
                pError, "bad log level '" + std::string(pszEnvLevel) + "' in ZV_LOG (debug, info, warn, error or off)");
        o.bLogLevel = true;
    }
    if (bConnect && bDemo)
        return Fail(pError, "--connect and --demo exclude each other");
    const bool bPassword = o.ePasswordFrom != LX_PASSWORD_NONE;
    // Each check below runs only after the whole line is read, so the outcome does not depend on
    // the order of the options.
    if (nPasswordWays > 1)
        return Fail(pError, "--password, --password-file and --password-stdin exclude each other");
    if (bDemo && bPassword)
        return Fail(pError, "--demo knows its password; --password needs --connect");
    // Without --connect or --demo the connect window runs, which takes none of the one-shot
    // options.
    if (!bConnect && !bDemo) {
        if (o.bHeadless || bPassword || !o.sScreenshot.empty() || o.uAnswerTimeoutMs)
            return Fail(pError, "--headless, --password, --answer-timeout and --screenshot need --connect or --demo");
    } else if (o.bLocator && o.sSystemName.empty()) {
        return Fail(
            pError, "--locator is for the connect window and --connect NAME, not with --connect HOST:PORT or --demo");
    }
    // A screenshot is drawn offscreen: a window would only flash.
    if (!o.sScreenshot.empty())
        o.bHeadless = true;
    if (o.bHeadless && (o.bFullscreen || o.bScaleGiven))
        return Fail(pError, "--fullscreen and --scale are for the viewer window, not with --headless or --screenshot");
    if (o.sScreenshot.empty() && (o.iFrames || o.iWaitMs))
        return Fail(pError, "--frames and --wait-ms need --screenshot");
    // iWaitMs of 0 means unset: with --frames it becomes LX_SCREENSHOT_CEILING_MS, otherwise
    // LX_DEFAULT_SCREENSHOT_WAIT_MS.
    if (!o.sScreenshot.empty() && o.iWaitMs == 0)
        o.iWaitMs = o.iFrames ? LX_SCREENSHOT_CEILING_MS : LX_DEFAULT_SCREENSHOT_WAIT_MS;
    o.eAction = bConnect ? LX_ACTION_CONNECT : bDemo ? LX_ACTION_DEMO : LX_ACTION_APP;
    *pOptions = o;
    return 1;
}

namespace {

// A password is one line; anything longer than this is not one.
const int64_t kMaxPasswordBytes = 4096;

// The first line of sText, without its line end ("\n" or "\r\n").
std::string FirstLine(const std::string& sText)
{
    // With no '\n', find gives npos and substr keeps the whole text.
    std::string line = sText.substr(0, sText.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

// Only the file and stdin ways change sPassword; with none or --password it stays as parsed. 0
// with *pError set on a read failure or a stdin line over the limit.
int LxReadPassword(LX_OPTIONS* pOptions, int fdStdin, std::string* pError)
{
    if (pOptions->ePasswordFrom == LX_PASSWORD_FILE) {
        std::string text;
        const char* pszPath = pOptions->sPasswordFile.c_str();
        // The file read is given kMaxPasswordBytes as its bound; only the first line of what comes
        // back becomes the password.
        if (!RVReadWholeFile(pszPath, 0, kMaxPasswordBytes, &text))
            return Fail(pError, "cannot read the password file '" + pOptions->sPasswordFile + "': " + strerror(errno));
        pOptions->sPassword = FirstLine(text);
    } else if (pOptions->ePasswordFrom == LX_PASSWORD_STDIN) {
        // Byte by byte up to the line end: what follows stays unread.
        std::string line;
        char c = 0;
        ssize_t n = 0;
        // One byte per read, so input after the first line stays unread for whoever reads standard
        // input next. End of input stops the loop, and empty input gives an empty password.
        while ((n = read(fdStdin, &c, 1)) == 1 && c != '\n') {
            // The check runs before each append, so 4096 bytes are accepted and the 4097th fails.
            if ((int64_t)line.size() >= kMaxPasswordBytes)
                return Fail(pError, "the password on standard input is longer than 4096 bytes");
            line += c;
        }
        if (n < 0)
            return Fail(pError, std::string("cannot read the password from standard input: ") + strerror(errno));
        // The line holds no '\n' here, so FirstLine only strips a trailing '\r' left by a "\r\n"
        // line end.
        pOptions->sPassword = FirstLine(line);
    }
    return 1;
}

// Overwrites each recorded value in place with '*' and keeps its length, so "--password=abc"
// becomes "--password=***"; argv must be the writable array the spans were taken from.
void LxHidePasswordArgs(const LX_OPTIONS& options, int argc, char** argv)
{
    for (const LX_ARG_SPAN& span : options.passwordArgs) {
        // A span outside 1 to argc-1 is skipped, so an argv shorter than the parsed one is not
        // written past.
        if (span.iArg <= 0 || span.iArg >= argc)
            continue;
        char* psz = argv[span.iArg];
        const size_t n = strlen(psz);
        // An empty value puts iOffset at the string's end, and nothing is written.
        if ((size_t)span.iOffset < n)
            memset(psz + span.iOffset, '*', n - span.iOffset);
    }
}

// Only servers given on the command line are passed on; an empty host leaves that default
// unchanged.
void LxApplyRemoteServers(const LX_OPTIONS& options)
{
    if (!options.sDiscoveryHost.empty())
        CServerPool::SetDefaultServer(options.sDiscoveryHost.c_str(), options.wDiscoveryPort);
    if (!options.sLegacyHost.empty())
        CZConnection::SetLegacyServer(options.sLegacyHost.c_str(), options.wLegacyPort);
}
