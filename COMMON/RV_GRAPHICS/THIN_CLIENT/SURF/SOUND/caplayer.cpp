// CClientAudioPlayer: the output side (the ring, start and back-pressure,
// reports of played buffers, auto-close and underruns).
#include "caplayer.h"

#include "msgids.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvserver.h"
#include "rvtick.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Null until an instance is stored here from outside.
CClientAudioPlayer* g_pPlayer = nullptr;

// Every timing decision (stall, drain delay, recording progress) reads the clock through
// m_pfnTick, which starts as RVGetTickCount.
CClientAudioPlayer::CClientAudioPlayer()
    : m_bWriterWaits(0),
      m_iGeneration(0),
      m_pOutput(nullptr),
      m_pClosedOutput(nullptr),
      m_uClosedAt(0),
      m_pRing(nullptr),
      m_iLength {},
      m_iNext(0),
      m_iQueued(0),
      m_iQueuedBytes(0),
      m_bWaitedForRoom(0),
      m_bStarted(0),
      m_bAutoClose(1),
      m_uBytesPlayed(0),
      m_iTotal(0),
      m_iOffset(0),
      m_iLevel(0),
      m_fMeter(0.0f),
      m_Format(WaveFormatPCM(1, 11025, 8, 1)),
      m_iVolume(100),
      m_uUnderruns(0),
      m_uReports(0),
      m_pReserve(nullptr),
      m_iReserve(0),
      m_pInput(nullptr),
      m_pClosedInput(nullptr),
      m_iRecordID(0),
      m_sStartID(0),
      m_sDataID(0),
      m_sEndID(0),
      m_iMaxSeconds(0),
      m_uRecordStart(0),
      m_bRecording(0),
      m_pDelegate(nullptr),
      m_uReported(0),
      m_pfnTick(RVGetTickCount)
{
    // The initial output format is the one the controller assumes: 8-bit
    // mono at 11025 Hz (extra size 0 until the viewer builds one).
    m_Format.cbSize = 0;
}

// The generation bump comes before the control lock: a writer blocked in PlayData holds that lock,
// notices the change at its next wake-up and returns, and only then can the destructor go on. The
// queues go before the ring is freed, because an output queue plays straight out of the ring.
CClientAudioPlayer::~CClientAudioPlayer()
{
    m_iGeneration++;
    CRVHold control(&m_ControlLock);
    CloseInput();
    CloseOutput();
    free(m_pRing);
    free(m_pReserve);
}

// 0 when no server exists, so the message is then dropped.
int CClientAudioPlayer::SendMSG(CRVMSG* pMsg) { return g_pRVServer ? g_pRVServer->SendMSG(pMsg) : 0; }

// Bit 0 of m_uReported marks this first report; bit 2 is used by the underrun warning in
// TakePlayed, so both share one atomic.
void CClientAudioPlayer::ReportUnavailable(const char* pszWhat)
{
    // Once at info level: the device itself warns with the reason, and a
    // viewer without sound keeps working.
    const RV_LOG_LEVEL eLevel = (m_uReported.fetch_or(1) & 1) ? RV_LOG_DEBUG : RV_LOG_INFO;
    RVLog(eLevel, "audio: %s; sound stays off", pszWhat);
}

// Both pointers are taken and nulled under m_Lock, but the queues are deleted after it is
// released. A queue's destructor waits for any running report, and TakePlayed needs m_Lock, so
// deleting under the lock could block both sides. Late reports find m_pOutput changed and are
// ignored.
template <class QUEUE>
void CClientAudioPlayer::DeleteQueues(QUEUE** ppCurrent, QUEUE** ppClosed)
{
    QUEUE* pQueues[2];
    {
        CRVHold lock(&m_Lock);
        pQueues[0] = *ppCurrent;
        pQueues[1] = *ppClosed;
        *ppCurrent = nullptr;
        *ppClosed = nullptr;
    }
    delete pQueues[0];
    delete pQueues[1];
}

