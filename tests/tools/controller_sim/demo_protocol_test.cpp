// The demo controller on the wire, seen from a bare socket: nothing is sent
// before a login and a session start, the panel comes right after the
// session-start answer, and touches it has no use for change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo_controller.h"
#include "demo_layout.h"
#include "sim_fixture.h"

namespace {

enum { MSG_BUTTON = 20201, MSG_TOUCH = 20204 };

class DemoProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_demo.Sim().SetKeepAlive(0);
        ASSERT_EQ(1, m_demo.Start());
    }

    // Logged in and started; the panel's frames read.
    void Open(CTestViewer& v)
    {
        ASSERT_TRUE(v.Connect(m_demo.Port()));
        ASSERT_TRUE(Login(v, CDemoController::Password()));
        ASSERT_TRUE(v.Send(0, SIM_MSG_INIT_SESSION, Bytes(52, 0)));
        TestFrame f;
        // The panel ends with its sounds: the click and the chime's slot.
        ASSERT_TRUE(v.ReadFrameID(20159, &f));
    }

    static Bytes Touch(std::vector<int> ints)
    {
        Bytes b(ints.size() * 4);
        for (size_t i = 0; i < ints.size(); i++)
            RVStore32(&b[i * 4], (unsigned int)ints[i]);
        return b;
    }

    CDemoController m_demo;
};

TEST_F(DemoProtocol, PanelOnlyAfterLoginAndSessionStart)
{
    CTestViewer v;
    ASSERT_TRUE(v.Connect(m_demo.Port()));
    // Before a login: neither an answer nor a panel, and touches do nothing.
    ASSERT_TRUE(v.Send(0, SIM_MSG_INIT_SESSION, Bytes(52, 0)));
    ASSERT_TRUE(v.Send(0, MSG_TOUCH, Touch({DEMO_ID_NAV, DEMO_ID_TAB + 1, 0, 10, 10})));
    TestFrame f;
    EXPECT_FALSE(v.ReadFrame(&f, 300)) << "message " << f.sMessageID;

    ASSERT_TRUE(Login(v, CDemoController::Password()));
    // Logged in but not started: still nothing for a touch.
    ASSERT_TRUE(v.Send(0, MSG_TOUCH, Touch({DEMO_ID_NAV, DEMO_ID_TAB + 1, 0, 10, 10})));
    EXPECT_FALSE(v.ReadFrame(&f, 300)) << "message " << f.sMessageID;

    ASSERT_TRUE(v.Send(7, SIM_MSG_INIT_SESSION, Bytes(52, 0)));
    // The answer first, then the keys' and the tiles' templates, each with
    // its two faces, the root cleared and coloured, then every surface in
    // one batch: five pages, navigation and header; then the key click
    // and the chime into its slot.
    const struct
    {
        short sID, sSender;
    } expected[] = {{SIM_MSG_INIT_SESSION_REPLY, 7}, {20173, 0}, {20110, 0}, {20110, 0}, {20173, 0}, {20110, 0},
        {20110, 0}, {20116, 0}, {20117, 0}, {20114, 6}, {20128, 0}, {20159, 0}};
    for (const auto& e : expected) {
        ASSERT_TRUE(v.ReadFrame(&f)) << e.sID;
        EXPECT_EQ(e.sID, f.sMessageID);
        EXPECT_EQ(e.sSender, f.sSenderID) << e.sID;
    }
    EXPECT_FALSE(v.ReadFrame(&f, 200)) << "message " << f.sMessageID;
}

TEST_F(DemoProtocol, WrongPasswordGetsNoPanel)
{
    CTestViewer v;
    ASSERT_TRUE(v.Connect(m_demo.Port()));
    EXPECT_FALSE(Login(v, "not the password"));
    ASSERT_TRUE(v.Send(0, SIM_MSG_INIT_SESSION, Bytes(52, 0)));
    TestFrame f;
    EXPECT_FALSE(v.ReadFrame(&f, 300)) << "message " << f.sMessageID;
}

