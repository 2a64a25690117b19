// RTP/JPEG reassembly: frames come out whole, with their headers rebuilt,
// when the next frame starts; broken frames and hostile packets are dropped.
#include <gtest/gtest.h>

#include <vector>

#include "rtp.h"
#include "rtp_build.h"
#include "surf_rtsp_jpegframe.h"

namespace {

// One RTP/JPEG fragment. The defaults are type 1 and Q 60, with width and height given in units of
// 8 pixels, so 40 x 30 is 320 x 240.
struct FRAG
{
    int offset;
    BYTES data;
    int type = 1, q = 60, w8 = 40, h8 = 30;
    BYTES extra;  // restart or table header, after the JPEG header
};

BYTES JpegPayload(const FRAG& f)
{
    // This is the 8-byte main JPEG header: a zero byte, the fragment offset as 24 bits big-endian,
    // then type, Q, width/8 and height/8. For example, offset 5000 gives 0x00 0x13 0x88.
    BYTES p = {0, (unsigned char)(f.offset >> 16), (unsigned char)(f.offset >> 8), (unsigned char)f.offset,
        (unsigned char)f.type, (unsigned char)f.q, (unsigned char)f.w8, (unsigned char)f.h8};
    p.insert(p.end(), f.extra.begin(), f.extra.end());
    p.insert(p.end(), f.data.begin(), f.data.end());
    return p;
}

BYTES Scan(int n, int seed)
{
    // The seed sets the byte pattern, so frames built from different seeds compare unequal. Values
    // wrap modulo 256.
    BYTES b((size_t)n);
    for (int i = 0; i < n; i++)
        b[(size_t)i] = (unsigned char)(seed + i * 7);
    return b;
}

// Pushes a frame's fragments of n bytes each from sequence number *pSeq; the
// number of frames the pushes completed.
int PushFrame(CRTPJPEGAssembler* a, int* pSeq, const BYTES& scan, int n, FRAG head = FRAG(), int iSkip = -1)
{
    int completed = 0;
    // The scan is cut into n-byte fragments, and the last may be shorter. For example, 1500 bytes
    // at 600 gives offsets 0, 600 and 1200, of 600, 600 and 300 bytes.
    for (int off = 0, i = 0; off < (int)scan.size(); off += n, i++) {
        FRAG f = head;
        f.offset = off;
        f.data.assign(scan.begin() + off, scan.begin() + std::min<size_t>(scan.size(), (size_t)(off + n)));
        // Only the first fragment carries the extra header as given. Later fragments repeat it
        // only for types 64 and above, which carry a restart header in every packet.
        if (off != 0)
            f.extra = head.type >= 64 ? head.extra : BYTES();
        // The sequence number advances even for a skipped fragment, so the assembler sees a gap.
        const int seq = (*pSeq)++;
        if (i == iSkip)
            continue;
        // Payload type 26 is the static RTP type for JPEG.
        const BYTES packet = RtpPacket(seq, JpegPayload(f), 26);
        completed += a->PushPacket(packet.data(), (int)packet.size());
    }
    return completed;
}

BYTES Expected(const BYTES& scan, int type, int q, int w8, int h8, int interval = 0)
{
    // The output should be rebuilt headers for these tables, dimensions and restart interval,
    // followed by the scan. The buffer is sized to JPEG_HEADERS_MAX, then shrunk to the length
    // actually written.
    unsigned char luma[64], chroma[64];
    MakeTables(q, luma, chroma);
    BYTES out(JPEG_HEADERS_MAX);
    out.resize((size_t)MakeJPEGHeaders(out.data(), type, w8, h8, luma, chroma, (unsigned short)interval));
    out.insert(out.end(), scan.begin(), scan.end());
    return out;
}

BYTES Frame(const CRTPJPEGAssembler& a) { return BYTES(a.Frame(), a.Frame() + a.FrameLength()); }

TEST(RtpJpegAssembler, WholeFramesComeOutWhenTheNextStarts)
{
    CRTPJPEGAssembler a;
    int seq = 65530;  // across the wrap
    const BYTES first = Scan(5000, 1), second = Scan(3000, 2);
    EXPECT_EQ(0, PushFrame(&a, &seq, first, 1000));
    // The second frame's first fragment closes the first frame, which is the one returned. The
    // second frame stays open.
    EXPECT_EQ(1, PushFrame(&a, &seq, second, 1000));
    EXPECT_EQ(Expected(first, 1, 60, 40, 30), Frame(a));
    EXPECT_EQ(0, a.Dropped());
}

TEST(RtpJpegAssembler, BrokenFramesAreDroppedAndTheNextCompleteOneComesOut)
{
    const struct
    {
        const char* name;
        int skip;       // fragment of the middle frame never sent
        int completed;  // frames its pushes completed: the start of a frame
                        // lost takes the frame before with it, as the break
                        // is seen while that one is still open
    } cases[] = {{"third of five missing", 2, 1}, {"last of five missing", 4, 1}, {"first of five missing", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRTPJPEGAssembler a;
        int seq = 100;
        const BYTES good = Scan(5000, 3);
        // A first frame is pushed so the broken one arrives while a frame is already open.
        PushFrame(&a, &seq, Scan(2000, 9), 1000);
        EXPECT_EQ(c.completed, PushFrame(&a, &seq, Scan(5000, 4), 1000, FRAG(), c.skip));
        EXPECT_EQ(0, PushFrame(&a, &seq, good, 1000)) << "the broken frame came out";
        // A small frame's first fragment closes the good frame and completes it.
        EXPECT_EQ(1, PushFrame(&a, &seq, Scan(100, 5), 100));
        EXPECT_EQ(Expected(good, 1, 60, 40, 30), Frame(a));
    }
}

TEST(RtpJpegAssembler, FrameHeadersFollowTheFirstFragment)
{
    // This is the quantisation table header: two zero bytes (precision 0) and length 128
    // big-endian. It is followed by 128 bytes, the first 64 for luma and the next 64 for chroma.
    BYTES tables(132, 0);
    tables[2] = 0;
    tables[3] = 128;
    for (int i = 0; i < 128; i++)
        tables[4 + (size_t)i] = (unsigned char)(i + 1);
    const struct
    {
        const char* name;
        FRAG head;
        BYTES header;  // the expected headers
    } cases[] = {
        {"type 0, Q 20", {0, {}, 0, 20, 80, 60, {}}, {}},
        {"type 65, interval 7", {0, {}, 65, 50, 80, 60, {0, 7, 0xFF, 0xFF}}, {}},
        {"width 0 is 2040", {0, {}, 1, 50, 0, 60, {}}, {}},
        {"tables in the packet", {0, {}, 1, 255, 80, 60, tables}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRTPJPEGAssembler a;
        int seq = 1;
        const BYTES scan = Scan(1500, 6);
        PushFrame(&a, &seq, scan, 600, c.head);
        // A 10-byte second frame closes the first. Exactly one completion is required before the
        // frame is compared.
        ASSERT_EQ(1, PushFrame(&a, &seq, Scan(10, 1), 10, c.head));
        BYTES want;
        // With Q 128 or above the tables come from the packet; otherwise they are computed from Q.
        // Width byte 0 stands for 255, that is 2040 pixels, and type 65 takes the restart interval
        // 7 from its extra header.
        if (c.head.q >= 128) {
            want.resize(JPEG_HEADERS_MAX);
            want.resize((size_t)MakeJPEGHeaders(want.data(), c.head.type, 80, 60, &tables[4], &tables[68], 0));
            want.insert(want.end(), scan.begin(), scan.end());
        } else {
            want = Expected(
                scan, c.head.type, c.head.q, c.head.w8 ? c.head.w8 : 255, c.head.h8, c.head.type >= 64 ? 7 : 0);
        }
        EXPECT_EQ(want, Frame(a));
    }
}

TEST(RtpJpegAssembler, HostilePacketsAreDropped)
{
    // The length here is 64 instead of 128. wideTables sets precision 1, meaning 16-bit tables,
    // and liar claims more table bytes than the packet holds.
    BYTES shortTables = {0, 0, 0, 64};
    shortTables.resize(68, 9);
    BYTES wideTables = {0, 1, 0, 128};
    wideTables.resize(132, 9);
    BYTES liar = {0, 0, 0x40, 0};  // claims 16384 bytes
    const struct
    {
        const char* name;
        FRAG head;
        int pt;
    } cases[] = {
        {"tables of the wrong length", {0, {}, 1, 200, 40, 30, shortTables}, 26},
        {"16-bit tables", {0, {}, 1, 200, 40, 30, wideTables}, 26},
        {"a table length past the packet", {0, {}, 1, 200, 40, 30, liar}, 26},
        {"unknown type", {0, {}, 3, 50, 40, 30, {}}, 26},
        {"restart type without its header", {0, {}, 65, 50, 40, 30, {}}, 26},
        {"another payload type", {0, {}, 1, 50, 40, 30, {}}, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRTPJPEGAssembler a;
        int completed = 0;
        // Each packet would start a new frame and close the one before. Zero completions over four
        // packets therefore means every packet was dropped.
        for (int seq = 0; seq < 4; seq++) {
            FRAG f = c.head;
            f.offset = 0;
            // A type 65 case with no restart header also sends no scan, so its payload ends right
            // after the main header.
            if (!(c.head.type == 65 && c.head.extra.empty()))
                f.data = Scan(600, seq);
            const BYTES packet = RtpPacket(seq, JpegPayload(f), c.pt);
            completed += a.PushPacket(packet.data(), (int)packet.size());
        }
        EXPECT_EQ(0, completed);
        EXPECT_GT(a.Dropped(), 0);
    }
    // A fragment that would pass the frame buffer breaks its frame.
    CRTPJPEGAssembler a;
    int seq = 0;
    FRAG far;
    // A 600-byte fragment at this offset would run 500 bytes past the frame buffer.
    far.offset = CRTPJPEGAssembler::FRAME_BYTES - 100;
    far.data = Scan(600, 1);
    PushFrame(&a, &seq, Scan(600, 2), 600);
    const BYTES past = RtpPacket(seq++, JpegPayload(far), 26);
    EXPECT_EQ(0, a.PushPacket(past.data(), (int)past.size()));
    // The frame broken by that fragment is discarded, so the next frame's start completes nothing.
    EXPECT_EQ(0, PushFrame(&a, &seq, Scan(600, 3), 600));
    // Too short for its headers.
    const BYTES stub = {0x80, 26, 0, 9, 0, 0};
    EXPECT_EQ(0, a.PushPacket(stub.data(), (int)stub.size()));
}

}  // namespace
