// The demo's click and chime are sounds the viewer plays: ready, in their
// format, short, and quiet at the volumes the demo plays them with.
#include <gtest/gtest.h>

#include "demo_sounds.h"
#include "pcm.h"
#include "rvwav.h"

TEST(DemoSounds, ShortQuietSoundsTheViewerAccepts)
{
    const struct
    {
        const char* name;
        std::vector<unsigned char> image;
        int iVolume;
        double fMaxSeconds;
    } cases[] = {
        {"click", DemoClickImage(), DEMO_CLICK_VOLUME, 0.05},
        {"chime", DemoChimeImage(), DEMO_CHIME_VOLUME, 0.6},
    };
    for (const auto& c : cases) {
        CRVWAV wav(c.iVolume, c.image.data(), (int)c.image.size());
        ASSERT_TRUE(wav.IsReady()) << c.name;
        EXPECT_EQ(wav.Format().nSamplesPerSec, 22050u) << c.name;
        const double fSeconds = wav.SampleBytes() / 2.0 / 22050.0;
        EXPECT_GT(fSeconds, 0.01) << c.name;
        EXPECT_LT(fSeconds, c.fMaxSeconds) << c.name;
        RVT_AUDIO_LEVEL full = PCMLevel(wav.Samples(), wav.SampleBytes(), 16);
        RVT_AUDIO_LEVEL played = PCMLevel(wav.PlayedSamples(), wav.SampleBytes(), 16);
        EXPECT_GT(full.fPeak, 0.2) << c.name << ": audible when played at full volume";
        EXPECT_LT(played.fPeak, 0.2) << c.name << ": quiet at the demo's volume";
    }
}
