// CAudioDevice: the platform's audio queues, as the engine sees them. The
// platform layer implements it and the application installs it at start-up
// (CRVInstalled); without one installed, or when it refuses a format, the
// viewer is silent and carries on.
//
// An output queue plays buffers it is handed by reference, in order, and
// reports each one once it has played, with its level; an input queue
// delivers captured buffers of a fixed size. Both report on the platform's
// audio thread. A queue is deleted by its owner to stop it: once the
// destructor returns no report runs any more, so it must never be deleted
// from inside one of its own reports.
#pragma once

#include "pcm.h"
#include "rvinstalled.h"
#include "waveformat.h"

class CAudioOutputQueue;
class CAudioInputQueue;

// One buffer of an output queue: its bytes and the tag it is reported with.
struct RVT_AUDIO_BUFFER
{
    const unsigned char* p;
    int n;
    void* pTag;
};

class CAudioOutputClient
{
public:
    virtual ~CAudioOutputClient() = default;
    // The buffer queued with pTag has played; its level.
    virtual void OnBufferPlayed(CAudioOutputQueue* pQueue, void* pTag, const RVT_AUDIO_LEVEL& level) = 0;
    // Several buffers (of iBits samples) played, in order, reported at once
    // so that a client takes its lock once per device period, not once per
    // buffer. By default each is reported with its own level.
    virtual void OnBuffersPlayed(CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, int iBits)
    {
        for (int i = 0; i < n; i++)
            OnBufferPlayed(pQueue, pBuffers[i].pTag, PCMLevel(pBuffers[i].p, pBuffers[i].n, iBits));
    }
};

class CAudioInputClient
{
public:
    virtual ~CAudioInputClient() = default;
    // One captured buffer and its level; the bytes are valid during the call only.
    virtual void OnBufferCaptured(
        CAudioInputQueue* pQueue, const unsigned char* p, int n, const RVT_AUDIO_LEVEL& level) = 0;
};

class CAudioOutputQueue
{
public:
    // The most buffers a queue holds at once.
    enum { MAX_BUFFERS = 1024 };

    // Stops at once; queued buffers are dropped without reports.
    virtual ~CAudioOutputQueue() = default;
    // Queues n bytes (whole frames) by reference: they must stay untouched
    // until the buffer is reported played. 0 when the queue is full.
    virtual int Enqueue(const unsigned char* p, int n, void* pTag) = 0;
    // Queues the buffers in order, as Enqueue; how many were taken.
    virtual int EnqueueMany(const RVT_AUDIO_BUFFER* pBuffers, int n)
    {
        int i = 0;
        while (i < n && Enqueue(pBuffers[i].p, pBuffers[i].n, pBuffers[i].pTag))
            i++;
        return i;
    }
    // Starts playing (queued buffers, then silence while none is queued).
    virtual int Start() = 0;
};

class CAudioInputQueue
{
public:
    virtual ~CAudioInputQueue() = default;
    virtual int Start() = 0;
};

class CAudioDevice : public CRVInstalled<CAudioDevice>
{
public:
    virtual ~CAudioDevice() = default;
    // A stopped output queue for the (playable) format, or null when the
    // platform refuses it.
    virtual CAudioOutputQueue* OpenOutput(const WAVEFORMATEX& format, CAudioOutputClient* pClient) = 0;
    // A stopped input queue delivering buffers of iBufferBytes in the format,
    // or null.
    virtual CAudioInputQueue* OpenInput(const WAVEFORMATEX& format, int iBufferBytes, CAudioInputClient* pClient) = 0;
};
