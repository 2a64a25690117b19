// Questions and answers over a real loopback link, with a bare controller end
// that answers on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "RVQuery.h"
#include "RVThread.h"
#include "rvmsg.h"
#include "session_fixture.h"

namespace {

// Message data built value by value, as the wire carries it.
struct Data
{
    Bytes b;
    Data& I(int v)
    {
        Bytes x = IntData(v);
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
    Data& S(const char* s)
    {
        I((int)strlen(s));
        b.insert(b.end(), s, s + strlen(s));
        while (b.size() % 4)
            b.push_back(0);
        return *this;
    }
};

class Query : public SessionFixture
{
protected:
    // Connected, with the connection already reported.
    void SetUp() override
    {
        // Pumping once with a zero wait delivers the connection report now, so it shows up in no
        // test's log or pending count.
        ConnectPeer();
        m_session.RunMessagePump(0);
    }
    // The responder runs on the peer's own thread and its callback uses this fixture's members, so
    // it is stopped here, before the fixture is destroyed.
    void TearDown() override { m_peer.StopResponder(); }

    // Answers every question with its ID + 1, echoing the sender ID, with what
    // reply() gives (nothing: no answer). Records the questions.
    void Answer(std::function<std::vector<Bytes>(const RAW_FRAME&)> reply)
    {
        // The callback runs on the peer's thread. The reply frames are joined and sent with one
        // Send, so they arrive back to back and the query meets them all while it waits. An empty
        // reply sends nothing, which leaves the question unanswered until the query times out.
        m_peer.StartResponder([this, reply](CFramePeer& peer, const RAW_FRAME& f) {
            {
                // Locked because the test thread reads m_questions through QuestionCount and
                // LastQuestion while this thread appends to it.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_questions.push_back(f);
            }
            Bytes all;
            for (const Bytes& frame : reply(f))
                all.insert(all.end(), frame.begin(), frame.end());
            if (!all.empty())
                peer.Send(all);
        });
    }
    size_t QuestionCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_questions.size();
    }
    RAW_FRAME LastQuestion()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With no question recorded yet, this returns a default RAW_FRAME rather than touching
        // back() on an empty vector.
        return m_questions.empty() ? RAW_FRAME() : m_questions.back();
    }

    // Guards m_questions, which is shared between the responder thread and the test thread.
    std::mutex m_mutex;
    std::vector<RAW_FRAME> m_questions;
};

TEST_F(Query, AnswerIsReadFromItsStartAndTheQueryUnregisters)
{
    // The answer carries ID 8058 + 1 = 8059 and the question's own sender ID, then 42 and "Den" in
    // wire form.
    Answer([](const RAW_FRAME& f) {
        return std::vector<Bytes> {MakeFrame(f.sSender, f.sMessage + 1, Data().I(42).S("Den").b)};
    });
    // The query must register as a sink only while it asks, so the count before and after the
    // question has to match.
    int sinks = m_session.SinkCount();
    CRVQuery q;
    CRVMSG question(0, 8058, 0, 1);
    question.PutInt(1);
    question.PutInt(2);
    CRVMSG* pAnswer = nullptr;
    // AskQuestion sends, waits and hands back the answer in one call.
    ASSERT_EQ(1, q.AskQuestion(&pAnswer, &question));
    ASSERT_NE(nullptr, pAnswer);
    EXPECT_EQ(8059, pAnswer->MessageID());
    // The responder echoes the sender ID it saw, so this also proves the question went out under
    // the query's ID.
    EXPECT_EQ(q.SenderID(), pAnswer->SenderID());
    // Reading starts at the first value of the answer: the int 42, then the string.
    EXPECT_EQ(42, pAnswer->GetInt());
    EXPECT_TRUE(pAnswer->GetString() == "Den");
    EXPECT_EQ(sinks, m_session.SinkCount());
    EXPECT_FALSE(m_session.IsSinkRegistered(&q));
    // The question went out with the query's sender ID.
    EXPECT_EQ(q.SenderID(), LastQuestion().sSender);
    // The question's data is its two PutInt values, encoded exactly as Data().I() builds them.
    EXPECT_EQ(Data().I(1).I(2).b, LastQuestion().data);
}

