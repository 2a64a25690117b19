// The connect page without a window: a fake host, a fake locator peer and
// the simulated controller, all on loopback.
#include "connectpage.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "controller_sim.h"
#include "loopback_port.h"
#include "not_a_controller.h"
#include "offline_discovery.h"
#include "rvcomm.h"
#include "rvserver.h"
#include "scoped_temp_dir.h"
#include "udp_responder.h"

namespace {

// The locator peer and the simulated controller both listen on this address, and MakePage points
// the page's locator at it.
const uint32_t kLoopback = CUdpResponder::LoopbackIP();

// The bytes are laid out in memory in the order a, b, c, d, which matches how the answers carry an
// address whatever the host's byte order.
uint32_t IPv4(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const unsigned char bytes[4] = {a, b, c, d};
    uint32_t ip;
    memcpy(&ip, bytes, 4);
    return ip;
}

// A locator answer: 40 bytes, as a controller sends it.
std::vector<unsigned char> Answer(
    const char* pszName, uint32_t dwIP, uint16_t wPort, uint8_t byType = 1, uint8_t bySubType = 0x20)
{
    // Forty zeroed bytes: the name field runs from offset 12 to the end, 28 bytes, and strncpy
    // writes at most 27 of them, so the last byte stays zero and ends the name.
    std::vector<unsigned char> b(40, 0);
    // The code sits at offset 0, the address at 4, the port at 8, the type at 10 and the subtype
    // at 11; the code and the port are copied in host byte order.
    const uint32_t code = RVT_PINGA_CODE;
    memcpy(&b[0], &code, 4);
    memcpy(&b[4], &dwIP, 4);
    memcpy(&b[8], &wPort, 2);
    b[10] = byType;
    b[11] = bySubType;
    strncpy(reinterpret_cast<char*>(&b[12]), pszName, 27);
    return b;
}

// One OpenViewer call as the fake host records it; the equality and stream operators let EXPECT_EQ
// compare entries and print them on failure.
struct VIEWER_OPENED
{
    std::string sName;
    int iSessionID;
    bool operator==(const VIEWER_OPENED& o) const { return sName == o.sName && iSessionID == o.iSessionID; }
};

std::ostream& operator<<(std::ostream& os, const VIEWER_OPENED& v)
{
    return os << "\"" << v.sName << "\" session " << v.iSessionID;
}

// Counts or records every call the page makes on its host. Setting bOpenOk or bDemoOk to 0 makes
// opening the viewer or starting the demo fail.
class CFakeHost : public CConnectPageHost
{
public:
    // Returns bOpenOk, so a test that clears it sees how the page handles a viewer that cannot
    // open.
    int OpenViewer(const std::string& sSystemName, int iSessionID) override
    {
        opened.push_back({sSystemName, iSessionID});
        return bOpenOk;
    }
    void CloseViewer() override { ++iClosed; }
    void BringToFront() override { ++iFront; }
    void HideWindow() override { ++iHidden; }
    void Wake() override { ++iWakes; }
    // iDemoStarts counts calls, not servers. The simulator is created and started only on the
    // first call and reused after that, with its port handed back each time. With bDemoOk cleared,
    // the call fails before touching the simulator.
    int StartDemo(uint16_t* pPort) override
    {
        ++iDemoStarts;
        if (!bDemoOk)
            return 0;
        if (!pDemo) {
            pDemo.reset(new CControllerSim);
            pDemo->SetPassword(CConnectPage::DEMO_PASSWORD);
            pDemo->SetSystemName("Corvin Demo");
            pDemo->SetSessionID(9);
            if (!pDemo->Start(0))
                return 0;
        }
        *pPort = pDemo->Port();
        return 1;
    }

    // As the application does: the aborted session goes, a fresh one comes.
    void RenewSession() override
    {
        // The old session is released before the new one is made in sCacheDir; the cancel test
        // sets sCacheDir before anything can reach this.
        ++iRenewed;
        CRVComm::ReleaseInstance();
        CRVComm::InitInstance(sCacheDir);
    }