// Each of these touches is dropped; a release on the Lights tab sent after
// it is then the first thing answered (with the tab labels, 20117).
TEST_F(DemoProtocol, TouchesItHasNoUseForChangeNothing)
{
    const int kLightsTab = DEMO_ID_TAB + DEMO_PAGE_LIGHTS;
    const struct
    {
        const char* pszWhat;
        Bytes data;
    } cases[] = {
        {"unknown surface", Touch({DEMO_ID_NAV, 9999, 0, 10, 10})},
        {"unknown surface pressed", Touch({DEMO_ID_NAV, 9999, 1, 10, 10})},
        {"a label, not the tab", Touch({DEMO_ID_TAB + 1, DEMO_ID_TAB_LABEL + 1, 0, 10, 10})},
        {"tab under the wrong parent", Touch({0, kLightsTab, 0, 10, 10})},
        {"released outside the tab", Touch({DEMO_ID_NAV, kLightsTab, 0, 500, 10})},
        {"released left of the tab", Touch({DEMO_ID_NAV, kLightsTab, 0, -1, 10})},
        {"a light on a hidden page, pressed", Touch({2000, DEMO_ID_LIGHT_TILE, 1, 10, 10})},
        {"a light on a hidden page, released", Touch({2000, DEMO_ID_LIGHT_TILE, 0, 10, 10})},
        {"+ on a hidden page", Touch({DEMO_ID_SETPOINT_CARD, DEMO_ID_SETPOINT_PLUS, 0, 10, 10})},
        {"a tab pressed, not released", Touch({DEMO_ID_NAV, kLightsTab, 1, 10, 10})},
        {"four ints", Touch({DEMO_ID_NAV, kLightsTab, 0, 10})},
        {"no data", Bytes()},
        {"a torn int", Bytes {0x14, 0, 0}},
        {"the shown tab", Touch({DEMO_ID_NAV, DEMO_ID_TAB, 0, 10, 10})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CTestViewer v;
        Open(v);
        ASSERT_TRUE(v.Send(0, MSG_TOUCH, c.data));
        ASSERT_TRUE(v.Send(0, MSG_TOUCH, Touch({DEMO_ID_NAV, kLightsTab, 0, 10, 10})));
        TestFrame f;
        ASSERT_TRUE(v.ReadFrame(&f));
        EXPECT_EQ(20117, f.sMessageID);
        // The Rooms label (now dim) first, then the Lights label.
        EXPECT_EQ(DEMO_ID_TAB_LABEL + DEMO_PAGE_ROOMS, ReadInt(f, 0));
    }
}

// A tab release is answered with the labels, the new page's start position
// and one animation message; a light tile's with its press feedback first.
TEST_F(DemoProtocol, AnswersToTaps)
{
    CTestViewer v;
    Open(v);
    const struct
    {
        const char* pszWhat;
        Bytes touch;
        std::vector<short> answers;
        short sMessage = MSG_TOUCH;
    } taps[] = {
        {"Lights tab", Touch({DEMO_ID_NAV, DEMO_ID_TAB + 1, 0, 92, 28}), {20117, 20118, 20122}},
        // Tiles are buttons: the press shows once, however often it is
        // reported (a repeat), and the release inside is the tap.
        {"light pressed", Touch({2000, DEMO_ID_LIGHT_TILE, 1}), {20184}, MSG_BUTTON},
        {"light pressed again", Touch({2000, DEMO_ID_LIGHT_TILE, 1}), {}, MSG_BUTTON},
        // The switch also rings the chime.
        {"light released", Touch({2000, DEMO_ID_LIGHT_TILE, 0}), {20184, 20117, 20122, 20160}, MSG_BUTTON},
        {"light released outside", Touch({2000, DEMO_ID_LIGHT_TILE + 10, 2}), {}, MSG_BUTTON},
        {"Climate tab", Touch({DEMO_ID_NAV, DEMO_ID_TAB + 2, 0, 92, 28}), {20117, 20118, 20122}},
        // The keys are buttons: they report press and release (20201).
        {"+ pressed", Touch({DEMO_ID_SETPOINT_CARD, DEMO_ID_SETPOINT_PLUS, 1}), {}, MSG_BUTTON},
        {"+ released outside", Touch({DEMO_ID_SETPOINT_CARD, DEMO_ID_SETPOINT_PLUS, 2}), {}, MSG_BUTTON},
        {"+ released", Touch({DEMO_ID_SETPOINT_CARD, DEMO_ID_SETPOINT_PLUS, 0}), {20117, 20120}, MSG_BUTTON},
    };
    for (const auto& t : taps) {
        SCOPED_TRACE(t.pszWhat);
        ASSERT_TRUE(v.Send(0, t.sMessage, t.touch));
        // Exactly these frames, and nothing after them.
        for (short id : t.answers) {
            TestFrame f;
            ASSERT_TRUE(v.ReadFrame(&f)) << id;
            EXPECT_EQ(id, f.sMessageID);
        }
        TestFrame extra;
        EXPECT_FALSE(v.ReadFrame(&extra, 150)) << "message " << extra.sMessageID;
    }
}

TEST(DemoCameraProtocol, ALiveCameraPageIsEnabledAtStartAndSlidAsTheViewerWaitsItOut)
{
    // With a camera the viewer is told to look at the pane once the panel is
    // there, and slides to and from the Camera page are waited out (20121),
    // so the stream starts and stops with its page; other slides, and all
    // slides without a camera, run by themselves (20122).
    for (bool bCamera : {true, false}) {
        SCOPED_TRACE(bCamera ? "with a camera" : "without");
        CDemoController demo;
        demo.Sim().SetKeepAlive(0);
        if (bCamera)
            demo.SetCamera("rtsp://127.0.0.1:1/demo", 2, 96, "");
        ASSERT_EQ(1, demo.Start());
        CTestViewer v;
        ASSERT_TRUE(v.Connect(demo.Port()));
        ASSERT_TRUE(Login(v, CDemoController::Password()));
        ASSERT_TRUE(v.Send(0, 20000, Bytes(52, 0)));
        bool bEnabled = false;
        for (TestFrame f; v.ReadFrame(&f) && f.sMessageID != 20159;)
            bEnabled |= f.sMessageID == 20120;
        EXPECT_EQ(bCamera, bEnabled);
        const short sCameraSlide = bCamera ? 20121 : 20122;
        const struct
        {
            int iTab;
            short sSlide;
        } tabs[] = {{DEMO_PAGE_LIGHTS, 20122}, {DEMO_PAGE_CAMERA, sCameraSlide}, {DEMO_PAGE_CLIMATE, sCameraSlide},
            {DEMO_PAGE_ROOMS, 20122}};
        for (const auto& t : tabs) {
            Bytes touch(5 * 4);
            const int ints[5] = {DEMO_ID_NAV, DEMO_ID_TAB + t.iTab, 0, 92, 28};
            for (int i = 0; i < 5; i++)
                RVStore32(&touch[i * 4], (unsigned int)ints[i]);
            ASSERT_TRUE(v.Send(0, 20204, touch));
            TestFrame f;
            for (short id : {(short)20117, (short)20118, t.sSlide}) {
                ASSERT_TRUE(v.ReadFrame(&f)) << id;
                EXPECT_EQ(id, f.sMessageID) << "tab " << t.iTab;
            }
        }
        demo.Stop();
    }
}

}  // namespace

