// VP8 from another viewer's camera: CVPXBuffer puts frames back together
// from fragments in any order, and a video surface on its fixed port shows
// frames encoded with libvpx, turned as their flags say, and reports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "recording_context.h"
#include "renderobject.h"
#include "rtsp_data.h"
#include "surf_rtsp.h"
#include "surf_rtsp_vpxbuffer.h"
#include "vp8_send.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes Encoded(int n)
{
    Bytes b((size_t)n);
    for (int i = 0; i < n; i++)
        b[(size_t)i] = (unsigned char)(i * 13 + i / 256);
    return b;
}

struct FRAGMENT
{
    int frame, offset, length, flags;
};

// Feeds the fragments; the lengths of the frames that came out, with their
// bytes checked against Encoded.
std::vector<int> Feed(CVPXBuffer* pBuffer, const std::vector<FRAGMENT>& fragments, const Bytes& bytes)
{
    std::vector<int> out;
    for (const FRAGMENT& f : fragments) {
        // The initialiser fills VPX_HEADER in the order frame, length, offset, flags, the same
        // field order HeaderIsLittleEndian reads back.
        const VPX_HEADER h = {(uint16_t)f.frame, (uint16_t)f.length, (uint32_t)f.offset, (uint32_t)f.flags};
        const unsigned char* pFrame = nullptr;
        // A positive return is the length of a completed frame, with pFrame pointing at it; zero
        // or less means nothing came out for this fragment.
        const int n = pBuffer->ProcessFrameData(h, bytes.data() + f.offset, f.length, &pFrame);
        if (n > 0) {
            // Every case builds its frame from Encoded starting at offset 0, so a finished frame
            // must match the first n bytes.
            EXPECT_EQ(0, memcmp(pFrame, bytes.data(), (size_t)n)) << "frame " << f.frame;
            out.push_back(n);
        }
    }
    return out;
}