    std::vector<VIEWER_OPENED> opened;
    std::string sCacheDir;
    int iRenewed = 0;
    int bOpenOk = 1;
    int bDemoOk = 1;
    int iClosed = 0;
    int iFront = 0;
    int iHidden = 0;
    std::atomic<int> iWakes {0};
    int iDemoStarts = 0;
    std::unique_ptr<CControllerSim> pDemo;
};

// Each test gets a temporary directory for the settings file and session cache, a fake locator
// peer, an offline discovery, a fake host and a simulated controller with a password, a system
// name and session 7. Only MakePage creates the page.
class ConnectPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.ok());
        ASSERT_TRUE(m_locator.Ok());
        ASSERT_TRUE(m_offline.Ok());
        ASSERT_EQ(1, CRVComm::InitInstance(m_dir.path()));
        m_sim.SetPassword("s3cret");
        m_sim.SetSystemName("Lake House");
        m_sim.SetSessionID(7);
        m_sim.SetWrongPasswordReply(29);
        ASSERT_EQ(1, m_sim.Start(0));
    }
    void TearDown() override
    {
        m_pPage.reset();  // joins the connect thread before the session goes
        CRVComm::ReleaseInstance();
        m_sim.Stop();
    }

    std::string SettingsPath() const { return m_dir / "settings"; }

    // The page, with its locator pointed at the fake peer; its first tick
    // sends a query, so the peer knows where to answer.
    void MakePage()
    {
        // The arguments are the host, the settings file, and the locator's address and port. The
        // page registers itself as CConnectPage::g_pInstance, which the saved-name test checks.
        m_pPage.reset(new CConnectPage(&m_host, SettingsPath(), kLoopback, m_locator.Port()));
        m_pPage->OnSearchTimer();
        // Draining with a 200 ms wait both proves that the first tick sent a query and empties the
        // peer's inbox.
        ASSERT_FALSE(m_locator.Drain(200).empty());
    }

    // The peer answers with these records; the next tick takes them.
    void Announce(const std::vector<std::vector<unsigned char>>& answers)
    {
        // Queries from earlier ticks are dropped without waiting, then each record is sent; a
        // record only turns into a row on the tick that follows.
        m_locator.Drain(0);
        for (const auto& a : answers)
            ASSERT_TRUE(m_locator.Reply(a));
        m_pPage->OnSearchTimer();
    }

    // The rows come from a snapshot taken at the page's own clock, which is the same view a window
    // would draw.
    std::vector<std::string> Rows() const { return m_pPage->Snapshot(m_pPage->Now()).rows; }

    // Waits for the connect thread's verdict.
    int WaitForResult()
    {
        // Polls every 10 ms for up to 1500 tries, about 15 s, while the attempt is still
        // connecting; the caller then checks which state it ended in.
        for (int i = 0; i < 1500 && m_pPage->ConnectionState() == CConnectPage::STATE_CONNECTING; ++i)
            usleep(10 * 1000);
        return m_pPage->ConnectionState();
    }

    std::string SimAddress() const { return "127.0.0.1:" + std::to_string(m_sim.Port()); }

    // Connects to the simulated controller by its address and takes the
    // result on the next tick, as the window's timer does.
    void ConnectToSimAndTick()
    {
        m_pPage->OnNameEdited(SimAddress());
        m_pPage->OnPasswordEdited("s3cret");
        m_pPage->Connect();
        // A failed ASSERT in a helper only leaves the helper, so callers wrap this call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(CConnectPage::STATE_CONNECTED, WaitForResult());
        // The tick after STATE_CONNECTED is the one that opens the viewer and moves the page to
        // STATE_VIEWING.
        m_pPage->OnSearchTimer();
    }

    COfflineDiscovery m_offline;  // before the session: its pool is made with it
    ScopedTempDir m_dir;
    CUdpResponder m_locator;
    CFakeHost m_host;
    CControllerSim m_sim;
    std::unique_ptr<CConnectPage> m_pPage;
};

TEST_F(ConnectPageTest, SavedNameAndTheDemoPassword)
{
    struct
    {
        const char* pszFile;  // the settings file, null for none
        const char* pszName;
        const char* pszPassword;
    } const cases[] = {
        {nullptr, "Corvin Demo", "8Vorx%?"},
        {"RVUserName=Lake House\n", "Lake House", ""},
        {"RVUserName=Corvin Demo\n", "Corvin Demo", "8Vorx%?"},
        {"garbage without a separator\n\x01\x02", "Corvin Demo", "8Vorx%?"},
    };
    // The page falls back to the demo's name and password when there is no file, when the file has
    // no separator, or when the demo's name was saved. Any other saved name comes with an empty
    // password.
    for (const auto& c : cases) {
        // The file is removed first, so a case without a file does not read what the previous case
        // wrote.
        unlink(SettingsPath().c_str());
        if (c.pszFile)
            std::ofstream(SettingsPath()) << c.pszFile;
        MakePage();
        EXPECT_EQ(m_pPage.get(), CConnectPage::g_pInstance);
        EXPECT_EQ(c.pszName, m_pPage->Name()) << (c.pszFile ? c.pszFile : "(no file)");
        EXPECT_EQ(c.pszPassword, m_pPage->Password()) << (c.pszFile ? c.pszFile : "(no file)");
        EXPECT_FALSE(m_pPage->StatusVisible());
        m_pPage.reset();
        // Destroying the page must clear the instance pointer as well.
        EXPECT_EQ(nullptr, CConnectPage::g_pInstance);
    }

    // The name typed is saved; the password never is.
    MakePage();
    m_pPage->OnNameEdited("Kitchen");
    m_pPage->OnPasswordEdited("hunter2");
    m_pPage->SaveSettings();
    std::stringstream file;
    // Reads the whole settings file into one string for the two searches below.
    file << std::ifstream(SettingsPath()).rdbuf();
    EXPECT_NE(std::string::npos, file.str().find("RVUserName=Kitchen\n"));
    EXPECT_EQ(std::string::npos, file.str().find("hunter2"));
    m_pPage.reset();
    // A new page reading the same file gets the saved name back, and since it is not the demo's
    // name the password stays empty.
    MakePage();
    EXPECT_EQ("Kitchen", m_pPage->Name());
    EXPECT_EQ("", m_pPage->Password());
}

