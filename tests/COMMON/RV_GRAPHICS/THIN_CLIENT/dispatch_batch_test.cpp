// Batch commands to surfaces: record counts from the sender ID, unknown
// surfaces skipped or ending the batch, and every record read exactly.
#include "dispatch_fixture.h"
#include "surf_animation.h"

#include <functional>

namespace {

// An int written after the last record; the tests expect the read index to stop 4 bytes short of
// the data size, which shows it was left unread.
const int SENTINEL = 0x5A5A5A5A;

}  // namespace

class DispatchBatch : public DispatchFixture
{};

// The record count is the sender ID plus one, so sender 2 gives three records of surface ID, kind,
// value and time; the spy logs kind, value and time. For example, i = 1 gives kind 16, value 1 and
// time 100.
TEST_F(DispatchBatch, SenderIdTwoAppliesThreeAttributeRecords)
{
    CSpySurf* pSpy = AddSpy(5);
    CRVMSG m(2, MSG_SET_ATTRIBUTE, 0, 1);
    for (int i = 0; i < 3; i++) {
        m.PutInt(5);
        m.PutInt(8 << i);
        m.PutInt(i);
        m.PutInt(100 * i);
    }
    Process(m);
    std::vector<SPY_CALL> want = {{"attr", {8, 0, 0}}, {"attr", {16, 1, 100}}, {"attr", {32, 2, 200}}};
    EXPECT_EQ(want, pSpy->calls);
}

TEST_F(DispatchBatch, NegativeSenderIdMeansNoRecord)
{
    CSpySurf* pSpy = AddSpy(5);
    // A negative sender ID gives zero records: the spy gets no call and the read index stays at 0,
    // so nothing of the data was read.
    CRVMSG m(-1, MSG_SET_ATTRIBUTE, 0, 1);
    m.PutInt(5);
    m.PutInt(8);
    m.PutInt(1);
    m.PutInt(0);
    Process(m);
    EXPECT_TRUE(pSpy->calls.empty());
    EXPECT_EQ(0u, m.ReadIndex());
}

TEST_F(DispatchBatch, ClearStopsAtTheFirstUnknownSurface)
{
    CSurf* pA = AddPlain(1, m_pWnd);
    AddPlain(10, pA);
    AddPlain(11, pA);
    CSurf* pB = AddPlain(2, m_pWnd);
    AddPlain(20, pB);
    // With sender 2 there are three records. Surface 1 is cleared and its children 10 and 11 go to
    // garbage. Then 999 is unknown and ends the batch, so surface 2 keeps child 20.
    CRVMSG m(2, MSG_CLEAR_SURFACE, 0, 1);
    m.PutInt(1);
    m.PutInt(999);
    m.PutInt(2);
    Process(m);
    EXPECT_EQ(0, ChildCount(pA));
    EXPECT_EQ(1, ChildCount(pB));
    EXPECT_EQ(2, m_pWnd->GarbageSurfaces());
}

TEST_F(DispatchBatch, RemoveStopsAtTheFirstUnknownParent)
{
    CSurf* pParent = AddPlain(1, m_pWnd);
    AddPlain(10, pParent);
    AddPlain(11, pParent);
    CRVMSG m(2, MSG_REMOVE_SURFACES, 0, 1);
    // Each record is a parent ID and then a child ID. {1,10} removes 10, and the unknown parent
    // 999 ends the batch, so {1,11} is never applied and 11 stays.
    const int records[3][2] = {{1, 10}, {999, 11}, {1, 11}};
    for (const auto& r : records) {
        m.PutInt(r[0]);
        m.PutInt(r[1]);
    }
    Process(m);
    ASSERT_EQ(1, ChildCount(pParent));
    EXPECT_EQ(11, pParent->FirstChild()->ID());
    EXPECT_EQ(1, m_pWnd->GarbageSurfaces());
    // One removal leaves one garbage surface and sets the window's deferred-redraw bit.
    EXPECT_TRUE(m_pWnd->State() & CSurf::SS_DEFERRED_REDRAW);
}

