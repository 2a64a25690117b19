// CSurfImageLocal on an offscreen context with GIF and JPEG pictures: drawn
// (transparency included), render modes, damaged and short data keeping the
// previous picture, chunked JPEG pictures however the chunks come, the cache
// in both directions, and frames from a media source.
#include <algorithm>
#include <string>
#include <vector>

#include "gif_build.h"
#include "image_local_fixture.h"
#include "jpeg_encode.h"
#include "msgids.h"
#include "renderobject.h"

namespace {

// Colours are 24-bit with red in the high byte.
const unsigned int kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
// A 16-byte cache key: Update(bytes, kKey) sends it with a picture, and the tests read the cache
// with it.
const unsigned char kKey[16] = {0xB0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xBF};

std::vector<unsigned char> Vec(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// 4 x 2: the left half red, the right half index 2 (green), transparent when
// bTransparent2.
std::vector<unsigned char> HalfRedGIF(bool bTransparent2)
{
    using namespace gifbuild;
    const std::string sCodes = Codes(2, {4, 1, 1, 2, 2, 1, 1, 2, 2, 5});
    // Palette index 0 is black and 1, 2, 3 are red, green and blue; ControlBlock(1, 2) is present
    // only when index 2 is to be transparent, and ';' is the GIF trailer that ends the stream.
    return Vec(Screen(4, 2, {0, kRed, kGreen, kBlue}) + (bTransparent2 ? ControlBlock(1, 2) : "") +
        Image(0, 0, 4, 2, 2, sCodes) + ";");
}

// A 20140 record from its offset on: offset, chunk length, total, chunk.
std::unique_ptr<CRVMSG> Chunk(const std::vector<unsigned char>& jpeg, int iOffset, int iLength, int iTotal)
{
    // The slice is copied from jpeg at iOffset, so iOffset + iLength must lie within jpeg;
    // ResetRead lets the surface read the fields from the start.
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, MSG_UPDATE_IMAGE_SUB, 0, 1));
    msg->PutInt(iOffset);
    msg->PutInt(iLength);
    msg->PutInt(iTotal);
    msg->PutData(jpeg.data() + iOffset, iLength);
    msg->ResetRead();
    return msg;
}

TEST_F(SurfImageLocalGL, GIFAndJPEGPicturesAreDrawn)
{
    CSurfImageLocal* surf = AddLocal(1, CRVRect(20, 10, 40, 30));
    surf->UpdateImageData(IMAGE_GIF, Update(HalfRedGIF(true)).get());
    EXPECT_EQ(surf->Encoding(), IMAGE_GIF);
    Frame();
    EXPECT_TRUE(Near(25, 25, kRed));
    // x 55 lies in the right half of the 40-pixel surface, where the GIF uses index 2.
    EXPECT_TRUE(Near(55, 25, kBack));  // the transparent index
    surf->UpdateImageData(IMAGE_GIF, Update(HalfRedGIF(false)).get());
    Frame();
    EXPECT_TRUE(Near(55, 25, kGreen));

    const struct
    {
        int iEncoding;
        unsigned int uColour;
        int iRenderMode;
    } jpegs[] = {{IMAGE_JPEG, kBlue, 0}, {IMAGE_JPEG_MODE_2, kGreen, 2}, {IMAGE_JPEG, kRed, 0}};
    for (const auto& c : jpegs) {
        SCOPED_TRACE(c.iEncoding);
        surf->UpdateImageData(c.iEncoding, Update(SolidJPEG(16, 16, c.uColour)).get());
        EXPECT_EQ(surf->Encoding(), c.iEncoding);
        EXPECT_EQ(surf->RenderMode(), c.iRenderMode);
        Frame();
        // A tolerance of 12 allows for JPEG compression.
        EXPECT_TRUE(Near(40, 25, c.uColour, 12));
        EXPECT_TRUE(Near(25, 12, c.uColour, 12));
    }
}

