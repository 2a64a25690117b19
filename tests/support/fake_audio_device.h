// An audio device for engine tests: queues that play only when the test says
// so, on the test's thread, and remember what they played.
#pragma once

#include "audiodevice.h"

#include <deque>
#include <mutex>
#include <vector>

// Declared ahead because each queue keeps a pointer back to its device, and the queue destructors
// below reach into the device's private members.
class CFakeAudioDevice;

// Buffers wait in m_Queued until the test calls PlayOne, PlayBatch or PlayAll. Only the pointer is
// stored, so the engine's memory must stay valid until the buffer is played. At that point its
// bytes are copied into m_Played and its size into m_Sizes.
class CFakeOutputQueue : public CAudioOutputQueue
{
public:
    CFakeOutputQueue(CFakeAudioDevice* pDevice, CAudioOutputClient* pClient, const WAVEFORMATEX& format)
        : m_pDevice(pDevice), m_pClient(pClient), m_Format(format)
    {}
    ~CFakeOutputQueue() override;

    int Enqueue(const unsigned char* p, int n, void* pTag) override
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        // Refuses with 0, leaving the queue unchanged, once MAX_BUFFERS buffers are waiting.
        if (m_Queued.size() >= MAX_BUFFERS)
            return 0;
        m_Queued.push_back({p, n, pTag});
        m_iEnqueued++;
        // High-water mark: for example, enqueue 3, play 2, enqueue 1 and MostQueued stays 3.
        if (m_Queued.size() > m_uMostQueued)
            m_uMostQueued = m_Queued.size();
        return 1;
    }
    int Start() override
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        // Only the first Start records the count. For example, enqueue 3 then Start gives
        // StartedAt 3, and a second Start after 2 more enqueues still leaves 3.
        if (!m_bStarted)
            m_iStartedAt = m_iEnqueued;
        m_bStarted = true;
        return 1;
    }
    // Plays the oldest queued buffer and reports it; false when none waits
    // or the queue was never started.
    bool PlayOne()
    {
        BUF b;
        {
            std::lock_guard<std::mutex> g(m_Mutex);
            if (!m_bStarted || m_Queued.empty())
                return false;
            b = m_Queued.front();
            m_Queued.pop_front();
            m_Played.insert(m_Played.end(), b.p, b.p + b.n);
            m_Sizes.push_back(b.n);
        }
        m_pClient->OnBufferPlayed(this, b.tag, PCMLevel(b.p, b.n, m_Format.wBitsPerSample));
        return true;
    }
    // Plays every queued buffer and reports them together, as a device
    // period that spans several buffers does; how many.
    int PlayBatch()
    {
        std::vector<RVT_AUDIO_BUFFER> batch;
        {
            std::lock_guard<std::mutex> g(m_Mutex);
            // A started but empty queue returns 0 and makes no callback.
            if (!m_bStarted)
                return 0;
            for (const BUF& b : m_Queued) {
                batch.push_back({b.p, b.n, b.tag});
                m_Played.insert(m_Played.end(), b.p, b.p + b.n);
                m_Sizes.push_back(b.n);
            }
            m_Queued.clear();
        }
        // As in PlayOne, the callback runs outside the lock.
        if (!batch.empty())
            m_pClient->OnBuffersPlayed(this, batch.data(), (int)batch.size(), m_Format.wBitsPerSample);
        return (int)batch.size();
    }
    int PlayAll()
    {
        int n = 0;
        // Each PlayOne takes the lock again, so buffers the client enqueues from its callback are
        // played within this same call.
        while (PlayOne())
            n++;
        return n;
    }
    // Bytes of the oldest queued buffer; 0 when none waits.
    int FrontBytes()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_Queued.empty() ? 0 : m_Queued.front().n;
    }
    size_t Queued()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_Queued.size();
    }
    // Returns copies, so a test can inspect them while another thread keeps playing.
    std::vector<unsigned char> Played()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_Played;
    }
    std::vector<int> Sizes()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_Sizes;
    }
    bool Started()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_bStarted;
    }
    // How many buffers had been queued when Start came; -1 before.
    int StartedAt()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_iStartedAt;
    }
    size_t MostQueued()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_uMostQueued;
    }
    const WAVEFORMATEX& Format() const { return m_Format; }

private:
    struct BUF
    {
        const unsigned char* p;
        int n;
        void* tag;
    };
    CFakeAudioDevice* m_pDevice;
    CAudioOutputClient* m_pClient;
    WAVEFORMATEX m_Format;
    std::mutex m_Mutex;
    std::deque<BUF> m_Queued;
    std::vector<unsigned char> m_Played;
    std::vector<int> m_Sizes;
    bool m_bStarted = false;
    int m_iEnqueued = 0;
    // -1 until the first Start.
    int m_iStartedAt = -1;
    size_t m_uMostQueued = 0;
};

