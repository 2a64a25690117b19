// CRVWAV: a short sound held whole (sound slots, the key click), made from a
// RIFF/WAVE image as the controller sends it.
//
// The image is read the way the controller writes it, with a canonical
// header: the "fmt " body at offset 20, then a "fact" or a "data" chunk tag
// somewhere in bytes 36 to 47. Sizes are checked against the image, never
// trusted: a data length past the end plays what is there, and the samples
// are cut to whole frames. A sound whose format cannot be played or whose
// data chunk is missing stays not ready and never plays.
//
// The volume applies to the samples: a copy scaled by volume / 100 is kept
// whenever the volume is not 100, also for the volume given at construction
// (a click sound sent at volume 30 plays at 30).
#pragma once

#include "socksink.h"
#include "waveformat.h"

class CClientAudioPlayer;

class CRVWAV : public CSocketSink
{
public:
    // The window of the image in which the chunk tag is looked for.
    enum { FORMAT_OFFSET = 20, SEARCH_FIRST = 36, SEARCH_LAST = 47 };

    CRVWAV(int iVolume, const unsigned char* pImage, int iLength);
    ~CRVWAV() override;
    CRVWAV(const CRVWAV&) = delete;
    CRVWAV& operator=(const CRVWAV&) = delete;

    // Keeps a copy of the samples scaled by iVolume / 100 when the volume
    // changes.
    void Volume(int iVolume);
    int Volume() const { return m_iVolume; }
    // Prepares the player for the sound's format, turns auto-close on and
    // queues the (scaled) samples; 0 when the sound is not ready or the
    // player refused the format.
    int Play(CClientAudioPlayer* pPlayer);

    int IsReady() const { return !m_bNotReady; }
    const WAVEFORMATEX& Format() const { return m_Format; }
    // The samples as sent, and as they play (scaled when the volume is not 100).
    const unsigned char* Samples() const { return m_pData; }
    const unsigned char* PlayedSamples() const { return m_pScaled ? m_pScaled : m_pData; }
    int SampleBytes() const { return m_iLength; }

private:
    // Finds the data chunk; 0 when the image has none in the window.
    int Parse(const unsigned char* pImage, int iLength, int* piStart, int* piBytes);

    WAVEFORMATEX m_Format;
    unsigned char* m_pData;
    int m_iLength;
    int m_iVolume;
    unsigned char* m_pScaled;
    int m_bNotReady;
    int m_bDataPresent;
};
