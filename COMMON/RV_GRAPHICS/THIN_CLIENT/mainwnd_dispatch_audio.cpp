// The audio messages: streamed sound (5067, 5511, 20129 open; 5013, 6004 and
// 6006 data; 5014, 5071, 20130 close), the volumes, the key click (20128),
// the 32 sound slots (20159, 20160, 20163, 20164) and recording (20141,
// 20142). Everything goes through g_pPlayer; without one (or without an audio
// device behind it) the messages are read and have no effect.
//
// Lengths and counts come from the controller and are checked against what
// the message holds: a record that claims more is dropped whole.
#include "caplayer.h"
#include "mainwnd_dispatch.h"
#include "msgids.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvwav.h"
#include "ulaw.h"

namespace {

// The next n bytes of the message, or null (and nothing read) when it holds
// fewer or n is negative.
const unsigned char* TakeBytes(CRVMSG* pMsg, int n)
{
    if (pMsg->Error() || n < 0 || n > pMsg->BytesLeft())
        return nullptr;
    const unsigned char* p = pMsg->GetReadPointer();
    pMsg->AdvanceReadIndex(n);
    return p;
}

int ReadFormat(CRVMSG* pMsg, WAVEFORMATEX* pFormat)
{
    const unsigned char* p = TakeBytes(pMsg, WAVE_FORMAT_BYTES);
    if (p)
        WaveFormatRead(p, pFormat);
    return p != nullptr;
}

void ApplyVolume(CMainWnd* pWnd, int iVolume)
{
    g_pPlayer->PlayerVolume(iVolume);
    pWnd->m_iPlayerVolume = iVolume;
}

// 5067 and 5511: a refused output is stopped and tried once more.
void OpenStream(CMainWnd* pWnd, CRVMSG* pMsg, int bSound)
{
    WAVEFORMATEX format;
    int iTotal = 0;
    int iOffset = 0;
    if (!ReadFormat(pMsg, &format) || !pMsg->GetInt(&iTotal) || (!bSound && !pMsg->GetInt(&iOffset)))
        return;
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return;
    int iFlag = bSound ? 0 : 1;
    if (!g_pPlayer->PrepareToPlay(format, 100, iTotal, iOffset, iFlag)) {
        g_pPlayer->StopOut();
        g_pPlayer->PrepareToPlay(format, 100, iTotal, iOffset, iFlag);
    }
    ApplyVolume(pWnd, bSound ? pWnd->m_iSoundVolume : pWnd->m_iStreamVolume);
}

// 5013: the whole payload, in pieces of 1/8 second of the output format.
void StreamData(CRVMSG* pMsg)
{
    WAVEFORMATEX format = g_pPlayer->OutputFormat();
    int iPiece = WaveBytesPerSecond(format) / 8;
    if (iPiece <= 0)
        return;
    const unsigned char* p = pMsg->Data();
    int n = pMsg->DataSize();
    for (int iPos = 0; iPos < n; iPos += iPiece) {
        if (!g_pPlayer->PlayData(p + iPos, n - iPos < iPiece ? n - iPos : iPiece))
            break;
    }
}

// Before 6004 and 6006 data: a stream volume changed since it was last given
// to the player applies now.
void FollowStreamVolume(CMainWnd* pWnd)
{
    if (g_pPlayer->CurrentVolume() != pWnd->m_iStreamVolume)
        ApplyVolume(pWnd, pWnd->m_iStreamVolume);
}

void PCMData(CMainWnd* pWnd, CRVMSG* pMsg)
{
    int n = pMsg->GetInt();
    const unsigned char* p = TakeBytes(pMsg, n);
    if (!p)
        return;
    FollowStreamVolume(pWnd);
    g_pPlayer->PlayData(p, n);
}

void MuLawData(CMainWnd* pWnd, CRVMSG* pMsg)
{
    int n = pMsg->GetInt();
    const unsigned char* p = TakeBytes(pMsg, n);
    if (!p)
        return;
    FollowStreamVolume(pWnd);
    // Decoded in blocks on the stack: no allocation whatever the count.
    int16_t samples[2048];
    for (int iPos = 0; iPos < n;) {
        int iCount = n - iPos < 2048 ? n - iPos : 2048;
        MuLawDecode(p + iPos, iCount, samples);
        if (!g_pPlayer->PlayData((const unsigned char*)samples, 2 * iCount))
            break;
        iPos += iCount;
    }
}

// 20129: byte channels, byte bits, int rate, int bytes per second.
void StreamOpen(CMainWnd* pWnd, CRVMSG* pMsg)
{
    unsigned char channels, bits;
    int iRate, iBytesPerSecond;
    if (!pMsg->GetBYTE(&channels) || !pMsg->GetBYTE(&bits) || !pMsg->GetInt(&iRate) || !pMsg->GetInt(&iBytesPerSecond))
        return;
    WAVEFORMATEX format = WaveFormatPCM(channels, iRate, bits, bits / 8);
    format.nAvgBytesPerSec = (uint32_t)iBytesPerSecond;
    g_pPlayer->PrepareToPlay(format, pWnd->m_iStreamVolume, 0, 0, 0);
    ApplyVolume(pWnd, pWnd->m_iStreamVolume);
}

// A slot number from the controller; -1 outside 0 to 31.
int ReadSlot(CRVMSG* pMsg)
{
    int iSlot;
    if (!pMsg->GetInt(&iSlot) || iSlot < 0 || iSlot >= CMainWnd::SOUND_SLOTS)
        return -1;
    return iSlot;
}

void ReplaceSlot(CMainWnd* pWnd, int iSlot, CRVWAV* pSound)
{
    CRVWAV* pOld;
    {
        CRVHold sounds(pWnd->SoundLock());
        pOld = pWnd->m_pSounds[iSlot];
        pWnd->m_pSounds[iSlot] = pSound;
    }
    delete pOld;
}

// 20159 and 20164 (bStore): int slot, int length, the image; 20164 then
// has the image padded to 4 bytes and a 16-byte resource key.
void SlotSound(CMainWnd* pWnd, CRVMSG* pMsg, int bStore)
{
    int iSlot = ReadSlot(pMsg);
    int n = pMsg->GetInt();
    const unsigned char* p = TakeBytes(pMsg, n);
    if (iSlot < 0 || !p)
        return;
    const unsigned char* pKey = nullptr;
    if (bStore) {
        TakeBytes(pMsg, (4 - n % 4) % 4);
        if (!(pKey = TakeBytes(pMsg, CResourceManager::KEY_BYTES)))
            return;
    }
    ReplaceSlot(pWnd, iSlot, new CRVWAV(100, p, n));
    if (pKey && CMainWnd::g_pResourceManager)
        CMainWnd::g_pResourceManager->SaveResource(pKey, RESOURCE_TYPE_SOUND, p, n);
}

// 20163: int slot, 16-byte key of a sound in the resource cache.
void CachedSlotSound(CMainWnd* pWnd, CRVMSG* pMsg)
{
    int iSlot = ReadSlot(pMsg);
    const unsigned char* pKey = TakeBytes(pMsg, CResourceManager::KEY_BYTES);
    if (iSlot < 0 || !pKey)
        return;
    CResourceData data;
    CRVWAV* pSound = nullptr;
    if (CMainWnd::g_pResourceManager && CMainWnd::g_pResourceManager->LoadResource(pKey, &data) &&
        data.m_iType == RESOURCE_TYPE_SOUND)
        pSound = new CRVWAV(100, data.m_pData, data.m_iLength);
    ReplaceSlot(pWnd, iSlot, pSound);
}

// 20160: int slot, int volume.
void PlaySlot(CMainWnd* pWnd, CRVMSG* pMsg)
{
    int iSlot = ReadSlot(pMsg);
    int iVolume;
    if (iSlot < 0 || !pMsg->GetInt(&iVolume))
        return;
    CRVHold sounds(pWnd->SoundLock());
    if (CRVWAV* pSound = pWnd->m_pSounds[iSlot]) {
        pSound->Volume(iVolume);
        pSound->Play(g_pPlayer);
    }
}

// 20128: int volume, int length, the image.
void ClickSound(CMainWnd* pWnd, CRVMSG* pMsg)
{
    int iVolume = pMsg->GetInt();
    int n = pMsg->GetInt();
    const unsigned char* p = TakeBytes(pMsg, n);
    if (!p)
        return;
    CRVWAV* pSound = new CRVWAV(iVolume, p, n);
    CRVWAV* pOld;
    {
        CRVHold sounds(pWnd->SoundLock());
        pOld = pWnd->m_pClickSound;
        pWnd->m_pClickSound = pSound;
        pWnd->m_iClickVolume = iVolume;
    }
    delete pOld;
}

// 20141: int recording ID, short start, data and end IDs, int seconds, int.
void RecordStart(CRVMSG* pMsg)
{
    int iID = pMsg->GetInt();
    short sStart = pMsg->GetShort();
    short sData = pMsg->GetShort();
    short sEnd = pMsg->GetShort();
    int iSeconds = pMsg->GetInt();
    if (!pMsg->Error())
        g_pPlayer->BeginLiveRecording(iID, sStart, sData, sEnd, iSeconds);
}

}  // namespace

