// The audio messages through ProcessMessage, over a fake audio device whose
// buffers play when the test says so; what reaches the controller is read at
// the far end of a real loopback session.
#include "dispatch_fixture.h"

#include "caplayer.h"
#include "fake_audio_device.h"
#include "resource_mgr.h"
#include "sim_audio.h"

#include <string.h>

namespace {

// Drives the audio messages through the fixture's Process and checks three things: what the fake
// output queue played, how often the fake device opened an output, and which frames reach the
// loopback peer. The helpers build the payloads. OpenSound and OpenStream send the first 20 bytes
// of a simulated wave format, then ints. Ints sends bare ints, and WithBytes sends ints, a length
// and raw bytes. Played bytes are read back as native 16-bit samples by AsSamples, which drops an
// odd trailing byte. Peak16 takes the largest absolute sample, so a volume shows up as a scaled
// peak: a 20000 tone at 50 percent is expected near 10000.
std::vector<int16_t> AsSamples(const std::vector<unsigned char>& v)
{
    std::vector<int16_t> s(v.size() / 2);
    if (!s.empty())
        memcpy(s.data(), v.data(), s.size() * 2);
    return s;
}

// Reads the i-th 4-byte int of the frame payload in native byte order. It returns 0 when the
// payload is too short, so a short reply fails the comparison instead of being read past its end.
int FrameInt(const RAW_FRAME& f, size_t i)
{
    int v = 0;
    if (f.data.size() >= 4 * i + 4)
        memcpy(&v, f.data.data() + 4 * i, 4);
    return v;
}

int Peak16(const std::vector<unsigned char>& v)
{
    int peak = 0;
    for (int16_t s : AsSamples(v))
        peak = std::max(peak, std::abs((int)s));
    return peak;
}

}  // namespace

// The fake device is a base before the fixture, so it outlives the main
// window and the player whose outputs still hold it.
struct FakeAudioFirst
{
    CFakeAudioScope m_Audio;
};

class DispatchAudio : protected FakeAudioFirst, public DispatchFixture
{
protected:
    void SetUp() override { ConnectPeer(); }
    // The device's current output queue; tests assert it is non-null before calling PlayAll or
    // reading its format.
    CFakeOutputQueue* Out() { return m_Audio.m_Device.Output(); }

    void Send(CRVMSG& m) { Process(m); }
    // Only 20 bytes of the simulated format go on the wire, followed by the total.
    void OpenSound(int iChannels, int iRate, int iBits, int iTotal = 0)
    {
        std::vector<unsigned char> f = SimWaveFormat(iChannels, iRate, iBits);
        CRVMSG m(0, MSG_SOUND_OPEN, 24, 1);
        m.PutDataNoAlign(f.data(), 20);
        m.PutInt(iTotal);
        Send(m);
    }
    // Same layout as OpenSound plus a trailing zero int, sent as the stream open message instead
    // of the sound open.
    void OpenStream(int iChannels, int iRate, int iBits, int iTotal = 0)
    {
        std::vector<unsigned char> f = SimWaveFormat(iChannels, iRate, iBits);
        CRVMSG m(0, MSG_AUDIO_OPEN, 28, 1);
        m.PutDataNoAlign(f.data(), 20);
        m.PutInt(iTotal);
        m.PutInt(0);
        Send(m);
    }
    void Ints(short sID, std::initializer_list<int> v)
    {
        CRVMSG m(0, sID, 0, 1);
        for (int i : v)
            m.PutInt(i);
        Send(m);
    }
    // A message of ints, then a length and the bytes.
    void WithBytes(short sID, std::initializer_list<int> v, const std::vector<unsigned char>& bytes, int iClaimed = -1)
    {
        // iClaimed lets the length field differ from the bytes actually appended, for messages
        // whose count runs past their payload.
        CRVMSG m(0, sID, 0, 1);
        for (int i : v)
            m.PutInt(i);
        m.PutInt(iClaimed >= 0 ? iClaimed : (int)bytes.size());
        m.PutDataNoAlign(bytes.data(), (int)bytes.size());
        Send(m);
    }
    std::vector<unsigned char> ToneImage(int iAmplitude)
    {
        // 800 frames at 8000 Hz is a tenth of a second of mono 16-bit tone, wrapped as a wave
        // image.
        SIM_TONE t;
        t.iRate = 8000;
        t.iFrames = 800;
        t.iAmplitude = iAmplitude;
        return SimWaveImage(1, 8000, 16, SimTonePCM(t));
    }
};