TEST_F(Query, AnswerThatArrivedBeforeTheWaitIsReturned)
{
    // A second sink records into m_log, to show which messages reach someone other than the query.
    CRecordingSink other("other", &m_log);
    m_session.AddSocketSink(&other);
    CRVQuery q;
    CRVMSG question(0, 20000, 0, 1);
    question.PutInt(1);
    // PostQuestion sends without waiting, so the answer can be pumped before WaitResponse is
    // called.
    ASSERT_EQ(1, q.PostQuestion(&question));
    RAW_FRAME f;
    // Taking the question off the wire gives the query's sender ID, which the answer must carry.
    ASSERT_TRUE(m_peer.ReadFrame(&f));
    // A broadcast (which the query ignores) and the answer, handled by the pump.
    Bytes both = MakeFrame(0x7FFF, 20001, IntData(-1));
    Bytes answer = MakeFrame(f.sSender, 20001, IntData(5));
    both.insert(both.end(), answer.begin(), answer.end());
    ASSERT_TRUE(m_peer.Send(both));
    // The pump hands the answer to the query, which unregisters at once, and the broadcast to the
    // other sink only.
    ASSERT_EQ(1, m_session.RunMessagePump(1000));
    EXPECT_FALSE(m_session.IsSinkRegistered(&q));
    EXPECT_EQ((std::vector<SINK_EVENT> {MessageEvent("other", 0x7FFF, 20001, -1)}), m_log);

    // The answer is already stored, so WaitResponse must return it almost at once, in under 40
    // ticks, not after a timeout.
    uint32_t start = RVGetTickCount();
    CRVMSG* pAnswer = nullptr;
    ASSERT_EQ(1, q.WaitResponse(&pAnswer));
    EXPECT_LT(RVTickSince(start), 40u);
    EXPECT_EQ(5, pAnswer->GetInt());
}

TEST_F(Query, EarlyAnswerOfAnotherKindIsNoAnswer)
{
    CRVQuery q;
    CRVMSG question(0, 20000, 0, 1);
    ASSERT_EQ(1, q.PostQuestion(&question));
    RAW_FRAME f;
    ASSERT_TRUE(m_peer.ReadFrame(&f));
    // A reply from its own sender ID but with ID 20003 instead of 20000 + 1.
    ASSERT_TRUE(m_peer.SendFrame(f.sSender, 20003));
    ASSERT_EQ(1, m_session.RunMessagePump(1000));
    CRVMSG* pAnswer = nullptr;
    // The mismatched message does not count: the wait gives 0 and pAnswer stays null.
    EXPECT_EQ(0, q.WaitResponse(&pAnswer));
    EXPECT_EQ(nullptr, pAnswer);
}

// Only the question's ID + 1 with the query's sender ID answers it.
struct ANSWER_CASE
{
    // bOtherSender and bBroadcast send a 20001 to the other sink's ID and from 0x7FFF first; a
    // nonzero iOwnReplyID then sends that ID to the query's own sender ID.
    const char* name;
    int bOtherSender, bBroadcast, iOwnReplyID;  // iOwnReplyID 0: no reply of its own
    // want is AskQuestion's expected result; bTimesOut says whether the call must last the whole
    // 300 ms timeout.
    int want;
    bool bTimesOut;
};

