/*
 * Tests for the viewer's command-line handling: LxParseArgs fills an LX_OPTIONS and an error line
 * from an argv, LxHidePasswordArgs masks password values in that argv afterwards, and
 * LxReadPassword fetches the password from a file or a descriptor once parsing has chosen that
 * source. Parse wraps the parser so each case is a plain list of options. The cases check
 * defaults, which of two repeated or clashing options wins, the action chosen (connect, connect
 * window, demo, help, version), and that every rejected command line gives a single line naming
 * the problem.
 */
#include "lx_args.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "file_text.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

// One parser call's whole outcome: the return value (1 accepted, 0 rejected), the options it
// filled and its error text.
struct PARSED
{
    int iOk;
    LX_OPTIONS o;
    std::string sError;
};

// Takes the list by value so the inserted program name does not change the caller's list, and so
// each case can start at the first option as a real argv would after its name.
PARSED Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "zviewer");
    PARSED p;
    p.iOk = LxParseArgs((int)args.size(), args.data(), &p.o, &p.sError);
    return p;
}

TEST(LxArgs, AcceptedCommandLines)
{
    // A bare HOST:PORT connect with nothing else shows the defaults: no password, a window, no
    // screenshot and no wait.
    PARSED p = Parse({"--connect", "127.0.0.1:5000"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_ACTION_CONNECT, p.o.eAction);
    EXPECT_EQ("127.0.0.1", p.o.sHost);
    EXPECT_EQ(5000, p.o.wPort);
    EXPECT_EQ("", p.o.sPassword);
    EXPECT_FALSE(p.o.bHeadless);
    EXPECT_TRUE(p.o.sScreenshot.empty());
    EXPECT_EQ(0, p.o.iWaitMs);

    // Mixes the "--opt=value" and "--opt value" spellings in one line; both must land in the same
    // fields.
    p = Parse({"--connect=localhost:1", "--password=pa ss=word", "--headless", "--screenshot", "out.png", "--frames",
        "3", "--wait-ms=750", "--log-level", "debug", "--cache-dir", "/tmp/c"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ("localhost", p.o.sHost);
    EXPECT_EQ(1, p.o.wPort);
    EXPECT_EQ("pa ss=word", p.o.sPassword);  // only the first '=' splits
    EXPECT_TRUE(p.o.bHeadless);
    EXPECT_EQ("out.png", p.o.sScreenshot);
    EXPECT_EQ(3, p.o.iFrames);
    EXPECT_EQ(750, p.o.iWaitMs);
    EXPECT_TRUE(p.o.bLogLevel);
    EXPECT_EQ(RV_LOG_DEBUG, p.o.eLogLevel);
    EXPECT_EQ("/tmp/c", p.o.sCacheDir);
    // Without --answer-timeout the field stays 0.
    EXPECT_EQ(0u, p.o.uAnswerTimeoutMs);
    // No colon: a system name, found locally or remotely, where --locator
    // and the remote-access servers apply. The last --connect wins whole.
    p = Parse({"--connect", "h:1", "--connect", "Lake House", "--locator", "127.0.0.1:4444", "--discovery",
        "203.0.113.1:8500"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_ACTION_CONNECT, p.o.eAction);
    EXPECT_EQ("Lake House", p.o.sSystemName);
    EXPECT_EQ("", p.o.sHost);
    EXPECT_TRUE(p.o.bLocator);
    EXPECT_EQ(4444, p.o.wLocatorPort);
    EXPECT_EQ("203.0.113.1", p.o.sDiscoveryHost);
    // Reversed order: a HOST:PORT after a name clears the system name, so the later --connect
    // replaces every field the earlier one set, not only the host.
    p = Parse({"--connect", "Lake House", "--connect", "h:2"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ("", p.o.sSystemName);
    EXPECT_EQ("h", p.o.sHost);
    // The longest name the discovery datagrams carry.
    EXPECT_EQ(1, Parse({"--connect", "012345678901234567890123456789012345678901234567890123456789012"}).iOk);
    // Still checks p from the parse above, not the long name: reconnecting stays on by default.
    EXPECT_FALSE(p.o.bNoReconnect);
    EXPECT_TRUE(Parse({"--connect", "h:1", "--no-reconnect"}).o.bNoReconnect);
    p = Parse({"--connect", "h:1", "--answer-timeout=750"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(750u, p.o.uAnswerTimeoutMs);
    EXPECT_FALSE(p.o.bFullscreen);
    // Neither --fullscreen nor --scale given: windowed at scale 1.
    EXPECT_EQ(1.0, p.o.fScale);

    // A screenshot is drawn offscreen, in the type its name asks for.
    for (const char* pszName : {"a.png", "b.JPG", "c.jpeg"}) {
        // Naming a screenshot turns headless on without --headless; the extension is matched
        // without regard to case, since "b.JPG" is accepted.
        p = Parse({"--demo", "--screenshot", pszName});
        ASSERT_EQ(1, p.iOk) << p.sError;
        EXPECT_TRUE(p.o.bHeadless) << pszName;
    }

    // The viewer window's size and full screen, in both window modes.
    p = Parse({"--demo", "--scale", "0.5", "--fullscreen"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_TRUE(p.o.bFullscreen);
    EXPECT_EQ(0.5, p.o.fScale);
    // Accepted with neither --connect nor --demo, the connect-window mode; 4 is in range while 4.5
    // and 0.2 are rejected below.
    p = Parse({"--scale=4"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(4.0, p.o.fScale);

    // The last of a repeated option counts; an empty password is a password.
    p = Parse({"--connect", "a:1", "--connect", "b:65535", "--password", ""});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ("b", p.o.sHost);
    // 65535 is the highest port accepted; "host:65536" and "host:0" are rejected below.
    EXPECT_EQ(65535, p.o.wPort);
}

// ZV_LOG sets the level unless --log-level does; a value that is not a
// level is refused, not ignored.
TEST(LxArgs, SoundOptions)
{
    // A demo with no sound options: not muted and no device named.
    PARSED p = Parse({"--demo"});
    EXPECT_FALSE(p.o.bMute);
    EXPECT_EQ(p.o.sAudioDevice, "");
    p = Parse({"--demo", "--mute", "--audio-device", "alsa_output.usb-1"});
    ASSERT_EQ(p.iOk, 1) << p.sError;
    EXPECT_TRUE(p.o.bMute);
    EXPECT_EQ(p.o.sAudioDevice, "alsa_output.usb-1");
    // A device name may hold spaces and brackets, and the option is accepted without --demo or
    // --connect.
    p = Parse({"--audio-device=Speakers (2)"});
    ASSERT_EQ(p.iOk, 1) << p.sError;
    EXPECT_EQ(p.o.sAudioDevice, "Speakers (2)");
}

TEST(LxArgs, LogLevelFromTheEnvironment)
{
    // Each case sets ZV_LOG, parses, and compares the resulting level; when bLogLevel is false the
    // level counts as RV_LOG_WARN.
    const struct
    {
        const char* pszEnv;
        std::vector<const char*> args;
        int iOk;
        RV_LOG_LEVEL eWant;
    } cases[] = {
        {"debug", {"--demo"}, 1, RV_LOG_DEBUG},
        {"off", {"--demo"}, 1, RV_LOG_OFF},
        {"error", {"--demo", "--log-level", "info"}, 1, RV_LOG_INFO},
        {"loud", {"--demo", "--log-level=warn"}, 1, RV_LOG_WARN},
        {"loud", {"--demo"}, 0, RV_LOG_WARN},
        {"DEBUG", {"--demo"}, 0, RV_LOG_WARN},
        {"", {"--demo"}, 1, RV_LOG_WARN},
    };
    // The rows show --log-level overrides even an invalid ZV_LOG ("loud" with --log-level=warn
    // passes), that matching is case-sensitive ("DEBUG" fails), and that an empty ZV_LOG leaves
    // the level unset.
    for (const auto& c : cases) {
        CScopedEnv env("ZV_LOG", c.pszEnv);
        PARSED p = Parse(c.args);
        EXPECT_EQ(c.iOk, p.iOk) << c.pszEnv << ": " << p.sError;
        // A refusal caused by the environment must say "in ZV_LOG", so the user looks there and
        // not at the command line.
        if (p.iOk)
            EXPECT_EQ(c.eWant, p.o.bLogLevel ? p.o.eLogLevel : RV_LOG_WARN) << c.pszEnv;
        else
            EXPECT_NE(std::string::npos, p.sError.find("in ZV_LOG")) << p.sError;
    }
}

TEST(LxArgs, RemoteServersForTheConnectWindow)
{
    // No --connect or --demo, so these server options stay in the connect-window action; each
    // value is split into host and port.
    PARSED p = Parse({"--discovery", "disco.example:8600", "--legacy-server=10.0.0.5:500"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_ACTION_APP, p.o.eAction);
    EXPECT_EQ("disco.example", p.o.sDiscoveryHost);
    EXPECT_EQ(8600, p.o.wDiscoveryPort);
    EXPECT_EQ("10.0.0.5", p.o.sLegacyHost);
    EXPECT_EQ(500, p.o.wLegacyPort);
}

TEST(LxArgs, ScreenshotWaitDefaults)
{
    // A screenshot with neither --wait-ms nor --frames waits the default time and counts no
    // frames.
    PARSED p = Parse({"--connect", "h:1", "--headless", "--screenshot", "s.png"});
    ASSERT_EQ(1, p.iOk);
    EXPECT_EQ(LX_DEFAULT_SCREENSHOT_WAIT_MS, p.o.iWaitMs);
    EXPECT_EQ(0, p.o.iFrames);
    // Frames alone still have a ceiling, so a quiet controller cannot hang the run.
    p = Parse({"--connect", "h:1", "--headless", "--screenshot", "s.png", "--frames", "5"});
    ASSERT_EQ(1, p.iOk);
    EXPECT_EQ(LX_SCREENSHOT_CEILING_MS, p.o.iWaitMs);
}

TEST(LxArgs, HelpVersionAndNothing)
{
    // --help wins over a bad --connect value, and --version over an unknown option: neither line
    // is rejected.
    EXPECT_EQ(LX_ACTION_HELP, Parse({"--connect", "bad", "--help"}).o.eAction);
    EXPECT_EQ(LX_ACTION_HELP, Parse({"-h"}).o.eAction);
    EXPECT_EQ(LX_ACTION_VERSION, Parse({"--bogus", "--version"}).o.eAction);
}

TEST(LxArgs, ConnectWindowAndDemo)
{
    // An empty command line is valid and opens the connect window.
    PARSED p = Parse({});
    EXPECT_EQ(1, p.iOk);
    EXPECT_EQ(LX_ACTION_APP, p.o.eAction);
    p = Parse({"--log-level", "off", "--locator", "127.0.0.1:4444"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_ACTION_APP, p.o.eAction);
    EXPECT_TRUE(p.o.bLocator);
    // The locator address is held in network byte order: its first byte in memory is 127 and its
    // last is 1.
    const uint8_t* pOctets = reinterpret_cast<const uint8_t*>(&p.o.dwLocatorIP);
    EXPECT_EQ(127, pOctets[0]);
    EXPECT_EQ(1, pOctets[3]);
    EXPECT_EQ(4444, p.o.wLocatorPort);
    EXPECT_EQ(0xFFFFFFFFu, Parse({}).o.dwLocatorIP);  // the local broadcast
    // Without --locator the port is 444.
    EXPECT_EQ(444, Parse({}).o.wLocatorPort);
    // A headless demo screenshot gets the same default wait as a connect.
    p = Parse({"--demo", "--headless", "--screenshot", "d.png"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_ACTION_DEMO, p.o.eAction);
    EXPECT_TRUE(p.o.bHeadless);
    EXPECT_EQ(LX_DEFAULT_SCREENSHOT_WAIT_MS, p.o.iWaitMs);
}

// Each of the three ways gives the password; a repeated way is one way.
TEST(LxArgs, PasswordSources)
{
    // The file option stores only the path; the file is read later by LxReadPassword, and no argv
    // entry holds the password itself.
    PARSED p = Parse({"--connect", "h:1", "--password-file", "pw.txt"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_PASSWORD_FILE, p.o.ePasswordFrom);
    EXPECT_EQ("pw.txt", p.o.sPasswordFile);
    EXPECT_TRUE(p.o.passwordArgs.empty());
    p = Parse({"--connect", "h:1", "--password-stdin", "--password-stdin"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_PASSWORD_STDIN, p.o.ePasswordFrom);
    p = Parse({"--connect", "h:1", "--password", "one", "--password=two"});
    ASSERT_EQ(1, p.iOk) << p.sError;
    EXPECT_EQ(LX_PASSWORD_ARGUMENT, p.o.ePasswordFrom);
    EXPECT_EQ("two", p.o.sPassword);
    // One entry per --password occurrence, two here, although sPassword keeps only the last value.
    EXPECT_EQ(2u, p.o.passwordArgs.size());
    EXPECT_EQ(LX_PASSWORD_NONE, Parse({"--connect", "h:1"}).o.ePasswordFrom);
}

// Only the password's characters are overwritten, in both spellings and in
// every repetition; an option that merely looks like one stays.
TEST(LxArgs, PasswordArgumentsAreHidden)
{
    // argv points into strings owned by args, so LxHidePasswordArgs can overwrite characters in
    // place; "--cache-dir" takes the next "--password" as its directory, so that one is a value,
    // not an option.
    std::vector<std::string> args = {"zviewer", "--password", "secret", "--connect", "h:1", "--cache-dir", "--password",
        "--password=s3cr3t", "--password=", "--headless"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    LX_OPTIONS o;
    std::string why;
    ASSERT_EQ(1, LxParseArgs((int)argv.size(), argv.data(), &o, &why)) << why;
    // The last spelling, "--password=", gives the empty password.
    EXPECT_EQ("", o.sPassword);
    LxHidePasswordArgs(o, (int)argv.size(), argv.data());
    // Each masked value keeps its length: the six characters of "secret" and of "s3cr3t" become
    // six asterisks.
    const std::vector<std::string> expected = {"zviewer", "--password", "******", "--connect", "h:1", "--cache-dir",
        "--password", "--password=******", "--password=", "--headless"};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_STREQ(expected[i].c_str(), argv[i]) << i;
}

// The first line without its line end, from a file or from standard input;
// what follows the line on standard input stays unread.
TEST(LxArgs, PasswordIsReadFromAFileOrStandardInput)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    const struct
    {
        const char* pszText;
        const char* pszPassword;
    } cases[] = {
        {"secret\n", "secret"},
        {"secret", "secret"},
        {"se cr=et\r\nsecond line\n", "se cr=et"},
        {"\nsecret\n", ""},
        {"", ""},
    };
    // Each text is read twice: from a file, and from a pipe standing in for standard input.
    for (const auto& c : cases) {
        WriteFileText(dir / "pw", c.pszText);
        LX_OPTIONS o;
        o.ePasswordFrom = LX_PASSWORD_FILE;
        o.sPasswordFile = dir / "pw";
        std::string why;
        // Reading from a file gets -1 for the descriptor.
        ASSERT_EQ(1, LxReadPassword(&o, -1, &why)) << why;
        EXPECT_EQ(c.pszPassword, o.sPassword) << c.pszText;

        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        // Adds a line end when the text has none, then "rest": "secret" becomes "secret\nrest" and
        // "" becomes "\nrest", so a first line always ends before "rest".
        const std::string text = std::string(c.pszText) + (strchr(c.pszText, '\n') ? "" : "\n") + "rest";
        ASSERT_EQ((ssize_t)text.size(), write(fds[1], text.data(), text.size()));
        close(fds[1]);
        o.ePasswordFrom = LX_PASSWORD_STDIN;
        ASSERT_EQ(1, LxReadPassword(&o, fds[0], &why)) << why;
        EXPECT_EQ(c.pszPassword, o.sPassword) << c.pszText;
        char rest[64] = {0};
        // "rest" must still be in the pipe, proving the reader stopped at the first line end
        // instead of reading ahead.
        const ssize_t n = read(fds[0], rest, sizeof rest - 1);
        close(fds[0]);
        EXPECT_NE(nullptr, strstr(rest, "rest")) << n;
    }

    // A missing file, a folder and an endless line are errors of one line.
    LX_OPTIONS o;
    std::string why;
    o.ePasswordFrom = LX_PASSWORD_FILE;
    // A path that does not exist and a directory fail with the same message.
    for (const std::string& path : {dir / "missing", dir.path()}) {
        o.sPasswordFile = path;
        EXPECT_EQ(0, LxReadPassword(&o, -1, &why)) << path;
        EXPECT_NE(std::string::npos, why.find("cannot read the password file")) << why;
    }
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    // 5000 bytes with no line end; the refusal says "longer than", so a password line has a cap
    // below 5000 bytes.
    const std::string endless(5000, 'x');
    ASSERT_EQ((ssize_t)endless.size(), write(fds[1], endless.data(), endless.size()));
    close(fds[1]);
    o.ePasswordFrom = LX_PASSWORD_STDIN;
    EXPECT_EQ(0, LxReadPassword(&o, fds[0], &why));
    EXPECT_NE(std::string::npos, why.find("longer than")) << why;
    close(fds[0]);
}

TEST(LxArgs, RejectedCommandLinesGiveOneLine)
{
    // A rejected argument list and a phrase its error must contain.
    struct
    {
        std::vector<const char*> args;
        const char* pszMention;
    } const cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--connect"}, "needs a value"},
        {{"--connect", "   "}, "bad system name"},
        {{"--connect", "Lake\tHouse"}, "bad system name"},
        {{"--connect", "0123456789012345678901234567890123456789012345678901234567890123"}, "bad system name"},
        {{"--connect", "h:1", "--locator", "127.0.0.1:444"}, "not with --connect HOST:PORT"},
        {{"--connect", ":5000"}, "bad address"},
        {{"--connect", "host:"}, "bad address"},
        {{"--connect", "host:0"}, "bad address"},
        {{"--connect", "host:65536"}, "bad address"},
        {{"--connect", "host:12x"}, "bad address"},
        {{"--connect", "host:-1"}, "bad address"},
        {{"--demo", "--audio-device="}, "needs a device name"},
        {{"--demo", "--mute=1"}, "takes no value"},
        {{"--connect", "::1:5000"}, "bad address"},
        {{"--connect", "[::1]:5000"}, "bad address"},
        {{"--connect", "h:1", "--frames", "0", "--screenshot", "s"}, "bad frame count"},
        {{"--connect", "h:1", "--frames", "2x", "--screenshot", "s"}, "bad frame count"},
        {{"--connect", "h:1", "--wait-ms", "99999999999", "--screenshot", "s"}, "bad time"},
        {{"--connect", "h:1", "--screenshot", ""}, "needs a file name"},
        {{"--connect", "h:1", "--frames", "2"}, "need --screenshot"},
        {{"--connect", "h:1", "--wait-ms", "2"}, "need --screenshot"},
        {{"--headless"}, "need --connect or --demo"},
        {{"--demo", "--connect", "h:1"}, "exclude each other"},
        {{"--demo", "--password", "x"}, "knows its password"},
        {{"--demo=1"}, "takes no value"},
        {{"--locator", "localhost:444"}, "bad locator address"},
        {{"--discovery", "disco.example"}, "bad address"},
        {{"--legacy-server", "h:0"}, "bad address"},
        {{"--locator", "127.0.0.1"}, "bad locator address"},
        {{"--demo", "--locator", "127.0.0.1:444"}, "for the connect window"},
        {{"--password", "x"}, "need --connect"},
        {{"--screenshot", "s.png"}, "need --connect"},
        {{"--connect", "h:1", "--headless=yes"}, "takes no value"},
        {{"--connect", "h:1", "--log-level", "loud"}, "bad log level"},
        {{"--connect", "h:1", "--cache-dir="}, "needs a directory"},
        {{"--connect", "h:1", "--answer-timeout", "0"}, "bad time"},
        {{"--connect", "h:1", "--answer-timeout", "soon"}, "bad time"},
        {{"--answer-timeout", "500"}, "need --connect or --demo"},
        {{"--connect", "h:1", "--password", "x", "--password-stdin"}, "exclude each other"},
        {{"--connect", "h:1", "--password-file", "f", "--password=x"}, "exclude each other"},
        {{"--connect", "h:1", "--password-stdin", "--password-file=f"}, "exclude each other"},
        {{"--connect", "h:1", "--password-file="}, "needs a file name"},
        {{"--connect", "h:1", "--password-stdin=yes"}, "takes no value"},
        {{"--demo", "--password-file", "f"}, "knows its password"},
        {{"--password-stdin"}, "need --connect"},
        {{"--connect", "h:1", "--screenshot", "shot.bmp"}, "must end in .png, .jpg or .jpeg"},
        {{"--connect", "h:1", "--screenshot", "png"}, "must end in .png, .jpg or .jpeg"},
        {{"--demo", "--screenshot", "s.png", "--scale", "2"}, "not with --headless or --screenshot"},
        {{"--demo", "--scale", "0.2"}, "bad scale"},
        {{"--demo", "--scale", "4.5"}, "bad scale"},
        {{"--demo", "--scale", "2x"}, "bad scale"},
        {{"--demo", "--scale", "nan"}, "bad scale"},
        {{"--demo", "--scale="}, "bad scale"},
        {{"--demo", "--fullscreen=yes"}, "takes no value"},
        {{"--connect", "h:1", "--no-reconnect=1"}, "takes no value"},
        {{"--demo", "--headless", "--fullscreen"}, "not with --headless"},
        {{"--connect", "h:1", "--headless", "--scale", "2"}, "not with --headless"},
    };
    // Among the rows: port 0 and 65536, IPv6 forms with or without brackets, scale outside the
    // accepted range, "nan", and clashing password sources are all refused.
    for (const auto& c : cases) {
        PARSED p = Parse(c.args);
        std::string line;
        // Joins the arguments with spaces so a failure shows the command line that was tried.
        for (const char* a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(0, p.iOk) << line;
        EXPECT_NE(std::string::npos, p.sError.find(c.pszMention)) << line << "-> " << p.sError;
        // The error must be one line: no line end anywhere in it.
        EXPECT_EQ(std::string::npos, p.sError.find('\n')) << line;
    }
}

}  // namespace
