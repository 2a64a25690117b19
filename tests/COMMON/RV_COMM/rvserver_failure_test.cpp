// How the session's links fail, and that each failure carries its reason:
// what answers the challenge question, how an established link ends, and
// hostile peers that must be let go of at once instead of after a time-out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "rvmsg.h"
#include "session_fixture.h"

namespace {

typedef std::chrono::steady_clock Clock;

Bytes Text(const char* psz) { return Bytes(psz, psz + strlen(psz)); }

// The challenge answer as a controller sends it: one string.
Bytes ChallengeFrame(short sSender, const char* pszChallenge)
{
    CRVMSG m(sSender, 15, 0, 1);
    m.PutString(CRVString(pszChallenge));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m.MSG());
    return Bytes(p, p + m.MSGSize());
}

// A header announcing uLength data bytes, with no data.
Bytes HeaderOnly(short sSender, short sMessage, uint32_t uLength)
{
    Bytes h = MakeFrame(sSender, sMessage);
    memcpy(&h[4], &uLength, 4);
    return h;
}

class SessionFailure : public SessionFixture
{
protected:
    // Adopts the peer's connection and logs in while the peer answers every
    // frame it gets with answer(frame); the login's verdict.
    RV_LINK_STATUS LoginAgainst(std::function<void(CFramePeer&, const RAW_FRAME&)> answer)
    {
        if (!m_session.CreateLoopbackConnection(m_peer.Port()) || !m_peer.Accept())
            return RV_LINK_STATUS::NETWORK_ERROR;
        m_peer.StartResponder(answer);
        const RV_LINK_STATUS e = m_session.Login(nullptr);
        m_peer.StopResponder();
        return e;
    }
};

// Whatever comes back for the challenge question decides at once, except
// silence, which is given the challenge's time.
TEST_F(SessionFailure, WhatAnswersTheChallengeDecidesTheLogin)
{
    typedef std::function<void(CFramePeer&, const RAW_FRAME&)> ANSWER;
    // Answers the question (14) with the bytes made from its sender ID; the
    // login (27) with 28.
    const auto on14 = [](std::function<Bytes(short)> reply) -> ANSWER {
        return [reply](CFramePeer& peer, const RAW_FRAME& f) {
            if (f.sMessage == 14)
                peer.Send(reply(f.sSender));
            else if (f.sMessage == 27)
                peer.SendFrame(f.sSender, 28);
        };
    };
    struct
    {
        const char* pszHow;
        ANSWER answer;
        RV_LINK_STATUS eWant;
    } const cases[] = {
        {"a controller", on14([](short s) { return ChallengeFrame(s, "abcdefgh12345678"); }), RV_LINK_STATUS::OK},
        {"an empty challenge", on14([](short s) { return MakeFrame(s, 15); }), RV_LINK_STATUS::OK},
        {"a broadcast first", on14([](short s) {
             Bytes b = MakeFrame(0x7FFF, 500, IntData(1));
             const Bytes c = ChallengeFrame(s, "x");
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }),
            RV_LINK_STATUS::OK},
        {"a web server", on14([](short) { return Text("HTTP/1.1 400 Bad Request\r\n\r\n"); }),
            RV_LINK_STATUS::NOT_CONTROLLER},
        {"a frame longer than any challenge",
            on14([](short s) { return HeaderOnly(s, 15, CRVServer::CHALLENGE_MAX_DATA + 1); }),
            RV_LINK_STATUS::NOT_CONTROLLER},
        {"an oversize header before 2 MB of junk", on14([](short s) {
             Bytes b = HeaderOnly(s, 15, 0xFFFFFFF0u);
             b.resize(2 * 1024 * 1024, 0x41);
             return b;
         }),
            RV_LINK_STATUS::NOT_CONTROLLER},
        {"a challenge too short for its count word", on14([](short s) { return MakeFrame(s, 15, Bytes(2, 0)); }),
            RV_LINK_STATUS::NOT_CONTROLLER},
        {"a string longer than its frame", on14([](short s) { return MakeFrame(s, 15, IntData(100)); }),
            RV_LINK_STATUS::NOT_CONTROLLER},
        {"another message", on14([](short s) { return MakeFrame(s, 16, IntData(0)); }), RV_LINK_STATUS::NOT_CONTROLLER},
        {"a hang-up", [](CFramePeer& peer, const RAW_FRAME&) { shutdown(peer.Fd(), SHUT_RDWR); },
            RV_LINK_STATUS::PEER_CLOSED},
        {"a wrong password",
            [](CFramePeer& peer, const RAW_FRAME& f) {
                if (f.sMessage == 14)
                    peer.Send(ChallengeFrame(f.sSender, "x"));
                else
                    peer.SendFrame(f.sSender, 29);
            },
            RV_LINK_STATUS::PASSWORD_REFUSED},
    };
    m_session.SetLoginTimeouts(20000, 20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHow);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(c.eWant, LoginAgainst(c.answer)) << RVLinkStatusName(m_session.LinkEnd());
        // Generous: a wrong answer used to be waited out for the whole 20 s.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        m_session.CloseConnection();
    }

    // Silence is all the time-outs are for.
    m_session.SetLoginTimeouts(200, 200);
    EXPECT_EQ(RV_LINK_STATUS::NO_CHALLENGE, LoginAgainst([](CFramePeer&, const RAW_FRAME&) {}));
    m_session.CloseConnection();
    EXPECT_EQ(RV_LINK_STATUS::LOGIN_UNANSWERED, LoginAgainst([](CFramePeer& peer, const RAW_FRAME& f) {
        if (f.sMessage == 14)
            peer.Send(ChallengeFrame(f.sSender, "x"));
    }));
}