TEST_F(Query, SessionStartIsAnsweredOnlyBy20001WithItsSenderID)
{
    // Case two shows that a wrong ID under the query's own sender ID ends the wait with 0 quickly,
    // rather than timing out.
    const ANSWER_CASE cases[] = {
        {"20001 for another sink, a broadcast, then its own", 1, 1, 20001, 1, false},
        {"its own sender ID with 20002", 0, 0, 20002, 0, false},
        {"20001 for another sink only", 1, 0, 0, 0, true},
        {"a broadcast 20001 only", 0, 1, 0, 0, true},
    };
    CRecordingSink other("other", &m_log);
    m_session.AddSocketSink(&other);
    // One responder serves every case, so it reads the current case through this pointer, which is
    // set before each question.
    const ANSWER_CASE* current = nullptr;
    Answer([&](const RAW_FRAME& f) {
        std::vector<Bytes> r;
        if (current->bOtherSender)
            r.push_back(MakeFrame(other.SenderID(), 20001, IntData(1)));
        if (current->bBroadcast)
            r.push_back(MakeFrame(0x7FFF, 20001, IntData(2)));
        if (current->iOwnReplyID)
            r.push_back(MakeFrame(f.sSender, (short)current->iOwnReplyID, IntData(3)));
        return r;
    });
    for (const ANSWER_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        CRVQuery q;
        q.SetTimeout(300);
        CRVMSG question(0, 20000, 0, 1);
        CRVMSG* pAnswer = nullptr;
        uint32_t start = RVGetTickCount();
        EXPECT_EQ(c.want, q.AskQuestion(&pAnswer, &question));
        uint32_t took = RVTickSince(start);
        // At least 295 rather than 300 allows for the tick clock's granularity; answered cases
        // must finish well under 250.
        if (c.bTimesOut)
            EXPECT_GE(took, 295u);
        else
            EXPECT_LT(took, 250u);
        if (c.want) {
            EXPECT_EQ(3, pAnswer->GetInt());
        }
        EXPECT_FALSE(m_session.IsSinkRegistered(&q));
        // The others' messages were kept for the pump.
        EXPECT_EQ(c.bOtherSender + c.bBroadcast, m_session.PendingCount());
        m_log.clear();
        m_session.RunMessagePump(0);
        EXPECT_EQ(0, m_session.PendingCount());
        EXPECT_EQ((size_t)(c.bOtherSender + c.bBroadcast), m_log.size());
    }
}

TEST_F(Query, UnansweredQuestionTimesOutAndUnregisters)
{
    // An empty reply sends nothing, so only the timeout can end the wait.
    Answer([](const RAW_FRAME&) { return std::vector<Bytes>(); });
    CRVQuery q;
    EXPECT_EQ((unsigned)CRVQuery::DEFAULT_TIMEOUT_MS, q.GetTimeout());
    q.SetTimeout(150);
    CRVMSG question(0, 20000, 0, 1);
    uint32_t start = RVGetTickCount();
    // A null answer pointer is accepted when the caller wants only the result.
    EXPECT_EQ(0, q.AskQuestion(nullptr, &question));
    uint32_t took = RVTickSince(start);
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 1000u);
    EXPECT_FALSE(m_session.IsSinkRegistered(&q));
    // The question is sent once and not repeated during the wait.
    EXPECT_EQ(1u, QuestionCount());  // asked once, not repeated
}

TEST_F(Query, LostConnectionEndsTheWait)
{
    // The peer drops the connection on the first question.
    m_peer.StartResponder([](CFramePeer& peer, const RAW_FRAME&) { peer.Close(); });
    CRVQuery q;
    q.SetTimeout(5000);
    CRVMSG question(0, 20000, 0, 1);
    uint32_t start = RVGetTickCount();
    // The lost connection ends the wait in under 1000 ms, far short of the 5000 ms timeout.
    EXPECT_EQ(0, q.AskQuestion(nullptr, &question));
    EXPECT_LT(RVTickSince(start), 1000u);
    EXPECT_FALSE(m_session.IsSinkRegistered(&q));
    EXPECT_FALSE(m_session.IsConnected());
}

TEST_F(Query, NotConnectedSendsNothingAndLeavesOutParametersAlone)
{
    // With the connection closed, every form must fail without sending anything and without
    // registering.
    m_session.CloseConnection();
    CRVQuery q;
    CRVMSG question(0, 20000, 0, 1);
    EXPECT_EQ(0, q.PostQuestion(&question));
    EXPECT_EQ(0, q.WaitResponse(nullptr));
    int i = 1234;
    // AskQuestionInt fails and leaves its out-parameter at 1234.
    EXPECT_EQ(0, q.AskQuestionInt(&i, 500, 1));
    EXPECT_EQ(1234, i);
    EXPECT_FALSE(m_session.IsSinkRegistered(&q));
    RAW_FRAME f;
    // No frame reaches the peer within 100 ms.
    EXPECT_FALSE(m_peer.ReadFrame(&f, 100));
}

