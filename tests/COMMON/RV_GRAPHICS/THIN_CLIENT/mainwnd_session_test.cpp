// The session start: the exact 20000 question and the use of its answer.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "engine_fixture.h"
#include "mainwnd.h"
#include "resource_mgr.h"
#include "rvrect_print.h"
#include "scoped_temp_dir.h"

namespace {

// Plays the controller for InitSession and records every frame it receives, so tests can check the
// question byte for byte.
class MainWndSession : public EngineFixture
{
protected:
    // Answers 20000 with 20001 and 20002 with 20003, echoing the sender ID,
    // carrying iSessionID; keeps the raw bytes of every question.
    void AnswerWith(int iSessionID)
    {
        m_peer.StartResponder([this, iSessionID](CFramePeer& peer, const RAW_FRAME& f) {
            {
                // The mutex guards m_questions, which the responder callback fills and the test
                // body reads.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_questions.push_back(f);
            }
            // Only the two session questions get an answer, addressed to the question's sender
            // with the message number plus one; any other frame is just recorded.
            if (f.sMessage == MSG_INIT_SESSION || f.sMessage == MSG_INIT_SESSION_ALT)
                peer.SendFrame(f.sSender, (short)(f.sMessage + 1), IntData(iSessionID));
        });
    }
    std::mutex m_mutex;
    std::vector<RAW_FRAME> m_questions;
};

TEST_F(MainWndSession, SessionStartCarriesSizesCapabilitiesAndScale)
{
    AnswerWith(42);
    // Scale 2 appears in the frame as 270 twice, that is 2 x 135.
    EXPECT_EQ(CMainWnd::InitSession(7, SIZE {800, 600}, SIZE {600, 800}, 2, IOS_SESSION_CTX_DEFAULT), 42);
    m_peer.StopResponder();
    ASSERT_EQ(m_questions.size(), 1u);
    const RAW_FRAME& q = m_questions[0];
    EXPECT_EQ(q.sMessage, MSG_INIT_SESSION);
    EXPECT_NE(q.sSender, 0);  // the query's own sender ID, for the answer to find it
    // Session ID, capabilities, both sizes, orientation, font file length,
    // scale x 135 twice, 0, 0, 124; then the resource cache's keys: none.
    EXPECT_EQ(FrameInts(q), (std::vector<int> {7, 0x1F7FEEFF, 800, 600, 600, 800, 0, 0, 270, 270, 0, 0, 124, 0}));
    // Fourteen 4-byte integers make 56 bytes.
    EXPECT_EQ(q.data.size(), 56u);
}

TEST_F(MainWndSession, SessionStartEndsWithTheCachedKeys)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<unsigned char> key(16);
    for (int i = 0; i < 16; i++)
        key[i] = (unsigned char)(0x10 * i + 1);
    // Only the .res file counts as a cached key; notes.txt must be passed over.
    std::ofstream(dir / "01112131415161718191A1B1C1D1E1F1.res") << "x";  // the key above
    std::ofstream(dir / "notes.txt") << "x";
    // The global manager is restored before the first ASSERT, because an early return would leave
    // it pointing at the local cache after that cache is gone.
    CResourceManager* pBefore = CMainWnd::g_pResourceManager;
    CResourceManager cache(dir.path().c_str());
    CMainWnd::g_pResourceManager = &cache;

    AnswerWith(42);
    EXPECT_EQ(CMainWnd::InitSession(7, SIZE {800, 600}, SIZE {600, 800}, 1, IOS_SESSION_CTX_DEFAULT), 42);
    m_peer.StopResponder();
    CMainWnd::g_pResourceManager = pBefore;
    ASSERT_EQ(m_questions.size(), 1u);
    const std::vector<unsigned char>& d = m_questions[0].data;
    // 52 bytes of fixed fields, then a little-endian count of 1, then the 16 key bytes.
    ASSERT_EQ(d.size(), 52u + 4 + 16);
    EXPECT_EQ(std::vector<unsigned char>(d.begin() + 52, d.begin() + 56), (std::vector<unsigned char> {1, 0, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(d.begin() + 56, d.end()), key);
}

TEST_F(MainWndSession, AlternativeContextAsksWith20002)
{
    AnswerWith(9);
    // The alternative context changes only the question's message number, to MSG_INIT_SESSION_ALT.
    EXPECT_EQ(CMainWnd::InitSession(0, SIZE {1, 2}, SIZE {3, 4}, 1, IOS_SESSION_CTX_ALT), 9);
    m_peer.StopResponder();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0].sMessage, MSG_INIT_SESSION_ALT);
}

TEST_F(MainWndSession, NoAnswerIsMinusOne)
{
    // The controller drops the link instead of answering.
    m_peer.StartResponder([](CFramePeer& peer, const RAW_FRAME&) { peer.Close(); });
    EXPECT_EQ(CMainWnd::InitSession(7, SIZE {800, 600}, SIZE {800, 600}, 1, IOS_SESSION_CTX_DEFAULT), -1);
    m_peer.StopResponder();
}

TEST_F(MainWndSession, AnswerWithoutASessionIDIsMinusOne)
{
    m_peer.StartResponder(
        [](CFramePeer& peer, const RAW_FRAME& f) { peer.SendFrame(f.sSender, (short)(f.sMessage + 1)); });
    EXPECT_EQ(CMainWnd::InitSession(7, SIZE {800, 600}, SIZE {800, 600}, 1, IOS_SESSION_CTX_DEFAULT), -1);
    m_peer.StopResponder();
}

TEST_F(MainWndSession, WindowRegistersWithTheSessionAndLeavesIt)
{
    {
        // The inner scope destroys the window before the checks below, which show that its
        // destructor undoes every registration.
        CMainWnd wnd(nullptr, 3, 800, 600, 600, 800, 1);
        EXPECT_EQ(g_pMainWindow, &wnd);
        EXPECT_EQ(m_session.MainWindowSink(), &wnd);
        EXPECT_TRUE(m_session.IsSinkRegistered(&wnd));
        EXPECT_EQ(wnd.SessionID(), 3);
        EXPECT_EQ(wnd.RunFlags(), (uint32_t)(CMainWnd::RUN_SOCKET | CMainWnd::RUN_ANIMATION));
        EXPECT_EQ(wnd.GetStreamVolume(), 50);
        // Orientation 1 takes the second width and height pair, 600 by 800.
        EXPECT_EQ(wnd.Position(ORIENT_1), CRVRect(0, 0, 600, 800));
    }
    EXPECT_EQ(g_pMainWindow, nullptr);
    EXPECT_EQ(m_session.MainWindowSink(), nullptr);
    EXPECT_EQ(m_session.SinkCount(), 1);  // only the session itself
}

}  // namespace