TEST_F(DispatchAudio, StreamedDataPlaysInEighthSecondPiecesOf640ByteBuffers)
{
    // 2 s of 8-bit mono at 11025 Hz: 16 pieces of 1378 bytes and one of 2.
    OpenSound(1, 11025, 8);
    ASSERT_NE(Out(), nullptr);
    CRVMSG data(0, MSG_AUDIO_DATA, 22050, 1);
    std::vector<unsigned char> v(22050, 128);
    data.PutDataNoAlign(v.data(), (int)v.size());
    Send(data);
    Out()->PlayAll();
    std::vector<int> want;
    // Each 1378-byte piece goes out as 640 + 640 + 98 bytes; 16 pieces use 22048 of the 22050
    // bytes, and the last 2 bytes come as their own buffer.
    for (int i = 0; i < 16; i++)
        want.insert(want.end(), {640, 640, 98});
    want.push_back(2);
    EXPECT_EQ(Out()->Sizes(), want);
}

TEST_F(DispatchAudio, StreamsPlayAtTheStreamVolumeAndSoundsAtTheSoundVolume)
{
    SIM_TONE t;
    t.iFrames = 1600;
    t.iAmplitude = 20000;
    std::vector<unsigned char> pcm = SimTonePCM(t);
    const struct
    {
        bool bSound;
        int iStream, iSound;
        int iPercent;
    } cases[] = {{false, 100, 10, 100}, {false, 50, 100, 50}, {true, 100, 25, 25}, {true, 20, 100, 100}};
    for (const auto& c : cases) {
        Ints(MSG_STREAM_VOLUME, {c.iStream});
        // Written straight into the window; no message sets it in these tests.
        m_pWnd->m_iSoundVolume = c.iSound;
        if (c.bSound)
            OpenSound(1, 16000, 16);
        else
            OpenStream(1, 16000, 16);
        CRVMSG data(0, MSG_AUDIO_DATA, 0, 1);
        data.PutDataNoAlign(pcm.data(), (int)pcm.size());
        Send(data);
        Out()->PlayAll();
        // A tolerance of 2 absorbs rounding in the volume scaling.
        EXPECT_NEAR(Peak16(Out()->Played()), 20000 * c.iPercent / 100, 2) << c.bSound << " " << c.iPercent;
    }
}

TEST_F(DispatchAudio, MuLawBytesPlayAsTheirLinearSamples)
{
    Ints(MSG_STREAM_VOLUME, {100});
    OpenStream(1, 8000, 16);
    WithBytes(MSG_AUDIO_ULAW, {}, {0xFF, 0x00, 0x80, 0x7E});
    // A count past the payload plays nothing of it.
    WithBytes(MSG_AUDIO_ULAW, {}, {0x00, 0x00}, 3);
    Out()->PlayAll();
    EXPECT_EQ(AsSamples(Out()->Played()), (std::vector<int16_t> {0, -32124, 32124, -8}));
}

TEST_F(DispatchAudio, PCMDataFollowsAStreamVolumeChangedSinceTheOpen)
{
    OpenStream(1, 8000, 16);
    m_pWnd->m_iStreamVolume = 50;                 // as 20156 leaves it, without telling the player
    std::vector<unsigned char> v = {0x10, 0x27};  // 10000
    WithBytes(MSG_AUDIO_PCM, {}, v);
    WithBytes(MSG_AUDIO_PCM, {}, v, 1000);  // claims more than it holds: dropped
    Out()->PlayAll();
    // Only the first message plays, 10000 scaled by 50 percent.
    EXPECT_EQ(AsSamples(Out()->Played()), (std::vector<int16_t> {5000}));
}

TEST_F(DispatchAudio, SlotsPlayAtTheirVolumeAndIgnoreBadNumbers)
{
    std::vector<unsigned char> img = ToneImage(20000);
    WithBytes(MSG_SOUND_SLOT, {3}, img);
    // Slot 32 is refused like -1 and 1000, so none of these overwrite or add a slot.
    for (int iBad : {-1, 32, 1000})
        WithBytes(MSG_SOUND_SLOT, {iBad}, img);
    // Slot 4 was never filled, so playing it opens no output, just as the out-of-range numbers do.
    for (int iBad : {-1, 32, 4})
        Ints(MSG_SOUND_PLAY, {iBad, 100});
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), 0) << "empty or invalid slots play nothing";
    // A volume of 50 halves the stored 20000 peak; the later play at 100 restores it.
    Ints(MSG_SOUND_PLAY, {3, 50});
    ASSERT_NE(Out(), nullptr);
    Out()->PlayAll();
    EXPECT_NEAR(Peak16(Out()->Played()), 10000, 2);
    Ints(MSG_SOUND_PLAY, {3, 100});
    Out()->PlayAll();
    EXPECT_NEAR(Peak16(Out()->Played()), 20000, 2);
}