int DispatchAudio(CMainWnd* pWnd, CRVMSG* pMsg)
{
    switch (pMsg->MessageID()) {
    case MSG_AUDIO_DATA:
    case MSG_AUDIO_AUTO_CLOSE:
    case MSG_AUDIO_OPEN:
    case MSG_AUDIO_CLOSE:
    case MSG_SOUND_OPEN:
    case MSG_AUDIO_PCM:
    case MSG_AUDIO_ULAW:
    case MSG_CLICK_SOUND:
    case MSG_STREAM_OPEN:
    case MSG_STREAM_STOP:
    case MSG_RECORD_START:
    case MSG_RECORD_STOP:
    case MSG_SOUND_SLOT:
    case MSG_SOUND_PLAY:
    case MSG_SOUND_SLOT_CACHED:
    case MSG_SOUND_SLOT_STORE:
        break;
    default:
        return 0;
    }
    if (!g_pPlayer)
        return 1;
    switch (pMsg->MessageID()) {
    case MSG_AUDIO_OPEN:
        OpenStream(pWnd, pMsg, 0);
        break;
    case MSG_SOUND_OPEN:
        OpenStream(pWnd, pMsg, 1);
        break;
    case MSG_AUDIO_DATA:
        StreamData(pMsg);
        break;
    case MSG_AUDIO_AUTO_CLOSE:
        g_pPlayer->AutoCloseWaveOut(1);
        break;
    case MSG_AUDIO_CLOSE:
        g_pPlayer->CloseOut();
        break;
    case MSG_AUDIO_PCM:
        PCMData(pWnd, pMsg);
        break;
    case MSG_AUDIO_ULAW:
        MuLawData(pWnd, pMsg);
        break;
    case MSG_STREAM_OPEN:
        StreamOpen(pWnd, pMsg);
        break;
    case MSG_STREAM_STOP:
        g_pPlayer->StopOut();
        break;
    case MSG_CLICK_SOUND:
        ClickSound(pWnd, pMsg);
        break;
    case MSG_SOUND_SLOT:
        SlotSound(pWnd, pMsg, 0);
        break;
    case MSG_SOUND_SLOT_STORE:
        SlotSound(pWnd, pMsg, 1);
        break;
    case MSG_SOUND_SLOT_CACHED:
        CachedSlotSound(pWnd, pMsg);
        break;
    case MSG_SOUND_PLAY:
        PlaySlot(pWnd, pMsg);
        break;
    case MSG_RECORD_START:
        RecordStart(pMsg);
        break;
    case MSG_RECORD_STOP:
        g_pPlayer->EndLiveRecording();
        break;
    default:
        break;
    }
    return 1;
}
