/*
 * Exercises CRecentSystems in three ways. Remember keeps names newest first, moves a repeated name
 * to the front with its new time, returns 0 for names it refuses and keeps at most MAX_SYSTEMS.
 * Format and Parse round-trip the list as a settings value, with damaged lines skipped. Save and
 * Load keep it in a file, and a missing file loads as an empty list.
 */
#include "recentsystems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectpage.h"
#include "scoped_temp_dir.h"

namespace {

// Only the names, in list order, so a single vector comparison checks both which entries were kept
// and their order.
std::vector<std::string> Names(const CRecentSystems& r)
{
    std::vector<std::string> names;
    for (const RECENT_SYSTEM& s : r.Systems())
        names.push_back(s.sName);
    return names;
}

TEST(RecentSystems, NewestFirstOnceEachAndNeverTheDemo)
{
    CRecentSystems r;
    EXPECT_EQ(1, r.Remember("Lake House", 100));
    EXPECT_EQ(1, r.Remember("10.0.0.5:5020", 200));
    // A repeat still returns 1; the entry moves to the front and takes the new time 300, which the
    // check on iLastUsed below confirms.
    EXPECT_EQ(1, r.Remember("Lake House", 300));  // again: to the front, not twice
    EXPECT_EQ(0, r.Remember(CConnectPage::DEMO_NAME, 400));
    EXPECT_EQ(0, r.Remember("", 400));
    EXPECT_EQ(0, r.Remember("   ", 400));
    EXPECT_EQ(0, r.Remember("two\nlines", 400));
    // One byte past MAX_NAME_BYTES is enough to be refused.
    EXPECT_EQ(0, r.Remember(std::string(CRecentSystems::MAX_NAME_BYTES + 1, 'x'), 400));
    EXPECT_EQ((std::vector<std::string> {"Lake House", "10.0.0.5:5020"}), Names(r));
    EXPECT_EQ(300, r.Systems()[0].iLastUsed);

    // Twenty new names push everything older out: the checks below leave System 12 through System
    // 19, eight entries, newest at the front.
    for (int i = 0; i < 20; ++i)
        r.Remember("System " + std::to_string(i), 1000 + i);
    ASSERT_EQ((size_t)CRecentSystems::MAX_SYSTEMS, r.Systems().size());
    EXPECT_EQ("System 19", r.Systems().front().sName);
    EXPECT_EQ("System 12", r.Systems().back().sName);
}

TEST(RecentSystems, TheSettingsValueReadsBackAndDamageIsSkipped)
{
    CRecentSystems r;
    r.Remember("Ferienhaus Küche", 1765600000);
    r.Remember("192.168.1.20:5000", 1765600100);
    CRecentSystems back;
    back.Parse(r.Format());
    EXPECT_EQ(Names(r), Names(back));
    // Index 1 is the older of the two, since the list runs newest first.
    EXPECT_EQ(1765600000, back.Systems()[1].iLastUsed);

    // Each value holds "time name" lines. The cases show that the name starts after the first
    // space and keeps any inner spaces. They also show that lines are kept in order until the cap,
    // so with nine lines "i" is dropped.
    struct
    {
        const char* pszValue;
        std::vector<std::string> want;
    } const cases[] = {
        {"", {}},
        {"12 A\n", {"A"}},
        {"12 A", {"A"}},                           // no final line feed
        {"x A\n-5 B\n12\n 12 C\n7 D\n", {"D"}},    // bad times, no name, no time
        {"99999999999999999999 A\n3 B\n", {"B"}},  // a time past 64 bits
        {"1 A\n2 A\n3 Corvin Demo\n", {"A"}},      // twice, and the demo
        {"1 with  two  spaces\n", {"with  two  spaces"}},
        {"1 a\n2 b\n3 c\n4 d\n5 e\n6 f\n7 g\n8 h\n9 i\n", {"a", "b", "c", "d", "e", "f", "g", "h"}},
    };
    for (const auto& c : cases) {
        CRecentSystems p;
        p.Parse(c.pszValue);
        EXPECT_EQ(c.want, Names(p)) << c.pszValue;
    }
}

TEST(RecentSystems, KeptInTheSettingsFile)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    CRecentSystems r;
    r.Remember("Lake House", 5);
    // Save reports success with 1.
    ASSERT_EQ(1, r.Save(dir / "settings"));
    CRecentSystems back;
    back.Load(dir / "settings");
    EXPECT_EQ((std::vector<std::string> {"Lake House"}), Names(back));
    CRecentSystems none;
    none.Load(dir / "missing");
    EXPECT_TRUE(none.Systems().empty());
}

}  // namespace
