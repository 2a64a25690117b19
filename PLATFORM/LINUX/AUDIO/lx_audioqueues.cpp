/*
 * Output queues hold a ring of up to MAX_BUFFERS engine buffers, which are referenced and not
 * copied. EnqueueMany adds to the ring under m_Mutex, and Fill (SDL's callback) copies from the
 * head into the device and reports finished buffers outside the mutex. Until Start, or while no
 * client is set, Fill writes only silence. Input queues gather each callback's bytes into one
 * buffer and deliver it whenever it is full. Both Open functions pass the new queue to SDL as
 * userdata.
 */
#include "lx_audioqueues.h"

#include "rvlog.h"

#include <string.h>

namespace {

SDL_AudioSpec SpecOf(const WAVEFORMATEX& format)
{
    SDL_AudioSpec spec;
    SDL_zero(spec);
    spec.freq = (int)format.nSamplesPerSec;
    // Only 8-bit samples map to unsigned 8-bit; every other sample size is opened as signed 16-bit
    // little-endian.
    spec.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    spec.channels = (Uint8)format.nChannels;
    // At least 40 ms per callback. Sound servers (PulseAudio, PipeWire) keep
    // about two callbacks' worth in flight, and a stream's first few
    // callbacks come late on a busy machine: with 10 or 20 ms the start of
    // every sound had gaps on a loaded two-core machine, with 40 ms none.
    int iFrames = 128;
    // Picks the smallest power of two, starting at 128 frames, that covers 1/25 s. At 44100 Hz
    // that is 1764 frames, which rounds up to 2048 (46 ms); at 8000 Hz it is 320, which rounds up
    // to 512.
    while (iFrames < spec.freq / 25)
        iFrames *= 2;
    spec.samples = (Uint16)iFrames;
    return spec;
}

// Opens SDL's device for the format with the callback, running; 0 when
// refused. No changes are allowed: SDL converts between our format and the
// device's. The device's frames per callback into *piFrames.
SDL_AudioDeviceID OpenRunning(
    const char* pszName, int bCapture, const WAVEFORMATEX& format, SDL_AudioCallback pfn, void* pUser, int* piFrames)
{
    SDL_AudioSpec want = SpecOf(format);
    SDL_AudioSpec have;
    want.callback = pfn;
    want.userdata = pUser;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(pszName, bCapture, &want, &have, 0);
    if (device != 0) {
        *piFrames = have.samples;
        SDL_PauseAudioDevice(device, 0);
    }
    return device;
}

void OutputCallback(void* pUser, Uint8* pStream, int iLen) { static_cast<CLxOutputQueue*>(pUser)->Fill(pStream, iLen); }

void InputCallback(void* pUser, Uint8* pStream, int iLen) { static_cast<CLxInputQueue*>(pUser)->Take(pStream, iLen); }

}  // namespace

// ---- output ----

CLxOutputQueue::CLxOutputQueue(const WAVEFORMATEX& format, CAudioOutputClient* pClient, bool bMute)
    : m_Device(0),
      m_Format(format),
      m_pClient(pClient),
      m_pReportAs(this),
      m_bMute(bMute),
      m_uSilence(format.wBitsPerSample == 8 ? 0x80 : 0),
      m_iDeviceFrames(0),
      m_bStarted(0),
      m_Entries {},
      m_iHead(0),
      m_iCount(0)
{}

CLxOutputQueue* CLxOutputQueue::Open(
    const char* pszName, const WAVEFORMATEX& format, CAudioOutputClient* pClient, bool bMute)
{
    CLxOutputQueue* pQueue = new CLxOutputQueue(format, pClient, bMute);
    // Callbacks may run as soon as the device opens; because m_bStarted is still 0, they write
    // silence.
    pQueue->m_Device = OpenRunning(pszName, 0, format, OutputCallback, pQueue, &pQueue->m_iDeviceFrames);
    if (pQueue->m_Device != 0)
        return pQueue;
    delete pQueue;
    return nullptr;
}

CLxOutputQueue::~CLxOutputQueue()
{
    // Waits for a running callback; none comes after it.
    if (m_Device)
        SDL_CloseAudioDevice(m_Device);
}

int CLxOutputQueue::Enqueue(const unsigned char* p, int n, void* pTag)
{
    const RVT_AUDIO_BUFFER buffer = {p, n, pTag};
    return EnqueueMany(&buffer, 1);
}

int CLxOutputQueue::EnqueueMany(const RVT_AUDIO_BUFFER* pBuffers, int n)
{
    std::lock_guard<std::mutex> g(m_Mutex);
    int i = 0;
    // Stops at the first null or empty buffer, or when the ring is full. The return value counts
    // the buffers accepted, and the rest are not queued.
    for (; i < n && m_iCount < MAX_BUFFERS && pBuffers[i].p && pBuffers[i].n > 0; i++) {
        m_Entries[(m_iHead + m_iCount) % MAX_BUFFERS] = {pBuffers[i].p, pBuffers[i].n, 0, pBuffers[i].pTag};
        m_iCount++;
    }
    return i;
}

