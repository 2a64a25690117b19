// The output and input queues of CLxAudioDevice, over SDL audio devices in
// callback mode. A device is opened running: before Start an output plays
// silence and an input drops what it captures, so that starting needs no
// SDL call (SDL's pause takes the device lock, which its callback holds
// while it calls the engine back).
#pragma once

#include "audiodevice.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

class CLxOutputQueue : public CAudioOutputQueue
{
public:
    // Null when SDL refuses the device or the format.
    static CLxOutputQueue* Open(
        const char* pszName, const WAVEFORMATEX& format, CAudioOutputClient* pClient, bool bMute);
    ~CLxOutputQueue() override;

    int Enqueue(const unsigned char* p, int n, void* pTag) override;
    int EnqueueMany(const RVT_AUDIO_BUFFER* pBuffers, int n) override;
    int Start() override;

    // Reports go to pClient as played from pReportAs from now on (the handle
    // the engine holds), with nothing queued and not started.
    void Rearm(CAudioOutputClient* pClient, CAudioOutputQueue* pReportAs);
    // No client any more: the device keeps running on silence, ready for the
    // next sound of its format. Once it returns, no report runs.
    void Park();
    const WAVEFORMATEX& Format() const { return m_Format; }

    // SDL's callback, on its audio thread.
    void Fill(Uint8* pStream, int iLen);
    // The device's own buffer, in sample frames (for latency reports).
    int DeviceFrames() const { return m_iDeviceFrames; }
    // SDL's device (benchmarks pause it to drive Fill themselves).
    SDL_AudioDeviceID Device() const { return m_Device; }

private:
    CLxOutputQueue(const WAVEFORMATEX& format, CAudioOutputClient* pClient, bool bMute);

    struct ENTRY
    {
        const unsigned char* p;
        int n;
        int iDone;
        void* pTag;
    };
    // A callback reports at most this many buffers at a time.
    enum { BATCH = 64 };

    SDL_AudioDeviceID m_Device;
    WAVEFORMATEX m_Format;
    CAudioOutputClient* m_pClient;   // under m_Mutex
    CAudioOutputQueue* m_pReportAs;  // under m_Mutex
    bool m_bMute;
    Uint8 m_uSilence;
    int m_iDeviceFrames;
    std::atomic<int> m_bStarted;
    std::mutex m_Mutex;
    ENTRY m_Entries[MAX_BUFFERS];
    int m_iHead;
    int m_iCount;
};

class CLxInputQueue : public CAudioInputQueue
{
public:
    static CLxInputQueue* Open(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient);
    ~CLxInputQueue() override;

    int Start() override;
    void Take(const Uint8* pStream, int iLen);

private:
    CLxInputQueue(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient);

    SDL_AudioDeviceID m_Device;
    WAVEFORMATEX m_Format;
    CAudioInputClient* m_pClient;
    std::atomic<int> m_bStarted;
    // Only the audio thread touches the gathering buffer.
    std::vector<unsigned char> m_Buffer;
    int m_iFill;
};