TEST_F(DispatchAudio, SlotsAreStoredInAndReplayedFromTheResourceCache)
{
    CResourceManager* pOld = CMainWnd::g_pResourceManager;
    CResourceManager cache(m_dir.path().c_str());
    CMainWnd::g_pResourceManager = &cache;
    std::vector<unsigned char> img = ToneImage(12000);
    img.push_back(0);  // an odd length: the key follows the padding
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CRVMSG store(0, MSG_SOUND_SLOT_STORE, 0, 1);
    store.PutInt(5);
    store.PutInt((int)img.size());
    store.PutData(img.data(), (int)img.size());
    store.PutDataNoAlign(key, 16);
    Send(store);
    // Re-reads the cache directory, so FindResource sees what the store message wrote.
    cache.Read();
    EXPECT_TRUE(cache.FindResource(key));

    CRVMSG cached(0, MSG_SOUND_SLOT_CACHED, 20, 1);
    // The cached message fills slot 9, a different slot from the one stored into, from the cache
    // entry named by the key.
    cached.PutInt(9);
    cached.PutDataNoAlign(key, 16);
    Send(cached);
    Ints(MSG_SOUND_PLAY, {9, 100});
    ASSERT_NE(Out(), nullptr);
    Out()->PlayAll();
    EXPECT_NEAR(Peak16(Out()->Played()), 12000, 2);

    // An unknown key empties the slot.
    unsigned char other[16] = {9};
    CRVMSG missing(0, MSG_SOUND_SLOT_CACHED, 20, 1);
    missing.PutInt(9);
    missing.PutDataNoAlign(other, 16);
    Send(missing);
    // The slot is reset to null rather than keeping the earlier sound.
    EXPECT_EQ(m_pWnd->m_pSounds[9], nullptr);
    // Restores the global manager so later tests do not use this local cache.
    CMainWnd::g_pResourceManager = pOld;
}

TEST_F(DispatchAudio, TheClickSoundPlaysAtItsOwnVolume)
{
    // With no click sound sent yet, PlaySound opens no output.
    m_pWnd->PlaySound();
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), 0);
    // A volume of 40 scales the 10000 tone to a peak of 4000.
    WithBytes(MSG_CLICK_SOUND, {40}, ToneImage(10000));
    m_pWnd->PlaySound();
    ASSERT_NE(Out(), nullptr);
    EXPECT_EQ(Out()->Format().nSamplesPerSec, 8000u);
    Out()->PlayAll();
    EXPECT_NEAR(Peak16(Out()->Played()), 4000, 2);
}

TEST_F(DispatchAudio, OpenCloseAndStopMessages)
{
    // 20129: byte channels, byte bits, int rate, int bytes per second.
    CRVMSG open(0, MSG_STREAM_OPEN, 10, 1);
    open.PutBYTE(2);
    open.PutBYTE(16);
    open.PutInt(22050);
    open.PutInt(88200);
    Send(open);
    ASSERT_NE(Out(), nullptr);
    EXPECT_EQ(Out()->Format().nChannels, 2);
    EXPECT_EQ(Out()->Format().nSamplesPerSec, 22050u);
    EXPECT_EQ(Out()->Format().nBlockAlign, 2);
    EXPECT_EQ(Out()->Format().cbSize, 20);
    // A stream opened this way starts at the window's stream volume.
    EXPECT_EQ(g_pPlayer->CurrentVolume(), m_pWnd->m_iStreamVolume);
    Ints(MSG_STREAM_STOP, {});
    EXPECT_FALSE(g_pPlayer->IsOutputOpen());
    OpenStream(1, 8000, 16);
    EXPECT_TRUE(g_pPlayer->IsOutputOpen());
    Ints(MSG_AUDIO_CLOSE, {});
    EXPECT_FALSE(g_pPlayer->IsOutputOpen());
    // A refused output is tried once more.
    m_Audio.m_Device.m_bRefuseOutput = true;
    int iBefore = m_Audio.m_Device.OutputOpens();
    OpenStream(1, 8000, 16);
    // Both the refused first try and the retry are counted as opens.
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), iBefore + 2);
    // Not PCM: ignored.
    std::vector<unsigned char> f = SimWaveFormat(1, 8000, 16);
    f[0] = 2;
    CRVMSG adpcm(0, MSG_AUDIO_OPEN, 28, 1);
    adpcm.PutDataNoAlign(f.data(), 20);
    adpcm.PutInt(0);
    adpcm.PutInt(0);
    Send(adpcm);
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), iBefore + 2);
}

