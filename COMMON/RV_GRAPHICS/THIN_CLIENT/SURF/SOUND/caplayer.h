// CClientAudioPlayer: the one audio player of the process (g_pPlayer, made
// by the main window). It plays the controller's streamed audio and the
// short sounds through the installed audio device's output queue, and
// records the microphone through its input queue, either into messages to
// the controller or into an intercom delegate.
//
// Output: PrepareToPlay opens a queue for the format; PlayData copies the
// samples into a ring of 512 buffers of 640 bytes, applying the player
// volume, and queues them. The queue starts once 8 buffers wait (or at the
// end of the data); while it runs and 7 or fewer buffers are free, the
// writer waits for the queue to drain. Each played buffer counts towards
// the progress (message 20213) and the level. When everything has played,
// auto-close closes the output; without it an underrun is reported and the
// reserve buffer, if any, plays again. A long stream whose device clock
// drifts from the sender's has a frame dropped or repeated now and then
// (CAudioDriftTrim) so that its queue stays at the depth it settled at.
//
// Locks: m_ControlLock serialises the operations that open, fill and close
// queues (message threads, the key click); m_Lock guards the counters and is
// the only one the audio thread takes. A queue is always deleted with
// neither held by the caller's audio thread: one closed from a report is
// kept aside and deleted by the next operation or OnIdle.
#pragma once

#include "audiodevice.h"
#include "drifttrim.h"
#include "rvcritical.h"
#include "RVSemaphore.h"

#include <stdint.h>

#include <atomic>

class CRVMSG;

// Where a recording for the intercom goes instead of messages.
class CAudioRecorderDelegate
{
public:
    virtual ~CAudioRecorderDelegate() = default;
    virtual void ProcessAudioBuffer(const unsigned char* p, int n) = 0;
};

class CClientAudioPlayer : public CAudioOutputClient, public CAudioInputClient
{
public:
    enum {
        BUFFERS = 512,
        BUFFER_BYTES = 640,
        START_AFTER = 8,  // queued buffers before the queue starts
        MIN_FREE = 7,     // the writer waits while this many or fewer are free
        WAIT_MS = 20,
        // A queue that plays nothing for this long is taken as stalled: the
        // writer gives up instead of hanging the message thread.
        STALL_MS = 2000,
        INPUT_BUFFERS = 32,
        RECORD_BUFFER_BYTES = 1000,
        DELEGATE_BUFFER_BYTES = 320,
        RESERVE_MAX = 64 * 1024,
        // An output closed because everything was handed to the device is
        // deleted this long after, once the device has played it out:
        // deleting it at once would cut the sound's last buffers.
        DRAIN_MS = 500,
        // Buffers queued or reported under one hold of the lock.
        BATCH = 64,
    };

    CClientAudioPlayer();
    virtual ~CClientAudioPlayer();
    CClientAudioPlayer(const CClientAudioPlayer&) = delete;
    CClientAudioPlayer& operator=(const CClientAudioPlayer&) = delete;

    // Reports 20213 (total, bytes played) while a total is set.
    virtual void OnBytesPlayedUpdate(uint32_t uBytesPlayed);
    // Message thread, every round: deletes queues closed from audio reports
    // (an output once it has played out).
    virtual void OnIdle();
    // How messages reach the controller (the session by default).
    virtual int SendMSG(CRVMSG* pMsg);

    // ---- output ----
    // Closes any output and opens one for the format; 0 when the format is
    // not playable or the platform refuses it. The volume argument is the
    // caller's; the player volume starts at 100 for every new output.
    int PrepareToPlay(const WAVEFORMATEX& format, int iVolume, int iTotal, int iOffset, int iFlag);
    // 0 without an output, when the output closed or another caller took it
    // over while waiting, or when the queue stalled; 1 when everything was queued.
    int PlayData(const unsigned char* p, int n);
    void AutoCloseWaveOut(int bAutoClose) { m_bAutoClose = bAutoClose; }
    void CloseOut();
    void StopOut();
    WAVEFORMATEX OutputFormat();
    // 1 and the level (0 to 100) of the last played or captured buffer.
    int GetLevel(int* piLevel);
    int NBlocksInOutput();
    int GetProgressPCT();
    // Kept to play again when the output runs dry without auto-close
    // (at most RESERVE_MAX bytes).
    void PlayReserveData(const unsigned char* p, int n);
    // Scales every sample queued from now on by iVolume / 100.
    void PlayerVolume(int iVolume);
    int CurrentVolume() const { return m_iVolume; }
    int IsOutputOpen();
    int IsStarted() const { return m_bStarted; }
    uint32_t Underruns() const { return m_uUnderruns; }
    // Frames per million the drift trim drops (above 0) or repeats (below).
    int DriftTrimPPM();

