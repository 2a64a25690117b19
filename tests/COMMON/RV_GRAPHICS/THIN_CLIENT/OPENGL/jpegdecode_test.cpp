// CJPEGDecoder against djpeg on every sample JPEG (baseline, progressive,
// every subsampling, grey, RGB), and the input it must refuse: short, cut,
// damaged, CMYK, too large.
#include "jpegdecode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "djpeg_read.h"
#include "file_text.h"

namespace {

const std::string kImages = std::string(ZV_TESTDATA_DIR) + "/images/";

std::unique_ptr<CRGBBuf> Decode(const std::string& sBytes)
{
    // The returned buffer is owned by the unique_ptr; a refused input gives null, which the
    // EXPECT_FALSE checks below rely on.
    return std::unique_ptr<CRGBBuf>(
        CJPEGDecoder::DecodeOnce(reinterpret_cast<const unsigned char*>(sBytes.data()), (int)sBytes.size()));
}

// Position of the first byte after marker FF xx, or npos.
size_t AfterMarker(const std::string& s, unsigned char byMarker)
{
    // Only the first FF xx pair counts; the result points at the segment's two-byte length field.
    const size_t at = s.find(std::string("\xFF") + (char)byMarker);
    return at == std::string::npos ? at : at + 2;
}

const char* const kSamples[] = {
    "video-001.jpeg",
    "video-001.221212.jpeg",
    "video-001.progressive.jpeg",
    "video-001.progressive.truncated.jpeg",  // fewer scans, but whole
    "video-001.q50.410.jpeg",
    "video-001.q50.410.progressive.jpeg",
    "video-001.q50.411.jpeg",
    "video-001.q50.411.progressive.jpeg",
    "video-001.q50.420.jpeg",
    "video-001.q50.420.progressive.jpeg",
    "video-001.q50.422.jpeg",
    "video-001.q50.422.progressive.jpeg",
    "video-001.q50.440.jpeg",
    "video-001.q50.440.progressive.jpeg",
    "video-001.q50.444.jpeg",
    "video-001.q50.444.progressive.jpeg",
    "video-001.rgb.jpeg",
    "video-001.separate.dc.progression.jpeg",
    "video-001.separate.dc.progression.progressive.jpeg",
    "video-005.gray.jpeg",
    "video-005.gray.q50.2x2.jpeg",
    "video-005.gray.q50.2x2.progressive.jpeg",
    "video-005.gray.q50.jpeg",
    "video-005.gray.q50.progressive.jpeg",
};

TEST(JPEGDecoder, EverySampleMatchesDjpeg)
{
    CJPEGDecoder decoder;  // one decoder for all: its state must not leak between pictures
    for (const char* pszName : kSamples) {
        SCOPED_TRACE(pszName);
        const std::string sBytes = ReadFileText(kImages + pszName);
        // Every sample is at least MIN_BYTES long, so a refusal here could never come from size
        // alone.
        ASSERT_GE(sBytes.size(), (size_t)CJPEGDecoder::MIN_BYTES);
        DJPEG_IMAGE ref;
        // djpeg decodes the same file into tightly packed reference rows of iWidth * iChannels
        // bytes.
        ASSERT_TRUE(DjpegDecode(kImages + pszName, &ref)) << "djpeg (libjpeg-turbo-progs) refused the sample";
        std::unique_ptr<CRGBBuf> pBuf(
            decoder.Decode(reinterpret_cast<const unsigned char*>(sBytes.data()), (int)sBytes.size()));
        ASSERT_TRUE(pBuf);
        ASSERT_EQ(ref.iWidth, pBuf->Width());
        ASSERT_EQ(ref.iHeight, pBuf->Height());
        ASSERT_EQ(ref.iChannels, pBuf->BytesPerPixel());
        // Stride is counted in pixels, and each row also starts on a 4-pixel boundary, as the RGB
        // buffer tests require.
        EXPECT_EQ(0, pBuf->Stride() % 4);
        int iWorst = 0;
        for (int y = 0; y < ref.iHeight; y++) {
            const unsigned char* pOurs = pBuf->Pixel(0, y);
            const unsigned char* pRef = &ref.pixels[(size_t)y * ref.iWidth * ref.iChannels];
            for (int i = 0; i < ref.iWidth * ref.iChannels; i++)
                iWorst = std::max(iWorst, std::abs(pOurs[i] - pRef[i]));
            // The padding columns go up with the texture: black, not heap.
            for (int i = ref.iWidth * ref.iChannels; i < pBuf->RowBytes(); i++)
                ASSERT_EQ(0, pOurs[i]) << "row " << y;
        }
        // iWorst is the largest difference over any byte, so 0 demands an exact match with djpeg.
        EXPECT_EQ(0, iWorst);
    }
}

TEST(JPEGDecoder, RefusesWhatIsNoWholePicture)
{
    const std::string sGood = ReadFileText(kImages + "video-001.jpeg");
    const std::string sProgressive = ReadFileText(kImages + "video-001.progressive.jpeg");
    ASSERT_TRUE(Decode(sGood));
    ASSERT_TRUE(Decode(sProgressive));
    std::string sWide = sGood;  // SOF0 width (after length and precision) set to 8193
    // After the marker the SOF0 segment holds length (2 bytes), precision (1), height (2) and
    // width (2), so the width is at sof + 5 and sof + 6, big-endian: 0x20 0x01 is 8193.
    const size_t sof = AfterMarker(sWide, 0xC0);
    ASSERT_NE(std::string::npos, sof);
    sWide[sof + 5] = (char)0x20;
    sWide[sof + 6] = (char)0x01;
    std::string sNoWidth = sWide;
    sNoWidth[sof + 5] = sNoWidth[sof + 6] = 0;
    std::string sBadHuffman = sGood;  // a DHT table class that does not exist
    const size_t dht = AfterMarker(sBadHuffman, 0xC4);
    ASSERT_NE(std::string::npos, dht);
    // dht + 2 is the first byte after the segment length, the one that holds the table class and
    // ID.
    sBadHuffman[dht + 2] = (char)0x55;
    // AfterMarker - 2 is the FF of the SOS marker, so everything up to the scan is kept and an
    // end-of-image marker FF D9 follows at once.
    std::string sNoImage = sGood.substr(0, AfterMarker(sGood, 0xDA) - 2) + "\xFF\xD9";

    const struct
    {
        const char* pszCase;
        std::string sBytes;
    } cases[] = {
        {"1023 bytes of a picture", sGood.substr(0, 1023)},
        {"cut in the middle of the scan", sGood.substr(0, sGood.size() / 2)},
        {"cut two bytes before the end", sGood.substr(0, sGood.size() - 2)},
        {"progressive cut after half", sProgressive.substr(0, sProgressive.size() / 2)},
        {"CMYK", ReadFileText(kImages + "video-001.cmyk.jpeg")},
        {"wider than the largest texture", sWide},
        {"no width", sNoWidth},
        {"bad Huffman table", sBadHuffman},
        {"headers and no scan", sNoImage},
        {"not a JPEG", std::string(4096, 'x')},
        {"PNG bytes", ReadFileText(kImages + "video-001.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // An empty string would mean a missing sample file rather than a refusal, so each case
        // must actually hold bytes.
        ASSERT_GT(c.sBytes.size(), 0u);
        EXPECT_FALSE(Decode(c.sBytes));
    }
    // A null pointer is refused even with a non-zero length.
    EXPECT_FALSE(CJPEGDecoder::DecodeOnce(nullptr, 5000));
}

// A refused picture leaves the decoder fit for the next one.
TEST(JPEGDecoder, DecodesAgainAfterAFailure)
{
    const std::string sGood = ReadFileText(kImages + "video-001.jpeg");
    CJPEGDecoder decoder;
    const auto* p = reinterpret_cast<const unsigned char*>(sGood.data());
    for (int i = 0; i < 3; i++) {
        // Half the file fails, and the whole file then decodes; repeating this three times shows
        // that a failure leaves no state behind.
        EXPECT_FALSE(std::unique_ptr<CRGBBuf>(decoder.Decode(p, (int)sGood.size() / 2)));
        std::unique_ptr<CRGBBuf> pBuf(decoder.Decode(p, (int)sGood.size()));
        ASSERT_TRUE(pBuf);
        EXPECT_EQ(150, pBuf->Width());
    }
}

}  // namespace