// Unlike the output queue it has no mutex. Capture drops the bytes silently before Start, and the
// captured size need not match m_iBufferBytes, which is only kept for BufferBytes.
class CFakeInputQueue : public CAudioInputQueue
{
public:
    CFakeInputQueue(CFakeAudioDevice* pDevice, CAudioInputClient* pClient, const WAVEFORMATEX& format, int iBytes)
        : m_pDevice(pDevice), m_pClient(pClient), m_Format(format), m_iBufferBytes(iBytes)
    {}
    ~CFakeInputQueue() override;
    int Start() override
    {
        m_bStarted = true;
        return 1;
    }
    // Delivers one captured buffer, as the platform's audio thread would.
    void Capture(const std::vector<unsigned char>& bytes)
    {
        if (m_bStarted)
            m_pClient->OnBufferCaptured(this, bytes.data(), (int)bytes.size(),
                PCMLevel(bytes.data(), (int)bytes.size(), m_Format.wBitsPerSample));
    }
    const WAVEFORMATEX& Format() const { return m_Format; }
    int BufferBytes() const { return m_iBufferBytes; }

private:
    CFakeAudioDevice* m_pDevice;
    CAudioInputClient* m_pClient;
    WAVEFORMATEX m_Format;
    int m_iBufferBytes;
    bool m_bStarted = false;
};

class CFakeAudioDevice : public CAudioDevice
{
public:
    // The open is counted even when refused. A new queue replaces m_pOutput but does not delete
    // the old one; the caller owns and deletes queues. A refused open leaves the previous pointer
    // in place.
    CAudioOutputQueue* OpenOutput(const WAVEFORMATEX& format, CAudioOutputClient* pClient) override
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        m_iOutputOpens++;
        if (m_bRefuseOutput)
            return nullptr;
        m_pOutput = new CFakeOutputQueue(this, pClient, format);
        return m_pOutput;
    }
    // Input opens are not counted.
    CAudioInputQueue* OpenInput(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient) override
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        if (m_bRefuseInput)
            return nullptr;
        m_pInput = new CFakeInputQueue(this, pClient, format, iBufferBytes);
        return m_pInput;
    }
    CFakeOutputQueue* Output()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_pOutput;
    }
    CFakeInputQueue* Input()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_pInput;
    }
    int OutputOpens()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_iOutputOpens;
    }
    int OutputsDeleted()
    {
        std::lock_guard<std::mutex> g(m_Mutex);
        return m_iOutputsDeleted;
    }

    // Public so tests can set them before the engine opens; they are read under the device lock.
    bool m_bRefuseOutput = false;
    bool m_bRefuseInput = false;

private:
    friend class CFakeOutputQueue;
    friend class CFakeInputQueue;
    std::mutex m_Mutex;
    CFakeOutputQueue* m_pOutput = nullptr;
    CFakeInputQueue* m_pInput = nullptr;
    int m_iOutputOpens = 0;
    int m_iOutputsDeleted = 0;
};

// Takes the device's lock, so the device must outlive every queue it opened.
inline CFakeOutputQueue::~CFakeOutputQueue()
{
    std::lock_guard<std::mutex> g(m_pDevice->m_Mutex);
    // Cleared only when this is still the current queue. For example, open A, open B, delete A
    // leaves Output() at B and OutputsDeleted at 1.
    if (m_pDevice->m_pOutput == this)
        m_pDevice->m_pOutput = nullptr;
    m_pDevice->m_iOutputsDeleted++;
}

inline CFakeInputQueue::~CFakeInputQueue()
{
    std::lock_guard<std::mutex> g(m_pDevice->m_Mutex);
    if (m_pDevice->m_pInput == this)
        m_pDevice->m_pInput = nullptr;
}

// Installs a fake device for its scope.
class CFakeAudioScope
{
public:
    // Install hands back the device it replaces, which is put back on destruction, so nested
    // scopes restore in reverse order.
    CFakeAudioScope() { m_pOld = CAudioDevice::Install(&m_Device); }
    ~CFakeAudioScope() { CAudioDevice::Install(m_pOld); }
    // Constructed before the constructor body runs, so the installed pointer is already valid; it
    // is destroyed only after the old device is reinstalled.
    CFakeAudioDevice m_Device;

private:
    CAudioDevice* m_pOld;
};
