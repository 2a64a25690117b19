// The zviewer command line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "rvlog.h"

enum LX_ACTION {
    LX_ACTION_APP = 0,  // no session named: the connect window
    LX_ACTION_HELP,
    LX_ACTION_VERSION,
    LX_ACTION_CONNECT,  // --connect: run a session
    LX_ACTION_DEMO,     // --demo: run a session with the built-in demo controller
};

// Where the login's password comes from.
enum LX_PASSWORD_FROM {
    LX_PASSWORD_NONE = 0,  // empty
    LX_PASSWORD_ARGUMENT,  // --password P: visible in the process list until hidden
    LX_PASSWORD_FILE,      // --password-file FILE: its first line
    LX_PASSWORD_STDIN,     // --password-stdin: the first line of standard input
};

// An argument's value: argv[iArg] from character iOffset on.
struct LX_ARG_SPAN
{
    int iArg;
    int iOffset;
};

struct LX_OPTIONS
{
    LX_ACTION eAction = LX_ACTION_APP;
    std::string sHost;  // name or dotted IPv4 address
    unsigned short wPort = 0;
    // --connect NAME: the controller's system name, looked for on the local
    // network and then through remote access (sHost stays empty).
    std::string sSystemName;
    std::string sPassword;  // from the argument; from the file or stdin after LxReadPassword
    LX_PASSWORD_FROM ePasswordFrom = LX_PASSWORD_NONE;
    std::string sPasswordFile;
    std::vector<LX_ARG_SPAN> passwordArgs;  // every --password value given
    bool bHeadless = false;                 // offscreen context instead of a window
    bool bFullscreen = false;               // the viewer window opens full screen
    bool bNoReconnect = false;              // a lost link ends the run (exit 6) instead of reconnecting
    bool bStats = false;                    // the statistics overlay is on from the start
    double fScale = 1.0;                    // the viewer window's first size, times the canvas
    bool bScaleGiven = false;               // --scale was given (else the remembered size)
    std::string sScreenshot;                // PNG to write; the run ends once it is written
    int iFrames = 0;                        // capture after this many frames (0: not asked)
    int iWaitMs = 0;                        // ... or after this many ms (0: not asked)
    std::string sCacheDir;                  // overrides the cache directory
    unsigned int uAnswerTimeoutMs = 0;      // the login's answers may take this long (0: the session's own)
    // Connect window: where discovery queries go (memory order, first octet
    // first); the local broadcast on the locator port unless --locator.
    uint32_t dwLocatorIP = 0xFFFFFFFFu;
    unsigned short wLocatorPort = 444;
    bool bLocator = false;
    // Connecting's progress ("Connecting to ...", "Login OK", ...) as lines
    // on stderr; otherwise only in the log. main turns it on for a terminal.
    bool bProgress = false;
    bool bLogLevel = false;
    RV_LOG_LEVEL eLogLevel = RV_LOG_WARN;
    // Remote access: the discovery server used when the cache directory has
    // no server list yet, and the legacy server (empty host: built-in).
    std::string sDiscoveryHost;
    unsigned short wDiscoveryPort = 0;
    std::string sLegacyHost;
    unsigned short wLegacyPort = 0;
    // Sound: the output device by its name (else the settings file's
    // "AudioDevice", else the system's default); --mute plays silence.
    std::string sAudioDevice;
    bool bMute = false;
};

// Makes the discovery and legacy servers of the options the ones the remote
// sequence asks; before the session is created.
void LxApplyRemoteServers(const LX_OPTIONS& options);

// Without --frames or --wait-ms a screenshot is taken this long after the
// session started; with --frames alone the wait still ends after the ceiling.
enum { LX_DEFAULT_SCREENSHOT_WAIT_MS = 2000, LX_SCREENSHOT_CEILING_MS = 10000 };
// A system name travels in a 64-byte field of the discovery datagrams, with
// its terminating zero.
enum { LX_MAX_SYSTEM_NAME = 63 };

// A name as a user gives one (a system, or HOST:PORT): 1 to nMaxBytes bytes,
// not blank, no control characters.
int LxIsNameText(const std::string& s, size_t nMaxBytes);

// Parses argv[1..]. Options take their value as the next argument or after
// '='; a repeated option keeps its last value; --help and --version win over
// everything else. 1 on success; 0 with a one-line reason in *pError.
int LxParseArgs(int argc, const char* const* argv, LX_OPTIONS* pOptions, std::string* pError);

// Reads the password from the file or from fdStdin when the options say so
// (the first line, its line end stripped; at most 4096 bytes). 1 on success
// (and when there is nothing to read); 0 with a one-line reason.
int LxReadPassword(LX_OPTIONS* pOptions, int fdStdin, std::string* pError);

// Overwrites the characters of every --password value in argv, so that the
// process list (/proc/PID/cmdline) no longer shows the password.
void LxHidePasswordArgs(const LX_OPTIONS& options, int argc, char** argv);

// The text of --help.
const char* LxUsageText();
