#include "lx_heaptrim.h"

#include <gtest/gtest.h>

namespace {

class CCountingTrim : public CLxHeapTrim
{
public:
    int iTrims = 0;

protected:
    void Trim() override { ++iTrims; }
};

// One trim per quiet spell: at its first round, not again while the page
// stands, and again after the page changed and came to stand once more.
TEST(LxHeapTrim, OncePerQuietSpell)
{
    const struct
    {
        bool bQuiet;
        bool bWantTrim;
    } rounds[] = {
        {false, false},
        {true, true},
        {true, false},
        {true, false},
        {false, false},
        {false, false},
        {true, true},
        {true, false},
    };
    CCountingTrim trim;
    int iWant = 0;
    for (size_t i = 0; i < sizeof rounds / sizeof rounds[0]; ++i) {
        EXPECT_EQ(rounds[i].bWantTrim, trim.Tick(rounds[i].bQuiet)) << "round " << i;
        iWant += rounds[i].bWantTrim;
        EXPECT_EQ(iWant, trim.iTrims) << "round " << i;
    }
}

}  // namespace
