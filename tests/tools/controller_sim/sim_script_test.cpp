// The script format: lines to frames, errors with their line numbers, and
// running a script against a connected client.
#include "sim_fixture.h"

#include <stdio.h>

#include <thread>

namespace {

Bytes Hdr(short sSender, short sID, unsigned int uLength)
{
    // The 8-byte header is copied straight from RVT_HEADER, so its layout is that of the host
    // struct: sender, message ID, then data length.
    Bytes b(8);
    RVT_HEADER h {sSender, sID, uLength};
    memcpy(b.data(), &h, 8);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(SimScript, LinesBecomeTheseBytes)
{
    // Each case pairs one script line with the exact bytes of its frame, header included; values
    // are little-endian and packed without alignment, so "1 0 b:7 i:1" makes 5 data bytes.
    // Decimal, hex and negative forms are accepted within a value's width: i:-1, i:0xFFFFFFFF and
    // i:4294967295 all give FF FF FF FF, b:-1 gives FF, w:300 gives 2C 01, w:-2 gives FE FF, and
    // ID 65535 keeps its 16-bit pattern, reading back as -1.
    struct Case
    {
        const char* line;
        // An s: string is a 4-byte length, its characters, then zeros up to a multiple of 4 with
        // no separate terminator: "abc" is 3 + 1, "Living room" 11 + 1, "" nothing; UTF-8 ü
        // becomes the single byte FC. A u: string sets the top bit of the length, which counts
        // bytes of 16-bit units, so "abc" is 6 + 2 and U+2603 then é give 03 26 E9 00 with no
        // padding.
        Bytes frame;
    } cases[] = {
        {"20114 0", Hdr(0, 20114, 0)},
        {"20114 3 i:5", Cat({Hdr(3, 20114, 4), {5, 0, 0, 0}})},
        {"  20114\t3   i:5   # trailing comment", Cat({Hdr(3, 20114, 4), {5, 0, 0, 0}})},
        {"20114 0 i:-1 i:0xFFFFFFFF i:4294967295", Cat({Hdr(0, 20114, 12), Bytes(12, 0xFF)})},
        {"20120 0x7FFF b:1 b:255 b:-1 w:300 w:-2",
            Cat({Hdr(0x7FFF, 20120, 7), {1, 0xFF, 0xFF, 0x2C, 0x01, 0xFE, 0xFF}})},
        // Nothing is aligned: an int after a byte starts at an odd offset.
        {"1 0 b:7 i:1", Cat({Hdr(0, 1, 5), {7, 1, 0, 0, 0}})},
        {"20114 0 s:\"abc\"", Cat({Hdr(0, 20114, 8), {3, 0, 0, 0, 'a', 'b', 'c', 0}})},
        {"20114 0 s:\"Living room\"",
            Cat({Hdr(0, 20114, 16), {11, 0, 0, 0, 'L', 'i', 'v', 'i', 'n', 'g', ' ', 'r', 'o', 'o', 'm', 0}})},
        {"20114 0 s:\"\"", Cat({Hdr(0, 20114, 4), {0, 0, 0, 0}})},
        {"20114 0 s:\"a#b\"", Cat({Hdr(0, 20114, 8), {3, 0, 0, 0, 'a', '#', 'b', 0}})},
        {"20114 0 s:\"q\\\"\\\\\\n\\x01\"", Cat({Hdr(0, 20114, 12), {5, 0, 0, 0, 'q', '"', '\\', '\n', 1, 0, 0, 0}})},
        // UTF-8 in the script: Latin-1 characters fit an 8-bit string.
        {"20114 0 s:\"K\xc3\xbc\"", Cat({Hdr(0, 20114, 8), {2, 0, 0, 0, 'K', 0xFC, 0, 0}})},
        {"20114 0 u:\"abc\"", Cat({Hdr(0, 20114, 12), {6, 0, 0, 0x80, 'a', 0, 'b', 0, 'c', 0, 0, 0}})},
        {"20114 0 u:\"\"", Cat({Hdr(0, 20114, 4), {0, 0, 0, 0x80}})},
        {"20114 0 u:\"\xe2\x98\x83\\u00e9\"", Cat({Hdr(0, 20114, 8), {4, 0, 0, 0x80, 0x03, 0x26, 0xE9, 0}})},
        {"20114 0 c:0xFF8800", Cat({Hdr(0, 20114, 12), {0xFF, 0, 0, 0, 0x88, 0, 0, 0, 0, 0, 0, 0}})},
        {"20114 0 cb:0xFF8800", Cat({Hdr(0, 20114, 3), {0xFF, 0x88, 0}})},
        {"20114 0 r:10,20,300,40", Cat({Hdr(0, 20114, 16), {10, 0, 0, 0, 20, 0, 0, 0, 0x2C, 1, 0, 0, 40, 0, 0, 0}})},
        {"20114 0 r:-1,0,0,0", Cat({Hdr(0, 20114, 16), {0xFF, 0xFF, 0xFF, 0xFF}, Bytes(12, 0)})},
        {"20114 0 sr:10,-20,300,40", Cat({Hdr(0, 20114, 8), {10, 0, 0xEC, 0xFF, 0x2C, 1, 40, 0}})},
        {"20114 0 x:0102ab", Cat({Hdr(0, 20114, 3), {1, 2, 0xAB}})},
        {"20114 0 d:0102ab b:9", Cat({Hdr(0, 20114, 5), {1, 2, 0xAB, 0, 9}})},
        {"20114 0 i:5 s:\"Living room\" b:1 w:300 c:0xFF8800 r:10,20,300,40",
            Cat({Hdr(0, 20114, 51), {5, 0, 0, 0},
                {11, 0, 0, 0, 'L', 'i', 'v', 'i', 'n', 'g', ' ', 'r', 'o', 'o', 'm', 0}, {1}, {0x2C, 1},
                {0xFF, 0, 0, 0, 0x88, 0, 0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 20, 0, 0, 0, 0x2C, 1, 0, 0, 40, 0, 0, 0}})},
        // Message IDs above 32767 are written as their 16-bit pattern.
        {"65535 -1", Hdr(-1, -1, 0)},
        {"raw 0102 03 ff", {1, 2, 3, 0xFF}},
    };
    // c: splits 0xFF8800 into FF, 88 and 00, highest byte first, each as a 4-byte int, while cb:
    // writes them as three bytes; r: writes four 4-byte ints and sr: four 16-bit ones, so -20
    // becomes EC FF. x: copies hex as is, d: pads it to a multiple of 4, which makes "d:0102ab
    // b:9" 5 bytes, and raw writes hex with no header at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CSimScript script;
        ASSERT_EQ(1, script.Parse(std::string(c.line))) << script.Error();
        ASSERT_EQ(1u, script.Steps().size());
        EXPECT_EQ(c.frame, script.Steps()[0].frame);
        EXPECT_EQ(1, script.Steps()[0].iLine);
    }
}

TEST(SimScript, DirectivesAndLineNumbers)
{
    const char* text = "# a demo page\n"
                       "\n"
                       "sleep 250\r\n"
                       "wait 20201\n"
                       "wait 20000 500  # time-out\n"
                       "chunk 3 10\n"
                       "close\n"
                       "   \t\n"
                       "20169 0";
    CSimScript script;
    ASSERT_EQ(1, script.Parse(std::string(text))) << script.Error();
    const std::vector<SIM_SCRIPT_STEP>& s = script.Steps();
    ASSERT_EQ(6u, s.size());
    EXPECT_EQ(SIM_STEP_SLEEP, s[0].eKind);
    EXPECT_EQ(250u, s[0].uValue);
    EXPECT_EQ(3, s[0].iLine);
    EXPECT_EQ(SIM_STEP_WAIT, s[1].eKind);
    EXPECT_EQ(20201u, s[1].uValue);
    EXPECT_EQ(SIM_SCRIPT_WAIT_MS, s[1].uTimeoutMs);
    EXPECT_EQ(500u, s[2].uTimeoutMs);
    // chunk keeps its piece size in uValue and its pause in uTimeoutMs, the same fields wait uses
    // for its ID and time-out; a wait with no time-out gets SIM_SCRIPT_WAIT_MS.
    EXPECT_EQ(SIM_STEP_CHUNK, s[3].eKind);
    EXPECT_EQ(3u, s[3].uValue);
    EXPECT_EQ(10u, s[3].uTimeoutMs);
    EXPECT_EQ(SIM_STEP_CLOSE, s[4].eKind);
    EXPECT_EQ(SIM_STEP_SEND, s[5].eKind);
    EXPECT_EQ(9, s[5].iLine);
}

TEST(SimScript, SoundValuesAreTonesFormatsAndImages)
{
    CSimScript script;
    ASSERT_EQ(1,
        script.Parse(std::string("5511 0 wf:2,22050,16 i:7\n"
                                 "5013 0 pcm:1000,8,8000,1,16,1000\n"
                                 "6006 0 i:8 ulaw:1000,8,8000,1000\n"
                                 "20159 0 i:3 i:46 wav:1000,1,8000,1,16,1000\n")))
        << script.Error();
    ASSERT_EQ(4u, script.Steps().size());
    // wf:2,22050,16 lays out a wave format: tag 1, 2 channels, 22050 Hz (22 56 00 00), 22050 × 2 ×
    // 2 = 88200 bytes per second (88 58 01 00), block 4 and 16 bits; only these 16 bytes are
    // compared.
    const Bytes& fmt = script.Steps()[0].frame;
    ASSERT_EQ(fmt.size(), 8u + 24u);
    EXPECT_EQ(Bytes(fmt.begin() + 8, fmt.begin() + 24),
        (Bytes {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0}));
    // A 1 kHz tone at 8 kHz: samples 0, 707, 1000, 707, 0, -707, -1000, -707.
    const Bytes& pcm = script.Steps()[1].frame;
    // Eight samples of 16 bits make 16 bytes; 1 kHz at 8 kHz advances 45° per sample, so an
    // amplitude of 1000 gives 1000 × sin 45° ≈ 707.
    ASSERT_EQ(pcm.size(), 8u + 16u);
    const int want[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    for (int i = 0; i < 8; i++) {
        int16_t v;
        memcpy(&v, &pcm[8 + 2 * i], 2);
        EXPECT_EQ(v, want[i]) << i;
    }
    const Bytes& ulaw = script.Steps()[2].frame;
    // After i:8 come the µ-law bytes of the same tone; its first sample is 0, which G.711 µ-law
    // encodes as FF.
    ASSERT_EQ(ulaw.size(), 8u + 4u + 8u);
    EXPECT_EQ(ulaw[12], 0xFF) << "silence";
    // The image (46 bytes) is padded to 48.
    const Bytes& wav = script.Steps()[3].frame;
    // The image follows i:3 i:46 at data offset 8, with "RIFF" first and the "data" chunk tag 36
    // bytes in; its 46 bytes are padded to 48, the same multiple of 4 as strings.
    ASSERT_EQ(wav.size(), 8u + 8u + 48u);
    EXPECT_EQ(0, memcmp(&wav[16], "RIFF", 4));
    EXPECT_EQ(0, memcmp(&wav[16 + 36], "data", 4));
}

TEST(SimScript, ErrorsNameTheLineAndTheProblem)
{
    struct Case
    {
        // Rejected here among others: values beyond their width (b:256, w:65536, i:4294967296, c:
        // over 24 bits, sr: 40000 outside a signed 16-bit range), rects without exactly four
        // parts, odd or non-hex x:, IDs and senders above 16 bits, 20000-character strings, s:
        // characters beyond U+00FF, u: ones beyond U+FFFF and lone surrogates.
        std::string text;
        int iLine;
        const char* fragment;
    } cases[] = {
        {"20114 0\nhello", 2, "expected a message ID"},
        {"20114", 1, "sender ID"},
        {"20114 0 i:", 1, "bad value 'i:'"},
        {"20114 0 i:12x", 1, "bad value 'i:12x'"},
        {"20114 0 i:4294967296", 1, "bad value"},
        {"20114 0 b:256", 1, "bad value"},
        {"20114 0 w:65536", 1, "bad value"},
        {"20114 0 c:0x1000000", 1, "bad value"},
        {"20114 0 r:1,2,3", 1, "bad value 'r:1,2,3'"},
        {"20114 0 r:1,2,3,4,5", 1, "bad value"},
        {"20114 0 sr:1,2,3,40000", 1, "bad value"},
        {"20114 0 x:123", 1, "bad value"},
        {"20114 0 x:zz", 1, "bad value"},
        {"20114 0 z:1", 1, "unknown value type 'z:'"},
        {"5511 0 wf:1,8000,24", 1, "bad value"},
        {"5013 0 pcm:440,100,500,1,16,1000", 1, "bad value"},
        {"5013 0 pcm:440,100,8000,1,16,40000", 1, "bad value"},
        {"5013 0 pcm:440,600000,8000,1,16,1000", 1, "bad value"},
        {"6006 0 ulaw:440,100,8000", 1, "bad value"},
        {"20114 0 5", 1, "expected TYPE:VALUE"},
        {"# ok\n\n20114 0 s:\"open", 3, "unterminated string"},
        {"20114 0 s:abc", 1, "must start with"},
        {"20114 0 s:\"a\"b", 1, "blank must follow"},
        {"20114 0 s:\"\\q\"", 1, "unknown escape"},
        {"20114 0 s:\"\\x1\"", 1, "two hex digits"},
        {"20114 0 u:\"\\ud800\"", 1, "surrogate"},
        {"20114 0 s:\"\xe2\x98\x83\"", 1, "use u:"},
        {"20114 0 u:\"\xf0\x9f\x98\x80\"", 1, "up to U+FFFF"},
        {"20114 0 s:\"\xc3\"", 1, "not valid UTF-8"},
        {"20114 0 s:\"" + std::string(20000, 'a') + "\"", 1, "string too long"},
        {"70000 0", 1, "expected a message ID"},
        {"20114 70000", 1, "sender ID"},
        {"sleep", 1, "sleep needs"},
        {"sleep -5", 1, "sleep needs"},
        {"sleep 100 200", 1, "unexpected '200' after sleep"},
        {"wait", 1, "wait needs"},
        {"wait 20201 soon", 1, "bad wait time-out"},
        {"raw", 1, "raw needs"},
        {"raw 0g", 1, "bad hex"},
        {"chunk", 1, "chunk needs"},
        {"close now", 1, "unexpected 'now'"},
        {"video 0 5 0,0,10,10", 1, "video needs"},
        {"video 0 5 0,0,10 rtsp://127.0.0.1/x", 1, "video needs"},
        {"video zero 5 0,0,10,10 rtsp://127.0.0.1/x", 1, "video needs"},
        {"video 0 5 0,0,10,10 rtsp://127.0.0.1/x colour=red", 1, "unknown video option 'colour=red'"},
        {"video 0 5 0,0,10,10 rtsp://127.0.0.1/x transport=tcp", 1, "unknown video option"},
        {"20114 0 " + std::string(SIM_SCRIPT_MAX_LINE, ' '), 1, "line longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        CSimScript script;
        EXPECT_EQ(0, script.Parse(c.text));
        EXPECT_EQ(c.iLine, script.ErrorLine());
        EXPECT_EQ(0, script.Error().find("line " + std::to_string(c.iLine) + ": ")) << script.Error();
        EXPECT_NE(std::string::npos, script.Error().find(c.fragment)) << script.Error();
        EXPECT_TRUE(script.Steps().empty());
    }
}

TEST(SimScript, LargestMessageFitsAndOneByteMoreIsAnError)
{
    CSimScript script;
    // 2 × RV_MAX_MSG_DATA hex digits make exactly RV_MAX_MSG_DATA bytes, the most a frame may
    // carry, so the frame is that plus the 8-byte header; one more byte from b:1 is refused and
    // the message names the limit.
    ASSERT_EQ(1, script.Parse("20114 0 x:" + std::string(2 * RV_MAX_MSG_DATA, 'a'))) << script.Error();
    EXPECT_EQ(RV_MAX_MSG_DATA + 8, script.Steps()[0].frame.size());
    EXPECT_EQ(0, script.Parse("20114 0 x:" + std::string(2 * RV_MAX_MSG_DATA, 'a') + " b:1"));
    EXPECT_EQ("line 1: message longer than 1000000 bytes", script.Error());
}

TEST(SimScript, FilesAreReadAndMissingOnesReported)
{
    char path[] = "/tmp/zv_sim_script_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "20114 0 i:1\nsleep 5\n";
    ASSERT_EQ((ssize_t)strlen(text), write(fd, text, strlen(text)));
    close(fd);
    CSimScript script;
    EXPECT_EQ(1, script.ParseFile(path)) << script.Error();
    EXPECT_EQ(2u, script.Steps().size());
    unlink(path);
    EXPECT_EQ(0, script.ParseFile(path));
    EXPECT_NE(std::string::npos, script.Error().find("cannot open")) << script.Error();
}

TEST_F(SimTest, ScriptRunsAgainstTheViewer)
{
    CSimScript script;
    ASSERT_EQ(1,
        script.Parse(std::string("20114 0 i:1\n"
                                 "wait 20201 3000\n"
                                 "sleep 20\n"
                                 "20114 0 i:2\n"
                                 "raw 0000a54e00000000\n")))
        << script.Error();
    CTestViewer v;
    ConnectViewer(v);
    std::string error;
    int result = -1;
    // RunScript runs on its own thread because it blocks at the wait line until the viewer, driven
    // from this thread, sends 20201.
    std::thread runner([&] { result = m_sim.RunScript(script, &error); });
    TestFrame f;
    ASSERT_TRUE(v.ReadFrame(&f));
    EXPECT_EQ(1, ReadInt(f, 0));
    // Nothing more until the viewer sends 20201.
    EXPECT_FALSE(v.ReadFrame(&f, 200));
    ASSERT_TRUE(v.Send(0, 20201, {}));
    ASSERT_TRUE(v.ReadFrame(&f));
    EXPECT_EQ(2, ReadInt(f, 0));
    ASSERT_TRUE(v.ReadFrame(&f));
    EXPECT_EQ(20133, f.sMessageID);
    runner.join();
    EXPECT_EQ(1, result) << error;
    // The script's wait did not use up what WaitFor hands out.
    EXPECT_TRUE(m_sim.WaitFor(20201, 0));
}

TEST_F(SimTest, ScriptWaitSeesFramesThatCameBeforeIt)
{
    CTestViewer v;
    ConnectViewer(v);
    ASSERT_TRUE(v.Send(0, 20201));
    // WaitFor has already taken this frame, yet the script's first wait still counts it, since
    // script waits look at frames recorded before they start; that one frame meets only the first
    // wait, so the second times out.
    ASSERT_TRUE(m_sim.WaitFor(20201, 2000));
    CSimScript script;
    ASSERT_EQ(1, script.Parse(std::string("wait 20201 100\nwait 20201 100")));
    std::string error;
    // The first wait is met by the frame already there, the second is not.
    EXPECT_EQ(0, m_sim.RunScript(script, &error));
    EXPECT_EQ("line 2: timed out waiting for message 20201", error);
}

TEST_F(SimTest, ScriptFailuresNameTheLine)
{
    CSimScript script;
    ASSERT_EQ(1, script.Parse(std::string("# not connected yet\n20114 0 i:1")));
    std::string error;
    EXPECT_EQ(0, m_sim.RunScript(script, &error));
    EXPECT_EQ("line 2: not connected", error);

    CTestViewer v;
    ConnectViewer(v);
    ASSERT_EQ(1, script.Parse(std::string("20114 0\nclose\n20114 0")));
    EXPECT_EQ(0, m_sim.RunScript(script, &error));
    EXPECT_EQ("line 3: not connected", error);
    EXPECT_TRUE(v.WaitClosed());

    CTestViewer w;
    ConnectViewer(w);
    ASSERT_EQ(1, script.Parse(std::string("wait 20201 5000")));
    // The viewer closes 100 ms into a 5 s wait, so RunScript returns long before the time-out,
    // with a message of its own.
    std::thread closer([&] {
        usleep(100000);
        w.Close();
    });
    EXPECT_EQ(0, m_sim.RunScript(script, &error));
    closer.join();
    EXPECT_EQ("line 1: connection lost while waiting for message 20201", error);
}

TEST_F(SimTest, ScriptChunkDirectiveSplitsLaterFrames)
{
    CTestViewer v;
    ConnectViewer(v);
    CSimScript script;
    // chunk 4 150 cuts the next frame, 8 header bytes plus two 4-byte ints, into four 4-byte
    // pieces 150 ms apart, long enough for each to be read alone; ReadSome returns nothing once 1
    // s passes quietly.
    ASSERT_EQ(1, script.Parse(std::string("chunk 4 150\n20114 0 i:1 i:2")));
    std::thread runner([&] { EXPECT_EQ(1, m_sim.RunScript(script)); });
    std::vector<int> sizes;
    int n;
    while ((n = v.ReadSome(1000)) > 0)
        sizes.push_back(n);
    runner.join();
    EXPECT_EQ((std::vector<int> {4, 4, 4, 4}), sizes);
}

}  // namespace