TEST_F(ConnectPageTest, OnlyCompatibleSystemsAreListedOncePerAddress)
{
    MakePage();
    Announce({
        Answer("Kitchen", IPv4(127, 0, 0, 2), 5020), Answer("Camera", IPv4(127, 0, 0, 3), 5020, 2),
        Answer("Kind 3", IPv4(127, 0, 0, 4), 5020, 3), Answer("Kind 4", IPv4(127, 0, 0, 5), 5020, 4),
        Answer("Kind 5", IPv4(127, 0, 0, 6), 5020, 5, 0x20),
        Answer("Refuses viewers", IPv4(127, 0, 0, 7), 5020, 1, 0x30),
        Answer("Unmarked", IPv4(127, 0, 0, 8), 5020, 1, 0x00), Answer("Other flags", IPv4(127, 0, 0, 9), 5020, 6, 0x21),
        Answer("Kitchen again", IPv4(127, 0, 0, 2), 5021),  // same address: the same controller
    });
    EXPECT_EQ((std::vector<std::string> {"Kitchen", "Other flags"}), Rows());
    // A repeated answer on a later tick leaves the list as it was, with no duplicate row.
    Announce({Answer("Kitchen", IPv4(127, 0, 0, 2), 5020)});
    EXPECT_EQ((std::vector<std::string> {"Kitchen", "Other flags"}), Rows());
}

// About 3.5 s: a controller that stops answering goes within 2.5 s plus a
// tick; one that keeps answering stays, and the selection follows its name.
TEST_F(ConnectPageTest, SilentSystemsExpireAnsweringOnesStay)
{
    MakePage();
    const auto start = std::chrono::steady_clock::now();
    Announce({Answer("Attic", IPv4(127, 0, 0, 2), 5020), Answer("Basement", IPv4(127, 0, 0, 3), 5020)});
    ASSERT_EQ((std::vector<std::string> {"Attic", "Basement"}), Rows());
    m_pPage->OnRowSelected(1);
    ASSERT_EQ(1, m_pPage->SelectedRow());

    double dElapsed = 0;
    // Each pass waits one search interval and lets only Basement answer, so Attic ages while
    // Basement is refreshed on every tick.
    while (dElapsed < 3.1) {
        usleep(CConnectPage::SEARCH_INTERVAL_MS * 1000);
        Announce({Answer("Basement", IPv4(127, 0, 0, 3), 5020)});
        dElapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Each answer refreshes the row: it never drops out in between.
        const std::vector<std::string> rows = Rows();
        ASSERT_NE(rows.end(), std::find(rows.begin(), rows.end(), "Basement")) << "at " << dElapsed << " s";
        // Before 2.3 s both rows must still be listed; running on to 3.1 s leaves room for the 2.5
        // s expiry plus one tick.
        if (dElapsed < 2.3) {
            ASSERT_EQ(2u, Rows().size()) << "at " << dElapsed << " s";
        }
    }
    EXPECT_EQ((std::vector<std::string> {"Basement"}), Rows());
    // With Attic gone, the selection that was row 1 follows Basement to row 0, and the name field
    // still holds Basement.
    EXPECT_EQ(0, m_pPage->SelectedRow());
    EXPECT_EQ("Basement", m_pPage->Name());
}