namespace {

// The bytes of a wide string on the wire: count word with bit 31, UTF-16
// units, padding.
Bytes WideString(const std::u16string& s)
{
    Bytes b(4);
    RVStore32(&b[0], (unsigned int)(2 * s.size()) | 0x80000000u);
    for (char16_t c : s) {
        b.push_back((unsigned char)c);
        b.push_back((unsigned char)(c >> 8));
    }
    while (b.size() % 4)
        b.push_back(0);
    return b;
}

bool Contains(const Bytes& hay, const Bytes& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

TEST_F(DemoProtocol, ATappedRoomTileAsksForANameAndTakesItAfterTheRingTurned)
{
    CTestViewer v;
    Open(v);
    ASSERT_TRUE(v.Send(0, MSG_TOUCH, Touch({DEMO_ID_PAGE, DEMO_ID_ROOM_TILE + 10, 0, 10, 10})));
    TestFrame f;
    ASSERT_TRUE(v.ReadFrameID(20132, &f));
    // Entry 2 for room 1, its title and its name to start from, no images.
    Bytes want = Touch({2});
    const Bytes title = WideString(u"Rename the room");
    const Bytes name = WideString(u"Kitchen");
    want.insert(want.end(), title.begin(), title.end());
    want.insert(want.end(), name.begin(), name.end());
    const Bytes zeros = Touch({0, 0, 0, 0});
    want.insert(want.end(), zeros.begin(), zeros.end());
    EXPECT_EQ(want, f.data);

    // Cancelled: nothing happens.
    Bytes cancel = Touch({2, 0});
    const Bytes empty = WideString(u"");
    cancel.insert(cancel.end(), empty.begin(), empty.end());
    ASSERT_TRUE(v.Send(0, 20208, cancel));
    EXPECT_FALSE(v.ReadFrame(&f, 200)) << "message " << f.sMessageID;

    Bytes result = Touch({2, 1});
    const Bytes renamed = WideString(u"K\u00fcche 2");
    result.insert(result.end(), renamed.begin(), renamed.end());
    ASSERT_TRUE(v.Send(0, 20208, result));
    // The room's ring shows at once ...
    ASSERT_TRUE(v.ReadFrameID(20120, &f));
    EXPECT_EQ(Touch({DEMO_ID_ROOM_TILE + 10 + DEMO_ROOM_BUSY, 1, 255, 150}), f.data);
    // ... and the name comes with the next keep-alive's answer.
    ASSERT_TRUE(v.Send(0, 20155, Touch({1, 2})));
    ASSERT_TRUE(v.ReadFrameID(20117, &f));
    // The name fits 8-bit characters, and goes so.
    const Bytes narrow = {7, 0, 0, 0, 'K', 0xFC, 'c', 'h', 'e', ' ', '2', 0};
    EXPECT_TRUE(Contains(f.data, narrow));
    ASSERT_TRUE(v.ReadFrameID(20120, &f));
    EXPECT_EQ(Touch({DEMO_ID_ROOM_TILE + 10 + DEMO_ROOM_BUSY, 1, 0, 150}), f.data);
}

}  // namespace