// In these cases flag 1 marks the fragment that ends a frame. A frame comes out only once every
// byte up to that end has arrived. "repeats count once" still lacks bytes 1288 to 2575, so a
// duplicate cannot fill the gap. A fragment at offset 199000 or of length 0 yields nothing.
TEST(VpxBuffer, FramesComeOutWholeWhateverTheOrder)
{
    const Bytes bytes = Encoded(3000);
    const struct
    {
        const char* name;
        std::vector<FRAGMENT> fragments;
        std::vector<int> frames;
    } cases[] = {
        {"in order", {{1, 0, 1288, 0}, {1, 1288, 1288, 0}, {1, 2576, 424, 1}}, {3000}},
        {"last first", {{1, 2576, 424, 1}, {1, 0, 1288, 0}, {1, 1288, 1288, 0}}, {3000}},
        {"one missing", {{1, 0, 1288, 0}, {1, 2576, 424, 1}}, {}},
        {"repeats count once", {{1, 0, 1288, 0}, {1, 0, 1288, 0}, {1, 2576, 424, 1}}, {}},
        {"overlapping", {{1, 0, 1288, 0}, {1, 1000, 1288, 0}, {1, 2000, 1000, 1}}, {3000}},
        {"given out once", {{1, 0, 3000, 1}, {1, 0, 3000, 1}}, {3000}},
        {"two frames interleaved", {{1, 0, 1288, 0}, {2, 0, 1288, 0}, {1, 1288, 1712, 1}, {2, 1288, 1712, 1}},
            {3000, 3000}},
        {"a new frame number drops the broken one",
            {{1, 0, 1288, 0}, {2, 0, 1288, 0}, {3, 0, 3000, 1}, {1, 1288, 1712, 1}}, {3000}},
        {"past the buffer", {{1, 199000, 1288, 1}}, {}},
        {"empty fragment", {{1, 0, 0, 1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVPXBuffer buffer;
        EXPECT_EQ(c.frames, Feed(&buffer, c.fragments, bytes));
    }
}

TEST(VpxBuffer, HeaderIsLittleEndian)
{
    // The bytes are read little-endian: 34 12 gives 0x1234, 08 05 gives 0x0508 = 1288, 00 0A 00 00
    // gives 0x0A00 = 2560, and 05 00 00 00 gives 5.
    const unsigned char p[12] = {0x34, 0x12, 0x08, 0x05, 0x00, 0x0A, 0x00, 0x00, 0x05, 0, 0, 0};
    const VPX_HEADER h = CVPXBuffer::ReadHeader(p);
    EXPECT_EQ(0x1234, h.wFrame);
    EXPECT_EQ(1288, h.wLength);
    EXPECT_EQ(2560u, h.uOffset);
    EXPECT_EQ(5u, h.uFlags);
}

// The camera's bars, as the sender paints them.
const BAR_YUV kBars[7] = {
    {235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34}, {106, 202, 222}, {81, 90, 240}, {41, 240, 110}};

class SurfRtspVp8 : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test its own port: ctest runs them side by side.
        const char c = testing::UnitTest::GetInstance()->current_test_info()->name()[0];
        // The first letter of the test name picks the offset, giving ports 9409 for "F", 9408 for
        // "D" and 9407 for any other name.
        kOffset = c == 'F' ? -91 : (c == 'D' ? -92 : -93);
        m_root.SetContext(&m_context);
        m_pVideo = new CSurfRTSP(&m_root, 9, CRVRect(0, 0, 352, 288), CRVRect(0, 0, 352, 288));
        // The low byte of the negative offset, for example -91 as 0xA5, is placed in bits 24 to 31
        // beside the fixed-port flag.
        m_pVideo->Attribs(CSurfRTSP::SA_VIDEO_FIXED_PORT | (kOffset & 0xFF) << 24);
        m_root.AddChildTail(m_pVideo);
        CRTSPProfile p;
        p.m_iKind = RTSP_KIND_VP8;
        p.m_iTransport = RTP_TRANSPORT_RELAYED;
        // The message holds an int 0, the PROFILE tag byte and then the profile. ResetRead rewinds
        // the message so SetSurfaceProps reads it from the start.
        CRVMSG props(0, 20117, 0, 1);
        props.PutInt(0);
        props.PutBYTE(CSurfRTSP::PROFILE);
        p.WriteTo(&props);
        props.ResetRead();
        m_pVideo->SetSurfaceProps(&props, 0);
    }
    void TearDown() override { m_root.DeleteAllSubSurf(); }
    void GiveSource(const CVP8Sender& sender)
    {
        // The source path is the sender's 32 bytes, put after an int 2. The message must be
        // rewound before the surface reads it.
        CRVMSG stun(0, 20300, 0, 1);
        stun.PutInt(2);
        unsigned char path[32];
        sender.SourcePath(path);
        stun.PutData(path, 32);
        stun.ResetRead();
        m_pVideo->ProcessSTUN_MSG(&stun);
    }
    int kOffset = -91;  // port 9500 + kOffset
    CRecordingContext m_context;
    CSurf m_root {nullptr, 1, CRVRect(0, 0, 640, 480), CRVRect(0, 0, 640, 480)};
    CSurfRTSP* m_pVideo = nullptr;
};

TEST_F(SurfRtspVp8, FixedPortShowsFramesTurnedAsFlagged)
{
    // A busy port makes every later step meaningless, so the test stops here.
    ASSERT_GE(m_pVideo->RelaySocket(), 0) << "port " << 9500 + kOffset << " is busy";
    CVP8Sender sender(352, 288);
    ASSERT_TRUE(sender.Ok());
    sender.PaintBars(kBars);
    GiveSource(sender);
    ASSERT_TRUE(m_pVideo->StreamRunning());
    const struct
    {
        const char* name;
        unsigned int flags;
        int w, h;  // reported size
    } cases[] = {{"upright", 0, 352, 288}, {"90 degrees", 0x2, 288, 352}, {"180 degrees", 0x4, 352, 288}};
    size_t from = 0;
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> size;
        // The test sends frames until the size record shows up, at most 50 times 40 ms. The `from`
        // cursor carries over between cases, so each case waits only for records logged after the
        // previous one.
        for (int i = 0; i < 50 && size.empty(); i++) {
            ASSERT_GT(sender.SendFrame(9500 + kOffset, c.flags), 0);
            size = m_context.WaitFor(20221, 40, &from);
        }
        // Flag 0x2 swaps the reported width and height. Flag 0x4 and no flag keep 352 x 288.
        EXPECT_EQ((std::vector<int> {20221, 1, 9, c.w, c.h}), size);
        if (first) {
            // A separate cursor starting at 0 searches the whole log, because the 20217 record
            // with value 1 may come before the size record.
            size_t at = 0;
            EXPECT_EQ((std::vector<int> {20217, 1, 9, 1}), m_context.WaitFor(20217, 100, &at));
            first = false;
        }
        CRenderObject* pObject = m_pVideo->GetRenderObject();
        ASSERT_NE(nullptr, pObject);
        // The render object's source width stays 352 whatever the rotation flag says.
        EXPECT_EQ(352, pObject->SourceSize().cx);
    }
    // The overlay's figures: nothing draws here, so each picture that came
    // after another was dropped unseen. Every picture was decoded and timed:
    // a 352x288 picture takes the decoder more than nothing and far less
    // than a second even on a loaded machine.
    const RVT_VIDEO_FIGURES f = m_pVideo->Figures();
    EXPECT_GE(f.uDecoded, 3u);
    EXPECT_GT(f.uDecoded, f.uDropped);
    EXPECT_GT(f.uDecodeUs, 0u);
    // std::max guards the division against zero decoded pictures.
    EXPECT_LT(f.uDecodeUs / std::max(f.uDecoded, 1u), 1000000u);
    EXPECT_EQ(9, f.iSurfaceID);
    EXPECT_EQ(RTSP_KIND_VP8, f.iKind);
    EXPECT_EQ(352, f.iWidth);
    EXPECT_EQ(288, f.iHeight);
    EXPECT_GT(f.uBytes, 0u);
    EXPECT_EQ(0u, f.uDrawn);
    EXPECT_GE(f.uDropped, 2u);
    // A pinch centre goes to the render object with the surface's scale.
    m_pVideo->OnTouchScale(1500, 0, 250, 750, 0, ORIENT_0);
    CRenderObject* pObject = m_pVideo->GetRenderObject();
    ASSERT_NE(nullptr, pObject);
    EXPECT_EQ(250, pObject->ViewCoord(0));
    EXPECT_EQ(750, pObject->ViewCoord(1));
    EXPECT_EQ(m_pVideo->TouchScale(), pObject->ViewCoord(2));
    // Silence for 2 s: video lost.
    size_t at = 0;
    // A zero-length wait comes first, so that the 4000 ms wait below looks for the value-0 record
    // that follows the value-1 one.
    m_context.WaitFor(20217, 0, &at);
    EXPECT_EQ((std::vector<int> {20217, 1, 9, 0}), m_context.WaitFor(20217, 4000, &at));
}

