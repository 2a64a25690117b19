/*
 * Builds a playable sound from a WAVE image. The constructor has Parse read the format and find
 * the data chunk, copies the samples, and only then marks the sound ready and applies the volume.
 * Volume keeps a scaled copy beside the samples as sent, and Play queues whichever buffer
 * PlayedSamples gives.
 */
#include "rvwav.h"

#include "caplayer.h"
#include "pcm.h"
#include "rvwire.h"

#include <stdlib.h>
#include <string.h>

CRVWAV::CRVWAV(int iVolume, const unsigned char* pImage, int iLength)
    // Sounds sent whole never take messages of their own: no sender ID is used up.
    : CSocketSink(0),
      m_Format {},
      m_pData(nullptr),
      m_iLength(0),
      m_iVolume(100),
      m_pScaled(nullptr),
      m_bNotReady(1),
      m_bDataPresent(0)
{
    int iStart = 0;
    int iBytes = 0;
    if (!pImage || !Parse(pImage, iLength, &iStart, &iBytes))
        return;
    // At least one byte is allocated, so a data chunk of zero bytes still leaves a non-null
    // buffer.
    m_pData = (unsigned char*)malloc(iBytes > 0 ? (size_t)iBytes : 1);
    if (!m_pData)
        return;
    memcpy(m_pData, pImage + iStart, (size_t)iBytes);
    m_iLength = iBytes;
    m_bDataPresent = 1;
    // Ready must be set before Volume, which returns at once for a sound not ready; m_iVolume
    // starts at 100, so a volume of 100 keeps no copy.
    m_bNotReady = 0;
    Volume(iVolume);
}

CRVWAV::~CRVWAV()
{
    free(m_pData);
    free(m_pScaled);
}

int CRVWAV::Parse(const unsigned char* pImage, int iLength, int* piStart, int* piBytes)
{
    if (iLength < FORMAT_OFFSET + 16)
        return 0;
    WaveFormatRead16(pImage + FORMAT_OFFSET, &m_Format);
    if (!WaveFormatPlayable(m_Format))
        return 0;
    long long llStart = -1;
    long long llBytes = 0;
    // Scans byte by byte until a tag is found; t stays at or below 44, and each read is checked
    // against the image length.
    for (int t = SEARCH_FIRST; t + 4 <= SEARCH_LAST + 1 && t + 8 <= iLength && llStart < 0; t++) {
        if (!memcmp(pImage + t, "data", 4)) {
            llStart = t + 8;
            llBytes = RVLoad32(pImage + t + 4);
        } else if (!memcmp(pImage + t, "fact", 4)) {
            // "fact", its size, the frame count, "data", the data's size.
            if (t + 20 > iLength)
                return 0;
            llStart = t + 20;
            llBytes = RVLoad32(pImage + t + 16);
        }
    }
    if (llStart < 0 || llStart > iLength)
        return 0;
    // A declared size past the end is cut: with 100 bytes after the header and a size of 500, 100
    // bytes are kept.
    if (llBytes > iLength - llStart)
        llBytes = iLength - llStart;
    // Whole frames only: an odd byte of 16-bit data would shift every
    // sample after it in the queue.
    int iFrame = WaveFrameBytes(m_Format);
    // The format passed WaveFormatPlayable, so the frame is non-zero; 16-bit stereo (4 bytes)
    // turns 1003 bytes into 1000.
    llBytes -= llBytes % iFrame;
    *piStart = (int)llStart;
    *piBytes = (int)llBytes;
    return 1;
}

void CRVWAV::Volume(int iVolume)
{
    if (iVolume == m_iVolume || m_bNotReady)
        return;
    m_iVolume = iVolume;
    free(m_pScaled);
    m_pScaled = nullptr;
    // Back at 100 the copy is gone, and PlayedSamples falls back to the samples as sent.
    if (iVolume == 100)
        return;
    m_pScaled = (unsigned char*)malloc(m_iLength > 0 ? (size_t)m_iLength : 1);
    if (m_pScaled)
        PCMScale(m_pScaled, m_pData, m_iLength, m_Format.wBitsPerSample, iVolume);
}

int CRVWAV::Play(CClientAudioPlayer* pPlayer)
{
    if (m_bNotReady || !pPlayer)
        return 0;
    if (!pPlayer->PrepareToPlay(m_Format, m_iVolume, 0, 0, 0))
        return 0;
    pPlayer->AutoCloseWaveOut(1);
    pPlayer->PlayData(PlayedSamples(), m_iLength);
    return 1;
}