// The generation bump ends any writer still looping on the old queue. Callers hold m_ControlLock.
void CClientAudioPlayer::CloseOutput()
{
    DeleteQueues(&m_pOutput, &m_pClosedOutput);
    CRVHold lock(&m_Lock);
    m_bStarted = 0;
    m_iQueued = 0;
    m_iQueuedBytes = 0;
    m_iLevel = 0;
    m_iGeneration++;
}

void CClientAudioPlayer::CloseInput() { DeleteQueues(&m_pInput, &m_pClosedInput); }

// The sample count, rate, and the last integer parameter are ignored. The generation bump and
// event come before the control lock so a writer holding that lock lets go instead of making this
// call wait for it. The ring is allocated once and kept across streams and formats.
int CClientAudioPlayer::PrepareToPlay(const WAVEFORMATEX& format, int, int iTotal, int iOffset, int)
{
    // A writer waiting for room in the old output lets go at once.
    m_iGeneration++;
    m_BufferFreed.SetEvent();
    CRVHold control(&m_ControlLock);
    CloseOutput();
    if (!WaveFormatPlayable(format)) {
        RVLog(RV_LOG_DEBUG, "audio: format tag %d, %d channels, %u Hz, %d bits refused", format.wFormatTag,
            format.nChannels, format.nSamplesPerSec, format.wBitsPerSample);
        return 0;
    }
    CAudioDevice* pDevice = CAudioDevice::Installed();
    if (!pDevice) {
        ReportUnavailable("no audio device");
        return 0;
    }
    if (!m_pRing && !(m_pRing = (unsigned char*)malloc((size_t)BUFFERS * BUFFER_BYTES))) {
        ReportUnavailable("no memory for the output buffers");
        return 0;
    }
    {
        CRVHold lock(&m_Lock);
        m_iTotal = iTotal;
        m_iOffset = iOffset;
        m_iNext = 0;
        m_iQueued = 0;
        m_iQueuedBytes = 0;
        m_uBytesPlayed = 0;
        m_Format = format;
        m_iVolume = 100;
        // The trim is reset with one second of bytes, e.g. 44100 Hz stereo 16-bit gives 44100 * 4
        // = 176400.
        m_Trim.Reset((int)format.nSamplesPerSec * WaveFrameBytes(format));
        m_bWaitedForRoom = 0;
    }
    // The queue is stored in m_pOutput only after it opens, and it opens stopped.
    CAudioOutputQueue* pQueue = pDevice->OpenOutput(format, this);
    if (!pQueue) {
        ReportUnavailable("the output device refused the stream");
        return 0;
    }
    CRVHold lock(&m_Lock);
    m_pOutput = pQueue;
    return 1;
}

// Before the start the writer may fill only up to START_AFTER + 1 buffers, the one that triggers
// Start; with START_AFTER at 8 and 3 queued, room is 6. Once started, MIN_FREE buffers stay
// unused, and room can be zero or negative.
int CClientAudioPlayer::Room() const
{
    if (m_bStarted)
        return BUFFERS - m_iQueued - MIN_FREE;
    // Up to the buffer that starts the queue; past it only when the start failed.
    return m_iQueued <= START_AFTER ? START_AFTER + 1 - m_iQueued : BUFFERS - m_iQueued;
}