TEST_F(ConnectPageTest, RowsAndTheNameFieldFollowEachOther)
{
    MakePage();
    Announce({Answer("Kitchen", IPv4(127, 0, 0, 2), 5020), Answer("Garage", IPv4(127, 0, 0, 3), 5020)});
    ASSERT_EQ(2u, Rows().size());
    // Rows that arrive select nothing by themselves.
    EXPECT_EQ(-1, m_pPage->SelectedRow());

    m_pPage->OnRowSelected(1);
    EXPECT_EQ("Garage", m_pPage->Name());
    EXPECT_EQ("", m_pPage->Password());  // the demo password does not go to another system
    m_pPage->OnPasswordEdited("pw");
    m_pPage->OnRowSelected(1);  // the same name again keeps the password
    EXPECT_EQ("pw", m_pPage->Password());

    struct
    {
        const char* pszTyped;
        int iWant;
    } const typed[] = {{"Kitchen", 0}, {"kitchen", -1}, {"Kitch", -1}, {"Garage", 1}, {"", -1}};
    // Typing selects a row only when the whole name matches exactly, with letter case counting.
    // The name field always keeps what was typed, even when no row matches.
    for (const auto& t : typed) {
        m_pPage->OnNameEdited(t.pszTyped);
        EXPECT_EQ(t.iWant, m_pPage->SelectedRow()) << t.pszTyped;
        EXPECT_EQ(t.pszTyped, m_pPage->Name());
    }
    // Choosing a local system by its name selects its row.
    m_pPage->SelectLocalSystem("Kitchen");
    EXPECT_EQ(0, m_pPage->SelectedRow());
    // Index 2, past the last of the two rows, as well as -1 and 100, clear the selection instead
    // of keeping the last one.
    for (int iBad : {2, -1, 100}) {
        m_pPage->OnRowSelected(iBad);
        EXPECT_EQ(-1, m_pPage->SelectedRow()) << iBad;
    }
}

TEST_F(ConnectPageTest, EachWayOfConnectingLaunchesTheViewer)
{
    MakePage();
    // The cases run in order on one page. Untouched fields connect to the demo, which the host
    // starts with session 9; then a locator row pointing at the simulator, then its typed address.
    struct
    {
        const char* pszHow;
        std::function<void()> fill;
        VIEWER_OPENED want;
    } const cases[] = {
        {"the fields as they come", [] {}, {"Corvin Demo", 9}},
        {"a row",
            [this] {
                Announce({Answer("Lake House", kLoopback, m_sim.Port())});
                m_pPage->OnRowSelected(0);
                m_pPage->OnPasswordEdited("s3cret");
            },
            {"Lake House", 7}},
        {"host:port",
            [this] {
                m_pPage->OnNameEdited(SimAddress());
                m_pPage->OnPasswordEdited("s3cret");
            },
            {"Lake House", 7}},
    };
    for (const auto& c : cases) {
        c.fill();
        const int iFront = m_host.iFront;
        m_pPage->Connect();
        // Right after Connect, before the connect thread finishes, the controls are disabled, the
        // page is busy and the status is shown.
        EXPECT_FALSE(m_pPage->ControlsEnabled()) << c.pszHow;
        EXPECT_TRUE(m_pPage->Busy()) << c.pszHow;
        EXPECT_TRUE(m_pPage->StatusVisible()) << c.pszHow;
        ASSERT_EQ(CConnectPage::STATE_CONNECTED, WaitForResult()) << c.pszHow << ": " << m_pPage->Status();
        EXPECT_EQ("Connection Successful", m_pPage->Status());

        // This tick turns STATE_CONNECTED into STATE_VIEWING and calls OpenViewer on the host.
        m_pPage->OnSearchTimer();
        EXPECT_EQ(CConnectPage::STATE_VIEWING, m_pPage->ConnectionState()) << c.pszHow;
        ASSERT_FALSE(m_host.opened.empty());
        EXPECT_EQ(c.want, m_host.opened.back()) << c.pszHow;
        EXPECT_TRUE(m_pPage->ViewerOpen());
        EXPECT_TRUE(m_pPage->ControlsEnabled());
        EXPECT_FALSE(m_pPage->Busy());

        // The session ends: the viewer closes and the page comes back.
        CRVComm::Disconnect();
        const int iClosed = m_host.iClosed;
        m_pPage->OnSearchTimer();
        EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState()) << c.pszHow;
        EXPECT_EQ("Connection Closed", m_pPage->Status()) << c.pszHow;
        EXPECT_EQ(iClosed + 1, m_host.iClosed) << c.pszHow;
        EXPECT_EQ(iFront + 1, m_host.iFront) << c.pszHow;
        EXPECT_FALSE(m_pPage->ViewerOpen());
    }
    // Each of the three successful opens hid the connect window once, and only the first case went
    // through StartDemo.
    EXPECT_EQ(3, m_host.iHidden);
    EXPECT_EQ(1, m_host.iDemoStarts);

    // The demo button puts the demo's name and password back.
    m_pPage->OnNameEdited("Somewhere Else");
    m_pPage->TryDemo();
    ASSERT_EQ(CConnectPage::STATE_CONNECTED, WaitForResult()) << m_pPage->Status();
    EXPECT_EQ("Corvin Demo", m_pPage->Name());
    m_pPage->OnSearchTimer();
    EXPECT_EQ((VIEWER_OPENED {"Corvin Demo", 9}), m_host.opened.back());

    // The successful name is saved (beside the recent systems).
    std::stringstream file;
    file << std::ifstream(SettingsPath()).rdbuf();
    // A result of 0 from find means the saved name is the first line of the file.
    EXPECT_EQ(0u, file.str().find("RVUserName=Corvin Demo\n")) << file.str();
}