int CLxOutputQueue::Start()
{
    m_bStarted = 1;
    return 1;
}

void CLxOutputQueue::Rearm(CAudioOutputClient* pClient, CAudioOutputQueue* pReportAs)
{
    std::lock_guard<std::mutex> g(m_Mutex);
    m_pClient = pClient;
    m_pReportAs = pReportAs;
    // Anything still queued is dropped without being reported.
    m_iHead = 0;
    m_iCount = 0;
    m_bStarted = 0;
}

void CLxOutputQueue::Park()
{
    // SDL holds the device lock around each callback: once it is ours, no
    // report is on its way.
    SDL_LockAudioDevice(m_Device);
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        m_pClient = nullptr;
        m_pReportAs = nullptr;
        // Queued entries are dropped without being reported. m_iHead is left as it is until the
        // next Rearm resets it.
        m_iCount = 0;
        m_bStarted = 0;
    }
    SDL_UnlockAudioDevice(m_Device);
}

void CLxOutputQueue::Fill(Uint8* pStream, int iLen)
{
    int iPos = 0;
    for (;;) {
        RVT_AUDIO_BUFFER played[BATCH];
        int nPlayed = 0;
        CAudioOutputClient* pClient;
        CAudioOutputQueue* pReportAs;
        {
            std::lock_guard<std::mutex> g(m_Mutex);
            pClient = m_pClient;
            pReportAs = m_pReportAs;
            // A buffer may span several callbacks: its progress is kept in iDone, and it is
            // reported only once all of it has gone out.
            while (pClient && m_bStarted && iPos < iLen && m_iCount > 0 && nPlayed < BATCH) {
                ENTRY& e = m_Entries[m_iHead];
                int iTake = e.n - e.iDone < iLen - iPos ? e.n - e.iDone : iLen - iPos;
                // A muted queue writes silence but advances and reports exactly as it would when
                // playing.
                if (m_bMute)
                    memset(pStream + iPos, m_uSilence, (size_t)iTake);
                else
                    memcpy(pStream + iPos, e.p + e.iDone, (size_t)iTake);
                e.iDone += iTake;
                iPos += iTake;
                if (e.iDone == e.n) {
                    played[nPlayed++] = {e.p, e.n, e.pTag};
                    m_iHead = (m_iHead + 1) % MAX_BUFFERS;
                    m_iCount--;
                }
            }
        }
        // The buffers stay untouched until reported: the client may measure them.
        if (nPlayed > 0)
            pClient->OnBuffersPlayed(pReportAs, played, nPlayed, m_Format.wBitsPerSample);
        // A full batch may mean more buffers have finished; the loop continues until a batch comes
        // back short.
        if (nPlayed < BATCH)
            break;
    }
    // Example: an 8192-byte callback (2048 stereo 16-bit frames) with one 3000-byte buffer queued
    // reports that buffer and pads the other 5192 bytes. m_uSilence is 0x80 for unsigned 8-bit
    // samples and 0 otherwise.
    if (iPos < iLen)
        memset(pStream + iPos, m_uSilence, (size_t)(iLen - iPos));
}

// ---- input ----

CLxInputQueue::CLxInputQueue(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient)
    : m_Device(0), m_Format(format), m_pClient(pClient), m_bStarted(0), m_Buffer((size_t)iBufferBytes), m_iFill(0)
{}

CLxInputQueue* CLxInputQueue::Open(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient)
{
    CLxInputQueue* pQueue = new CLxInputQueue(format, iBufferBytes, pClient);
    int iFrames = 0;
    pQueue->m_Device = OpenRunning(nullptr, 1, format, InputCallback, pQueue, &iFrames);
    if (pQueue->m_Device != 0)
        return pQueue;
    delete pQueue;
    return nullptr;
}

CLxInputQueue::~CLxInputQueue()
{
    if (m_Device)
        SDL_CloseAudioDevice(m_Device);
}

int CLxInputQueue::Start()
{
    m_bStarted = 1;
    return 1;
}

void CLxInputQueue::Take(const Uint8* pStream, int iLen)
{
    // Before Start, captured audio is dropped and none of it stays in m_Buffer.
    if (!m_bStarted)
        return;
    int iSize = (int)m_Buffer.size();
    for (int iPos = 0; iPos < iLen;) {
        // Example: with a 4096-byte buffer and 3000-byte callbacks, the second callback completes
        // the buffer with 1096 bytes, delivers it, and keeps the remaining 1904 for the next one.
        int iTake = iSize - m_iFill < iLen - iPos ? iSize - m_iFill : iLen - iPos;
        memcpy(m_Buffer.data() + m_iFill, pStream + iPos, (size_t)iTake);
        m_iFill += iTake;
        iPos += iTake;
        if (m_iFill == iSize) {
            // m_Buffer is overwritten from the next callback on, so the client has this data only
            // during the call.
            m_pClient->OnBufferCaptured(
                this, m_Buffer.data(), iSize, PCMLevel(m_Buffer.data(), iSize, m_Format.wBitsPerSample));
            m_iFill = 0;
        }
    }
}