// Caller holds m_Lock. Each piece goes into ring slot (m_iNext + k) % BUFFERS and is tagged with
// that index. The function returns the sender's bytes consumed, or -1 when the queue took fewer
// pieces than offered.
int CClientAudioPlayer::QueuePieces(const unsigned char* p, int n, int iMaxPieces, int bTrim)
{
    RVT_AUDIO_BUFFER batch[BATCH];
    // Pieces of whole frames, so that no sample straddles two buffers.
    const int iFrame = WaveFrameBytes(m_Format);
    // For example, with 6-byte frames a 4096-byte buffer would take 4092 bytes.
    const int iPiece = BUFFER_BYTES - BUFFER_BYTES % iFrame;
    const int iVolume = m_iVolume;
    int iPos = 0;
    int k = 0;
    for (; k < iMaxPieces && k < BATCH && iPos < n; k++) {
        const int i = (m_iNext + k) % BUFFERS;
        // A dropped frame lets the piece take one more from the data, a
        // repeated one one fewer.
        const int iTrim = bTrim ? m_Trim.Next(iPiece / iFrame) : 0;
        const int iWant = iPiece - iTrim * iFrame;
        const int iLen = n - iPos < iWant ? n - iPos : iWant;
        unsigned char* pBuffer = m_pRing + (size_t)i * BUFFER_BYTES;
        const int iOut = PCMScaleTrimmed(pBuffer, p + iPos, iLen, iFrame, iTrim, m_Format.wBitsPerSample, iVolume);
        // Progress and depth count the sender's bytes.
        m_iLength[i] = iLen;
        batch[k] = {pBuffer, iOut, (void*)(intptr_t)i};
        iPos += iLen;
    }
    // Pieces the queue refused were written into the ring but are not counted, and m_iNext stops
    // before them, so the next write reuses those slots.
    const int iTaken = m_pOutput->EnqueueMany(batch, k);
    m_iQueued += iTaken;
    for (int j = 0; j < iTaken; j++)
        m_iQueuedBytes += m_iLength[(m_iNext + j) % BUFFERS];
    m_iNext = (m_iNext + iTaken) % BUFFERS;
    if (iTaken < k)
        return -1;
    // The queue starts once 8 buffers wait before the one just queued.
    if (!m_bStarted && m_iQueued > START_AFTER && m_pOutput->Start())
        m_bStarted = 1;
    return iPos;
}

// m_ControlLock is held for the whole write, so opening or closing waits here unless it first
// bumps the generation and sets the event. Returns 1 once every byte is queued, and 0 when the
// output is gone or changes, a queue refuses a piece, or playback stalls.
int CClientAudioPlayer::PlayData(const unsigned char* p, int n)
{
    CRVHold control(&m_ControlLock);
    // An output opened or closed by anyone else from now on ends this write.
    const int iGeneration = m_iGeneration;
    // The writer watches for reports itself, so the audio thread reads no clock.
    uint32_t uReports;
    uint32_t uReportSeen = m_pfnTick();
    {
        CRVHold lock(&m_Lock);
        if (!m_pOutput)
            return 0;
        uReports = m_uReports;
        // The trim sees the current depth, this write's size, and whether the previous write had
        // to wait for room.
        m_Trim.Observe(m_iQueuedBytes, n, m_bWaitedForRoom);
        m_bWaitedForRoom = 0;
    }
    int iPos = 0;
    while (iPos < n) {
        int bQueued = 0;
        {
            CRVHold lock(&m_Lock);
            if (!m_pOutput || iGeneration != m_iGeneration)
                return 0;
            // As many pieces as there is room for, under one hold of the lock.
            int iRoom;
            while (iPos < n && (iRoom = Room()) > 0) {
                const int iTaken = QueuePieces(p + iPos, n - iPos, iRoom, 1);
                if (iTaken < 0)
                    return 0;
                iPos += iTaken;
                bQueued = 1;
            }
            if (!bQueued)
                m_bWaitedForRoom = 1;
            // The stall timer restarts whenever a new report has arrived since the last look. Only
            // STALL_MS without any report, while there is no room, drops the rest of the write.
            if (!bQueued && m_uReports != uReports) {
                uReports = m_uReports;
                uReportSeen = m_pfnTick();
            } else if (!bQueued && RVTickDiff(uReportSeen, m_pfnTick()) > STALL_MS) {
                RVLog(RV_LOG_WARN, "audio: the output plays nothing; %d bytes dropped", n - iPos);
                return 0;
            }
        }
        if (!bQueued) {
            m_bWriterWaits = 1;
            // The wait is outside m_Lock so reports can free buffers meanwhile; the timeout bounds
            // it even without a signal.
            m_BufferFreed.WaitSignal(WAIT_MS);
            m_bWriterWaits = 0;
        }
    }
    CRVHold lock(&m_Lock);
    // A write too short to pass START_AFTER still starts playback here.
    if (m_pOutput && !m_bStarted && m_iQueued > 0 && m_pOutput->Start())
        m_bStarted = 1;
    return 1;
}