TEST_F(Query, SixtyFourMessagesAreKeptWhileWaiting)
{
    CRecordingSink other("other", &m_log);
    m_session.AddSocketSink(&other);
    // 70 frames for the other sink come before the answer, all in one Send.
    Answer([&](const RAW_FRAME& f) {
        std::vector<Bytes> r;
        for (int i = 0; i < 70; i++)
            r.push_back(MakeFrame(other.SenderID(), 300, IntData(i)));
        r.push_back(MakeFrame(f.sSender, f.sMessage + 1));
        return r;
    });
    CRVQuery q;
    ASSERT_EQ(1, q.AskQuestionVoid(20000));
    // Only 64 of the 70 are kept while the query waits; the pump then delivers i = 0 to 63 in
    // order, so the last 6 (64 to 69) are dropped.
    EXPECT_EQ(64, m_session.PendingCount());
    m_log.clear();
    m_session.RunMessagePump(0);
    std::vector<SINK_EVENT> want;
    for (int i = 0; i < 64; i++)
        want.push_back(MessageEvent("other", other.SenderID(), 300, i));
    EXPECT_EQ(want, m_log);
}

// The convenience forms: what each puts in the question and reads from the answer.
struct FORM_CASE
{
    const char* name;
    // ask runs one form on the shared query and gets the int and string out-parameters to fill.
    std::function<int(CRVQuery&, int*, CRVString*)> ask;
    // question is the data the form must put in the question, built as the wire carries it.
    Bytes question;
    int want;
    int wantInt;             // the int out-parameter afterwards
    const char* wantString;  // the string out-parameter afterwards
};