TEST_F(DispatchBatch, RemovingAnUnknownChildChangesNothing)
{
    CSurf* pParent = AddPlain(1, m_pWnd);
    AddPlain(10, pParent);
    // Sender 0 means one record. Child 12 is not under surface 1, so nothing is removed and no
    // garbage is made.
    CRVMSG m(0, MSG_REMOVE_SURFACES, 0, 1);
    m.PutInt(1);
    m.PutInt(12);
    Process(m);
    EXPECT_EQ(1, ChildCount(pParent));
    EXPECT_EQ(0, m_pWnd->GarbageSurfaces());
}

TEST_F(DispatchBatch, PositionSkipsUnknownSurfaces)
{
    CSpySurf* pSpy = AddSpy(5);
    // The records for unknown IDs 999 and 998 are skipped, but their rects are still read, so the
    // read index reaches the full data size.
    CRVMSG m(2, MSG_SET_POSITION, 0, 1);
    m.PutInt(999);
    m.PutRECT(CRVRect(1, 2, 3, 4));
    m.PutInt(5);
    m.PutRECT(CRVRect(10, 20, 30, 40));
    m.PutInt(998);
    m.PutRECT(CRVRect(5, 6, 7, 8));
    Process(m);
    EXPECT_EQ(CRVRect(10, 20, 30, 40), pSpy->Position(ORIENT_0));
    // ORIENT_1 keeps the value it was given when the spy was built, because this command sets
    // ORIENT_0 only.
    EXPECT_EQ(CRVRect(0, 0, 50, 100), pSpy->Position(ORIENT_1));
    EXPECT_EQ((unsigned)m.DataSize(), m.ReadIndex());
}

TEST_F(DispatchBatch, PropertiesEndAtAnUnknownSurface)
{
    // Past an unknown surface the length of its properties is unknown.
    CSpySurf* pSpy = AddSpy(5);
    // Sender 1 gives two records. The first surface, 999, is unknown, so the batch ends there and
    // surface 5 never gets its props call.
    CRVMSG m(1, MSG_SURFACE_PROPS, 0, 1);
    m.PutInt(999);
    m.PutInt(1);
    m.PutInt(5);
    m.PutInt(2);
    Process(m);
    EXPECT_TRUE(pSpy->calls.empty());
}

TEST_F(DispatchBatch, ScaleLimitsSkipUnknownSurfacesAndTheRoot)
{
    CSpySurf* pSpy = AddSpy(5);
    CRVMSG m(2, MSG_SCALE_LIMITS, 0, 1);
    // Each record is an ID and then eight ints. The spy for 5 reads only the first int, which is
    // 5*100 + 0 = 500, so the dispatcher has to skip the other seven ints, as well as all of the
    // records for the root and for 999.
    for (int id : {0, 999, 5}) {
        m.PutInt(id);
        for (int i = 0; i < 8; i++)
            m.PutInt(id * 100 + i);
    }
    m.PutInt(SENTINEL);
    Process(m);
    std::vector<SPY_CALL> want = {{"scale", {500}}};
    EXPECT_EQ(want, pSpy->calls);
    // The root's record carried 0 to 7, yet the window's pinch limits read 1000 and 20000, so the
    // record for ID 0 did not set them.
    EXPECT_EQ(1000, m_pWnd->PinchMin());
    EXPECT_EQ(20000, m_pWnd->PinchMax());
    EXPECT_EQ((unsigned)m.DataSize() - 4, m.ReadIndex());
}