TEST_F(ConnectPageTest, FailuresEndInStateTwoWithTheReasonVisible)
{
    // A loopback port with nothing listening, for the refused-connection case.
    const unsigned short wDead = UnusedLoopbackPort();
    ASSERT_NE(0, wDead);
    // Fake servers that answer with HTTP 400, answer with it and then close, or accept and stay
    // silent.
    CNotAController web(CNotAController::HTTP_400), webClosing(CNotAController::HTTP_400_CLOSE),
        silent(CNotAController::SILENT);
    CControllerSim junk;
    // This simulator is set to send junk before its challenge, so it must be reported as not a
    // controller.
    ASSERT_EQ(1, junk.SetFault("garbage-before-challenge"));
    ASSERT_EQ(1, junk.Start(0));
    const auto at = [](unsigned short wPort) { return "127.0.0.1:" + std::to_string(wPort); };
    // A silent server is given up on sooner than the 30 s a user waits.
    g_pRVServer->SetLoginTimeouts(500, 500);
    MakePage();
    // Row 0 is the simulator, used by the wrong-password-by-row case.
    Announce({Answer("Lake House", kLoopback, m_sim.Port())});
    // Builds a fill step that types a name with the right password, so only the name decides how
    // the attempt fails.
    const auto typed = [this](const std::string& sName) {
        return [this, sName] {
            m_pPage->OnNameEdited(sName);
            m_pPage->OnPasswordEdited("s3cret");
        };
    };
    struct
    {
        const char* pszHow;
        std::function<void()> fill;
        std::string sWant;
    } const cases[] = {
        {"web server", typed(at(web.Port())), "Connection Failed: " + at(web.Port()) + " is not a controller"},
        {"web server that closes", typed(at(webClosing.Port())),
            "Connection Failed: " + at(webClosing.Port()) + " is not a controller"},
        {"junk before the challenge", typed(at(junk.Port())),
            "Connection Failed: " + at(junk.Port()) + " is not a controller"},
        {"silent server", typed(at(silent.Port())),
            "Connection Failed: " + at(silent.Port()) +
                " accepted the connection but did not answer (No Response From Server)"},
        {"empty entry", typed("   "), "No system entered: type a system's name or HOST:PORT"},
        {"malformed address", typed("controller.lan:99999"),
            "Malformed address \"controller.lan:99999\": expected HOST:PORT (letters, digits, dots and dashes, "
            "then a port from 1 to 65535)"},
        {"control character", typed("Lake\tHouse"),
            "Malformed address \"Lake\tHouse\": expected HOST:PORT (letters, digits, dots and dashes, "
            "then a port from 1 to 65535)"},
        {"nobody listens",
            [&] {
                m_pPage->OnNameEdited("127.0.0.1:" + std::to_string(wDead));
                m_pPage->OnPasswordEdited("s3cret");
            },
            "Connection Failed: cannot connect to 127.0.0.1:" + std::to_string(wDead)},
        {"wrong password, host:port",
            [this] {
                m_pPage->OnNameEdited(SimAddress());
                m_pPage->OnPasswordEdited("wrong");
            },
            "Connection Failed: Password Rejected"},
        {"wrong password, row",
            [this] {
                m_pPage->OnRowSelected(0);
                m_pPage->OnPasswordEdited("wrong");
            },
            "Connection Failed: Password Rejected"},
        {"unknown name", typed("Holiday Flat"),
            "Unknown system \"Holiday Flat\": no controller of that name answers on this network"},
        {"demo does not start",
            [this] {
                // Left cleared after this case, since it is the last one.
                m_host.bDemoOk = 0;
                m_pPage->OnNameEdited(CConnectPage::DEMO_NAME);
            },
            "Connection Failed: the demo controller did not start"},
    };
    // Every failure ends in STATE_FAILED with no session left. This holds for input rejected
    // before any socket opens and for failures the connect thread reports. The next tick returns
    // to idle, enables the controls and keeps the reason on show.
    for (const auto& c : cases) {
        c.fill();
        const auto start = std::chrono::steady_clock::now();
        m_pPage->Connect();
        ASSERT_EQ(CConnectPage::STATE_FAILED, WaitForResult()) << c.pszHow;
        // Generous: what is not a controller used to hold the page for 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.pszHow;
        EXPECT_EQ(c.sWant, m_pPage->Status()) << c.pszHow;
        EXPECT_EQ(0, CRVComm::Connected()) << c.pszHow;
        m_pPage->OnSearchTimer();
        EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState()) << c.pszHow;
        EXPECT_TRUE(m_pPage->ControlsEnabled()) << c.pszHow;
        EXPECT_FALSE(m_pPage->Busy()) << c.pszHow;
        EXPECT_TRUE(m_pPage->StatusVisible()) << c.pszHow;
        EXPECT_EQ(c.sWant, m_pPage->Status()) << c.pszHow;
    }
    EXPECT_TRUE(m_host.opened.empty());
    // Across all these failures at least one wake reached the host.
    EXPECT_GT(m_host.iWakes.load(), 0);
    junk.Stop();
}