// However an established link ends, the pump says so with the reason, and
// the reason stays until the next link.
TEST_F(SessionFailure, AnEndedLinkSaysWhy)
{
    std::atomic<bool> bDripping {false};
    std::thread dripper;
    struct
    {
        const char* pszHow;
        std::function<void()> end;
        RV_LINK_STATUS eWant;
    } const cases[] = {
        {"the peer closes", [this] { m_peer.Close(); }, RV_LINK_STATUS::PEER_CLOSED},
        {"the peer resets",
            [this] {
                linger l = {1, 0};
                setsockopt(m_peer.Fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
                m_peer.Close();
            },
            RV_LINK_STATUS::PEER_RESET},
        {"a frame too long", [this] { m_peer.Send(HeaderOnly(0, 20155, 999993)); }, RV_LINK_STATUS::FRAME_TOO_LONG},
        {"silence", [this] { m_session.SetSilenceLimits(200, 100); }, RV_LINK_STATUS::SILENCE},
        // One byte every 20 ms keeps the link from looking silent; the frame's
        // own clock (300 ms here, 10 s in production) ends it.
        {"a frame that never completes",
            [&] {
                m_session.SetSilenceLimits(10000, 5000, 300);
                m_peer.Send(HeaderOnly(0, 20155, 999992));
                bDripping = true;
                dripper = std::thread([&] {
                    const unsigned char b = 0;
                    for (int i = 0; i < 500 && bDripping && m_peer.Send(&b, 1); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                });
            },
            RV_LINK_STATUS::SILENCE},
        {"this side closes", [this] { m_session.CloseConnection(); }, RV_LINK_STATUS::CLOSED_LOCALLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHow);
        ConnectPeer();
        ASSERT_EQ(RV_PUMP_RESULT::IDLE, m_session.PumpMessages(0).eKind);
        EXPECT_EQ(RV_LINK_STATUS::OK, m_session.LinkEnd());
        const Clock::time_point start = Clock::now();
        c.end();
        RV_PUMP_RESULT r;
        while (r.eKind != RV_PUMP_RESULT::LINK_DOWN && Clock::now() - start < std::chrono::seconds(5))
            r = m_session.PumpMessages(20);
        bDripping = false;
        if (dripper.joinable())
            dripper.join();
        EXPECT_EQ(RV_PUMP_RESULT::LINK_DOWN, r.eKind);
        EXPECT_EQ(c.eWant, r.eReason) << RVLinkStatusName(r.eReason);
        EXPECT_EQ(c.eWant, m_session.LinkEnd());
        // Later rounds, and a close from this side, keep the first reason.
        m_session.CloseConnection();
        EXPECT_EQ(c.eWant, m_session.PumpMessages(0).eReason);
        m_session.SetSilenceLimits(CRVServer::SILENT_MESSAGE_MS, CRVServer::SILENT_RECEIVE_MS);
    }
}

// A frame too long for the buffer, met while somebody waits for an answer,
// closes the link: left in the buffer it would keep every wait spinning on
// a readable link until its time-out.
TEST_F(SessionFailure, AnOverlongFrameEndsAWaitAtOnce)
{
    ConnectPeer();
    std::thread flood([this] {
        Bytes b = HeaderOnly(0, 20155, 0x7FFFFFFFu);
        b.resize(2 * 1024 * 1024, 0x5A);
        m_peer.Send(b);
    });
    const Clock::time_point start = Clock::now();
    CRVMSG* pCopy = m_session.WaitMessageCopy(77, 20000);
    EXPECT_EQ(nullptr, pCopy);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_EQ(RV_LINK_STATUS::FRAME_TOO_LONG, m_session.LinkEnd());
    // Shut down rather than close while the flood may still be sending:
    // that unblocks its send without freeing the descriptor under it.
    shutdown(m_peer.Fd(), SHUT_RDWR);
    flood.join();
    m_peer.Close();
    delete pCopy;

    ConnectPeer();
    ASSERT_TRUE(m_peer.Send(HeaderOnly(0, 20155, 999993)));
    uint32_t t0 = RVGetTickCount();
    while (m_session.IsConnected() && RVTickSince(t0) < 5000)
        m_session.WaitMessage(77, 50);
    EXPECT_FALSE(m_session.IsConnected());
    EXPECT_EQ(RV_LINK_STATUS::FRAME_TOO_LONG, m_session.LinkEnd());
}

// A handler that waits while its own frame fills the whole buffer cannot
// read anything more until it returns; its waits must still wait, not spin
// on the readable link.
TEST_F(SessionFailure, AWaitOverAFullBufferDoesNotSpin)
{
    class CWaitingSink : public CSocketSink
    {
    public:
        CWaitingSink(CRVServer* pSession) : CSocketSink((short)5), m_pSession(pSession) {}
        void SinkMessage(CRVMSG* pMsg) override
        {
            if (pMsg->MessageID() != 100)
                return;
            timespec cpu0, cpu1;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
            const uint32_t start = RVGetTickCount();
            while (RVTickSince(start) < 400)
                m_pSession->WaitMessage(77, 50);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
            m_dCpu = (double)(cpu1.tv_sec - cpu0.tv_sec) + (double)(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
            m_bWaited = true;
        }
        CRVServer* m_pSession;
        double m_dCpu = 0;
        bool m_bWaited = false;
    };
    CWaitingSink waiter(&m_session);
    m_session.AddSocketSink(&waiter);
    ConnectPeer();
    // The largest frame, then more bytes that keep the link readable.
    Bytes big = MakeFrame(5, 100, Bytes(999992, 0));
    std::thread sender([&] {
        m_peer.Send(big);
        m_peer.SendFrame(77, 101);
    });
    uint32_t t0 = RVGetTickCount();
    while (!waiter.m_bWaited && RVTickSince(t0) < 5000 && m_session.RunMessagePump(50) != 2) {
    }
    sender.join();
    ASSERT_TRUE(waiter.m_bWaited);
    // Spinning burns most of the 400 ms, even on a busy machine; waiting
    // takes well under a millisecond.
    EXPECT_LT(waiter.m_dCpu, 0.05);
    EXPECT_TRUE(m_session.IsConnected());
    m_session.RemoveSocketSink(&waiter);
}

}  // namespace