// A record cut short is not applied, and a surface ID that is missing from
// the data is not taken for the root's 0.
TEST_F(DispatchBatch, TruncatedRecordsAreNotApplied)
{
    CSpySurf* pSpy = AddSpy(5);
    AddPlain(50, pSpy);

    // Two attribute records: the second stops after kind and value, so only the first, (8, 1, 0),
    // reaches the spy.
    CRVMSG attrs(1, MSG_SET_ATTRIBUTE, 0, 1);
    attrs.PutInt(5);
    attrs.PutInt(8);
    attrs.PutInt(1);
    attrs.PutInt(0);
    attrs.PutInt(5);
    attrs.PutInt(16);
    attrs.PutInt(1);  // the time is missing
    Process(attrs);
    std::vector<SPY_CALL> want = {{"attr", {8, 1, 0}}};
    EXPECT_EQ(want, pSpy->calls);

    // Sender 500 asks for 501 IDs but the message carries none. If a missing ID were read as 0,
    // the root would be cleared and lose the spy.
    CRVMSG clear(500, MSG_CLEAR_SURFACE, 0, 1);
    Process(clear);
    EXPECT_EQ(1, ChildCount(m_pWnd));
    EXPECT_EQ(1, ChildCount(pSpy));

    // Four records are announced, but after ID 5 only two ints of the rect follow, so the spy
    // keeps its starting position of (0, 0, 100, 50).
    CRVMSG position(3, MSG_SET_POSITION, 0, 1);
    position.PutInt(5);
    position.PutInt(1);
    position.PutInt(2);
    Process(position);
    EXPECT_EQ(CRVRect(0, 0, 100, 50), pSpy->Position(ORIENT_0));
}

// Each batch command with two records for two surfaces and an int after
// them: both records take effect and the int is left unread.
struct BATCH_CASE
{
    // Used as the generated test's name by the instantiation below.
    const char* name;
    short sMessage;
    // Writes the rest of one record for the surface iID; the test writes the ID before calling it.
    std::function<void(CRVMSG&, int iID)> record;   // after the surface ID
    std::function<void(CSpySurf*, int iID)> check;  // null: no visible effect here
};

class DispatchBatchConsumption : public DispatchFixture, public ::testing::WithParamInterface<BATCH_CASE>
{};

TEST_P(DispatchBatchConsumption, TwoRecordsReadExactly)
{
    const BATCH_CASE& c = GetParam();
    // Two spies, 11 and 12, each get a plain child with ID times ten (110 and 120). This gives
    // Remove and Clear something to take away and makes the add cases count two children.
    CSpySurf* spies[2] = {AddSpy(11), AddSpy(12)};
    for (CSpySurf* p : spies)
        AddPlain(p->ID() * 10, p);
    // Sender 1 gives exactly the two records written in the loop below.
    CRVMSG m(1, c.sMessage, 0, 1);
    for (CSpySurf* p : spies) {
        m.PutInt(p->ID());
        c.record(m, p->ID());
    }
    m.PutInt(SENTINEL);
    Process(m);
    // Both records must be consumed exactly, even when the spy reads less than its record holds,
    // and the sentinel must stay unread.
    EXPECT_EQ((unsigned)m.DataSize() - 4, m.ReadIndex());
    if (c.check)
        for (CSpySurf* p : spies) {
            SCOPED_TRACE(p->ID());
            c.check(p, p->ID());
        }
}