TEST_F(ConnectPageTest, AViewerThatCannotOpenLeavesNoSessionBehind)
{
    MakePage();
    // Connecting succeeds, but OpenViewer returning 0 must make the page drop the session, go back
    // to idle and never hide the connect window.
    m_host.bOpenOk = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectToSimAndTick());
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());
    EXPECT_EQ("ERROR: Can't create client session", m_pPage->Status());
    EXPECT_EQ(0, CRVComm::Connected());
    EXPECT_EQ(0, m_host.iHidden);
    EXPECT_FALSE(m_pPage->ViewerOpen());
}

TEST_F(ConnectPageTest, TheControllerDroppingTheLinkBringsThePageBack)
{
    MakePage();
    ASSERT_NO_FATAL_FAILURE(ConnectToSimAndTick());
    ASSERT_EQ(CConnectPage::STATE_VIEWING, m_pPage->ConnectionState());

    // Still connected: nothing happens.
    m_pPage->OnSearchTimer();
    EXPECT_EQ(CConnectPage::STATE_VIEWING, m_pPage->ConnectionState());
    EXPECT_EQ(0, m_host.iClosed);

    // The viewer's socket thread would notice the drop by pumping.
    m_sim.Disconnect();
    int r = 0;
    // Pumps up to 100 times for 50 ms each, about 5 s, until RunMessagePump returns 2, which the
    // test then requires.
    for (int i = 0; i < 100 && r != 2; ++i)
        r = g_pRVServer->RunMessagePump(50);
    ASSERT_EQ(2, r);
    // Capturing stdout checks that the tick prints the closing message as well as changing the
    // state.
    testing::internal::CaptureStdout();
    m_pPage->OnSearchTimer();
    const std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, sOut.find("Connection Closed\n"));
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());
    EXPECT_EQ(1, m_host.iClosed);
    // Back at idle, the locator search runs again.
    EXPECT_TRUE(m_pPage->SearchTimerRunning());
}

// However the link ends under an open viewer, the page comes back saying why.
TEST_F(ConnectPageTest, ALinkThatDropsSaysWhyOnThePage)
{
    struct
    {
        const char* pszHow;
        std::function<void()> drop;
        const char* pszWant;
    } const cases[] = {
        {"closed", [this] { m_sim.Disconnect(); }, "Connection lost: closed by the controller"},
        {"reset", [this] { m_sim.Reset(); }, "Connection lost: the connection was reset"},
        {"frame too long",
            [this] {
                // An echo message is sent with a declared length above the viewer's limit, so the
                // viewer must drop the link.
                CRVMSG big(0, SIM_MSG_ECHO, 0, 1);
                m_sim.SendWithLength(big, SIM_OVERSIZE_LENGTH);
            },
            "Connection lost: the controller sent a frame longer than the viewer takes"},
        {"silence",
            [this] {
                // With keep-alives off and short silence limits, the link ends for silence quickly
                // instead of after the default limits.
                m_sim.SetKeepAlive(0);
                g_pRVServer->SetSilenceLimits(300, 200);
            },
            "Connection lost: the controller was silent too long"},
    };
    MakePage();
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ConnectToSimAndTick()) << c.pszHow;
        ASSERT_EQ(CConnectPage::STATE_VIEWING, m_pPage->ConnectionState()) << c.pszHow;
        c.drop();
        // The viewer's socket thread would notice the drop by pumping.
        int r = 0;
        for (int i = 0; i < 100 && r != 2; ++i)
            r = g_pRVServer->RunMessagePump(50);
        ASSERT_EQ(2, r) << c.pszHow;
        m_pPage->OnSearchTimer();
        EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState()) << c.pszHow;
        EXPECT_EQ(c.pszWant, m_pPage->Status()) << c.pszHow;
        // Closing the viewer and restoring keep-alive and the default silence limits resets the
        // page and the simulator before the next case connects again.
        m_pPage->OnViewerWindowClosed();
        m_sim.SetKeepAlive(3000);
        g_pRVServer->SetSilenceLimits(CRVServer::SILENT_MESSAGE_MS, CRVServer::SILENT_RECEIVE_MS);
    }
}

