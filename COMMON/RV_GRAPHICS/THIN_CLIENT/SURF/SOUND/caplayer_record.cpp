// CClientAudioPlayer: the input side, recording into messages to the
// controller or into an intercom delegate.
#include "caplayer.h"

#include "rvlog.h"
#include "rvmsg.h"
#include "rvtick.h"

void CClientAudioPlayer::SendRecordMessage(
    short sID, int iRecordID, const WAVEFORMATEX* pFormat, const unsigned char* p, int n)
{
    CRVMSG msg(0, sID, (unsigned int)(8 + WAVE_FORMAT_BYTES + (n > 0 ? n : 0)), 1);
    msg.PutInt(iRecordID);
    if (pFormat) {
        unsigned char fmt[WAVE_FORMAT_BYTES];
        WaveFormatWrite(*pFormat, fmt);
        msg.PutDataNoAlign(fmt, WAVE_FORMAT_BYTES);
    }
    if (p) {
        msg.PutInt(n);
        msg.PutData(p, n);
    }
    SendMSG(&msg);
}

int CClientAudioPlayer::BeginLiveRecording(int iRecordID, short sStartID, short sDataID, short sEndID, int iMaxSeconds)
{
    // A second request ends the first one properly, so that every start the
    // controller saw gets its end.
    EndLiveRecording();
    CloseOut();
    CRVHold control(&m_ControlLock);
    CloseInput();
    WAVEFORMATEX format = OutputFormat();
    CAudioDevice* pDevice = CAudioDevice::Installed();
    CAudioInputQueue* pQueue = nullptr;
    if (!pDevice)
        ReportUnavailable("no audio device");
    else if (WaveFormatPlayable(format) && !(pQueue = pDevice->OpenInput(format, RECORD_BUFFER_BYTES, this)))
        ReportUnavailable("the input device refused to record");
    if (!pQueue) {
        SendRecordMessage(sEndID, iRecordID, nullptr, nullptr, 0);
        return 0;
    }
    {
        CRVHold lock(&m_Lock);
        m_pInput = pQueue;
        m_iRecordID = iRecordID;
        m_sStartID = sStartID;
        m_sDataID = sDataID;
        m_sEndID = sEndID;
        m_iMaxSeconds = iMaxSeconds;
        m_uRecordStart = m_pfnTick();
        m_bRecording = 1;
        m_pDelegate = nullptr;
    }
    // The start goes out before any data can.
    SendRecordMessage(sStartID, iRecordID, &format, nullptr, 0);
    if (!pQueue->Start()) {
        EndLiveRecording();
        return 0;
    }
    return 1;
}

int CClientAudioPlayer::BeginLiveRecording(int iRate, CAudioRecorderDelegate* pDelegate)
{
    CRVHold control(&m_ControlLock);
    CloseInput();
    CAudioDevice* pDevice = CAudioDevice::Installed();
    WAVEFORMATEX format = WaveFormatPCM(1, iRate, 16, 2);
    CAudioInputQueue* pQueue = nullptr;
    if (!pDevice || !pDelegate || !WaveFormatPlayable(format) ||
        !(pQueue = pDevice->OpenInput(format, DELEGATE_BUFFER_BYTES, this)))
        return 0;
    {
        CRVHold lock(&m_Lock);
        m_pInput = pQueue;
        m_pDelegate = pDelegate;
    }
    if (pQueue->Start())
        return 1;
    CloseInput();
    return 0;
}

void CClientAudioPlayer::EndLiveRecording()
{
    CRVHold control(&m_ControlLock);
    CloseInput();
    int bRecording;
    int iRecordID;
    short sEndID;
    {
        CRVHold lock(&m_Lock);
        bRecording = m_bRecording;
        iRecordID = m_iRecordID;
        sEndID = m_sEndID;
        m_bRecording = 0;
        m_pDelegate = nullptr;
        m_iTotal = 0;
    }
    if (bRecording)
        SendRecordMessage(sEndID, iRecordID, nullptr, nullptr, 0);
}

int CClientAudioPlayer::IsRecording()
{
    CRVHold lock(&m_Lock);
    return m_bRecording;
}

void CClientAudioPlayer::OnBufferCaptured(
    CAudioInputQueue* pQueue, const unsigned char* p, int n, const RVT_AUDIO_LEVEL& level)
{
    CAudioRecorderDelegate* pDelegate;
    int iRecordID;
    short sDataID;
    {
        CRVHold lock(&m_Lock);
        if (pQueue != m_pInput)
            return;
        m_iLevel = (int)(level.fRMS * 100.0f);
        pDelegate = m_pDelegate;
        if (pDelegate) {
            // Under the lock: the delegate stays valid until it is replaced.
            pDelegate->ProcessAudioBuffer(p, n);
            return;
        }
        if (!m_bRecording)
            return;
        iRecordID = m_iRecordID;
        sDataID = m_sDataID;
        if (m_iMaxSeconds > 0 && RVTickDiff(m_uRecordStart, m_pfnTick()) > (uint32_t)m_iMaxSeconds * 1000u) {
            // The limit: capture stops here (the queue goes at the next
            // operation); the controller still ends the recording itself.
            m_pClosedInput = m_pInput;
            m_pInput = nullptr;
            return;
        }
    }
    // The session is called without the lock: sending may wait.
    SendRecordMessage(sDataID, iRecordID, nullptr, p, n);
}
