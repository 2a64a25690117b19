// CLxAudioDevice: the engine's audio device (CAudioDevice) on SDL2 audio.
//
// Output queues run SDL's callback: it copies the queued buffers into the
// device in order (SDL converts the rate, the sample format and the channel
// count where the device's own differ) and reports each buffer once it has
// gone to the device, with its peak and RMS level, which SDL does not
// measure. Input queues gather what SDL captures into buffers of the size
// asked for and deliver them with their level.
//
// Locks: a queue's own mutex guards its list of buffers and is never held
// while the engine is called back; SDL's device lock (held around every
// callback) is never taken by the queue's other operations, so the engine
// may enqueue while holding its own lock.
//
// An output the engine deletes is not closed but parked, still running on
// silence: the next output of the same format (the key click, again and
// again) takes it at once instead of waiting for the sound server to open a
// stream (over 100 ms with PipeWire), and without a new stream's first
// uneven callbacks. One device is parked at a time.
//
// The subsystem starts at the first queue; when it cannot (no sound server,
// no hardware) every open fails and the reason is logged once. Shutdown at
// exit stops it again.
#pragma once

#include "audiodevice.h"

#include <atomic>
#include <mutex>
#include <string>

class CLxOutputQueue;

class CLxAudioDevice : public CAudioDevice
{
public:
    // pszOutput: SDL's name of the output device (null or empty: the
    // system's default). bMute: outputs play silence (their timing and
    // reports stay as they are).
    CLxAudioDevice(const char* pszOutput, bool bMute);
    ~CLxAudioDevice() override;

    CAudioOutputQueue* OpenOutput(const WAVEFORMATEX& format, CAudioOutputClient* pClient) override;
    CAudioInputQueue* OpenInput(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient) override;

    bool Muted() const { return m_bMute; }
    // At exit, once the outputs are gone: closes the parked output and stops
    // SDL's audio subsystem (its threads and the sound server's connection).
    // Opens after it fail.
    void Shutdown();
    // 1 when SDL's audio subsystem runs (starting it on the first call).
    int Ready();
    // Keeps pQueue for the next output of its format (closing the one kept before).
    void Park(CLxOutputQueue* pQueue);
    // 1 while an output is parked.
    int HasParked();

private:
    CLxOutputQueue* m_pParked;  // under m_Mutex
    std::string m_sOutput;
    bool m_bMute;
    std::mutex m_Mutex;
    int m_iState;  // 0 not tried, 1 running, -1 failed, -2 shut down
    std::atomic<unsigned int> m_uReported;
};
