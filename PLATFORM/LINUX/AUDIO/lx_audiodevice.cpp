#include "lx_audiodevice.h"

#include "lx_audioqueues.h"
#include "rvlog.h"

#include <SDL.h>

CLxAudioDevice::CLxAudioDevice(const char* pszOutput, bool bMute)
    : m_sOutput(pszOutput ? pszOutput : ""), m_bMute(bMute), m_iState(0), m_uReported(0)
{}

CLxAudioDevice::~CLxAudioDevice()
{
    std::lock_guard<std::mutex> g(m_Mutex);
    if (m_iState == 1)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int CLxAudioDevice::Ready()
{
    std::lock_guard<std::mutex> g(m_Mutex);
    if (m_iState == 0) {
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
    const char* pszName = m_sOutput.empty() ? nullptr : m_sOutput.c_str();
    CLxOutputQueue* pQueue = CLxOutputQueue::Open(pszName, format, pClient, m_bMute);
    if (!pQueue && pszName) {
        RVLog(RVFirstTimeLevel(&m_uReported, 1), "audio: cannot open output \"%s\" (%s); using the default", pszName,
            SDL_GetError());
        pQueue = CLxOutputQueue::Open(nullptr, format, pClient, m_bMute);
    }
    if (!pQueue)
        RVLog(RVFirstTimeLevel(&m_uReported, 2), "audio: cannot open the output (%s)", SDL_GetError());
    return pQueue;
}

CAudioInputQueue* CLxAudioDevice::OpenInput(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient)
{
    if (!WaveFormatPlayable(format) || !pClient || iBufferBytes <= 0 || !Ready())
        return nullptr;
    CLxInputQueue* pQueue = CLxInputQueue::Open(format, iBufferBytes, pClient);
    if (!pQueue)
        RVLog(RVFirstTimeLevel(&m_uReported, 4), "audio: cannot open the microphone (%s)", SDL_GetError());
    return pQueue;
}