void CClientAudioPlayer::OnBufferPlayed(CAudioOutputQueue* pQueue, void* pTag, const RVT_AUDIO_LEVEL& level)
{
    // Only the tag is read by TakePlayed, so no bytes are passed.
    const RVT_AUDIO_BUFFER buffer = {nullptr, 0, pTag};
    TakePlayed(pQueue, &buffer, 1, level);
}

// The list is cut into chunks of at most BATCH buffers, the size of TakePlayed's uPlayed array.
void CClientAudioPlayer::OnBuffersPlayed(CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, int iBits)
{
    // Each played buffer's level replaces the one before: only the last
    // one's is ever seen, so only it is measured.
    for (int iFrom = 0; iFrom < n; iFrom += BATCH) {
        const int k = n - iFrom < BATCH ? n - iFrom : BATCH;
        const RVT_AUDIO_BUFFER& last = pBuffers[iFrom + k - 1];
        TakePlayed(pQueue, pBuffers + iFrom, k, PCMLevel(last.p, last.n, iBits));
    }
}

// Each tag is the ring index given in QueuePieces; buffers are taken in reported order and
// counting stops at a bad index or when nothing is queued. Progress messages go out after the lock
// is released, one per played buffer, each with the running byte total.
void CClientAudioPlayer::TakePlayed(
    CAudioOutputQueue* pQueue, const RVT_AUDIO_BUFFER* pBuffers, int n, const RVT_AUDIO_LEVEL& level)
{
    uint32_t uPlayed[BATCH];
    int nPlayed = 0;
    {
        CRVHold lock(&m_Lock);
        if (pQueue != m_pOutput)
            return;
        for (int k = 0; k < n && nPlayed < BATCH; k++) {
            const int i = (int)(intptr_t)pBuffers[k].pTag;
            if (i < 0 || i >= BUFFERS || m_iQueued <= 0)
                break;
            m_iQueued--;
            m_iQueuedBytes -= m_iLength[i];
            m_uBytesPlayed += (uint32_t)m_iLength[i];
            uPlayed[nPlayed++] = m_uBytesPlayed;
        }
        if (nPlayed == 0)
            return;
        // A changed m_uReports shows a waiting writer that the output still plays.
        m_uReports++;
        if (m_bStarted) {
            m_fMeter = level.fRMS;
            m_iLevel = (int)(m_fMeter * 100.0f);
        }
        if (m_bStarted && m_iQueued == 0) {
            if (m_bAutoClose) {
                // Deleted later: a queue cannot be deleted from its own report.
                m_pClosedOutput = m_pOutput;
                m_uClosedAt = m_pfnTick();
                m_pOutput = nullptr;
                m_bStarted = 0;
                m_iLevel = 0;
                m_iGeneration++;
            } else {
                m_uUnderruns++;
                RVLog(RVFirstTimeLevel(&m_uReported, 2), "WARN: Audio underrun!");
                // A gap in the data, not a drifting clock: settle again.
                m_Trim.Reset((int)m_Format.nSamplesPerSec * WaveFrameBytes(m_Format));
                // On an underrun the reserve audio refills the queue untrimmed, as many pieces as
                // free buffers allow; m_bStarted stays set, so no new Start is needed.
                for (int iPos = 0; iPos < m_iReserve && m_iQueued < BUFFERS;) {
                    const int iTaken = QueuePieces(m_pReserve + iPos, m_iReserve - iPos, BUFFERS - m_iQueued, 0);
                    if (iTaken <= 0)
                        break;
                    iPos += iTaken;
                }
            }
        }
    }
    // Only a waiting writer needs the wake-up (it also wakes on its own
    // every WAIT_MS).
    if (m_bWriterWaits)
        m_BufferFreed.SetEvent();
    for (int k = 0; k < nPlayed; k++)
        OnBytesPlayedUpdate(uPlayed[k]);
}

