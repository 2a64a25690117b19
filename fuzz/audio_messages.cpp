// Arbitrary sequences of the audio messages through the main window's
// dispatcher, with an audio device whose queues play everything they hold
// after each message and capture a buffer while recording. Whatever the
// messages say, no more than the ring's buffers are ever queued, every
// queued buffer plays, and the slots' sounds hold whole frames.
//
// Input: a sequence of messages, each
//   byte    identifier: an entry of the audio catalogue (modulo its size)
//   WORD    data length n (cut to what is left of the input)
//   n bytes data
#include "caplayer.h"
#include "fake_audio_device.h"
#include "fuzz_check.h"
#include "fuzz_frame.h"
#include "fuzz_tempdir.h"
#include "mainwnd.h"
#include "msgids.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvwav.h"

#include <stdint.h>
#include <stdlib.h>

#include <string>

namespace {

const short g_Catalogue[] = {
    MSG_AUDIO_DATA,
    MSG_AUDIO_AUTO_CLOSE,
    MSG_AUDIO_OPEN,
    MSG_AUDIO_CLOSE,
    MSG_SOUND_OPEN,
    MSG_AUDIO_PCM,
    MSG_AUDIO_ULAW,
    MSG_CLICK_SOUND,
    MSG_STREAM_OPEN,
    MSG_STREAM_STOP,
    MSG_STREAM_VOLUME,
    MSG_RECORD_START,
    MSG_RECORD_STOP,
    MSG_SOUND_SLOT,
    MSG_SOUND_PLAY,
    MSG_SOUND_SLOT_CACHED,
    MSG_SOUND_SLOT_STORE,
    MSG_SETTINGS,
};
const size_t g_nCatalogue = sizeof g_Catalogue / sizeof g_Catalogue[0];

CFakeAudioDevice g_Device;
CResourceManager* g_pCache = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RVSetLogLevel(RV_LOG_OFF);
    CSurf::g_bRenderGL = 0;
    CAudioDevice::Install(&g_Device);
    g_pCache = new CResourceManager(FuzzPrivateDir("sounds").c_str());
    CMainWnd::g_pResourceManager = g_pCache;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMainWnd* pWnd = new CMainWnd(nullptr, 1, 800, 480, 480, 800, 1);
    FuzzReader in(data, size);
    while (in.Left() > 0) {
        short sID = g_Catalogue[in.Byte() % g_nCatalogue];
        unsigned char* pFrame = NextExactFrame(in, 0, sID);
        CRVMSG msg(reinterpret_cast<RVT_HEADER*>(pFrame));
        pWnd->ProcessMessage(&msg);
        free(pFrame);
        FuzzCheck(g_pPlayer->NBlocksInOutput() <= CClientAudioPlayer::BUFFERS);
        if (CFakeOutputQueue* pOut = g_Device.Output()) {
            pOut->PlayAll();
            FuzzCheck(pOut->Queued() == 0 || !pOut->Started());
        }
        if (CFakeInputQueue* pIn = g_Device.Input())
            pIn->Capture(std::vector<unsigned char>((size_t)pIn->BufferBytes(), 0x55));
        g_pPlayer->OnIdle();
        for (CRVWAV* pSound : pWnd->m_pSounds)
            if (pSound && pSound->IsReady())
                FuzzCheck(pSound->SampleBytes() % WaveFrameBytes(pSound->Format()) == 0);
    }
    delete pWnd;
    return 0;
}
