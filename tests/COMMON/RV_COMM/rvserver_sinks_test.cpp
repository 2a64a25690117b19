// The session's sink list, sender IDs and set-up, without a link; and the
// status sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RVQuery.h"
#include "recording_sink.h"
#include "rvserver.h"
#include "scoped_temp_dir.h"
#include "statussink.h"

namespace {

TEST(SessionSinks, ListKeepsOrderRefusesDuplicatesAndAFullList)
{
    CRVServer session;
    std::vector<SINK_EVENT> log;
    // One slot is already taken by the session, so only MAX_SINKS - 1 of the recording sinks fit
    // before the list is full.
    EXPECT_EQ(1, session.SinkCount());  // the session itself
    EXPECT_TRUE(session.IsSinkRegistered(&session));

    std::vector<std::unique_ptr<CRecordingSink>> sinks;
    for (int i = 0; i < CRVServer::MAX_SINKS; i++)
        sinks.emplace_back(new CRecordingSink("s", &log, (short)(100 + i)));
    for (int i = 0; i < CRVServer::MAX_SINKS - 1; i++)
        ASSERT_EQ(1, session.AddSocketSink(sinks[i].get())) << i;
    EXPECT_EQ(0, session.AddSocketSink(sinks[0].get()));                         // already there
    EXPECT_EQ(0, session.AddSocketSink(sinks[CRVServer::MAX_SINKS - 1].get()));  // 32 held
    // A null sink is refused like a duplicate or an add to a full list: each returns 0 and the
    // count stays MAX_SINKS.
    EXPECT_EQ(0, session.AddSocketSink(nullptr));
    EXPECT_EQ(CRVServer::MAX_SINKS, session.SinkCount());

    // Removing keeps the order of the rest: the notifications show it.
    session.RemoveSocketSink(sinks[1].get());
    session.RemoveSocketSink(sinks[1].get());  // not there any more: nothing
    EXPECT_EQ(CRVServer::MAX_SINKS - 1, session.SinkCount());
    // The sink refused while the list was full now takes the freed slot at the end, so the
    // expected order stays ascending: 100, 102, 103, … 100 + MAX_SINKS - 1.
    EXPECT_EQ(1, session.AddSocketSink(sinks[CRVServer::MAX_SINKS - 1].get()));
    std::vector<short> order;
    for (auto& s : sinks)
        s->m_onMessage = [&order, p = s.get()](CRVMSG*) { order.push_back(p->SenderID()); };
    CRVMSG broadcast(0x7FFF, 1, 0, 1);
    session.ProcessMessage(&broadcast);
    std::vector<short> want;
    for (int i = 0; i < CRVServer::MAX_SINKS; i++)
        if (i != 1)
            want.push_back((short)(100 + i));
    EXPECT_EQ(want, order);
    // The vector is declared after the session and so is destroyed first; removing every sink here
    // keeps the session from holding pointers to freed sinks.
    for (auto& s : sinks)
        session.RemoveSocketSink(s.get());
}

TEST(SessionSinks, NextSinkIDSkipsIDsThatRegisteredSinksHold)
{
    CRVServer session;
    // CRVQuery draws its ID through g_pRVServer, so the global must point at this session; it is
    // reset at the end so later tests never see a destroyed session.
    g_pRVServer = &session;
    EXPECT_EQ(1, session.NextSinkID());
    EXPECT_EQ(2, session.NextSinkID());
    EXPECT_EQ(3, session.NextSinkID());
    std::vector<SINK_EVENT> log;
    CRecordingSink four("four", &log, 4);
    session.AddSocketSink(&four);
    // 4 is held by the registered sink, so the counter passes over it to 5.
    EXPECT_EQ(5, session.NextSinkID());
    // A query draws its ID the same way.
    CRVQuery q;
    // 6 follows the 5 drawn by the session just above.
    EXPECT_EQ(6, q.SenderID());
    g_pRVServer = nullptr;
}

TEST(SessionSinks, ConnectionChangedReachesEverySinkInOrder)
{
    CRVServer session;
    std::vector<SINK_EVENT> log;
    CRecordingSink a("a", &log, 1), b("b", &log, 2);
    session.AddSocketSink(&a);
    session.AddSocketSink(&b);
    session.SendConnectionChanged(1);
    session.RemoveSocketSink(&b);
    // b was removed after the first call, so only a sees state 0; the log shows registration order
    // a, b, then a.
    session.SendConnectionChanged(0);
    EXPECT_EQ(
        (std::vector<SINK_EVENT> {ConnectionEvent("a", 1), ConnectionEvent("b", 1), ConnectionEvent("a", 0)}), log);
    session.RemoveSocketSink(&a);
}

TEST(SessionSinks, EveryReceiverReadsTheMessageFromItsStart)
{
    CRVServer session;
    std::vector<SINK_EVENT> log;
    // main is both in the list and the main-window sink, yet the expected log has it once, ahead
    // of s5.
    CRecordingSink main("main", &log, 9), s5("s5", &log, 5);
    session.AddSocketSink(&main);
    session.AddSocketSink(&s5);
    session.SetMainWindowSink(&main);
    CRVMSG msg(5, 300, 0, 1);
    msg.PutInt(42);  // index now past the int
    // Both receivers log 42, so each one reads the message from its start even though PutInt left
    // the index past the int.
    session.ProcessMessage(&msg);
    EXPECT_EQ((std::vector<SINK_EVENT> {MessageEvent("main", 5, 300, 42), MessageEvent("s5", 5, 300, 42)}), log);
    // The main-window sink is cleared before main leaves the list, so the session holds no stale
    // pointer to it.
    session.SetMainWindowSink(nullptr);
    session.RemoveSocketSink(&main);
    session.RemoveSocketSink(&s5);
}

TEST(SessionSinks, ConstructionAndTeardown)
{
    ScopedTempDir dir;
    {
        CRVServer session(dir.path().c_str());
        // The pool path is the directory joined with "/servers.txt"; the call at 116 shows that a
        // trailing slash on the directory does not double the separator.
        EXPECT_EQ(dir.path() + "/servers.txt", CRVServer::g_szServerPoolPath);
        EXPECT_EQ(0, session.SenderID());
        EXPECT_FALSE(session.IsConnected());
        EXPECT_EQ(LOGIN_CONTEXT_VIEWER, session.GetLoginContext());
        EXPECT_EQ(22, g_iProcType);
        g_pRVServer = &session;
    }
    // A session that goes does not leave a dangling global behind.
    EXPECT_EQ(nullptr, g_pRVServer);
    CRVServer withSlash((dir.path() + "/").c_str());
    EXPECT_EQ(dir.path() + "/servers.txt", CRVServer::g_szServerPoolPath);
}

// One entry per bridge call: the target pointer and the text exactly as the bridge received it.
struct STATUS_CALL
{
    void* target;
    std::string text;
};
std::vector<STATUS_CALL> g_statusCalls;

TEST(StatusSink, TextsGoToTheTargetAsUtf8)
{
    int target = 0;
    CStatusSink none;
    CStatusSink sink(&target);
    g_statusCalls.clear();
    sink.SetStatus(CRVString("no bridge yet"));
    CStatusSink::SetBridge([](void* t, const char* s) { g_statusCalls.push_back({t, s}); });
    none.SetStatus(CRVString("no target"));
    sink.SetStatus(CRVString("Using: server"));
    sink.SetStatus(CRVString(L"Caf\u00e9 \u20ac"));
    CStatusSink::SetBridge(nullptr);
    // Only two calls are recorded: the first SetStatus ran before any bridge was set, and none was
    // built without a target, so neither reaches the bridge.
    ASSERT_EQ(2u, g_statusCalls.size());
    EXPECT_EQ(&target, g_statusCalls[0].target);
    EXPECT_EQ("Using: server", g_statusCalls[0].text);
    // é and € arrive as their UTF-8 bytes, C3 A9 and E2 82 AC.
    EXPECT_EQ("Caf\xc3\xa9 \xe2\x82\xac", g_statusCalls[1].text);

    EXPECT_EQ(1, sink.DoWaitProc());
    EXPECT_EQ(1, sink.IsValidGateway(CRVString("anything")));
    // Both checks return 1 whatever the gateway text, even an empty one on a sink without a
    // target.
    EXPECT_EQ(1, none.IsValidGateway(CRVString("")));
    sink.RegisterLocalGateway(CRVString("gw"), 0x0100007F, 80);  // nothing on this platform
    // The count is still 2, so registering a gateway sent no status text.
    EXPECT_EQ(2u, g_statusCalls.size());
    EXPECT_EQ(&target, sink.Target());
}

}  // namespace