namespace {

void ExpectCalls(CSpySurf* p, std::vector<SPY_CALL> want) { EXPECT_EQ(want, p->calls); }

// A plain surface record (kind 0, alpha 255, short positions, no children).
void PlainSurfaceRecord(CRVMSG& m, int iID)
{
    m.PutInt(iID);
    m.PutInt(255 << 20);
    m.PutShortRECT(CRVRect(1, 2, 3, 4));
    // This second rect is the one the AddBelow check expects as the new surface's ORIENT_1
    // position.
    m.PutShortRECT(CRVRect(5, 6, 7, 8));
    m.PutInt(0);
}

const BATCH_CASE g_BatchCases[] = {
    {"AddBelow", MSG_ADD_SURFACES_BELOW, [](CRVMSG& m, int id) { PlainSurfaceRecord(m, id + 100); },
        [](CSpySurf* p, int id) {
            // The added surface comes before the plain child, so the new child is first.
            ASSERT_EQ(2, ChildCount(p));
            EXPECT_EQ(id + 100, p->FirstChild()->ID());
            EXPECT_EQ(CRVRect(5, 6, 7, 8), p->FirstChild()->Position(ORIENT_1));
        }},
    {"AddOnTop", MSG_ADD_SURFACES, [](CRVMSG& m, int id) { PlainSurfaceRecord(m, id + 100); },
        [](CSpySurf* p, int id) {
            ASSERT_EQ(2, ChildCount(p));
            // MSG_ADD_SURFACES links the new surface after the plain child, so it is last.
            EXPECT_EQ(id + 100, p->LastChild()->ID());
        }},
    {"Remove", MSG_REMOVE_SURFACES, [](CRVMSG& m, int id) { m.PutInt(id * 10); },
        [](CSpySurf* p, int) { EXPECT_EQ(0, ChildCount(p)); }},
    {"Clear", MSG_CLEAR_SURFACE, [](CRVMSG&, int) {}, [](CSpySurf* p, int) { EXPECT_EQ(0, ChildCount(p)); }},
    {"Properties", MSG_SURFACE_PROPS, [](CRVMSG& m, int id) { m.PutInt(id + 7); },
        [](CSpySurf* p, int id) {
            // The spy logs the one int it reads, together with the variant, which is 0 for this
            // message.
            ExpectCalls(p, {{"props", {id + 7, 0}}});
        }},
    {"Position", MSG_SET_POSITION, [](CRVMSG& m, int id) { m.PutRECT(CRVRect(id, 2, 3, 4)); },
        [](CSpySurf* p, int id) { EXPECT_EQ(CRVRect(id, 2, 3, 4), p->Position(ORIENT_0)); }},
    {"PositionAlt", MSG_SET_POSITION_ALT, [](CRVMSG& m, int id) { m.PutRECT(CRVRect(id, 2, 3, 4)); },
        [](CSpySurf* p, int id) { EXPECT_EQ(CRVRect(id, 2, 3, 4), p->Position(ORIENT_1)); }},
    {"Attribute", MSG_SET_ATTRIBUTE,
        [](CRVMSG& m, int id) {
            // The record is kind 16, value id and time 250, in the order the spy logs them.
            m.PutInt(16);
            m.PutInt(id);
            m.PutInt(250);
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"attr", {16, id, 250}}});
        }},
    {"UpdateImage", MSG_UPDATE_IMAGE,
        [](CRVMSG& m, int id) {
            static const unsigned char bytes[5] = {1, 2, 3, 4, 5};
            m.PutInt(0x10005);  // PNG, with a position for orientation 0
            m.PutRECT(CRVRect(id, 1, 2, 3));
            // A length of 5 comes before the bytes. The spy reads none of this data, so the
            // dispatcher alone must step over it to reach the record for surface 12.
            m.PutInt(5);
            m.PutData(bytes, 5);
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"image", {0x10005}}});
            // The spy's UpdateImageData ignores the message, so this position must have been set
            // by the dispatcher.
            EXPECT_EQ(CRVRect(id, 1, 2, 3), p->Position(ORIENT_0));
        }},
    {"AttributeExt", MSG_SET_ATTRIBUTE_EXT,
        [](CRVMSG& m, int id) {
            for (int v : {1, 2, 3, id})
                m.PutInt(v);
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"attrext", {1, 2, 3, id}}});
        }},
    {"CursorToSurface", MSG_CURSOR_TO_SURFACE,
        [](CRVMSG& m, int) {
            // Four single bytes with no check on the spy; this case only proves the record is read
            // exactly.
            for (int b = 0; b < 4; b++)
                m.PutBYTE((unsigned char)b);
        },
        nullptr},
    {"MovePage", MSG_MOVE_PAGE, [](CRVMSG& m, int id) { m.PutInt(id + 1); },
        [](CSpySurf* p, int id) {
            // The orientation is logged as 0, followed by the page from the record.
            ExpectCalls(p, {{"page", {0, id + 1}}});
        }},
    {"MoveCommand", MSG_MOVE_COMMAND,
        [](CRVMSG& m, int id) {
            m.PutInt(3);
            m.PutInt(id);
            // The spy logs the rect as x, y, width and height, so the negative x reaches it
            // unchanged.
            m.PutShortRECT(CRVRect(-1, 2, 30, 40));
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"move", {0, 3, id, -1, 2, 30, 40}}});
        }},
    {"Rotation", MSG_SET_ROTATION,
        [](CRVMSG& m, int id) {
            for (int v : {2, id, 300, 0})
                m.PutInt(v);
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"rotation", {2, id, 300, 0}}});
        }},
    {"Transform", MSG_SET_TRANSFORM, [](CRVMSG& m, int id) { m.PutShortRECT(CRVRect(id, -5, 1500, 500)); },
        [](CSpySurf* p, int id) { EXPECT_EQ(CRVRect(id, -5, 1500, 500), p->GetTransform()); }},
    {"ScaleLimits", MSG_SCALE_LIMITS,
        [](CRVMSG& m, int id) {
            // Eight limits; the spy takes only the first, id, and leaves the other seven for the
            // dispatcher to skip.
            for (int i = 0; i < 8; i++)
                m.PutInt(id + i);
        },
        [](CSpySurf* p, int id) {
            ExpectCalls(p, {{"scale", {id}}});
        }},
    {"AnimateTransform", MSG_ANIMATE_TRANSFORM,
        [](CRVMSG& m, int id) {
            // The transform rect and then the duration in milliseconds, which the check reads back
            // from the animation.
            m.PutShortRECT(CRVRect(id, 7, 2000, 2000));
            m.PutInt(400);
        },
        [](CSpySurf* p, int id) {
            // Under way towards the record's transform over its 400 ms.
            auto* a = static_cast<CSurfAnimationPosition*>(p->FindAnimation(AK_TRANSFORM));
            ASSERT_NE(nullptr, a);
            EXPECT_EQ(CRVRect(id, 7, 2000, 2000), a->EndRect());
            EXPECT_EQ(400u, a->Duration());
        }},
};

}  // namespace