TEST_F(DispatchAudio, HostileFormatsAndTruncatedMessagesChangeNothing)
{
    const struct
    {
        const char* name;
        int iChannels, iRate, iBits;
    } cases[] = {{"0 channels", 0, 8000, 16}, {"0 Hz", 1, 0, 16}, {"10^9 Hz", 1, 1000000000, 16},
        {"3 bits", 1, 8000, 3}, {"24 bits", 1, 8000, 24}};
    for (const auto& c : cases) {
        // Each bad format is sent both as a stream and as a sound; neither may leave an output
        // open.
        OpenStream(c.iChannels, c.iRate, c.iBits);
        OpenSound(c.iChannels, c.iRate, c.iBits);
        EXPECT_FALSE(g_pPlayer->IsOutputOpen()) << c.name;
    }
    std::vector<unsigned char> f = SimWaveFormat(1, 8000, 16);
    f[12] = f[13] = 0;  // block align 0
    CRVMSG m(0, MSG_SOUND_OPEN, 24, 1);
    m.PutDataNoAlign(f.data(), 20);
    m.PutInt(0);
    Send(m);
    EXPECT_FALSE(g_pPlayer->IsOutputOpen());
    EXPECT_EQ(m_Audio.m_Device.OutputOpens(), 0);
    // Every message cut short, and data without an open output.
    for (short sID : {MSG_AUDIO_OPEN, MSG_SOUND_OPEN, MSG_AUDIO_DATA, MSG_AUDIO_PCM, MSG_AUDIO_ULAW, MSG_CLICK_SOUND,
             MSG_STREAM_OPEN, MSG_RECORD_START, MSG_SOUND_SLOT, MSG_SOUND_PLAY, MSG_SOUND_SLOT_CACHED,
             MSG_SOUND_SLOT_STORE}) {
        // Three bytes are fewer than the first int any of these messages reads, so every reader
        // runs short.
        CRVMSG cut(0, sID, 3, 1);
        cut.PutBYTE(1);
        cut.PutBYTE(2);
        cut.PutBYTE(3);
        Send(cut);
    }
    EXPECT_FALSE(g_pPlayer->IsRecording());
    // The cut record start, in particular, must not answer the controller.
    ExpectNothingSent();
}

TEST_F(DispatchAudio, RecordingAnswersWithTheIDsOfTheRequest)
{
    OpenStream(1, 16000, 16);
    CRVMSG start(0, MSG_RECORD_START, 20, 1);
    start.PutInt(77);
    // These three shorts are the message IDs of the replies: 901 on start, 902 for each captured
    // block and 903 on stop, each led by the request's 77.
    start.PutShort(901);
    start.PutShort(902);
    start.PutShort(903);
    start.PutInt(10);
    start.PutInt(0);
    Send(start);
    RAW_FRAME f;
    ASSERT_TRUE(m_peer.ReadFrame(&f, 2000));
    EXPECT_EQ(f.sMessage, 901);
    ASSERT_EQ(f.data.size(), 24u);
    EXPECT_EQ(FrameInt(f, 0), 77);
    ASSERT_NE(m_Audio.m_Device.Input(), nullptr);
    m_Audio.m_Device.Input()->Capture(std::vector<unsigned char>(1000, 7));
    ASSERT_TRUE(m_peer.ReadFrame(&f, 2000));
    EXPECT_EQ(f.sMessage, 902);
    EXPECT_EQ(FrameInt(f, 0), 77);
    // The second int of the data reply is the captured byte count.
    EXPECT_EQ(FrameInt(f, 1), 1000);
    Ints(MSG_RECORD_STOP, {});
    ASSERT_TRUE(m_peer.ReadFrame(&f, 2000));
    EXPECT_EQ(f.sMessage, 903);
    EXPECT_EQ(FrameInt(f, 0), 77);
}

TEST_F(DispatchAudio, WithoutAnyDeviceEveryMessageIsReadAndSilent)
{
    // Install returns the previous device, which is put back once the messages have been sent.
    CAudioDevice* pOld = CAudioDevice::Install(nullptr);
    OpenStream(1, 8000, 16);
    WithBytes(MSG_AUDIO_PCM, {}, {1, 2, 3, 4});
    WithBytes(MSG_SOUND_SLOT, {1}, ToneImage(1000));
    Ints(MSG_SOUND_PLAY, {1, 100});
    EXPECT_FALSE(g_pPlayer->IsOutputOpen());
    CAudioDevice::Install(pOld);
    ExpectNothingSent();
}