TEST_F(ConnectPageTest, ClosingTheViewerOrTheConnectWindow)
{
    MakePage();
    ASSERT_NO_FATAL_FAILURE(ConnectToSimAndTick());
    ASSERT_EQ(CConnectPage::STATE_VIEWING, m_pPage->ConnectionState());

    // A second launch replaces the viewer that is still held.
    testing::internal::CaptureStdout();
    // A second launch while a viewer is held prints the error, closes the old viewer through the
    // host and opens another, so opened holds two entries.
    EXPECT_EQ(1, m_pPage->LaunchViewer());
    std::string sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, sOut.find("ERROR: ViewWindow already exists\n"));
    EXPECT_EQ(1, m_host.iClosed);
    EXPECT_EQ(2u, m_host.opened.size());

    const int iFront = m_host.iFront;
    CRVComm::Disconnect();  // what the host's shutdown does
    testing::internal::CaptureStdout();
    // With the session already down, closing the viewer window prints its message, sets the
    // status, brings the page forward and returns to idle.
    m_pPage->OnViewerWindowClosed();
    sOut = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, sOut.find("Viewer Window Closed...\n"));
    EXPECT_EQ("Connection Closed", m_pPage->Status());
    EXPECT_EQ(iFront + 1, m_host.iFront);
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());
    EXPECT_FALSE(m_pPage->ViewerOpen());
    // The next tick searches again instead of closing the viewer once more.
    m_pPage->OnSearchTimer();
    EXPECT_EQ(1, m_host.iClosed);

    testing::internal::CaptureStdout();
    // Closing the connect window returns true, and the terminating line is the only thing printed.
    EXPECT_TRUE(m_pPage->OnConnectWindowClosed());
    EXPECT_EQ("Terminating...\n", testing::internal::GetCapturedStdout());
}

// A controller that takes the connection and never answers the challenge:
// Cancel gives the attempt up at once, the thread's own verdict is ignored,
// and the session, renewed on a tick, connects to a real controller next.
TEST_F(ConnectPageTest, CancelGivesUpASilentControllerAndTheNextConnectWorks)
{
    // RenewSession recreates the session in this directory, so it has to be set before the cancel.
    m_host.sCacheDir = m_dir.path();
    CNotAController silent(CNotAController::SILENT);
    ASSERT_NE(0, silent.Port());
    MakePage();
    m_pPage->CancelConnect();  // nothing to cancel
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());
    m_pPage->OnNameEdited("127.0.0.1:" + std::to_string(silent.Port()));
    m_pPage->Connect();
    ASSERT_EQ(CConnectPage::STATE_CONNECTING, m_pPage->ConnectionState());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // waiting for the challenge now

    const auto cancelled = std::chrono::steady_clock::now();
    // Cancel changes the page at once, even while the connect thread may still be blocked waiting
    // for the challenge.
    m_pPage->CancelConnect();
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());
    EXPECT_TRUE(m_pPage->ControlsEnabled());
    EXPECT_FALSE(m_pPage->Busy());
    EXPECT_EQ("Connection cancelled", m_pPage->Status());
    // The session is renewed on a tick once the abandoned attempt has ended; this tries up to 500
    // ticks 10 ms apart, about 5 s.
    for (int i = 0; i < 500 && m_host.iRenewed == 0; ++i) {
        m_pPage->OnSearchTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(1, m_host.iRenewed) << "the cancelled attempt did not end";
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelled).count();
    // The delay from cancel to the end of the attempt is recorded and printed but not asserted.
    RecordProperty("cancel_to_thread_end_ms", (int)ms);
    std::printf("cancel to the attempt's end: %lld ms\n", ms);
    // The failure the abandoned thread reports must not replace the cancelled status.
    EXPECT_EQ("Connection cancelled", m_pPage->Status());
    EXPECT_EQ(CConnectPage::STATE_IDLE, m_pPage->ConnectionState());

    ConnectToSimAndTick();
    ASSERT_EQ(1u, m_host.opened.size());
    EXPECT_EQ("Lake House", m_host.opened[0].sName);
    // The following successful connect did not renew the session a second time.
    EXPECT_EQ(1, m_host.iRenewed);
}

// Connections that succeed head the recent systems, in the settings file
// too; a failed attempt and the demo are not remembered. Choosing a recent
// system fills the name field and clears the password.
TEST_F(ConnectPageTest, RecentSystemsAreTheConnectionsThatSucceeded)
{
    MakePage();
    // Returns the names of the recent systems from a fresh snapshot, in the order the page keeps
    // them.
    auto recent = [this] {
        std::vector<std::string> names;
        for (const RECENT_SYSTEM& r : m_pPage->Snapshot(m_pPage->Now()).recent)
            names.push_back(r.sName);
        return names;
    };
    m_pPage->OnNameEdited(SimAddress());
    m_pPage->OnPasswordEdited("wrong");
    m_pPage->Connect();
    ASSERT_EQ(CConnectPage::STATE_FAILED, WaitForResult());
    m_pPage->OnSearchTimer();
    EXPECT_TRUE(recent().empty());

    ASSERT_NO_FATAL_FAILURE(ConnectToSimAndTick());
    // After a success, the typed address heads the list.
    EXPECT_EQ(std::vector<std::string> {SimAddress()}, recent());
    CRVComm::Disconnect();
    m_pPage->OnViewerWindowClosed();
    m_pPage->TryDemo();
    ASSERT_EQ(CConnectPage::STATE_CONNECTED, WaitForResult());
    m_pPage->OnSearchTimer();
    ASSERT_EQ(2u, m_host.opened.size());
    // The demo connection left the recent list unchanged.
    EXPECT_EQ(std::vector<std::string> {SimAddress()}, recent());
    CRVComm::Disconnect();
    m_pPage->OnViewerWindowClosed();

    // The next start of the window reads them back.
    m_pPage.reset();
    MakePage();
    ASSERT_EQ(std::vector<std::string> {SimAddress()}, recent());
    m_pPage->OnPasswordEdited("typed");
    m_pPage->OnRecentChosen(0);
    EXPECT_EQ(SimAddress(), m_pPage->Name());
    EXPECT_EQ("", m_pPage->Password());
    m_pPage->OnRecentChosen(1);  // no such row: nothing changes
    EXPECT_EQ(SimAddress(), m_pPage->Name());
}

