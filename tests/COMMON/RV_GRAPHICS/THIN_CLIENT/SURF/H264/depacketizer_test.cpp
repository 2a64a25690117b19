// CH264Depacketizer: ordering, loss, the three payload structures, and
// hostile packets.
#include "depacketizer.h"

#include <gtest/gtest.h>

#include <memory>

#include "rtp_build.h"

namespace {

// Pushes each packet and drains every unit released after it.
struct CFeed
{
    // The payload type is handed straight to the depacketizer; PayloadTypeFilter shows that -1
    // takes packets of any type and that any other value drops packets whose type differs.
    explicit CFeed(int iPayloadType = 96) : depack(iPayloadType) {}

    // Draining after every push makes units record exactly what each packet released, so a test
    // can check the count right after any single push.
    void Push(const BYTES& packet)
    {
        depack.PushNextPacket(packet.data(), (int)packet.size());
        Drain();
    }
    void Drain()
    {
        // GetNextDataPacket returns null once nothing more is ready. The bytes are copied out
        // before the packet is deleted, so units never points into freed memory.
        while (CDataPacket* p = depack.GetNextDataPacket()) {
            units.push_back(BYTES(p->m_pData, p->m_pData + p->m_iLength));
            delete p;
        }
    }

    CH264Depacketizer depack;
    std::vector<BYTES> units;
};

// Each unit is built from its own sequence number, so comparing against the expected order catches
// both reordering and substitution. NPacketsSet of 0 afterwards shows that nothing is left
// waiting.
TEST(H264Depacketizer, DeliversInSequenceOrder)
{
    const struct
    {
        const char* name;
        std::vector<int> order;
        std::vector<int> expected;
    } cases[] = {
        {"in order", {0, 1, 2}, {0, 1, 2}},
        {"1, 3, 2 give 1, 2, 3", {0, 1, 3, 2}, {0, 1, 2, 3}},
        {"reversed pair", {0, 2, 1, 4, 3}, {0, 1, 2, 3, 4}},
        {"a gap of three filled late", {0, 4, 3, 2, 1}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeed f;
        for (int seq : c.order)
            f.Push(RtpPacket(seq, Nal(1, 4, seq)));
        ASSERT_EQ(f.units.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(f.units[i], AnnexB(Nal(1, 4, c.expected[i])));
        EXPECT_EQ(f.depack.NPacketsSet(), 0);
        EXPECT_FALSE(f.depack.ErrorState());
    }
}

TEST(H264Depacketizer, LossFillsTheBufferThenResumesFromTheOldest)
{
    // Sequence number 0 is delivered at once, while 2 onwards wait for the missing 1.
    CFeed f;
    f.Push(RtpPacket(0, Nal(1, 4, 0)));
    // 1 is lost; 2..9 wait for it until the eighth fills the buffer.
    for (int seq = 2; seq < 9; seq++) {
        f.Push(RtpPacket(seq, Nal(1, 4, seq)));
        EXPECT_EQ(f.units.size(), 1u);
    }
    // Packets 2 to 8 are seven waiting packets, and the oldest of them is 2.
    EXPECT_EQ(f.depack.NPacketsSet(), 7);
    EXPECT_EQ(f.depack.MinSeqNo(), 2);
    // The eighth waiting packet fills the buffer: the depacketizer gives up on 1, enters the error
    // state and releases 2 through 9, making 1 + 8 = 9 units.
    f.Push(RtpPacket(9, Nal(1, 4, 9)));
    EXPECT_TRUE(f.depack.ErrorState());
    ASSERT_EQ(f.units.size(), 9u);
    for (int i = 1; i < 9; i++)
        EXPECT_EQ(f.units[i], AnnexB(Nal(1, 4, i + 1)));
    // With the buffer emptied, no sequence number is held any more.
    EXPECT_EQ(f.depack.MinSeqNo(), (int)CH264Depacketizer::NO_SEQ);
    // The stream goes on in order from there.
    f.Push(RtpPacket(10, Nal(1, 4, 10)));
    EXPECT_EQ(f.units.back(), AnnexB(Nal(1, 4, 10)));
}

// The first packet seen is taken as the start, whatever its number.
TEST(H264Depacketizer, StartsOnAnyFirstSequenceNumber)
{
    // A camera starts at a random number; the first slotful finds it.
    const struct
    {
        int first;
        int firstOut;  // the first sequence number delivered
    } cases[] = {
        {40000, 40000},
        {1, 1},
        // Delivery starts at the expected 0, and what came before it is dropped.
        {65530, 65536},
    };
    // For 65530, the twenty numbers masked to 16 bits are 65530..65535 and then 0..13. Only the
    // fourteen from 0 on come out, so firstOut is 65536 and the count is 65550 - 65536 = 14.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CFeed f;
        for (int seq = c.first; seq < c.first + 20; seq++)
            f.Push(RtpPacket(seq & 0xFFFF, Nal(1, 4, seq)));
        ASSERT_EQ(f.units.size(), (size_t)(c.first + 20 - c.firstOut));
        for (size_t i = 0; i < f.units.size(); i++)
            EXPECT_EQ(f.units[i], AnnexB(Nal(1, 4, c.firstOut + (int)i)));
        EXPECT_EQ(f.depack.NPacketsSet(), 0);
    }
}

TEST(H264Depacketizer, SequenceWrapsFrom65535To0)
{
    // The thirty numbers run from 65520 through 65535 into 0..13, and every one must arrive in
    // order.
    CFeed f;
    for (int seq = 65520; seq < 65520 + 30; seq++)
        f.Push(RtpPacket(seq & 0xFFFF, Nal(1, 4, seq)));
    ASSERT_EQ(f.units.size(), 30u);
    for (size_t i = 0; i < f.units.size(); i++)
        EXPECT_EQ(f.units[i], AnnexB(Nal(1, 4, 65520 + (int)i)));
    // Starting took the error state; a unit that lets the decoder restart
    // clears it, and the wrap does not enter it again.
    ASSERT_TRUE(f.depack.ErrorState());
    const BYTES idr = AnnexB(Nal(5, 4));
    CDataPacket key(idr.data(), (int)idr.size());
    // A type 5 unit, given through NoteUnit as the decoder would see it, clears the error state.
    f.depack.NoteUnit(&key);
    // A full cycle of 65536 numbers passes 65535 to 0 once more with no loss, so the error state
    // must stay clear.
    for (int seq = 65550; seq < 65550 + 65536; seq++)
        f.Push(RtpPacket(seq & 0xFFFF, Nal(1, 4, seq)));
    EXPECT_EQ(f.units.size(), 30u + 65536u);
    EXPECT_FALSE(f.depack.ErrorState());
}

TEST(H264Depacketizer, DuplicatesAndLatePacketsAreDeliveredOnce)
{
    // 2 waits for 1, and its duplicate must not be held twice. Once 1 releases 1 and 2, the copies
    // of 1 and 0 are behind the stream and are dropped; 3 then goes straight out, giving four
    // units.
    CFeed f;
    f.Push(RtpPacket(0, Nal(1, 4, 0)));
    f.Push(RtpPacket(2, Nal(1, 4, 2)));
    f.Push(RtpPacket(2, Nal(1, 4, 2)));  // duplicate while waiting
    f.Push(RtpPacket(1, Nal(1, 4, 1)));
    f.Push(RtpPacket(1, Nal(1, 4, 1)));  // late duplicate
    f.Push(RtpPacket(0, Nal(1, 4, 0)));
    f.Push(RtpPacket(3, Nal(1, 4, 3)));
    ASSERT_EQ(f.units.size(), 4u);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(f.units[i], AnnexB(Nal(1, 4, i)));
    EXPECT_EQ(f.depack.NPacketsSet(), 0);
}

TEST(H264Depacketizer, SenderThatRenumbersIsFollowedAfterASlotful)
{
    CFeed f;
    for (int seq = 100; seq < 110; seq++)
        f.Push(RtpPacket(seq, Nal(1, 4, seq)));
    // Masked to 16 bits, (20000 - 40000) gives 45536, about 20000 numbers behind the expected 110.
    const size_t before = f.units.size();
    // Numbers far behind the expected one: late at first, then a new start.
    for (int seq = 20000; seq < 20020; seq++)
        f.Push(RtpPacket((seq - 40000) & 0xFFFF, Nal(1, 4, seq)));
    EXPECT_GT(f.units.size(), before);
    // The depacketizer must in the end follow the new numbering up to its last packet.
    EXPECT_EQ(f.units.back(), AnnexB(Nal(1, 4, 20019)));
}

TEST(H264Depacketizer, FuAReassembly)
{
    // 3000 bytes cut into 1000-byte fragments gives three FU-A packets.
    const BYTES unit = Nal(5, 3000, 7);
    const std::vector<BYTES> frags = FuA(unit, 1000);
    ASSERT_EQ(frags.size(), 3u);
    const struct
    {
        const char* name;
        std::vector<int> send;  // fragment indices; each is sent with its index as sequence number
        bool whole;
    } cases[] = {
        {"three fragments", {0, 1, 2}, true},
        {"three fragments, reordered", {0, 2, 1}, true},
        {"start lost", {1, 2}, false},
        {"middle lost", {0, 2}, false},
        {"end lost", {0, 1}, false},
    };
    // A unit of eight fragments after the gap: enough to fill the jitter
    // buffer and make it give up on the lost packet.
    const BYTES next = Nal(1, 8000, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeed f;
        for (int i : c.send)
            f.Push(RtpPacket(i, frags[i]));
        // Sequence number 3 is never sent in any case, so the following unit always waits behind a
        // gap; its eight fragments are what force that gap to be given up.
        int seq = 4;
        for (const BYTES& frag : FuA(next, 1000))
            f.Push(RtpPacket(seq++, frag));
        std::vector<BYTES> want;
        // A unit missing any fragment must yield nothing at all, not a partial unit.
        if (c.whole)
            want.push_back(AnnexB(unit));  // 00 00 01, the rebuilt header, three bodies
        want.push_back(AnnexB(next));
        EXPECT_EQ(f.units, want);
    }
}

// Fragment a[0] opens a run, the single unit at 1 closes it, and a[1], the end with no start
// before it, must be dropped rather than joined to the earlier start.
TEST(H264Depacketizer, FuAStartAfterALostEndIsNotGluedOn)
{
    // A single unit between two fragment runs ends the first run.
    CFeed f;
    const std::vector<BYTES> a = FuA(Nal(5, 2000, 1), 1000);
    f.Push(RtpPacket(0, a[0]));
    f.Push(RtpPacket(1, Nal(1, 10)));
    f.Push(RtpPacket(2, a[1]));
    ASSERT_EQ(f.units.size(), 1u);
    EXPECT_EQ(f.units[0], AnnexB(Nal(1, 10)));
}

// The oversized unit is dropped in full. The one that fits comes out whole right after it, with no
// gap in sequence numbers, showing the drop leaves reassembly ready for the next unit.
TEST(H264Depacketizer, UnitLargerThanTheReassemblyBufferIsDroppedWhole)
{
    CFeed f;
    int seq = 0;
    for (const BYTES& frag : FuA(Nal(5, CH264Depacketizer::REASSEMBLY_BYTES + 10), 1400))
        f.Push(RtpPacket(seq++, frag));
    EXPECT_TRUE(f.units.empty());
    const BYTES fits = Nal(5, CH264Depacketizer::REASSEMBLY_BYTES - 1);
    for (const BYTES& frag : FuA(fits, 1400))
        f.Push(RtpPacket(seq++, frag));
    ASSERT_EQ(f.units.size(), 1u);
    EXPECT_EQ(f.units[0], AnnexB(fits));
}

// After each case a single unit goes out at sequence number 1, so every case also shows the
// depacketizer still accepting packets.
TEST(H264Depacketizer, StapA)
{
    const BYTES sps = Nal(7, 12, 1), pps = Nal(8, 4, 2);
    const struct
    {
        const char* name;
        BYTES payload;
        BYTES expected;  // empty: nothing comes out
    } cases[] = {
        {"SPS and PPS, each behind its own start code", StapA({sps, pps}),
            [&] {
                BYTES e = AnnexB(sps), b = AnnexB(pps);
                e.insert(e.end(), b.begin(), b.end());
                return e;
            }()},
        {"a size past the packet keeps the units before it",
            [&] {
                BYTES p = StapA({sps});
                // The size bytes 0x40 0x00 claim 16384 bytes, but only five follow.
                p.push_back(0x40);
                p.push_back(0x00);
                p.insert(p.end(), 5, 0x65);
                return p;
            }(),
            AnnexB(sps)},
        {"a unit of 0 bytes is skipped", StapA({BYTES(), pps}), AnnexB(pps)},
        {"only a size byte", BYTES {24, 0}, BYTES()},
        {"the size alone", BYTES {24, 0, 9}, BYTES()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeed f;
        f.Push(RtpPacket(0, c.payload));
        f.Push(RtpPacket(1, Nal(1, 2)));
        if (c.expected.empty()) {
            ASSERT_EQ(f.units.size(), 1u);
        } else {
            ASSERT_EQ(f.units.size(), 2u);
            EXPECT_EQ(f.units[0], c.expected);
        }
        EXPECT_EQ(f.units.back(), AnnexB(Nal(1, 2)));
    }
}

TEST(H264Depacketizer, PayloadTypeFilter)
{
    const struct
    {
        int expected;
        int sent;
        bool taken;
    } cases[] = {{96, 96, true}, {96, 97, false}, {-1, 97, true}, {-1, 0, true}, {97, 96, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "expects " << c.expected << ", gets " << c.sent);
        CFeed f(c.expected);
        f.Push(RtpPacket(0, Nal(1, 3), c.sent));
        EXPECT_EQ(f.units.size(), c.taken ? 1u : 0u);
    }
}

TEST(H264Depacketizer, HeaderVariantsAndHostilePackets)
{
    // The low four bits of the first byte count the contributing sources, and each one adds four
    // bytes ahead of the payload.
    auto withCsrc = [](int n) {
        BYTES p = RtpPacket(0, BYTES());
        p[0] |= (unsigned char)n;
        p.insert(p.end(), 4 * n, 0xEE);
        BYTES u = Nal(1, 3);
        p.insert(p.end(), u.begin(), u.end());
        return p;
    };
    // Bit 0x10 announces an extension: a four-byte header whose last two bytes give a length in
    // 32-bit words. Only present words are actually appended.
    auto withExtension = [](int words, int present) {
        BYTES p = RtpPacket(0, BYTES());
        p[0] |= 0x10;
        BYTES ext {0xBE, 0xDE, (unsigned char)(words >> 8), (unsigned char)words};
        p.insert(p.end(), ext.begin(), ext.end());
        p.insert(p.end(), 4 * present, 0xEE);
        BYTES u = Nal(1, 3);
        p.insert(p.end(), u.begin(), u.end());
        return p;
    };
    const struct
    {
        const char* name;
        BYTES packet;
        bool unit;
    } cases[] = {
        {"two contributing sources", withCsrc(2), true},
        {"fifteen contributing sources, no room for them",
            [] {
                // A count of fifteen is set, but no source bytes are added, so the header claims
                // 60 bytes the packet lacks.
                BYTES p = RtpPacket(0, Nal(1, 3));
                p[0] |= 0x0F;
                return p;
            }(),
            false},
        {"a two-word extension", withExtension(2, 2), true},
        {"an extension longer than the packet", withExtension(0xFFFF, 1), false},
        {"extension bit and no room for its header",
            [] {
                BYTES p = RtpPacket(0, BYTES {0x61, 1});
                p[0] |= 0x10;
                return p;
            }(),
            false},
        {"header only", RtpPacket(0, BYTES()), false},
        {"shorter than a header", BYTES {0x80, 96, 0, 0}, false},
        {"a slot's size", RtpPacket(0, Nal(1, CH264Depacketizer::SLOT_BYTES - 13)), false},
        {"one byte below a slot", RtpPacket(0, Nal(1, CH264Depacketizer::SLOT_BYTES - 14)), true},
        {"STAP-B", RtpPacket(0, BYTES {25, 0, 1, 0x61}), false},
        {"MTAP16", RtpPacket(0, BYTES {26, 0, 1, 0x61}), false},
        {"FU-B", RtpPacket(0, BYTES {29, 0x81, 0x61}), false},
        {"type 30", RtpPacket(0, BYTES {30, 1}), false},
        {"type 31", RtpPacket(0, BYTES {31, 1}), false},
        {"FU-A without its header byte", RtpPacket(0, BYTES {28}), false},
        {"type 0 single unit", RtpPacket(0, BYTES {0, 9}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFeed f;
        f.Push(c.packet);
        EXPECT_EQ(f.units.size(), c.unit ? 1u : 0u);
        if (c.unit) {
            // A taken single unit is the start code 00 00 01 followed by the packet's tail copied
            // as is, so every header byte before it was skipped correctly.
            EXPECT_EQ(BYTES(f.units[0].begin(), f.units[0].begin() + 3), (BYTES {0, 0, 1}));
            EXPECT_EQ(BYTES(f.units[0].begin() + 3, f.units[0].end()),
                BYTES(c.packet.end() - (f.units[0].size() - 3), c.packet.end()));
        }
    }
}

TEST(H264Depacketizer, KeyUnitsClearTheErrorState)
{
    const struct
    {
        int type;
        bool clears;
    } cases[] = {{1, false}, {5, true}, {6, false}, {7, true}, {8, true}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CFeed f;
        // Eight packets from an arbitrary first number: starting puts the depacketizer in the
        // error state, which the assertion below relies on.
        for (int seq = 10; seq < 18; seq++)
            f.Push(RtpPacket(seq, Nal(1, 2)));
        ASSERT_TRUE(f.depack.ErrorState());
        const BYTES unit = AnnexB(Nal(c.type, 2));
        CDataPacket p(unit.data(), (int)unit.size());
        // UnitType reads the type from the unit after its start code, here equal to the type it
        // was built with.
        EXPECT_EQ(CH264Depacketizer::UnitType(&p), c.type);
        // NoteUnit returns 1 only for types 5, 7 and 8, which are the ones that clear the error
        // state; types 1, 6 and 9 leave it set.
        EXPECT_EQ(f.depack.NoteUnit(&p), c.clears ? 1 : 0);
        EXPECT_EQ(f.depack.ErrorState(), c.clears ? 0 : 1);
    }
}

}  // namespace
