// Screenshots written as the name asks: PNG or JPEG, read back by the
// reference decoders, and names of other types refused without a file.
#include "lx_screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <vector>

#include "file_text.h"
#include "scoped_temp_dir.h"

namespace {

// Only a final .png, .jpg or .jpeg in any letter case is accepted. A name that is nothing but the
// extension, a name with no dot, .jpe, or an extension followed by another gives none.
TEST(LxScreenshot, TypeFollowsTheName)
{
    struct
    {
        const char* pszName;
        LX_IMAGE_TYPE eWant;
    } const cases[] = {
        {"a.png", LX_IMAGE_PNG},
        {"dir.x/A.PNG", LX_IMAGE_PNG},
        {"b.jpg", LX_IMAGE_JPEG},
        {"c.JPEG", LX_IMAGE_JPEG},
        {"d.jpe", LX_IMAGE_NONE},
        {".png", LX_IMAGE_NONE},
        {"png", LX_IMAGE_NONE},
        {"e.png.txt", LX_IMAGE_NONE},
        {"", LX_IMAGE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eWant, LxImageTypeForName(c.pszName)) << c.pszName;
}

// Four quadrants of flat colour: JPEG keeps each within its rounding away
// from the edges between them.
TEST(LxScreenshot, JpegDecodesToThePicture)
{
    ScopedTempDir dir;
    const int w = 64, h = 48;
    const unsigned char quad[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {240, 240, 240}};
    std::vector<unsigned char> rgba((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Index = bottom half * 2 + right half: 0 top-left red, 1 top-right green, 2
            // bottom-left blue, 3 bottom-right light grey.
            const unsigned char* c = quad[(y >= h / 2) * 2 + (x >= w / 2)];
            unsigned char* p = &rgba[((size_t)y * w + x) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    const std::string path = dir / "shot.jpg";
    std::string why;
    ASSERT_EQ(1, LxWriteScreenshot(path, rgba.data(), w, h, &why)) << why;

    const std::string jpeg = ReadFileText(path);
    ASSERT_GT(jpeg.size(), 2u);
    // FF D8 is JPEG's start-of-image marker, so the name's type was honoured and not PNG's.
    EXPECT_EQ('\xFF', jpeg[0]);
    EXPECT_EQ('\xD8', jpeg[1]);
    tjhandle t = tjInitDecompress();
    int dw = 0, dh = 0, sub = 0, cs = 0;
    ASSERT_EQ(0, tjDecompressHeader3(t, (const unsigned char*)jpeg.data(), jpeg.size(), &dw, &dh, &sub, &cs));
    ASSERT_EQ(w, dw);
    ASSERT_EQ(h, dh);
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    // Pitch 0 asks TurboJPEG for packed rows of w*3 bytes.
    ASSERT_EQ(0, tjDecompress2(t, (const unsigned char*)jpeg.data(), jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, 0));
    tjDestroy(t);
    for (int q = 0; q < 4; q++) {
        // Samples the centre of each quadrant, away from the edges where blocks mix colours. For
        // example q=3 gives x=32+16=48 and y=24+12=36.
        const int x = (q % 2) * w / 2 + w / 4, y = (q / 2) * h / 2 + h / 4;
        for (int ch = 0; ch < 3; ch++)
            EXPECT_NEAR(quad[q][ch], rgb[((size_t)y * w + x) * 3 + ch], 6) << "quadrant " << q << " channel " << ch;
    }
}

TEST(LxScreenshot, FailuresLeaveNoFile)
{
    ScopedTempDir dir;
    const unsigned char px[4] = {1, 2, 3, 255};
    std::string why;
    // .bmp is refused with a reason naming the accepted types, and no file is made.
    EXPECT_EQ(0, LxWriteScreenshot(dir / "shot.bmp", px, 1, 1, &why));
    EXPECT_NE(std::string::npos, why.find("not a .png, .jpg or .jpeg")) << why;
    struct stat st;
    EXPECT_NE(0, stat((dir / "shot.bmp").c_str(), &st));
    for (const char* pszName : {"no/such/dir/shot.jpg", "no/such/dir/shot.png"}) {
        why.clear();
        EXPECT_EQ(0, LxWriteScreenshot(dir / pszName, px, 1, 1, &why)) << pszName;
        // For both encoders the reason includes the system's text for a missing directory.
        EXPECT_NE(std::string::npos, why.find("No such file")) << why;
    }
    // A zero width is refused for JPEG too, with no file written.
    EXPECT_EQ(0, LxWriteScreenshot(dir / "empty.jpg", px, 0, 1, &why));
    EXPECT_NE(0, stat((dir / "empty.jpg").c_str(), &st));
}

}  // namespace