    // ---- input ----
    // Records in the current output format into messages: start (int ID, the
    // format), data (int ID, int count, bytes) and end (int ID). An earlier
    // recording is ended first. 0 when the platform refuses (the end message
    // is sent at once).
    int BeginLiveRecording(int iRecordID, short sStartID, short sDataID, short sEndID, int iMaxSeconds);
    // Records 16-bit mono at iRate into the delegate; no messages.
    int BeginLiveRecording(int iRate, CAudioRecorderDelegate* pDelegate);
    void EndLiveRecording();
    int IsRecording();

    // Millisecond clock of the progress and the recording limit (tests).
    void SetClock(uint32_t (*pfnTick)()) { m_pfnTick = pfnTick; }

    // Audio thread.
    void OnBufferPlayed(CAudioOutputQueue* pQueue, void* pTag, const RVT_AUDIO_LEVEL& level) override;
    void OnBuffersPlayed(CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, int iBits) override;
    void OnBufferCaptured(
        CAudioInputQueue* pQueue, const unsigned char* p, int n, const RVT_AUDIO_LEVEL& level) override;

private:
    // Under m_ControlLock: the current and the set-aside queues are deleted
    // (outside m_Lock, so a running report can finish).
    void CloseOutput();
    void CloseInput();
    // Takes both queues out under m_Lock and deletes them after it.
    template <class QUEUE>
    void DeleteQueues(QUEUE** ppCurrent, QUEUE** ppClosed);
    // Under m_Lock: how many more pieces go into the ring now without
    // breaking the start and back-pressure rules.
    int Room() const;
    // Under m_Lock: copies up to iMaxPieces pieces of p into the next ring
    // buffers (with the volume) and queues them at once, starting the queue
    // when enough wait; with bTrim, dropping or repeating the frames the
    // drift trim asks for. The bytes taken, or -1 when the queue refused.
    int QueuePieces(const unsigned char* p, int n, int iMaxPieces, int bTrim);
    // Counts n played buffers of pQueue under one hold of m_Lock.
    void TakePlayed(CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, const RVT_AUDIO_LEVEL& level);
    void SendRecordMessage(short sID, int iRecordID, const WAVEFORMATEX* pFormat, const unsigned char* p, int n);
    void ReportUnavailable(const char* pszWhat);

    CRVCritical m_ControlLock;
    CRVCritical m_Lock;
    CRVAutoSemaphore m_BufferFreed;
    std::atomic<int> m_bWriterWaits;  // a writer waits on m_BufferFreed
    // Changes whenever an output is opened or closed: a writer waiting for
    // room gives up when it changed.
    std::atomic<int> m_iGeneration;

    CAudioOutputQueue* m_pOutput;
    CAudioOutputQueue* m_pClosedOutput;  // closed from a report, to delete
    uint32_t m_uClosedAt;                // when it was closed
    unsigned char* m_pRing;              // BUFFERS x BUFFER_BYTES, made at the first output
    int m_iLength[BUFFERS];
    int m_iNext;
    int m_iQueued;
    int m_iQueuedBytes;  // the sender's bytes in the queued buffers
    CAudioDriftTrim m_Trim;
    int m_bWaitedForRoom;  // a writer waited since the last write began
    std::atomic<int> m_bStarted;
    std::atomic<int> m_bAutoClose;
    uint32_t m_uBytesPlayed;
    std::atomic<int> m_iTotal;
    int m_iOffset;
    std::atomic<int> m_iLevel;
    float m_fMeter;
    WAVEFORMATEX m_Format;
    std::atomic<int> m_iVolume;
    std::atomic<uint32_t> m_uUnderruns;
    uint32_t m_uReports;  // reports of played buffers, for a waiting writer
    unsigned char* m_pReserve;
    int m_iReserve;

    CAudioInputQueue* m_pInput;
    CAudioInputQueue* m_pClosedInput;
    int m_iRecordID;
    short m_sStartID, m_sDataID, m_sEndID;
    int m_iMaxSeconds;
    uint32_t m_uRecordStart;
    int m_bRecording;
    CAudioRecorderDelegate* m_pDelegate;

    std::atomic<unsigned int> m_uReported;
    uint32_t (*m_pfnTick)();
};

extern CClientAudioPlayer* g_pPlayer;
