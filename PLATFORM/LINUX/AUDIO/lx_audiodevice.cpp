/*
 * Ready starts SDL's audio subsystem once. OpenOutput wraps either the parked queue (same format)
 * or a new one in a CLxOutputHandle, and deleting that handle returns the queue through Park.
 * m_Mutex guards the parked slot and the state, and queues are deleted only after it is released,
 * because closing an SDL device waits for its callback. Once Shutdown sets the state to -2, Park
 * deletes queues instead of keeping them and Ready reports 0.
 */
#include "lx_audiodevice.h"

#include "lx_audioqueues.h"
#include "rvlog.h"

#include <SDL.h>

namespace {

// Only channels, rate and sample size decide whether a parked queue can be reused; the other
// WAVEFORMATEX fields are ignored.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample;
}

// What the engine holds: deleting it parks the device's queue.
class CLxOutputHandle : public CAudioOutputQueue
{
public:
    CLxOutputHandle(CLxAudioDevice* pDevice, CLxOutputQueue* pQueue) : m_pDevice(pDevice), m_pQueue(pQueue) {}
    // The queue is handed to the device, not deleted: the device keeps it or deletes it.
    ~CLxOutputHandle() override { m_pDevice->Park(m_pQueue); }
    int Enqueue(const unsigned char* p, int n, void* pTag) override { return m_pQueue->Enqueue(p, n, pTag); }
    int EnqueueMany(const RVT_AUDIO_BUFFER* pBuffers, int n) override { return m_pQueue->EnqueueMany(pBuffers, n); }
    int Start() override { return m_pQueue->Start(); }

private:
    CLxAudioDevice* m_pDevice;
    CLxOutputQueue* m_pQueue;
};

}  // namespace

CLxAudioDevice::CLxAudioDevice(const char* pszOutput, bool bMute)
    : m_pParked(nullptr), m_sOutput(pszOutput ? pszOutput : ""), m_bMute(bMute), m_iState(0), m_uReported(0)
{}

CLxAudioDevice::~CLxAudioDevice() { Shutdown(); }

void CLxAudioDevice::Shutdown()
{
    CLxOutputQueue* pParked;
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        pParked = m_pParked;
        m_pParked = nullptr;
    }
    delete pParked;
    std::lock_guard<std::mutex> g(m_Mutex);
    if (m_iState == 1)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Late opens fail quietly instead of starting SDL's audio again.
    m_iState = -2;
}

void CLxAudioDevice::Park(CLxOutputQueue* pQueue)
{
    // The queue is quieted before m_Mutex is taken, so its reports have stopped by the time it
    // becomes the parked one.
    pQueue->Park();
    CLxOutputQueue* pOld;
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        // After the shutdown nothing is kept.
        pOld = m_iState == -2 ? pQueue : m_pParked;
        if (m_iState != -2)
            m_pParked = pQueue;
    }
    delete pOld;
}

int CLxAudioDevice::HasParked()
{
    std::lock_guard<std::mutex> g(m_Mutex);
    return m_pParked != nullptr;
}

int CLxAudioDevice::Ready()
{
    std::lock_guard<std::mutex> g(m_Mutex);
    if (m_iState == 0) {
        // Tried only once: after a failure (-1) or Shutdown (-2) the state never returns to 0, so
        // there is no retry.
        m_iState = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : -1;
        if (m_iState < 0)
            RVLog(RV_LOG_WARN, "audio: no sound system (%s); sound stays off", SDL_GetError());
        else
            RVLog(RV_LOG_INFO, "audio: SDL driver %s", SDL_GetCurrentAudioDriver());
    }
    return m_iState == 1;
}

CAudioOutputQueue* CLxAudioDevice::OpenOutput(const WAVEFORMATEX& format, CAudioOutputClient* pClient)
{
    if (!WaveFormatPlayable(format) || !pClient || !Ready())
        return nullptr;
    CLxOutputQueue* pQueue = nullptr;
    CLxOutputQueue* pOther = nullptr;
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        if (m_pParked && SameFormat(m_pParked->Format(), format))
            pQueue = m_pParked;
        else
            pOther = m_pParked;
        // The slot is emptied either way, so no two handles share a queue.
        m_pParked = nullptr;
    }
    // A device parked for another format goes: one stream at a time.
    delete pOther;
    if (pQueue) {
        CLxOutputHandle* pHandle = new CLxOutputHandle(this, pQueue);
        // Rearm drops whatever the queue still held and points its reports at the new handle, so
        // the client sees the pointer it was given.
        pQueue->Rearm(pClient, pHandle);
        return pHandle;
    }
    const char* pszName = m_sOutput.empty() ? nullptr : m_sOutput.c_str();
    pQueue = CLxOutputQueue::Open(pszName, format, pClient, m_bMute);
    if (!pQueue && pszName) {
        // Each failure kind has its own bit of m_uReported (1 for the named output, 2 for any
        // output, 4 for the microphone), which is passed to RVFirstTimeLevel.
        RVLog(RVFirstTimeLevel(&m_uReported, 1), "audio: cannot open output \"%s\" (%s); using the default", pszName,
            SDL_GetError());
        pQueue = CLxOutputQueue::Open(nullptr, format, pClient, m_bMute);
    }
    if (!pQueue) {
        RVLog(RVFirstTimeLevel(&m_uReported, 2), "audio: cannot open the output (%s)", SDL_GetError());
        return nullptr;
    }
    CLxOutputHandle* pHandle = new CLxOutputHandle(this, pQueue);
    pQueue->Rearm(pClient, pHandle);
    return pHandle;
}

CAudioInputQueue* CLxAudioDevice::OpenInput(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient)
{
    if (!WaveFormatPlayable(format) || !pClient || iBufferBytes <= 0 || !Ready())
        return nullptr;
    // Inputs always use the default capture device, and the queue is returned bare: no handle
    // wraps it and it is never parked.
    CLxInputQueue* pQueue = CLxInputQueue::Open(format, iBufferBytes, pClient);
    if (!pQueue)
        RVLog(RVFirstTimeLevel(&m_uReported, 4), "audio: cannot open the microphone (%s)", SDL_GetError());
    return pQueue;
}
