// RIFF/WAVE images as the controller sends them (sound slots, the click):
// any bytes make a sound that is either not ready or holds whole frames that
// lie inside the image, and scaling its volume stays inside the samples.
#include "fuzz_check.h"
#include "rvlog.h"
#include "rvwav.h"

#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RVSetLogLevel(RV_LOG_OFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int iLength = size > 1000000 ? 1000000 : (int)size;
    CRVWAV wav(100, data, iLength);
    if (!wav.IsReady()) {
        FuzzCheck(wav.SampleBytes() == 0);
        return 0;
    }
    int iFrame = WaveFrameBytes(wav.Format());
    FuzzCheck(iFrame > 0);
    FuzzCheck(wav.SampleBytes() >= 0 && wav.SampleBytes() <= iLength - CRVWAV::SEARCH_FIRST);
    FuzzCheck(wav.SampleBytes() % iFrame == 0);
    FuzzCheck(wav.SampleBytes() == 0 || memmem(data, (size_t)iLength, wav.Samples(), (size_t)wav.SampleBytes()));
    wav.Volume(size % 300);
    wav.Volume(100);
    FuzzCheck(wav.PlayedSamples() == wav.Samples());
    return 0;
}