TEST_F(SurfImageLocalGL, DamagedOrShortPicturesKeepThePreviousOne)
{
    CSurfImageLocal* surf = AddLocal(1, CRVRect(20, 10, 40, 30));
    surf->UpdateImageData(IMAGE_JPEG, Update(SolidJPEG(8, 8, kBlue)).get());
    // The last argument of SolidJPEG is the encoded length, as the check on 3000 below shows.
    const std::vector<unsigned char> jpeg = SolidJPEG(8, 8, kRed, 2000);
    const std::vector<unsigned char> gif = HalfRedGIF(false);
    std::vector<unsigned char> gifBadCode = gif;
    gifBadCode[gifBadCode.size() - 5] = 0xFF;  // inside the LZW data
    const struct
    {
        const char* pszCase;
        int iEncoding;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"JPEG of 1000 bytes", IMAGE_JPEG, SolidJPEG(8, 8, kRed, 1000)},
        {"JPEG cut short", IMAGE_JPEG, std::vector<unsigned char>(jpeg.begin(), jpeg.end() - 300)},
        {"JPEG mode 2 cut short", IMAGE_JPEG_MODE_2, std::vector<unsigned char>(jpeg.begin(), jpeg.end() - 300)},
        {"GIF bytes as JPEG", IMAGE_JPEG, std::vector<unsigned char>(2000, 'G')},
        {"GIF with a code past the table", IMAGE_GIF, gifBadCode},
        {"GIF cut in its header", IMAGE_GIF, std::vector<unsigned char>(gif.begin(), gif.begin() + 12)},
        {"JPEG bytes as GIF", IMAGE_GIF, jpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_GT(c.bytes.size(), 10u);
        // Every row must be logged as refused while the blue JPEG and the IMAGE_JPEG encoding
        // stay.
        const std::string log = Logged(surf, c.iEncoding, Update(c.bytes).get());
        EXPECT_NE(log.find("refused"), std::string::npos) << log;
        Frame();
        EXPECT_TRUE(Near(40, 25, kBlue, 12));
        EXPECT_EQ(surf->Encoding(), IMAGE_JPEG);
    }
}

TEST_F(SurfImageLocalGL, ChunkedJPEGIsShownWhenTheLastChunkArrives)
{
    CSurfImageLocal* surf = AddLocal(1, CRVRect(20, 10, 40, 30));
    surf->UpdateImageData(IMAGE_JPEG_MODE_2, Update(SolidJPEG(8, 8, kBlue)).get());
    const std::vector<unsigned char> red = SolidJPEG(16, 16, kRed, 3000);
    const std::vector<unsigned char> green = SolidJPEG(16, 16, kGreen, 3001);
    const int n = (int)red.size();
    ASSERT_EQ(3000, n);

    // Three chunks at 0, 1000 and 2000: shown after the third, not before.
    surf->UpdateImageDataSub(Chunk(red, 0, 1000, n).get());
    surf->UpdateImageDataSub(Chunk(red, 1000, 1000, n).get());
    Frame();
    EXPECT_TRUE(Near(40, 25, kBlue, 12));
    surf->UpdateImageDataSub(Chunk(red, 2000, 1000, n).get());
    // Chunks replace the mode 2 picture set above with render mode 0.
    EXPECT_EQ(surf->RenderMode(), 0);
    Frame();
    EXPECT_TRUE(Near(40, 25, kRed, 12));

    // Overlapping chunks: the bytes are what counts.
    surf->UpdateImageDataSub(Chunk(green, 0, 1600, 3001).get());
    surf->UpdateImageDataSub(Chunk(green, 1500, 1501, 3001).get());
    Frame();
    EXPECT_TRUE(Near(40, 25, kGreen, 12));

    // The chunk that reaches the total decides, even when it comes first: the
    // picture is then incomplete and refused, and the buffer let go.
    testing::internal::CaptureStderr();
    // This chunk reaches the total while bytes 0 to 2000 are missing, so the picture is refused;
    // the 0 to 2000 chunk after it starts a new buffer that does not reach the total, and green
    // stays.
    surf->UpdateImageDataSub(Chunk(red, 2000, 1000, n).get());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    surf->UpdateImageDataSub(Chunk(red, 0, 2000, n).get());
    Frame();
    EXPECT_TRUE(Near(40, 25, kGreen, 12));

    // A chunk past the total is ignored; the picture is not finished by it.
    surf->UpdateImageDataSub(Chunk(red, 0, 2000, n).get());
    testing::internal::CaptureStderr();
    // 2000 + 1000 = 3000 passes the new total of 2500, so the chunk is logged and dropped.
    surf->UpdateImageDataSub(Chunk(red, 2000, 1000, 2500).get());  // a new total, and beyond it
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("beyond the total"), std::string::npos) << log;
    Frame();
    EXPECT_TRUE(Near(40, 25, kGreen, 12));
    // The total changed: the first 2000 bytes were dropped with the old buffer,
    // so the end alone does not make a picture.
    testing::internal::CaptureStderr();
    surf->UpdateImageDataSub(Chunk(red, 2000, 1000, n).get());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos);
    Frame();
    EXPECT_TRUE(Near(40, 25, kGreen, 12));
}

