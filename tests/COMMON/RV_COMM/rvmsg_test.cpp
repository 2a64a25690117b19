/*
 * Unit tests, built on GoogleTest, fix the wire format and behaviour of CRVMSG. A frame is an
 * 8-byte little-endian header (sender, message id, data length) followed by data that is written
 * at a moving index, and the getters read from that same index. Records come from several sources:
 * owning records that grow as values are put, frames wrapped in place through the Received helper,
 * copies, and LoadHeader. Each test compares bytes through DataOf and FrameOf. Readers are checked
 * at their bounds: on short data they return 0, leave the index and out-values alone, and set a
 * sticky error flag that ResetRead and Reset clear.
 */
#include "rvmsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies only the data part that follows the header. A record with no block has a null Data(), so
// the result is an empty vector and nothing is read through null.
Bytes DataOf(CRVMSG& m)
{
    const unsigned char* p = m.Data();
    return p ? Bytes(p, p + m.DataSize()) : Bytes();
}

// Takes the whole frame, header included, starting at MSG(). The empty-record test shows that a
// record with no block still hands out an 8-byte header here.
Bytes FrameOf(CRVMSG& m)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m.MSG());
    return Bytes(p, p + m.MSGSize());
}

// Gives the little-endian bytes of a 32-bit value, the byte order every multi-byte field takes on
// the wire; for example, Int32(0x1FF) gives FF 01 00 00.
Bytes Int32(unsigned int v)
{
    return {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
}

// Joins byte vectors in the given order, so an expected frame can be laid out field by field.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& b : parts)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

// A received frame in a buffer of exactly its size (so that any read past it
// is caught by the address sanitizer), wrapped in place as the session does.
class Received
{
public:
    // Copies the header byte for byte from an RVT_HEADER, so it must match the sender, id, length
    // layout that RV_HEADER_SIZE spans. The record then points into m_Frame and does not copy it.
    explicit Received(const Bytes& data, short sSender = 3, short sID = 20114) : m_Frame(RV_HEADER_SIZE + data.size())
    {
        RVT_HEADER h {sSender, sID, (unsigned int)data.size()};
        memcpy(m_Frame.data(), &h, sizeof h);
        std::copy(data.begin(), data.end(), m_Frame.begin() + RV_HEADER_SIZE);
        m_pMsg.reset(new CRVMSG(reinterpret_cast<RVT_HEADER*>(m_Frame.data())));
    }
    CRVMSG& msg() { return *m_pMsg; }
    Bytes& frame() { return m_Frame; }

private:
    // Declared before m_pMsg, so it is destroyed after the record that points into it.
    Bytes m_Frame;
    std::unique_ptr<CRVMSG> m_pMsg;
};

// Checks that the string is narrow before reading it as chars. GetLength is used as the character
// count, so embedded zero bytes are kept in the std::string.
std::string Narrow(const CRVString& s)
{
    EXPECT_EQ(TYPE_CHAR, s.GetType());
    return std::string(static_cast<const char*>(s.GetData()), s.GetLength());
}

// Wide counterpart of Narrow: GetLength is taken as a count of wchar_t units, not of bytes.
std::wstring Wide(const CRVString& s)
{
    EXPECT_EQ(TYPE_WCHAR, s.GetType());
    return std::wstring(static_cast<const wchar_t*>(s.GetData()), s.GetLength());
}

// CRVRect fields are width and height exactly as held, not edges.
void ExpectRect(const CRVRect& r, int x, int y, int w, int h)
{
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
}

// ---------------------------------------------------------------------------
// Byte layout of what the writers produce

TEST(RVMSGWrite, HeaderIsSenderIdLengthLittleEndian)
{
    // The arguments are sender, message id, a reserve and a flag. 20114 is 0x4E92, which gives the
    // bytes 92 4E, and the length word 4 covers the one int.
    CRVMSG m(0x1234, 20114, 0, 1);
    m.PutInt(0x0A0B0C0D);
    EXPECT_EQ((Bytes {0x34, 0x12, 0x92, 0x4E, 0x04, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}), FrameOf(m));
    EXPECT_EQ(12, m.MSGSize());
    // Changing the identifiers after a write updates the existing header: -2 as a short is FE FF,
    // and the length stays 4.
    m.SenderID(-2);
    m.MessageID(7);
    Bytes frame = FrameOf(m);
    EXPECT_EQ((Bytes {0xFE, 0xFF, 0x07, 0x00, 0x04, 0, 0, 0}), Bytes(frame.begin(), frame.begin() + 8));
}

TEST(RVMSGWrite, ValueEncodings)
{
    // Each case writes into a fresh record and lists the exact data bytes. No value is aligned to
    // the frame; the only padding is what PutData and PutString add after their own bytes.
    struct Case
    {
        const char* name;
        std::function<void(CRVMSG&)> put;
        Bytes expected;
    };
    // PutIP spreads each byte of the int over a 16-bit slot, lowest byte first. PutColor drops the
    // top byte and writes bits 16-23, 8-15 and 0-7 as three ints. PutShortRECT keeps the low 16
    // bits, so 300 becomes 2C 01 and 70000 (0x11170) becomes 70 11. A wide string's count is its
    // byte count with 0x80 in the fourth byte, and it stores the low 16 bits of each wchar_t.
    const Case cases[] = {
        {"byte then int, nothing aligned",
            [](CRVMSG& m) {
                m.PutBYTE(7);
                m.PutInt(1);
            },
            {7, 1, 0, 0, 0}},
        {"char", [](CRVMSG& m) { m.PutChar(-1); }, {0xFF}},
        {"short", [](CRVMSG& m) { m.PutShort(-2); }, {0xFE, 0xFF}},
        {"word", [](CRVMSG& m) { m.PutWORD(0xABCD); }, {0xCD, 0xAB}},
        {"int", [](CRVMSG& m) { m.PutInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"ip, one byte per 16-bit value, lowest first", [](CRVMSG& m) { m.PutIP(0x0401A8C0); },
            {0xC0, 0, 0xA8, 0, 0x01, 0, 0x04, 0}},
        {"data padded to 4",
            [](CRVMSG& m) {
                const unsigned char d[] = {1, 2, 3, 4, 5};
                m.PutData(d, 5);
            },
            {1, 2, 3, 4, 5, 0, 0, 0}},
        {"data already a multiple of 4",
            [](CRVMSG& m) {
                const unsigned char d[] = {1, 2, 3, 4};
                m.PutData(d, 4);
            },
            {1, 2, 3, 4}},
        {"data after a byte: the pad counts from the block",
            [](CRVMSG& m) {
                const unsigned char d[] = {9};
                // The data block starts at offset 1 and its pad makes the block 4 bytes long, so
                // the next byte lands at offset 5, not at the next multiple of 4 from the start.
                m.PutBYTE(1);
                m.PutData(d, 1);
                m.PutBYTE(2);
            },
            {1, 9, 0, 0, 0, 2}},
        {"empty data",
            [](CRVMSG& m) {
                // An empty block adds neither bytes nor pad.
                m.PutData(nullptr, 0);
                m.PutBYTE(5);
            },
            {5}},
        {"data unaligned",
            [](CRVMSG& m) {
                const unsigned char d[] = {1, 2, 3};
                // Exactly 3 bytes go out, so the following byte lands at offset 3.
                m.PutDataNoAlign(d, 3);
                m.PutBYTE(4);
            },
            {1, 2, 3, 4}},
        {"narrow string", [](CRVMSG& m) { m.PutString(CRVString("abc")); }, {3, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"narrow string of 4", [](CRVMSG& m) { m.PutString(CRVString("abcd")); }, {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"wide string", [](CRVMSG& m) { m.PutString(CRVString(L"abc")); },
            {6, 0, 0, 0x80, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
        {"wide string: low 16 bits of each character", [](CRVMSG& m) { m.PutString(CRVString(L"\u20AC\U0001F600")); },
            {4, 0, 0, 0x80, 0xAC, 0x20, 0x00, 0xF6}},
        {"empty narrow string", [](CRVMSG& m) { m.PutString(CRVString(TYPE_CHAR)); }, {0, 0, 0, 0}},
        {"empty wide string", [](CRVMSG& m) { m.PutString(CRVString(TYPE_WCHAR)); }, {0, 0, 0, 0x80}},
        {"string after a byte: pad counted from the first character",
            [](CRVMSG& m) {
                // The count word takes offsets 1 to 4 and 'a' sits at 5. Three pad zeros follow,
                // counted from 'a', and the second byte lands at 9.
                m.PutBYTE(1);
                m.PutString(CRVString("a"));
                m.PutBYTE(2);
            },
            {1, 1, 0, 0, 0, 'a', 0, 0, 0, 2}},
        {"colour as ints, red first", [](CRVMSG& m) { m.PutColor(0xABFF8001); },
            {0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0x01, 0, 0, 0}},
        {"colour as bytes", [](CRVMSG& m) { m.PutColorBYTE(0x00FF8000); }, {0xFF, 0x80, 0x00}},
        {"RECT as inclusive edges",
            [](CRVMSG& m) {
                // A RECT carries edges and is written as width right-left+1 and height
                // bottom-top+1, here 14-10+1 = 5 and 20-20+1 = 1.
                m.PutRECT(RECT {10, 20, 14, 20});
            },
            Cat({Int32(10), Int32(20), Int32(5), Int32(1)})},
        {"CRVRect exactly as held", [](CRVMSG& m) { m.PutRECT(CRVRect(-1, 2, 300, -4)); },
            Cat({Int32(-1), Int32(2), Int32(300), Int32(-4)})},
        {"short rect keeps the low 16 bits", [](CRVMSG& m) { m.PutShortRECT(CRVRect(-1, 2, 300, 70000)); },
            {0xFF, 0xFF, 2, 0, 0x2C, 0x01, 0x70, 0x11}},
    };
    // A ReadIndex equal to the number of bytes written shows that writes advance the same index
    // that the getters use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRVMSG m(1);
        c.put(m);
        EXPECT_EQ(c.expected, DataOf(m));
        EXPECT_EQ((unsigned int)c.expected.size(), m.ReadIndex());
    }
}

TEST(RVMSGWrite, LongestStringsGoOutWhole)
{
    CRVMSG narrow(1);
    // RVSTRING_MAX_BYTES leaves room for a terminator. 19999 narrow characters pad to 20000 bytes
    // after the 4-byte count word.
    std::string text(RVSTRING_MAX_BYTES - 1, 'x');  // 19999 characters, the most a string holds
    ASSERT_EQ(19999, CRVString(text.c_str()).GetLength());
    ASSERT_TRUE(narrow.PutString(CRVString(text.c_str())));
    EXPECT_EQ(4 + 20000, narrow.DataSize());
    EXPECT_EQ(Int32(19999), Bytes(narrow.Data(), narrow.Data() + 4));
    // This is the single pad byte that follows the 19999 characters.
    EXPECT_EQ(0, narrow.Data()[4 + 19999]);

    CRVMSG wide(1);
    // 4999 wide characters take 9998 bytes on the wire, padded by 2 to 10000.
    std::wstring wtext(RVSTRING_MAX_BYTES / 4 - 1, L'\u0101');  // 4999 characters
    ASSERT_TRUE(wide.PutString(CRVString(wtext.c_str())));
    EXPECT_EQ(4 + 9998 + 2, wide.DataSize());
    EXPECT_EQ(Int32(9998 | RV_STRING_WIDE), Bytes(wide.Data(), wide.Data() + 4));
}

TEST(RVMSGWrite, PutOverwritesAtTheIndexAndDropsTheRest)
{
    CRVMSG m(1);
    m.PutInt(1);
    m.PutInt(2);
    // With the index moved back to 0, the next Put overwrites from there and cuts the data down to
    // what it wrote.
    m.ResetRead();
    m.PutBYTE(9);
    EXPECT_EQ((Bytes {9}), DataOf(m));
}

// ---------------------------------------------------------------------------
// Capacity and the size limit

TEST(RVMSGCapacity, GrowsByTheRuleAndKeepsTheContents)
{
    // A record built with 1 that has nothing written yet has no block at all.
    CRVMSG m(1);
    EXPECT_EQ(0u, m.Capacity());
    EXPECT_EQ(nullptr, m.Data());
    // Identifiers set before any block exists are kept in fields, and they go into the header of
    // the block that the first Put allocates.
    m.SenderID(5);
    m.MessageID(6);
    struct Step
    {
        int add;
        unsigned int capacity;
    };
    // (size + 520) rounded down to 512 once size + 8 passes the capacity.
    const Step steps[] = {{1, 512}, {503, 512}, {1, 1024}, {519, 1536}, {1000, 2048}, {100000, 102400}};
    int total = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.add);
        // Each chunk is filled with the low byte of its offset, so a chunk that was lost or
        // shifted while the block moved shows up in the check below.
        Bytes chunk(s.add, (unsigned char)(total & 0xFF));
        ASSERT_TRUE(m.PutDataNoAlign(chunk.data(), s.add));
        total += s.add;
        EXPECT_EQ(total, m.DataSize());
        EXPECT_EQ(s.capacity, m.Capacity());
    }
    // A block made by the first Put starts with the header from the fields.
    RVT_HEADER h = RVLoadHeader(m.MSG());
    // RVLoadHeader reads the 8 header bytes of the frame back into an RVT_HEADER.
    EXPECT_EQ(5, h.sSenderID);
    EXPECT_EQ(6, h.sMessageID);
    EXPECT_EQ((unsigned int)total, h.uLength);
    // Every chunk survived the moves.
    int at = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(Bytes(s.add, (unsigned char)(at & 0xFF)), Bytes(m.Data() + at, m.Data() + at + s.add));
        at += s.add;
    }
}

TEST(RVMSGCapacity, ReserveIsTheDataSizeUntilTheFirstPut)
{
    // A reserve of 256 gives a block of 776 rounded down to 512 bytes. Its first 256 data bytes
    // count as data until the first Put.
    CRVMSG m(0, 27, 256, 1);
    EXPECT_EQ(256, m.DataSize());
    EXPECT_EQ(512u, m.Capacity());
    EXPECT_EQ(Bytes(256, 0), DataOf(m));  // reserved bytes never leak old memory
    // The first Put writes at index 0 and sets the size to what it wrote, dropping the reserved
    // bytes.
    m.PutInt(1014);
    EXPECT_EQ(4, m.DataSize());
    EXPECT_EQ(1, m.Critical());
    EXPECT_EQ(1, m.OwnsBuffer());
}

TEST(RVMSGCapacity, MillionByteLimit)
{
    struct Case
    {
        unsigned int reserve;
        bool block;
    };
    // A reserve of exactly 1,000,000 is allowed and sized at 1000520 rounded down to 512, which is
    // 1000448. One byte more, or the largest unsigned value, yields no block at all.
    for (const Case& c : {Case {1000000, true}, Case {1000001, false}, Case {0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.reserve);
        CRVMSG m(1, 2, c.reserve, 1);
        EXPECT_EQ(c.block, m.Data() != nullptr);
        EXPECT_EQ(c.block ? (int)c.reserve : 0, m.DataSize());
        EXPECT_EQ(c.block ? 1 : 0, m.OwnsBuffer());
        EXPECT_EQ(c.block ? 1000448u : 0u, m.Capacity());
    }

    // Writes stop at the limit and write nothing of a value that would pass it.
    CRVMSG m(1);
    // 999,998 bytes leave room for 2 more. An int needs 4 and the string "ab" needs 8 (count word
    // plus padded bytes), so both fail and write nothing, while a WORD fills the data to exactly
    // 1,000,000.
    Bytes big(999998, 0x55);
    ASSERT_TRUE(m.PutDataNoAlign(big.data(), (int)big.size()));
    EXPECT_EQ(0, m.PutInt(7));
    EXPECT_EQ(0, m.PutString(CRVString("ab")));
    EXPECT_EQ(999998, m.DataSize());
    EXPECT_EQ(1, m.PutWORD(0xBEEF));
    EXPECT_EQ(1000000, m.DataSize());
    EXPECT_EQ(0, m.PutBYTE(1));
    EXPECT_EQ(1000000, m.DataSize());
    // Once the data is at the limit, even a 1-byte block is refused.
    EXPECT_EQ(0, m.PutData(big.data(), 1));
    EXPECT_EQ(0, m.SetDataSize(1000001));
    EXPECT_EQ(1000000, m.DataSize());

    // Copies refuse to pass it too, and come back empty.
    std::unique_ptr<CRVMSG> padded(m.CreateCopyWithPadding(1));
    // Padding by 1 would pass the limit, so the copy comes back as a record with no block and id
    // -1 rather than as null. A plain copy at the limit is still made whole.
    EXPECT_EQ(0, padded->DataSize());
    EXPECT_EQ(nullptr, padded->Data());
    EXPECT_EQ(-1, padded->MessageID());
    std::unique_ptr<CRVMSG> copy(m.CreateCopy());
    EXPECT_TRUE(copy->IsSameMSG(&m));
}

TEST(RVMSGCapacity, WrappedFrameAtAndBeyondTheLimit)
{
    // Wrapping does not copy: the data starts right after the 8 header bytes of the caller's
    // frame.
    Received atLimit(Bytes(1000000, 1));
    EXPECT_EQ(1000000, atLimit.msg().DataSize());
    EXPECT_EQ(atLimit.frame().data() + 8, atLimit.msg().Data());

    // Only the header is looked at: the 1,000,001 bytes it announces are not read.
    Bytes header = Cat({Bytes {1, 0, 2, 0}, Int32(1000001)});
    // The buffer holds only the 8 header bytes. Its length of 1,000,001 is refused before any data
    // is touched, so the record ends up empty, with ids -1, and reads from it fail.
    CRVMSG m(reinterpret_cast<RVT_HEADER*>(header.data()));
    EXPECT_EQ(nullptr, m.Data());
    EXPECT_EQ(0, m.DataSize());
    EXPECT_EQ(-1, m.MessageID());
    EXPECT_EQ(-1, m.SenderID());
    EXPECT_EQ(0, m.GetInt());
    EXPECT_EQ(1, m.Error());

    // LoadHeader with the same header returns 0 and leaves the record without a block, so the int
    // written before is gone.
    CRVMSG loaded(1);
    loaded.PutInt(5);
    EXPECT_EQ(0, loaded.LoadHeader(reinterpret_cast<RVT_HEADER*>(header.data())));
    EXPECT_EQ(nullptr, loaded.Data());
    EXPECT_EQ(0, loaded.DataSize());
}

// ---------------------------------------------------------------------------
// Reading

TEST(RVMSGRead, ValuesFromTheWire)
{
    struct Case
    {
        const char* name;
        Bytes data;
        std::function<long long(CRVMSG&)> get;
        long long expected;
        unsigned int indexAfter;
    };
    // Each case wraps its bytes in an exact-size frame and runs one getter. It then checks the
    // value, the index after the read, and that no error was raised.
    const Case cases[] = {
        {"byte", {0xFF}, [](CRVMSG& m) { return (long long)m.GetBYTE(); }, 255, 1},
        {"byte out", {0x80},
            [](CRVMSG& m) {
                unsigned char b = 0;
                m.GetBYTE(&b);
                return (long long)b;
            },
            128, 1},
        {"char", {0xFF},
            [](CRVMSG& m) {
                char c = 0;
                // GetChar yields a signed char, so 0xFF reads as -1.
                m.GetChar(&c);
                return (long long)c;
            },
            -1, 1},
        {"short sign-extends", {0xFE, 0xFF}, [](CRVMSG& m) { return (long long)m.GetShort(); }, -2, 2},
        {"word zero-extends", {0xFE, 0xFF}, [](CRVMSG& m) { return (long long)m.GetWORD(); }, 0xFFFE, 2},
        {"int", {0x78, 0x56, 0x34, 0x92}, [](CRVMSG& m) { return (long long)m.GetInt(); }, (int)0x92345678, 4},
        {"int at an odd offset", {7, 1, 0, 0, 0},
            [](CRVMSG& m) {
                // Reads need no alignment: this int is taken from offset 1.
                m.GetBYTE();
                return (long long)m.GetInt();
            },
            1, 5},
        {"int64", {1, 2, 3, 4, 5, 6, 7, 0x80}, [](CRVMSG& m) { return m.GetInt64(); }, (long long)0x8007060504030201ULL,
            8},
        {"colour bytes", {0xFF, 0x80, 0x00}, [](CRVMSG& m) { return (long long)m.GetColorBYTE(); }, 0xFF8000, 3},
        {"colour ints", Cat({Int32(0xFF), Int32(0x80), Int32(1)}),
            [](CRVMSG& m) {
                unsigned c = 0;
                m.GetColor(&c);
                return (long long)c;
            },
            0xFF8001, 12},
        {"colour ints keep one byte each", Cat({Int32(0x1FF), Int32(0xFFFFFF80), Int32(0x101)}),
            [](CRVMSG& m) {
                unsigned c = 0;
                m.GetColor(&c);
                return (long long)c;
            },
            0xFF8001, 12},
        {"data skips its pad", {1, 2, 3, 0, 9},
            [](CRVMSG& m) {
                // GetData skips the pad after its 3 bytes, so the next byte read is the 9 at
                // offset 4, giving (1+2+3)*100 + 9 = 609.
                unsigned char d[3];
                m.GetData(d, 3);
                return (long long)(d[0] + d[1] + d[2]) * 100 + m.GetBYTE();
            },
            609, 5},
        {"null out-pointer skips", {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9},
            [](CRVMSG& m) {
                // A null out-pointer still moves past the value. 1+2+2+4+8 = 17 bytes are skipped,
                // so GetBYTE reads the 9 at offset 17.
                m.GetBYTE(nullptr);
                m.GetShort(nullptr);
                m.GetWORD(nullptr);
                m.GetInt(nullptr);
                m.GetInt64(nullptr);
                return (long long)m.GetBYTE();
            },
            9, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(c.data);
        EXPECT_EQ(c.expected, c.get(r.msg()));
        EXPECT_EQ(c.indexAfter, r.msg().ReadIndex());
        EXPECT_EQ(0, r.msg().Error());
    }
}

TEST(RVMSGRead, Rectangles)
{
    // The frame holds three rectangles: a RECT as 10,20,5,1, a CRVRect as -3,-4,7,0, and a short
    // rect whose last field 0x8000 sign-extends to -32768.
    Received r(Cat({Int32(10), Int32(20), Int32(5), Int32(1), Int32(-3), Int32(-4), Int32(7), Int32(0),
        Bytes {0xFF, 0xFF, 2, 0, 0x2C, 0x01, 0x00, 0x80}}));
    RECT rc {};
    // GetRECT(RECT*) turns width and height back into inclusive edges: 10+5-1 = 14 and 20+1-1 =
    // 20.
    ASSERT_EQ(1, r.msg().GetRECT(&rc));
    EXPECT_EQ(10, rc.left);
    EXPECT_EQ(20, rc.top);
    EXPECT_EQ(14, rc.right);
    EXPECT_EQ(20, rc.bottom);
    ExpectRect(r.msg().GetRECT(), -3, -4, 7, 0);
    ExpectRect(r.msg().GetShortRECT(), -1, 2, 300, -32768);
    EXPECT_EQ(0, r.msg().Error());

    // Edges that would overflow an int wrap instead of being undefined.
    Received huge(Cat({Int32(0x7FFFFFFF), Int32(0x80000000), Int32(0x7FFFFFFF), Int32(0x80000000)}));
    // Right is 0x7FFFFFFF + 0x7FFFFFFF - 1 and bottom is 0x80000000 + 0x80000000 - 1, both taken
    // modulo 2^32, which gives -3 and -1.
    ASSERT_EQ(1, huge.msg().GetRECT(&rc));
    EXPECT_EQ(-3, rc.right);
    EXPECT_EQ(-1, rc.bottom);
    CRVMSG out(1);
    out.PutRECT(RECT {(int)0x80000000, 0, 0x7FFFFFFF, 0});
    EXPECT_EQ(0, out.Data()[8] | out.Data()[9] | out.Data()[10] | out.Data()[11]);  // width 2^32 wraps to 0
}

TEST(RVMSGRead, EveryWrittenValueReadsBack)
{
    // Writes one value of each kind and reads them back in the same order. Nothing in the data
    // marks which kind a value is, so the read sequence must mirror the write sequence exactly.
    CRVMSG m(11, 12, 0, 0);
    m.PutBYTE(200);
    m.PutChar(-5);
    m.PutShort(-300);
    m.PutWORD(60000);
    m.PutInt(-123456);
    m.PutString(CRVString("narrow"));
    m.PutString(CRVString(L"w\u00E9de\u20AC"));
    m.PutColor(0x123456);
    m.PutColorBYTE(0xABCDEF);
    m.PutRECT(CRVRect(1, -2, 3, 4));
    m.PutRECT(RECT {5, 6, 7, 8});
    m.PutShortRECT(CRVRect(-9, 10, 11, 12));
    const unsigned char block[] = {1, 2, 3, 4, 5};
    m.PutData(block, 5);

    // Only the data is copied, and Received puts a fresh header with its default ids in front of
    // it.
    Received r(DataOf(m));
    CRVMSG& in = r.msg();
    EXPECT_EQ(200, in.GetBYTE());
    char c = 0;
    EXPECT_EQ(1, in.GetChar(&c));
    EXPECT_EQ(-5, c);
    EXPECT_EQ(-300, in.GetShort());
    EXPECT_EQ(60000, in.GetWORD());
    EXPECT_EQ(-123456, in.GetInt());
    EXPECT_EQ("narrow", Narrow(in.GetString()));
    // The wide text round-trips because each of its characters is below 0x10000, which fits in the
    // 16 bits kept per character.
    CRVString w;
    EXPECT_EQ(1, in.GetString(&w));
    EXPECT_EQ(L"w\u00E9de\u20AC", Wide(w));
    unsigned int colour = 0;
    EXPECT_EQ(1, in.GetColor(&colour));
    EXPECT_EQ(0x123456u, colour);
    EXPECT_EQ(0xABCDEFu, in.GetColorBYTE());
    ExpectRect(in.GetRECT(), 1, -2, 3, 4);
    RECT rc {};
    EXPECT_EQ(1, in.GetRECT(&rc));
    EXPECT_EQ(7, rc.right);
    EXPECT_EQ(8, rc.bottom);
    ExpectRect(in.GetShortRECT(), -9, 10, 11, 12);
    unsigned char got[5] = {};
    EXPECT_EQ(1, in.GetData(got, 5));
    EXPECT_EQ(Bytes(block, block + 5), Bytes(got, got + 5));
    // No bytes left shows that the pad of the final 5-byte block was consumed too.
    EXPECT_EQ(0, in.BytesLeft());
    EXPECT_EQ(0, in.Error());
}

// Every getter on data too short for it: fails, sets the flag, moves nothing.
TEST(RVMSGRead, ShortDataFailsWithoutMoving)
{
    struct Case
    {
        const char* name;
        size_t width;
        std::function<int(CRVMSG&)> get;  // 1 when the getter reported success
    };
    // Width is the number of bytes the getter needs. The pointer forms also check that their
    // out-value keeps its sentinel when the read fails.
    const Case cases[] = {
        {"GetBYTE()", 1, [](CRVMSG& m) { return m.GetBYTE() != 0; }},
        {"GetBYTE(*)", 1,
            [](CRVMSG& m) {
                unsigned char b = 0xAA;
                int ok = m.GetBYTE(&b);
                EXPECT_EQ(0xAA, b);
                return ok;
            }},
        {"GetChar", 1,
            [](CRVMSG& m) {
                char c = 'q';
                int ok = m.GetChar(&c);
                EXPECT_EQ('q', c);
                return ok;
            }},
        {"GetShort()", 2, [](CRVMSG& m) { return m.GetShort() != 0; }},
        {"GetShort(*)", 2,
            [](CRVMSG& m) {
                short s = 77;
                int ok = m.GetShort(&s);
                EXPECT_EQ(77, s);
                return ok;
            }},
        {"GetWORD()", 2, [](CRVMSG& m) { return m.GetWORD() != 0; }},
        {"GetWORD(*)", 2,
            [](CRVMSG& m) {
                unsigned short w = 77;
                int ok = m.GetWORD(&w);
                EXPECT_EQ(77, w);
                return ok;
            }},
        {"GetInt()", 4, [](CRVMSG& m) { return m.GetInt() != 0; }},
        {"GetInt(*)", 4,
            [](CRVMSG& m) {
                int i = 77;
                int ok = m.GetInt(&i);
                EXPECT_EQ(77, i);
                return ok;
            }},
        {"GetInt64()", 8, [](CRVMSG& m) { return m.GetInt64() != 0; }},
        {"GetInt64(*)", 8,
            [](CRVMSG& m) {
                long long v = 77;
                int ok = m.GetInt64(&v);
                EXPECT_EQ(77, v);
                return ok;
            }},
        {"GetData", 6,
            [](CRVMSG& m) {
                unsigned char d[6] = {};
                return m.GetData(d, 6);
            }},
        {"GetColor", 12,
            [](CRVMSG& m) {
                // GetColor needs all three ints, 12 bytes, before it writes the colour.
                unsigned c = 77;
                int ok = m.GetColor(&c);
                EXPECT_EQ(77u, c);
                return ok;
            }},
        {"GetRECT(*)", 16,
            [](CRVMSG& m) {
                // A failed GetRECT leaves every edge as it was.
                RECT r {1, 2, 3, 4};
                int ok = m.GetRECT(&r);
                EXPECT_EQ(1, r.left);
                EXPECT_EQ(4, r.bottom);
                return ok;
            }},
        {"GetString(*) count word", 4,
            [](CRVMSG& m) {
                // With only 3 bytes available for the count word, the string keeps its old text
                // and type.
                CRVString s("keep");
                int ok = m.GetString(&s);
                EXPECT_EQ("keep", Narrow(s));
                return ok;
            }},
    };
    for (const Case& c : cases) {
        // Too short by one, and the same with the index part-way in; the data
        // is non-zero so that a success would show.
        for (size_t lead : {(size_t)0, (size_t)1, (size_t)3}) {
            SCOPED_TRACE(std::string(c.name) + " lead " + std::to_string(lead));
            // The frame holds lead + width - 1 bytes, so after advancing by lead exactly one byte
            // is missing. The 0x11 fill would make any wrongful success return a nonzero value.
            Received r(Bytes(lead + c.width - 1, 0x11));
            r.msg().AdvanceReadIndex((int)lead);
            EXPECT_EQ(0, c.get(r.msg()));
            EXPECT_EQ(lead, r.msg().ReadIndex());
            EXPECT_EQ(1, r.msg().Error());
        }
        // A record with no block fails the same way and also sets the flag.
        SCOPED_TRACE(std::string(c.name) + " empty record");
        CRVMSG empty(1);
        EXPECT_EQ(0, c.get(empty));
        EXPECT_EQ(1, empty.Error());
    }
}

TEST(RVMSGRead, PartialValuesReadMissingPartsAsZero)
{
    // Ten bytes: x and y read, but width finds only 2 bytes and fails. Width and height stay 0,
    // the flag is set, and the index stops at 8, after the two ints that did read.
    Received rect(Cat({Int32(4), Int32(5), Bytes {1, 2}}));
    ExpectRect(rect.msg().GetRECT(), 4, 5, 0, 0);
    EXPECT_EQ(1, rect.msg().Error());
    EXPECT_EQ(8u, rect.msg().ReadIndex());

    // Five bytes: the short x and y read, then width finds only one byte.
    Received shortRect(Bytes {4, 0, 5, 0, 6});
    ExpectRect(shortRect.msg().GetShortRECT(), 4, 5, 0, 0);
    EXPECT_EQ(1, shortRect.msg().Error());

    // The missing third byte reads as 0, which gives 0xFF8000.
    Received colour(Bytes {0xFF, 0x80});
    EXPECT_EQ(0xFF8000u, colour.msg().GetColorBYTE());
    EXPECT_EQ(1, colour.msg().Error());
}

TEST(RVMSGRead, IntOnTwoBytesThenStringFailsAtOnce)
{
    // GetInt on 2 bytes fails without moving the index. GetString then returns 0 straight away,
    // because the flag is set.
    Received r(Cat({Bytes {1, 2}}));
    EXPECT_EQ(0, r.msg().GetInt());
    EXPECT_EQ(1, r.msg().Error());
    EXPECT_EQ(0u, r.msg().ReadIndex());
    CRVString s;
    EXPECT_EQ(0, r.msg().GetString(&s));
}

// Which readers refuse while the flag is set, and that none of them clears it.
TEST(RVMSGRead, StickyErrorFlag)
{
    // The data is 32 bytes: a 3-character string, four ints and 8 bytes of 1. Asking GetData for
    // 40 bytes sets the flag without moving the index.
    const Bytes data = Cat({Int32(3), Bytes {'a', 'b', 'c', 0}, Int32(1), Int32(2), Int32(3), Int32(4), Bytes(8, 1)});
    struct Case
    {
        const char* name;
        std::function<int(CRVMSG&)> get;  // 1 when the reader delivered a value
        bool refuses;
    };
    // The string, colour and GetRECT(RECT*) readers refuse while the flag is set and leave the
    // index at 0. The plain readers and the value-returning rect readers still read from index 0.
    const Case cases[] = {
        {"GetString(*)",
            [](CRVMSG& m) {
                CRVString s;
                return m.GetString(&s);
            },
            true},
        {"GetString()", [](CRVMSG& m) { return !m.GetString().IsEmpty(); }, true},
        {"GetColor",
            [](CRVMSG& m) {
                unsigned c;
                return m.GetColor(&c);
            },
            true},
        {"GetColorBYTE", [](CRVMSG& m) { return m.GetColorBYTE() != 0; }, true},
        {"GetRECT(*)",
            [](CRVMSG& m) {
                RECT r;
                return m.GetRECT(&r);
            },
            true},
        {"GetBYTE", [](CRVMSG& m) { return (int)(m.GetBYTE() == 3); }, false},
        {"GetChar",
            [](CRVMSG& m) {
                char c;
                return m.GetChar(&c);
            },
            false},
        {"GetShort", [](CRVMSG& m) { return (int)(m.GetShort() == 3); }, false},
        {"GetWORD", [](CRVMSG& m) { return (int)(m.GetWORD() == 3); }, false},
        {"GetInt", [](CRVMSG& m) { return (int)(m.GetInt() == 3); }, false},
        {"GetInt64", [](CRVMSG& m) { return (int)(m.GetInt64() == 0x0063626100000003LL); }, false},
        {"GetData",
            [](CRVMSG& m) {
                unsigned char d[4];
                return m.GetData(d, 4);
            },
            false},
        {"GetRECT()", [](CRVMSG& m) { return (int)(m.GetRECT().x == 3); }, false},
        {"GetShortRECT()", [](CRVMSG& m) { return (int)(m.GetShortRECT().x == 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(data);
        EXPECT_EQ(0, r.msg().GetData(nullptr, 40));  // more than there is: sets the flag
        ASSERT_EQ(1, r.msg().Error());
        // For GetInt64, the 8 bytes from index 0 are 03 00 00 00 'a' 'b' 'c' 00, read
        // little-endian as 0x0063626100000003.
        EXPECT_EQ(c.refuses ? 0 : 1, c.get(r.msg()));
        if (c.refuses) {
            EXPECT_EQ(0u, r.msg().ReadIndex());
        }
        EXPECT_EQ(1, r.msg().Error());
    }

    // A fresh read from the start begins with a clear flag.
    Received again(data);
    // ResetRead moves the index back to 0 and clears the flag, so the string then reads normally.
    EXPECT_EQ(0, again.msg().GetData(nullptr, 40));
    again.msg().ResetRead();
    EXPECT_EQ(0, again.msg().Error());
    EXPECT_EQ("abc", Narrow(again.msg().GetString()));

    // A successful plain read does not clear the flag either.
    Received r(Bytes {1});
    // GetShort on 1 byte fails and sets the flag. GetBYTE then reads the 1, but the flag stays
    // set.
    EXPECT_EQ(0, r.msg().GetShort());
    EXPECT_EQ(1, r.msg().GetBYTE());
    EXPECT_EQ(1, r.msg().Error());
}

// ---------------------------------------------------------------------------
// Strings from the wire

TEST(RVMSGRead, StringCounts)
{
    struct Case
    {
        const char* name;
        Bytes data;
        int ok;
        CRVSTRING_TYPE type;
        std::wstring text;  // characters expected (as code points)
        unsigned int indexAfter;
    };
    // The low 31 bits of a count word are the byte count and 0x80 in its top byte marks wide, so
    // 0xFFFFFFFF is a wide string of 0x7FFFFFFF bytes. A count that does not fit still consumes
    // the count word, leaving the index at 4.
    const Case cases[] = {
        {"narrow", Cat({Int32(3), Bytes {'a', 'b', 'c', 0}}), 1, TYPE_CHAR, L"abc", 8},
        {"narrow bytes are not converted", Cat({Int32(2), Bytes {0xE9, 0xFF, 0, 0}}), 1, TYPE_CHAR, L"\u00E9\u00FF", 8},
        {"embedded zero byte kept", Cat({Int32(3), Bytes {'a', 0, 'c', 0}}), 1, TYPE_CHAR, std::wstring(L"a\0c", 3), 8},
        {"wide", Cat({Int32(6 | RV_STRING_WIDE), Bytes {'a', 0, 'b', 0, 'c', 0, 0, 0}}), 1, TYPE_WCHAR, L"abc", 12},
        {"surrogates stay two characters", Cat({Int32(4 | RV_STRING_WIDE), Bytes {0x3D, 0xD8, 0x00, 0xDE}}), 1,
            TYPE_WCHAR, L"\xD83D\xDE00", 8},
        {"odd wide count drops the odd byte", Cat({Int32(3 | RV_STRING_WIDE), Bytes {'x', 0, 'y', 0}}), 1, TYPE_WCHAR,
            L"x", 8},
        {"empty narrow", Int32(0), 1, TYPE_CHAR, L"", 4},
        {"empty wide", Int32(RV_STRING_WIDE), 1, TYPE_WCHAR, L"", 4},
        {"last pad missing", Cat({Int32(3), Bytes {'a', 'b', 'c'}}), 1, TYPE_CHAR, L"abc", 8},
        {"count past the data", Cat({Int32(5), Bytes {'a', 'b', 'c', 'd'}}), 0, TYPE_CHAR, L"", 4},
        {"wide count past the data", Cat({Int32(6 | RV_STRING_WIDE), Bytes {'a', 0, 'b', 0}}), 0, TYPE_CHAR, L"", 4},
        {"largest count", Cat({Int32(0x7FFFFFFF), Bytes(8, 'a')}), 0, TYPE_CHAR, L"", 4},
        {"largest wide count", Cat({Int32(0xFFFFFFFF), Bytes(8, 'a')}), 0, TYPE_CHAR, L"", 4},
        {"count word cut off", Bytes {3, 0, 0}, 0, TYPE_CHAR, L"", 0},
    };
    // In the odd-count case, a wide count of 3 yields one character, x; the pad still rounds 3 up
    // to 4, so the index ends at 8. In the last-pad case a narrow string is accepted although its
    // pad byte is missing, and the index ends at 8, past the 7 data bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(c.data);
        // Because a narrow empty string is the starting value, a failed read shows as TYPE_CHAR
        // with no text.
        CRVString s(TYPE_CHAR);  // what a failed read leaves alone
        EXPECT_EQ(c.ok, r.msg().GetString(&s));
        EXPECT_EQ(c.ok ? 0 : 1, r.msg().Error());
        EXPECT_EQ(c.indexAfter, r.msg().ReadIndex());
        ASSERT_EQ(c.type, s.GetType());
        std::wstring got;
        // Narrow bytes are widened one at a time without conversion, so 0xE9 compares equal to
        // U+00E9.
        if (s.GetType() == TYPE_CHAR)
            for (unsigned char ch : Narrow(s))
                got += (wchar_t)ch;
        else
            got = Wide(s);
        EXPECT_EQ(c.text, got);
    }
}

TEST(RVMSGRead, StringLengthLimits)
{
    struct Case
    {
        const char* name;
        unsigned int count;
        size_t chars;  // characters expected; 0 for a skipped string
        CRVSTRING_TYPE type;
    };
    // Narrow strings over 10000 bytes, and wide strings of 5000 characters or more, are skipped:
    // the read returns 1 with an empty string of the wire's type and moves past the count word and
    // the padded bytes.
    const Case cases[] = {
        {"narrow 10000 bytes", 10000, 10000, TYPE_CHAR},
        {"narrow 10001 bytes skipped", 10001, 0, TYPE_CHAR},
        {"narrow 19999 bytes skipped", 19999, 0, TYPE_CHAR},
        {"narrow 20000 bytes skipped", 20000, 0, TYPE_CHAR},
        {"wide 4999 characters", 9998 | RV_STRING_WIDE, 4999, TYPE_WCHAR},
        // 5000 wide characters do not fit in a string (20000 bytes with the
        // terminator is the most one holds): skipped like a longer one.
        {"wide 5000 characters skipped", 10000 | RV_STRING_WIDE, 0, TYPE_WCHAR},
        {"wide 5001 characters skipped", 10002 | RV_STRING_WIDE, 0, TYPE_WCHAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t bytes = c.count & ~RV_STRING_WIDE;
        // The data is the count word, the padded bytes and a 0x42 marker. Reading the marker
        // proves the index landed just past the skipped string.
        Bytes data = Cat({Int32(c.count), Bytes(RVAlign4(bytes), 'z'), Bytes {0x42}});
        Received r(data);
        CRVString s;
        EXPECT_EQ(1, r.msg().GetString(&s));
        EXPECT_EQ(c.type, s.GetType());
        EXPECT_EQ((int)c.chars, s.GetLength());
        EXPECT_EQ(4 + RVAlign4(bytes), r.msg().ReadIndex());
        EXPECT_EQ(0x42, r.msg().GetBYTE());
        EXPECT_EQ(0, r.msg().Error());
    }
}

TEST(RVMSGRead, StringReaderTakesTheFormFromTheWire)
{
    // One CRVString is reused across reads with mixed forms and lengths, and its type follows each
    // count word.
    CRVMSG m(1);
    m.PutString(CRVString("a longer first text"));
    m.PutString(CRVString("short"));
    m.PutString(CRVString(L"wide"));
    m.PutString(CRVString("narrow again"));
    Received r(DataOf(m));
    // The target starts wide, and the first narrow read replaces its type.
    CRVString s(L"was wide");
    ASSERT_EQ(1, r.msg().GetString(&s));
    EXPECT_EQ("a longer first text", Narrow(s));
    const void* buffer = s.GetData();
    ASSERT_EQ(1, r.msg().GetString(&s));
    EXPECT_EQ("short", Narrow(s));
    EXPECT_EQ(buffer, s.GetData());  // a shorter text of the same form re-uses the buffer
    ASSERT_EQ(1, r.msg().GetString(&s));
    EXPECT_EQ(L"wide", Wide(s));
    ASSERT_EQ(1, r.msg().GetString(&s));
    EXPECT_EQ("narrow again", Narrow(s));
    // A fifth read finds no count word, fails, and leaves the last text in place.
    EXPECT_EQ(0, r.msg().GetString(&s));  // exhausted
    EXPECT_EQ("narrow again", Narrow(s));
}

// ---------------------------------------------------------------------------
// Construction, header access, copies, positions

TEST(RVMSGRecord, EmptyRecordHandsOutItsOwnHeader)
{
    // A record built with 0 has no block. Its header fields read -1, MSG() points at its own
    // header FF FF FF FF with length 0, and MSGSize is the 8 bytes of that header.
    CRVMSG m(0);
    EXPECT_EQ(-1, m.SenderID());
    EXPECT_EQ(-1, m.MessageID());
    EXPECT_EQ(0, m.Critical());
    EXPECT_EQ(0, m.OwnsBuffer());
    EXPECT_EQ(nullptr, m.Data());
    EXPECT_EQ(nullptr, m.GetReadPointer());
    EXPECT_EQ((Bytes {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), FrameOf(m));
    EXPECT_EQ(8, m.MSGSize());
    // It does not own a block, so it cannot write one.
    EXPECT_EQ(0, m.PutInt(1));
    EXPECT_EQ(0, m.DataSize());
}

TEST(RVMSGRecord, WrappedFrameIsReadInPlaceAndNeverWritten)
{
    // 0x7FFF is the largest value a short sender can hold.
    Received r(Bytes {1, 2, 3, 4}, 0x7FFF, 20201);
    CRVMSG& m = r.msg();
    EXPECT_EQ(0x7FFF, m.SenderID());
    EXPECT_EQ(20201, m.MessageID());
    EXPECT_EQ(4, m.DataSize());
    EXPECT_EQ(1, m.Critical());
    EXPECT_EQ(0, m.OwnsBuffer());
    // The capacity of a wrapped frame is the header plus the data it was given, 8 + 4.
    EXPECT_EQ(12u, m.Capacity());
    EXPECT_EQ(r.frame().data() + 8, m.Data());
    // With the index part-way in, a Put would overwrite and shrink the frame. Instead every write
    // is refused and the bytes stay as they were.
    m.AdvanceReadIndex(2);
    EXPECT_EQ(0, m.PutBYTE(9));
    EXPECT_EQ(0, m.PutString(CRVString("x")));
    EXPECT_EQ(0, m.SetDataSize(5));
    EXPECT_EQ((Bytes {1, 2, 3, 4}), DataOf(m));
    // Shrinking is allowed and writes the new length into the frame's own header, but growing past
    // the frame is refused.
    EXPECT_EQ(1, m.SetDataSize(3));
    EXPECT_EQ(3u, RVLoadHeader(r.frame().data()).uLength);
}

TEST(RVMSGRecord, IdentifiersReachTheBlockHeader)
{
    // A reserve of 16 creates a block before any Put, so MessageID already has a header to update.
    CRVMSG m(1, 2, 16, 0);
    m.PutInt(3);
    m.MessageID(20300);
    EXPECT_EQ(20300, RVLoadHeader(m.Data() - 8).sMessageID);  // written at once
    // The new sender is checked only after a Put, which writes the header again with a length of 8
    // for the two ints.
    m.SenderID(44);
    m.PutInt(4);
    RVT_HEADER h = RVLoadHeader(m.MSG());
    EXPECT_EQ(44, h.sSenderID);
    EXPECT_EQ(20300, h.sMessageID);
    EXPECT_EQ(8u, h.uLength);

    // Without a block the fields change and reach the block made later.
    CRVMSG later(1);
    later.MessageID(99);
    later.PutBYTE(1);
    EXPECT_EQ(99, RVLoadHeader(later.MSG()).sMessageID);
}

TEST(RVMSGRecord, SetDataSizeAfterWritingThroughData)
{
    // SetDataSize grows the block and sets the header length, so data written directly through
    // Data() becomes part of the frame.
    CRVMSG m(1, 5, 0, 1);
    ASSERT_EQ(1, m.SetDataSize(600));
    EXPECT_GE(m.Capacity(), 608u);
    memset(m.Data(), 0x33, 600);
    EXPECT_EQ(600u, RVLoadHeader(m.Data() - 8).uLength);
    // -1 is refused and the size stays at 600, while 0 empties the data and is accepted.
    EXPECT_EQ(0, m.SetDataSize(-1));
    EXPECT_EQ(600, m.DataSize());
    EXPECT_EQ(1, m.SetDataSize(0));
    EXPECT_EQ(0, m.DataSize());
}

TEST(RVMSGRecord, Copies)
{
    // m holds 9 bytes and was built with a last argument of 0. Its index is clamped to 0 by the
    // -100 advance and then moved to 4 by GetInt, and the copies below are taken from this state.
    CRVMSG m(7, 20114, 0, 0);
    m.PutInt(1);
    m.PutInt(2);
    m.PutBYTE(3);
    m.AdvanceReadIndex(-100);
    m.GetInt();

    struct Case
    {
        const char* name;
        std::unique_ptr<CRVMSG> copy;
        Bytes data;
    };
    // CreateCopyWithPadding(3) appends 3 zero bytes, and CreateCopyFromReadIndex keeps only the
    // bytes from index 4. Each copy starts reading at 0 and owns a block of its own.
    Case cases[] = {
        {"CreateCopy", std::unique_ptr<CRVMSG>(m.CreateCopy()), {1, 0, 0, 0, 2, 0, 0, 0, 3}},
        {"CreateCopyWithPadding", std::unique_ptr<CRVMSG>(m.CreateCopyWithPadding(3)),
            {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"CreateCopyFromReadIndex", std::unique_ptr<CRVMSG>(m.CreateCopyFromReadIndex()), {2, 0, 0, 0, 3}},
        {"CRVMSG(CRVMSG*)", std::make_unique<CRVMSG>(&m), {1, 0, 0, 0, 2, 0, 0, 0, 3}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(7, c.copy->SenderID());
        EXPECT_EQ(20114, c.copy->MessageID());
        EXPECT_EQ(c.data, DataOf(*c.copy));
        EXPECT_EQ(0u, c.copy->ReadIndex());
        EXPECT_EQ(1, c.copy->OwnsBuffer());
        EXPECT_NE(m.Data(), c.copy->Data());
        // A copy is a full record: it can be extended.
        EXPECT_EQ(1, c.copy->PutBYTE(0xEE));
    }
    // CreateCopy gives Critical 1 although the source holds 0.
    EXPECT_EQ(1, cases[0].copy->Critical());
    EXPECT_EQ(0, cases[3].copy->Critical());  // the constructor copies the flag

    // The rest of a fully read message is empty, with the same identifiers.
    m.AdvanceReadIndex(1000);
    EXPECT_EQ(9u, m.ReadIndex());
    std::unique_ptr<CRVMSG> rest(m.CreateCopyFromReadIndex());
    EXPECT_EQ(0, rest->DataSize());
    EXPECT_EQ(20114, rest->MessageID());

    // A copy of a wrapped frame outlives the frame.
    std::unique_ptr<CRVMSG> kept;
    {
        // The copy owns its block, so it still reads 5 6 7 after the frame's vector has been
        // freed.
        Received r(Bytes {5, 6, 7});
        kept.reset(r.msg().CreateCopy());
    }
    EXPECT_EQ((Bytes {5, 6, 7}), DataOf(*kept));
}

TEST(RVMSGRecord, IsSameMSG)
{
    // Builds an owning record from a sender, an id and raw bytes, with no padding.
    auto make = [](short sender, short id, Bytes data) {
        auto m = std::make_unique<CRVMSG>(sender, id, 0u, 1);
        m->PutDataNoAlign(data.data(), (int)data.size());
        return m;
    };
    auto base = make(1, 10, {1, 2, 3});
    struct Case
    {
        const char* name;
        std::unique_ptr<CRVMSG> other;
        int same;
    };
    // The sender is left out of the comparison, while the id, the length and each byte count.
    Case cases[] = {
        {"other sender", make(2, 10, {1, 2, 3}), 1},
        {"other id", make(1, 11, {1, 2, 3}), 0},
        {"shorter", make(1, 10, {1, 2}), 0},
        {"one byte differs", make(1, 10, {1, 2, 4}), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.same, base->IsSameMSG(c.other.get()));
        EXPECT_EQ(c.same, c.other->IsSameMSG(base.get()));
    }
    // A null other compares unequal, and two records without data compare equal.
    EXPECT_EQ(0, base->IsSameMSG(nullptr));
    CRVMSG a(1), b(1);
    EXPECT_EQ(1, a.IsSameMSG(&b));
}

TEST(RVMSGRecord, ResetForReuse)
{
    CRVMSG m(3, 4, 0, 1);
    m.PutString(CRVString("old"));
    m.GetInt();  // sets the error flag (the index is at the end)
    ASSERT_EQ(1, m.Error());
    // Reset takes a new id, a reserve and a flag. The sender survives, the data size and index go
    // to 0, the error flag clears, and the block holds at least 2000 + 8 bytes. Unlike the
    // constructor's reserve, these bytes are not counted as data.
    m.Reset(20201, 2000, 0);
    EXPECT_EQ(20201, m.MessageID());
    EXPECT_EQ(3, m.SenderID());
    EXPECT_EQ(0, m.Critical());
    EXPECT_EQ(0, m.DataSize());
    EXPECT_EQ(0u, m.ReadIndex());
    EXPECT_EQ(0, m.Error());
    EXPECT_GE(m.Capacity(), 2008u);
    m.PutInt(1);
    EXPECT_EQ((Bytes {1, 0, 0, 0}), DataOf(m));
}

TEST(RVMSGRecord, LoadHeaderMakesAnOwningCopy)
{
    // LoadHeader copies the header and data of another frame into a block that m owns.
    Received r(Bytes {9, 8, 7, 6, 5}, 12, 34);
    CRVMSG m(0);
    ASSERT_EQ(1, m.LoadHeader(r.msg().MSG()));
    // Clearing the first data byte of the source proves that m holds a copy.
    r.frame()[8] = 0;
    EXPECT_EQ((Bytes {9, 8, 7, 6, 5}), DataOf(m));
    EXPECT_EQ(12, m.SenderID());
    EXPECT_EQ(34, m.MessageID());
    EXPECT_EQ(1, m.OwnsBuffer());
    EXPECT_EQ(1, m.PutBYTE(4));  // index 0: overwrites and truncates
    EXPECT_EQ((Bytes {4}), DataOf(m));

    // Loading a record's own frame into itself, also when it has to grow.
    CRVMSG self(1, 2, 0, 1);
    self.PutInt(0x01020304);
    // Loading must work when source and target share memory, and again when a 3000-byte frame
    // forces the block to grow.
    ASSERT_EQ(1, self.LoadHeader(self.MSG()));
    EXPECT_EQ((Bytes {4, 3, 2, 1}), DataOf(self));
    Bytes big(3000, 0x77);
    Received large(big);
    ASSERT_EQ(1, self.LoadHeader(large.msg().MSG()));
    EXPECT_EQ(big, DataOf(self));

    // A wrapping record becomes owning and no longer touches the frame.
    Received other(Bytes {1, 2, 3});
    // The record had wrapped its own frame. After loading it allocates a block, and that frame's
    // bytes 1 2 3 stay intact.
    ASSERT_EQ(1, other.msg().LoadHeader(r.msg().MSG()));
    EXPECT_EQ(1, other.msg().OwnsBuffer());
    EXPECT_NE(other.frame().data() + 8, other.msg().Data());
    EXPECT_EQ((Bytes {1, 2, 3}), Bytes(other.frame().begin() + 8, other.frame().end()));
}

TEST(RVMSGRecord, PositionsStayInsideTheData)
{
    Received r(Bytes {1, 2, 3, 4, 5, 6});
    CRVMSG& m = r.msg();
    struct Step
    {
        int advance;
        unsigned int index;
    };
    // Advances clamp into 0..6: 4, then 3, then 6 from +100, then 0 from -100. The two extremes of
    // int land on the two ends without wrapping.
    for (const Step& s :
        {Step {4, 4}, Step {-1, 3}, Step {100, 6}, Step {-100, 0}, Step {0x7FFFFFFF, 6}, Step {(int)0x80000000, 0}}) {
        SCOPED_TRACE(s.advance);
        m.AdvanceReadIndex(s.advance);
        EXPECT_EQ(s.index, m.ReadIndex());
        EXPECT_EQ(m.Data() + s.index, m.GetReadPointer());
        EXPECT_EQ(6 - (int)s.index, m.BytesLeft());
    }

    // A string whose last pad is missing leaves the index past the data; the
    // read pointer stays at the end and nothing more can be read.
    Received cut(Cat({Int32(1), Bytes {'a'}}));
    // A null target skips a 1-byte string and its 3-byte pad, so the index reaches 8 even though
    // only 5 bytes exist.
    EXPECT_EQ(1, cut.msg().GetString(nullptr));
    EXPECT_EQ(8u, cut.msg().ReadIndex());
    EXPECT_EQ(0, cut.msg().BytesLeft());
    EXPECT_EQ(cut.msg().Data() + 5, cut.msg().GetReadPointer());
    EXPECT_EQ(0, cut.msg().GetData(nullptr, 1));
    // Copying from an index past the data gives an empty record.
    std::unique_ptr<CRVMSG> rest(cut.msg().CreateCopyFromReadIndex());
    EXPECT_EQ(0, rest->DataSize());
}

}  // namespace