TEST_F(SurfRtspVp8, DatagramsFromAnotherSenderAreDropped)
{
    ASSERT_GE(m_pVideo->RelaySocket(), 0);
    CVP8Sender sender(352, 288), stranger(176, 144);
    ASSERT_TRUE(sender.Ok() && stranger.Ok());
    sender.PaintBars(kBars);
    stranger.PaintBars(kBars);
    GiveSource(sender);
    size_t from = 0;
    for (int i = 0; i < 20; i++) {
        // The stranger sends to the same port, but the source given was the other sender's. Its 20
        // frames must not produce a 20217 record.
        ASSERT_GT(stranger.SendFrame(9500 + kOffset), 0);
        Sleep(10);
    }
    EXPECT_TRUE(m_context.WaitFor(20217, 200, &from).empty()) << "a stranger's picture was taken";
    std::vector<int> size;
    for (int i = 0; i < 50 && size.empty(); i++) {
        // The result of SendFrame is not checked here. A failed send only means the loop goes
        // round again.
        sender.SendFrame(9500 + kOffset);
        size = m_context.WaitFor(20221, 40, &from);
    }
    EXPECT_EQ((std::vector<int> {20221, 1, 9, 352, 288}), size);
}

TEST_F(SurfRtspVp8, NothingStartsBeforeTheSourceAddress)
{
    ASSERT_GE(m_pVideo->RelaySocket(), 0);
    // Visibility is evaluated without GiveSource ever being called, so the stream must stay
    // stopped.
    m_root.EvaluateVisibility();
    EXPECT_FALSE(m_pVideo->StreamRunning());
}

}  // namespace