TEST_F(ConnectPageTest, ControlsFadeOutWhileConnectingAndBackAfter)
{
    MakePage();
    double dClock = 100.0;
    // A controlled clock makes the opacity depend only on dClock.
    m_pPage->SetClock([&dClock] { return dClock; });
    EXPECT_DOUBLE_EQ(1.0, m_pPage->ControlsOpacity(dClock));

    m_pPage->OnNameEdited("Holiday Flat");  // remote: nobody knows it, fails at once
    m_pPage->Connect();
    EXPECT_FALSE(m_pPage->ControlsEnabled());
    const struct
    {
        double dAfter;
        // The fade out drops 1.0 per second and stops at 0.5, so 0.25 s in gives 0.75 and it holds
        // at 0.5 from half a second on.
        double dWant;
    } fadeOut[] = {{0.0, 1.0}, {0.25, 0.75}, {0.5, 0.5}, {3.0, 0.5}};
    for (const auto& f : fadeOut)
        EXPECT_NEAR(f.dWant, m_pPage->ControlsOpacity(100.0 + f.dAfter), 1e-9) << f.dAfter;

    // Edits while disabled change nothing.
    m_pPage->OnNameEdited("Typed meanwhile");
    EXPECT_EQ("Holiday Flat", m_pPage->Name());
    m_pPage->Connect();

    ASSERT_EQ(CConnectPage::STATE_FAILED, WaitForResult());
    // The result is taken halfway through the fade: it turns back from 0.75.
    dClock = 100.25;
    m_pPage->OnSearchTimer();
    EXPECT_TRUE(m_pPage->ControlsEnabled());
    const struct
    {
        double dAfter;
        double dWant;
    } fadeIn[] = {{0.0, 0.75}, {0.25, 0.875}, {0.5, 1.0}, {2.0, 1.0}};
    for (const auto& f : fadeIn)
        EXPECT_NEAR(f.dWant, m_pPage->ControlsOpacity(100.25 + f.dAfter), 1e-9) << f.dAfter;
    // A snapshot at 100.5 carries the same opacity as ControlsOpacity for that time, together with
    // the enabled flag and the idle state.
    const CONNECT_PAGE_VIEW view = m_pPage->Snapshot(100.5);
    EXPECT_NEAR(0.875, view.dOpacity, 1e-9);
    EXPECT_TRUE(view.bEnabled);
    EXPECT_EQ(CConnectPage::STATE_IDLE, view.iState);
}

TEST(ConnectPage, ParseHostPort)
{
    struct
    {
        const char* pszText;
        bool bWant;
        const char* pszHost;
        // Only HOST:PORT is accepted. The host uses letters, digits, dots and dashes, and the port
        // is 1 to 65535 in plain digits with no sign or leading zeros. Names with spaces and a
        // second colon are rejected, and a rejected text leaves the host empty and the port 0
        // here.
        uint16_t wPort;
    } const cases[] = {
        {"10.0.0.5:5020", true, "10.0.0.5", 5020},
        {"controller.lan:1", true, "controller.lan", 1},
        {"my-host:65535", true, "my-host", 65535},
        {"host:65536", false, "", 0},
        {"host:0", false, "", 0},
        {"host:", false, "", 0},
        {":5020", false, "", 0},
        {"host:50a", false, "", 0},
        {"host:+50", false, "", 0},
        {"host:000080", false, "", 0},
        {"Lake House:5020", false, "", 0},  // a system name, not an address
        {"Corvin Demo", false, "", 0},
        {"a:b:5020", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string sHost = "";
        uint16_t wPort = 0;
        EXPECT_EQ(c.bWant, CConnectPage::ParseHostPort(c.pszText, &sHost, &wPort)) << c.pszText;
        EXPECT_EQ(c.pszHost, sHost) << c.pszText;
        EXPECT_EQ(c.wPort, wPort) << c.pszText;
    }
}

}  // namespace
