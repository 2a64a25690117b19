// CAudioDriftTrim: keeps the queue of a long stream at the depth it settled
// at when the device's clock and the sender's differ slightly. A sender that
// sends at its nominal rate to a device that plays 0.1 % slower fills the
// queue by 60 ms a minute (and the sound lags ever more); 0.1 % faster
// drains it until it runs dry. The remedy: now and then play one sample
// frame fewer (dropped) or one more (repeated), too seldom to be heard (a
// real clock is off by about 0.1 %), at a rate that grows with the distance
// from the settled depth.
//
// The depth is read before every write: its lowest value over a window of
// audio is the trough between the sender's bursts. The second window's
// trough (the first holds the start) is the target. A writer that had to
// wait for room means a sender ahead of the queue on purpose, not a drifting
// clock: the target is forgotten and found again.
#pragma once

class CAudioDriftTrim
{
public:
    enum {
        WINDOW_MS = 2000,
        DEAD_MS = 20,     // troughs this close to the target are left alone
        KP_PPM = 100,     // per millisecond past the dead band
        MAX_PPM = 10000,  // at most one frame in a hundred
    };

    CAudioDriftTrim() { Reset(0); }
    // A new stream of iBytesPerSecond.
    void Reset(int iBytesPerSecond);
    // Before a write of iBytes: the bytes queued and whether the writer
    // waited for room since the last call.
    void Observe(int iQueuedBytes, int iBytes, int bWaited);
    // For a piece of about iFrames frames: how many frames to drop (below 0)
    // or repeat (above 0), at most one in sixteen.
    int Next(int iFrames);
    // Frames per million dropped (positive) or repeated (negative) now.
    int RatePPM() const { return m_iPPM; }

private:
    int m_iBytesPerSecond;
    long long m_llWindowBytes;
    int m_iTrough;
    int m_iWindows;
    int m_iTarget;  // -1 until found
    int m_iPPM;
    long long m_llDebt;  // millionths of a frame
};