// When no total is known (zero or less), no progress is sent. The message carries the total, then
// the bytes played, as two ints.
void CClientAudioPlayer::OnBytesPlayedUpdate(uint32_t uBytesPlayed)
{
    int iTotal = m_iTotal;
    if (iTotal <= 0)
        return;
    CRVMSG msg(0, MSG_AUDIO_PROGRESS, 8, 1);
    msg.PutInt(iTotal);
    msg.PutInt((int)uBytesPlayed);
    SendMSG(&msg);
}

void CClientAudioPlayer::OnIdle()
{
    CAudioOutputQueue* pOut;
    CAudioInputQueue* pIn;
    {
        CRVHold lock(&m_Lock);
        pOut = nullptr;
        // An auto-closed output is deleted only once DRAIN_MS have passed since TakePlayed parked
        // it; a closed input goes at once. Both are deleted outside m_Lock, as in DeleteQueues.
        if (m_pClosedOutput && RVTickDiff(m_uClosedAt, m_pfnTick()) >= DRAIN_MS) {
            pOut = m_pClosedOutput;
            m_pClosedOutput = nullptr;
        }
        pIn = m_pClosedInput;
        m_pClosedInput = nullptr;
    }
    delete pOut;
    delete pIn;
}

void CClientAudioPlayer::CloseOut()
{
    // Same opening as PrepareToPlay: the writer is released before the control lock is taken.
    m_iGeneration++;
    m_BufferFreed.SetEvent();
    CRVHold control(&m_ControlLock);
    CloseOutput();
}

void CClientAudioPlayer::StopOut() { CloseOut(); }

WAVEFORMATEX CClientAudioPlayer::OutputFormat()
{
    CRVHold lock(&m_Lock);
    return m_Format;
}

int CClientAudioPlayer::GetLevel(int* piLevel)
{
    *piLevel = m_iLevel;
    return 1;
}

int CClientAudioPlayer::NBlocksInOutput()
{
    CRVHold lock(&m_Lock);
    return m_iQueued;
}

int CClientAudioPlayer::DriftTrimPPM()
{
    CRVHold lock(&m_Lock);
    return m_Trim.RatePPM();
}

int CClientAudioPlayer::IsOutputOpen()
{
    CRVHold lock(&m_Lock);
    return m_pOutput != nullptr;
}

int CClientAudioPlayer::GetProgressPCT()
{
    CRVHold lock(&m_Lock);
    if (m_bRecording && m_iMaxSeconds > 0)
        return (int)(RVTickDiff(m_uRecordStart, m_pfnTick()) / 10 / (uint32_t)m_iMaxSeconds);
    int iTotal = m_iTotal;
    if (iTotal <= 0)
        return 0;
    // 64-bit arithmetic keeps the product from overflowing: offset 1000 plus 4000 played of 10000
    // gives 50. The result is not capped at 100.
    return (int)(((long long)m_iOffset + m_uBytesPlayed) * 100 / iTotal);
}

void CClientAudioPlayer::PlayReserveData(const unsigned char* p, int n)
{
    if (n < 0 || n > RESERVE_MAX || (n > 0 && !p))
        return;
    // The copy is made outside the lock; only the swap holds m_Lock, under which TakePlayed reads
    // the reserve. A length of 0 clears the reserve.
    unsigned char* pCopy = n > 0 ? (unsigned char*)malloc((size_t)n) : nullptr;
    if (n > 0 && !pCopy)
        return;
    if (pCopy)
        memcpy(pCopy, p, (size_t)n);
    CRVHold lock(&m_Lock);
    free(m_pReserve);
    m_pReserve = pCopy;
    m_iReserve = pCopy ? n : 0;
}

// Negative values become 0, with no upper bound. QueuePieces reads the volume once per call, and
// PrepareToPlay sets it back to 100.
void CClientAudioPlayer::PlayerVolume(int iVolume) { m_iVolume = iVolume < 0 ? 0 : iVolume; }
