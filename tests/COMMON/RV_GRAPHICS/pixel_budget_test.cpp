// Canvases and textures share one pixel budget: what would pass it is not
// made, what is freed makes room again, and a flood of refusals is logged
// once.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dibdc.h"
#include "gl_texmem.h"
#include "rvalloc.h"
#include "rvlog.h"

namespace {

const int64_t kKiB = 1024;

// A budget of 1 MiB above what is in use when the test starts.
class PixelBudget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_llBudgetBefore = RVPixelBudget();
        m_eLevel = RVGetLogLevel();
        RVSetLogLevel(RV_LOG_WARN);
        m_llBase = RVPixelBytesInUse();
        RVSetPixelBudget(m_llBase + 1024 * kKiB);
    }
    void TearDown() override
    {
        GLTexMemForget();
        RVSetPixelBudget(m_llBudgetBefore);
        RVSetLogLevel(m_eLevel);
    }
    int64_t Used() const { return RVPixelBytesInUse() - m_llBase; }

    int64_t m_llBudgetBefore = 0;
    int64_t m_llBase = 0;
    RV_LOG_LEVEL m_eLevel = RV_LOG_WARN;
};

TEST_F(PixelBudget, CanvasesPastTheBudgetHaveNoPixelsUntilOthersAreFreed)
{
    // 256 x 256 x 4 bytes: four fit in 1 MiB, a fifth does not.
    std::vector<std::unique_ptr<CRVDibDC>> canvases;
    for (int i = 0; i < 4; ++i) {
        canvases.emplace_back(new CRVDibDC(256, 256));
        ASSERT_TRUE(canvases.back()->IsValid()) << i;
    }
    EXPECT_EQ(1024 * kKiB, Used());
    testing::internal::CaptureStderr();
    CRVDibDC refused(256, 256);
    CRVDibDC refusedToo(256, 256);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(0, refused.DX());
    refused.Fill(1);  // a canvas without pixels takes drawing calls harmlessly
    EXPECT_FALSE(refusedToo.IsValid());
    EXPECT_EQ(1024 * kKiB, Used());
    // One line for the two refusals.
    const size_t at = log.find("pixel memory budget");
    EXPECT_NE(std::string::npos, at) << log;
    EXPECT_EQ(std::string::npos, log.find("pixel memory budget", at + 1)) << log;

    canvases.pop_back();
    EXPECT_EQ(768 * kKiB, Used());
    CRVDibDC fits(256, 256);
    EXPECT_TRUE(fits.IsValid());
    canvases.clear();
    EXPECT_EQ(256 * kKiB, Used());
}

TEST_F(PixelBudget, TexturesCountByNameAndReturnTheirBytes)
{
    EXPECT_EQ(64 * 64 * 4, GLTexBytes(GL_RGBA, 64, 64));
    EXPECT_EQ(64 * 64 * 4, GLTexBytes(GL_RGB, 64, 64));
    EXPECT_EQ(64 * 64, GLTexBytes(GL_ALPHA, 64, 64));
    EXPECT_EQ(0, GLTexBytes(GL_RGBA, 0, 64));

    EXPECT_EQ(1, GLTexMemAssign(7, 600 * kKiB));
    EXPECT_EQ(0, GLTexMemAssign(8, 600 * kKiB));
    EXPECT_EQ(600 * kKiB, Used());
    // A refused reallocation keeps what the texture held.
    EXPECT_EQ(0, GLTexMemAssign(7, 2048 * kKiB));
    EXPECT_EQ(600 * kKiB, GLTexMemBytes());
    // Shrinking one makes room for the other.
    EXPECT_EQ(1, GLTexMemAssign(7, 100 * kKiB));
    EXPECT_EQ(1, GLTexMemAssign(8, 600 * kKiB));
    EXPECT_EQ(700 * kKiB, Used());
    // Canvases and textures draw on the same room.
    CRVDibDC tooBig(256, 512);
    EXPECT_FALSE(tooBig.IsValid());

    const unsigned int deleted[] = {7, 99};  // 99 was never counted
    GLTexMemDeleted(deleted, 2);
    EXPECT_EQ(600 * kKiB, Used());
    EXPECT_EQ(600 * kKiB, GLTexMemBytes());
    // A lost context takes every texture with it.
    GLTexMemForget();
    EXPECT_EQ(0, Used());
    EXPECT_EQ(0, GLTexMemBytes());
    CRVDibDC fits(256, 512);
    EXPECT_TRUE(fits.IsValid());
}

TEST_F(PixelBudget, RefusalIsLoggedAgainOnlyAfterTheUseFellWellBelow)
{
    auto LinesFor = [](const std::function<void()>& fn) {
        testing::internal::CaptureStderr();
        fn();
        const std::string log = testing::internal::GetCapturedStderr();
        int n = 0;
        for (size_t at = log.find("pixel memory budget"); at != std::string::npos;
             at = log.find("pixel memory budget", at + 1))
            ++n;
        return n;
    };
    ASSERT_EQ(1, RVReservePixelBytes(900 * kKiB));
    EXPECT_EQ(1, LinesFor([] {
        for (int i = 0; i < 100; ++i)
            RVReservePixelBytes(200 * kKiB);
    }));
    // Still nearly full: no new line.
    RVReleasePixelBytes(100 * kKiB);
    EXPECT_EQ(0, LinesFor([] { RVReservePixelBytes(300 * kKiB); }));
    // Once well below, the next refusal is news again.
    RVReleasePixelBytes(700 * kKiB);
    EXPECT_EQ(1, LinesFor([] { RVReservePixelBytes(2048 * kKiB); }));
    RVReleasePixelBytes(100 * kKiB);
    EXPECT_EQ(0, Used());
}

}  // namespace