TEST_F(Query, ConvenienceFormsPutTheirValuesAndReadTheFirstOfTheAnswer)
{
    // 5xx: answered with the int ID * 2; 6xx: with a string; 7xx: with no
    // data; 8xx: not at all.
    Answer([](const RAW_FRAME& f) {
        // For 5xx the answer is the ID times 2, so 508 gives 1016 and 515 gives 1030. For 6xx,
        // "Den" comes first and 9 follows, so string forms read "Den". 7xx answers with no data,
        // and 8xx waits out the timeout.
        std::vector<Bytes> r;
        if (f.sMessage < 600)
            r.push_back(MakeFrame(f.sSender, f.sMessage + 1, Data().I(f.sMessage * 2).b));
        else if (f.sMessage < 700)
            r.push_back(MakeFrame(f.sSender, f.sMessage + 1, Data().S("Den").I(9).b));
        else if (f.sMessage < 800)
            r.push_back(MakeFrame(f.sSender, f.sMessage + 1));
        return r;
    });
    // Receives the answer of the AskQuestion forms; its contents are not checked here.
    CRVMSG* a = nullptr;
    // Declared outside the table because the lambdas capture it by reference.
    const CRVString ab("ab");
    const FORM_CASE cases[] = {
        {"AskQuestion(int)", [&](CRVQuery& q, int*, CRVString*) { return q.AskQuestion(&a, 501, 7); }, Data().I(7).b, 1,
            -5, "-"},
        {"AskQuestion(int, int)", [&](CRVQuery& q, int*, CRVString*) { return q.AskQuestion(&a, 502, 7, 8); },
            Data().I(7).I(8).b, 1, -5, "-"},
        {"AskQuestion(int, int, string)",
            [&](CRVQuery& q, int*, CRVString*) { return q.AskQuestion(&a, 503, 7, 8, ab); }, Data().I(7).I(8).S("ab").b,
            1, -5, "-"},
        {"AskQuestionVoid()", [](CRVQuery& q, int*, CRVString*) { return q.AskQuestionVoid(504); }, Bytes(), 1, -5,
            "-"},
        {"AskQuestionVoid(string)",
            [](CRVQuery& q, int*, CRVString*) { return q.AskQuestionVoid(505, CRVString("abc")); }, Data().S("abc").b,
            1, -5, "-"},
        {"AskQuestionVoid(int)", [](CRVQuery& q, int*, CRVString*) { return q.AskQuestionVoid(506, 7); }, Data().I(7).b,
            1, -5, "-"},
        {"AskQuestionVoid(int, int)", [](CRVQuery& q, int*, CRVString*) { return q.AskQuestionVoid(507, 7, 8); },
            Data().I(7).I(8).b, 1, -5, "-"},
        {"AskQuestionInt()", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 508); }, Bytes(), 1, 1016,
            "-"},
        {"AskQuestionInt(int)", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 509, 1); },
            Data().I(1).b, 1, 1018, "-"},
        {"AskQuestionInt(int x2)", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 510, 1, 2); },
            Data().I(1).I(2).b, 1, 1020, "-"},
        {"AskQuestionInt(int x3)", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 511, 1, 2, 3); },
            Data().I(1).I(2).I(3).b, 1, 1022, "-"},
        {"AskQuestionInt(int x4)", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 512, 1, 2, 3, 4); },
            Data().I(1).I(2).I(3).I(4).b, 1, 1024, "-"},
        {"AskQuestionInt(string)",
            [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 513, CRVString("s")); }, Data().S("s").b,
            1, 1026, "-"},
        {"AskQuestionInt(int, string)",
            [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 514, 1, CRVString("s")); },
            Data().I(1).S("s").b, 1, 1028, "-"},
        {"AskQuestionInt(int, int, string)",
            [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 515, 1, 2, CRVString("s")); },
            Data().I(1).I(2).S("s").b, 1, 1030, "-"},
        {"AskQuestionString()", [](CRVQuery& q, int*, CRVString* s) { return q.AskQuestionString(s, 600); }, Bytes(), 1,
            -5, "Den"},
        {"AskQuestionString(int)", [](CRVQuery& q, int*, CRVString* s) { return q.AskQuestionString(s, 601, 1); },
            Data().I(1).b, 1, -5, "Den"},
        {"AskQuestionString(int x2)", [](CRVQuery& q, int*, CRVString* s) { return q.AskQuestionString(s, 602, 1, 2); },
            Data().I(1).I(2).b, 1, -5, "Den"},
        {"AskQuestionString(int x3)",
            [](CRVQuery& q, int*, CRVString* s) { return q.AskQuestionString(s, 603, 1, 2, 3); },
            Data().I(1).I(2).I(3).b, 1, -5, "Den"},
        // Failures leave the out-parameters as they were.
        {"AskQuestionInt, empty answer", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 700); },
            Bytes(), 0, -5, "-"},
        {"AskQuestionString, empty answer", [](CRVQuery& q, int*, CRVString* s) { return q.AskQuestionString(s, 701); },
            Bytes(), 0, -5, "-"},
        {"AskQuestionInt, no answer", [](CRVQuery& q, int* i, CRVString*) { return q.AskQuestionInt(i, 800, 1); },
            Data().I(1).b, 0, -5, "-"},
        {"AskQuestionVoid, no answer", [](CRVQuery& q, int*, CRVString*) { return q.AskQuestionVoid(801); }, Bytes(), 0,
            -5, "-"},
    };
    CRVQuery q;  // one query asks them all, each afresh
    // 100 ms keeps the two unanswered 8xx cases short.
    q.SetTimeout(100);
    for (const FORM_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The values -5 and "-" show whether a form wrote its out-parameter.
        int i = -5;
        CRVString s("-");
        size_t before = QuestionCount();
        EXPECT_EQ(c.want, c.ask(q, &i, &s));
        // Every form sends exactly one question, even when it then fails.
        ASSERT_EQ(before + 1, QuestionCount());
        EXPECT_EQ(c.question, LastQuestion().data);
        EXPECT_EQ(q.SenderID(), LastQuestion().sSender);
        EXPECT_EQ(c.wantInt, i);
        EXPECT_TRUE(s == c.wantString) << (char*)s;
    }
}

