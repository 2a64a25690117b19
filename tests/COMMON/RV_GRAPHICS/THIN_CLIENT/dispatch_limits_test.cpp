// The screen's surface limit: a batch that crosses it keeps the surfaces up
// to the limit, refuses the rest with one log line per message, leaves the
// tree and its index in agreement, and removing surfaces makes room again.
#include "dispatch_fixture.h"
#include "rvlog.h"
#include "surf_index.h"

namespace {

// A container record (kind 0) with iChildren plain child records of IDs
// iID + 1 ... iID + iChildren.
void PutContainer(CRVMSG& m, int iID, int iChildren)
{
    m.PutInt(iID);
    m.PutInt((255 << 20) | (iChildren << 8));
    m.PutShortRECT(CRVRect(0, 0, 10, 10));
    m.PutShortRECT(CRVRect(0, 0, 10, 10));
    m.PutInt(0);
    for (int i = 1; i <= iChildren; ++i)
        PutContainer(m, iID + i, 0);
}

int CountBelow(CSurf* p)
{
    int n = 0;
    for (CSurf* c = p->FirstChild(); c; c = c->NextSibling())
        n += 1 + CountBelow(c);
    return n;
}

int Occurrences(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

class DispatchLimits : public DispatchFixture
{
protected:
    void SetUp() override
    {
        m_eLevel = RVGetLogLevel();
        RVSetLogLevel(RV_LOG_WARN);
        m_pIndex = m_pWnd->IDIndex();
        ASSERT_NE(nullptr, m_pIndex);
        m_nBase = m_pIndex->Size();
        m_pIndex->SetMaxSurfaces(m_nBase + 6);
    }
    void TearDown() override { RVSetLogLevel(m_eLevel); }

    // Records of (ID, child count) under the root in one 20114; what it logs.
    std::string AddOnTop(std::vector<std::pair<int, int>> records)
    {
        CRVMSG m((short)(records.size() - 1), MSG_ADD_SURFACES, 0, 1);
        for (const auto& r : records) {
            m.PutInt(0);
            PutContainer(m, r.first, r.second);
        }
        testing::internal::CaptureStderr();
        Process(m);
        return testing::internal::GetCapturedStderr();
    }
    void ExpectTreeAndIndexAgree()
    {
        EXPECT_EQ(m_pIndex->Size(), (size_t)CountBelow(m_pWnd));
        EXPECT_LE(m_pIndex->Size(), m_pIndex->MaxSurfaces());
    }

    CSurfIDIndex* m_pIndex = nullptr;
    size_t m_nBase = 0;
    RV_LOG_LEVEL m_eLevel = RV_LOG_WARN;
};

TEST_F(DispatchLimits, ABatchCrossingTheLimitKeepsWhatFitsAndSaysSoOnce)
{
    // 4 surfaces, then 3 of which 2 fit, then one more: 6 in all.
    std::string log = AddOnTop({{100, 3}, {200, 2}, {300, 0}});
    EXPECT_EQ(m_nBase + 6, m_pIndex->Size());
    for (int id : {100, 101, 102, 103, 200, 201})
        EXPECT_NE(nullptr, m_pWnd->FindSurface(id)) << id;
    for (int id : {202, 300})
        EXPECT_EQ(nullptr, m_pWnd->FindSurface(id)) << id;
    // The cut subtree is linked whole, as far as it was built.
    ASSERT_NE(nullptr, m_pWnd->FindSurface(200));
    EXPECT_EQ(1, ChildCount(m_pWnd->FindSurface(200)));
    ExpectTreeAndIndexAgree();
    EXPECT_EQ(1, Occurrences(log, "\n")) << log;
    EXPECT_EQ(1, Occurrences(log, "message 20114: the screen holds the most surfaces")) << log;

    // The message that crossed the limit changed the tree: it is redrawn.
    EXPECT_TRUE(m_pWnd->StateFlags() & CSurf::SS_DEFERRED_REDRAW);

    // A full screen refuses a whole message, again with one line, and as it
    // changed nothing it costs no redraw.
    m_pWnd->ClearStateFlags(CSurf::SS_DEFERRED_REDRAW);
    log = AddOnTop({{400, 0}, {401, 0}, {402, 5}});
    EXPECT_EQ(nullptr, m_pWnd->FindSurface(400));
    EXPECT_EQ(m_nBase + 6, m_pIndex->Size());
    EXPECT_EQ(1, Occurrences(log, "\n")) << log;
    EXPECT_EQ(1, Occurrences(log, "the rest of the message refused")) << log;
    EXPECT_FALSE(m_pWnd->StateFlags() & CSurf::SS_DEFERRED_REDRAW);

    // Removing a subtree of four makes room for four.
    CRVMSG remove(0, MSG_REMOVE_SURFACES, 0, 1);
    remove.PutInt(0);
    remove.PutInt(100);
    Process(remove);
    EXPECT_EQ(m_nBase + 2, m_pIndex->Size());
    log = AddOnTop({{500, 2}, {600, 0}});
    EXPECT_TRUE(log.empty()) << log;
    for (int id : {500, 501, 502, 600})
        EXPECT_NE(nullptr, m_pWnd->FindSurface(id)) << id;
    EXPECT_EQ(m_nBase + 6, m_pIndex->Size());
    ExpectTreeAndIndexAgree();
}

// Adding below (20113) is bounded the same way.
TEST_F(DispatchLimits, AddingBelowIsBoundedToo)
{
    CRVMSG m(0, MSG_ADD_SURFACES_BELOW, 0, 1);
    m.PutInt(0);
    PutContainer(m, 700, 9);
    testing::internal::CaptureStderr();
    Process(m);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_nBase + 6, m_pIndex->Size());
    EXPECT_NE(nullptr, m_pWnd->FindSurface(705));
    EXPECT_EQ(nullptr, m_pWnd->FindSurface(706));
    EXPECT_EQ(1, Occurrences(log, "message 20113: the screen holds the most surfaces")) << log;
    EXPECT_EQ(1, Occurrences(log, "\n")) << log;
    ExpectTreeAndIndexAgree();
}

}  // namespace