// Each instantiated test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(EveryBatch, DispatchBatchConsumption, ::testing::ValuesIn(g_BatchCases),
    [](const ::testing::TestParamInfo<BATCH_CASE>& info) { return std::string(info.param.name); });

TEST_F(DispatchBatch, ImageUpdatesFindTheNextRecordPastCacheKeys)
{
    // A JPEG record whose bytes go to the cache carries a 16-byte key after
    // the padded data; a vector primitive keeps the rest of the message.
    CSpySurf* pA = AddSpy(11);
    CSpySurf* pB = AddSpy(12);
    CRVMSG m(1, MSG_UPDATE_IMAGE, 0, 1);
    // The bytes are all zero; their value does not matter because neither spy reads them.
    static const unsigned char bytes[21] = {};
    m.PutInt(11);
    m.PutInt(0x100002);
    m.PutInt(21);
    m.PutData(bytes, 21);
    // This is the 16-byte key. The dispatcher must step over the 21 data bytes and the key to land
    // on ID 12.
    m.PutData(bytes, 16);
    m.PutInt(12);
    m.PutInt(7);
    m.PutInt(21);
    m.PutData(bytes, 21);
    m.PutInt(SENTINEL);
    Process(m);
    ExpectCalls(pA, {{"image", {0x100002}}});
    // Surface 12 receiving its call with flags 7 shows that the record before it was skipped to
    // its end.
    ExpectCalls(pB, {{"image", {7}}});
}