TEST_F(SurfImageLocalGL, ChunkRecordsThatDoNotHoldTogetherChangeNothing)
{
    CSurfImageLocal* surf = AddLocal(1, CRVRect(20, 10, 40, 30));
    surf->UpdateImageData(IMAGE_GIF, Update(HalfRedGIF(false)).get());
    const std::vector<unsigned char> jpeg = SolidJPEG(8, 8, kBlue, 1500);
    const struct
    {
        const char* pszCase;
        int iOffset, iLength, iTotal, iSent;
    } cases[] = {
        {"chunk longer than sent", 0, 1500, 1500, 1000},
        {"negative length", 0, -5, 1500, 10},
        {"negative offset", -1, 1500, 1500, 1500},
        {"total 0", 0, 0, 0, 0},
        {"negative total", 0, 10, -1500, 10},
        {"total above the limit", 0, 1500, CSurfImageLocal::MAX_CHUNKED_BYTES + 1, 1500},
        {"offset and length overflowing", 0x7FFFFFF0, 1500, 1500, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CRVMSG msg(0, MSG_UPDATE_IMAGE_SUB, 0, 1);
        msg.PutInt(c.iOffset);
        msg.PutInt(c.iLength);
        msg.PutInt(c.iTotal);
        msg.PutDataNoAlign(jpeg.data(), c.iSent);
        msg.ResetRead();
        testing::internal::CaptureStderr();
        surf->UpdateImageDataSub(&msg);
        // The only expectation is that something reaches stderr; the GIF must still be drawn and
        // keep its encoding.
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        Frame();
        EXPECT_TRUE(Near(25, 25, kRed));
        EXPECT_EQ(surf->Encoding(), IMAGE_GIF);
    }
}

TEST_F(SurfImageLocalGL, GIFAndJPEGKeptInAndTakenFromTheCache)
{
    CSurfImageLocal* surf = AddLocal(1, CRVRect(20, 10, 40, 30));
    const std::vector<unsigned char> key(kKey, kKey + 16);
    const struct
    {
        int iEncoding;
        std::vector<unsigned char> bytes;
        RESOURCE_TYPE eType;
        unsigned int uColour;
    } cases[] = {
        {IMAGE_GIF, HalfRedGIF(false), RESOURCE_TYPE_GIF, kRed},
        {IMAGE_JPEG, SolidJPEG(8, 8, kBlue), RESOURCE_TYPE_JPEG, kBlue},
        {IMAGE_JPEG_MODE_2, SolidJPEG(8, 8, kGreen), RESOURCE_TYPE_JPEG, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iEncoding);
        // Both JPEG encodings are stored as RESOURCE_TYPE_JPEG, and the bytes are stored
        // unchanged. Every row uses the same key, so the read returns the bytes of the latest row.
        surf->UpdateImageData(c.iEncoding | IMAGE_TO_CACHE, Update(c.bytes, kKey).get());
        CResourceData res;
        ASSERT_TRUE(m_cache.LoadResource(kKey, &res));
        EXPECT_EQ(res.m_iType, c.eType);
        EXPECT_EQ(std::vector<unsigned char>(res.m_pData, res.m_pData + res.m_iLength), c.bytes);

        surf->UpdateImageData(IMAGE_DROP, Update({}).get());
        // The picture is dropped first, so only the cache can bring the colour back.
        surf->UpdateImageData(c.iEncoding | IMAGE_FROM_CACHE, Update(key).get());
        Frame();
        EXPECT_TRUE(Near(25, 25, c.uColour, 12));
    }
}

// Records what the surface sends.
class CSentContext : public CSurfContext
{
public:
    int SendMSG(CRVMSG* pMsg) override
    {
        // ResetRead lets the first two ints be read from the start of the message, whatever the
        // read position was when it arrived.
        pMsg->ResetRead();
        int a = 0, b = 0;
        pMsg->GetInt(&a);
        pMsg->GetInt(&b);
        sent.push_back({pMsg->MessageID(), a, b});
        return 1;
    }
    // One row per message: its ID, then its first two ints.
    std::vector<std::vector<int>> sent;
};

TEST_F(SurfImageLocalGL, MediaFramesAreShownUnlessFrozenAndReportedWhenAsked)
{
    CSurf* parent = Add<CSurf>(wnd.get(), 7, CRVRect(0, 0, 96, 64));
    CSurfImageLocal* surf = Add<CSurfImageLocal>(parent, 9, CRVRect(20, 10, 40, 30));
    CSentContext context;
    surf->SetContext(&context);
    const std::vector<unsigned char> blue = SolidJPEG(24, 16, kBlue), red = SolidJPEG(32, 16, kRed);

    // ProcessData returns 1 for a frame that is shown; without SA_REPORTS_FRAMES nothing is sent.
    EXPECT_EQ(1, surf->ProcessData(blue.data(), (int)blue.size()));
    Frame();
    EXPECT_TRUE(Near(40, 25, kBlue, 12));
    EXPECT_TRUE(context.sent.empty());

    surf->Attribs(CSurfImageLocal::SA_REPORTS_FRAMES);
    EXPECT_EQ(1, surf->ProcessData(blue.data(), (int)blue.size()));
    ASSERT_EQ(1u, context.sent.size());
    // The report carries the parent's ID 7, then the surface's ID 9.
    EXPECT_EQ((std::vector<int> {MSG_IMAGE_READY, 7, 9}), context.sent[0]);

    // Frozen: neither shown nor reported.
    surf->SetAttribute(CSurfImageLocal::ATTR_FREEZE, 1, 0);
    // While frozen, ProcessData returns 0.
    EXPECT_EQ(0, surf->ProcessData(red.data(), (int)red.size()));
    Frame();
    EXPECT_TRUE(Near(40, 25, kBlue, 12));
    surf->SetAttribute(CSurfImageLocal::ATTR_FREEZE, 0, 0);
    EXPECT_EQ(1, surf->ProcessData(red.data(), (int)red.size()));
    Frame();
    EXPECT_TRUE(Near(40, 25, kRed, 12));
    // A damaged frame is neither shown nor reported.
    EXPECT_EQ(0, surf->ProcessData(blue.data(), (int)blue.size() / 2));
    Frame();
    EXPECT_TRUE(Near(40, 25, kRed, 12));
    // Two reports: the second blue frame and the red frame after the freeze was lifted.
    EXPECT_EQ(2u, context.sent.size());
    // The surface goes back to the fixture's window as its context before the local context is
    // destroyed at the end of the test.
    surf->SetContext(wnd.get());
}

}  // namespace