TEST_F(Query, CacheAnswersARepeatedQuestionForAnHour)
{
    std::atomic<int> asked {0};
    // Each question the peer sees raises the count, and the count is the answer, so the value
    // returned tells which ask reached the peer.
    Answer([&](const RAW_FRAME& f) {
        asked++;
        return std::vector<Bytes> {MakeFrame(f.sSender, f.sMessage + 1, IntData(asked))};
    });
    // InitCache sets up the static m_pCache that all queries share.
    CRVQuery::InitCache();
    CRVQuery q;
    q.SetCacheMode(1);
    auto ask = [&](int arg) {
        int v = 0;
        EXPECT_EQ(1, q.AskQuestionInt(&v, 900, arg));
        return v;
    };
    // ask(1) twice gives 1 both times: the second answer came from the cache. ask(2) has other
    // data, so it is a new question and a second entry.
    EXPECT_EQ(1, ask(1));
    EXPECT_EQ(1, ask(1));  // from the cache
    EXPECT_EQ(2, ask(2));  // other data, other question
    EXPECT_EQ(2, CRVQuery::m_pCache->GetCount());

    // Age every entry: just under an hour still answers, over an hour asks again.
    auto age = [](uint32_t ms) {
        for (CRVPos* pos = CRVQuery::m_pCache->GetHeadPosition(); pos;)
            static_cast<CQACache*>(CRVQuery::m_pCache->GetNext(pos))->m_dwTime = RVGetTickCount() - ms;
    };
    // 3,599,000 ms is one second short of an hour, so ask(1) is still answered from the cache with
    // 1.
    age(3599000);
    EXPECT_EQ(1, ask(1));
    // 3,600,006 ms is over an hour, so the entry is stale. The question goes out again and gets 3,
    // and the entry is replaced rather than added.
    age(3600001 + 5);
    EXPECT_EQ(3, ask(1));
    EXPECT_EQ(2, CRVQuery::m_pCache->GetCount());  // the stale entry was replaced
    // Gives the responder thread time to finish before its count is read.
    Sleep(50);
    EXPECT_EQ(3, asked.load());  // nothing was sent for the hits
    CRVQuery::UnInitCache();
    EXPECT_EQ(nullptr, CRVQuery::m_pCache);

    // Cache mode without a cache asks every time.
    EXPECT_EQ(4, ask(1));
    EXPECT_EQ(5, ask(1));
}

TEST(QueryCache, KeepsAtMost101EntriesDroppingTheOldest)
{
    auto msg = [](int id) {
        CRVMSG* m = new CRVMSG(0, 1000, 0, 1);
        m->PutInt(id);
        return m;
    };
    // With no cache list, AddQACache returns 0.
    EXPECT_EQ(0, CRVQuery::AddQACache(nullptr, nullptr));  // no cache list: nothing taken
    CRVQuery::InitCache();
    for (int i = 0; i < 105; i++)
        ASSERT_EQ(1, CRVQuery::AddQACache(msg(i), msg(-i)));
    // 105 entries were added and 101 kept, so the oldest 4 are gone.
    EXPECT_EQ(101, CRVQuery::m_pCache->GetCount());
    for (int i = 0; i < 105; i++) {
        // The lookup message is freed by the test and only compared against the entries.
        std::unique_ptr<CRVMSG> q(msg(i));
        CQACache* pEntry = CRVQuery::FindQA(q.get());
        // An equal question finds its entry only for i = 4 to 104.
        EXPECT_EQ(i >= 4, pEntry != nullptr) << i;
        if (pEntry) {
            // The stored answer is rewound before reading, so GetInt reads its first value.
            pEntry->m_pAnswer->ResetRead();
            EXPECT_EQ(-i, pEntry->m_pAnswer->GetInt());
        }
    }
    // RemoveAllCache empties the list but keeps it, unlike UnInitCache.
    CRVQuery::RemoveAllCache();
    EXPECT_EQ(0, CRVQuery::m_pCache->GetCount());
    CRVQuery::UnInitCache();
}

}  // namespace
