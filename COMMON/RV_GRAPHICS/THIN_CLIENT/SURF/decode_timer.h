// CDecodeTimer: how long a stream thread's decoder works for each picture.
//
// Input that gives no picture of its own (parameter sets, the slices before
// a picture's last, a frame the decoder keeps only for reference) is work
// for the picture that comes out next, so its time is carried over to that
// picture; the time of input that fails is dropped with it.
#pragma once

#include <stdint.h>

#include "rvtick.h"

class CDecodeTimer
{
public:
    // Around each call into the decoder.
    void Start() { m_uStartUs = RVGetMicroseconds(); }
    void Stop() { m_uPendingUs += RVGetMicroseconds() - m_uStartUs; }
    // A picture came out: the time it took, counted from the last picture.
    uint64_t TakePicture()
    {
        const uint64_t uUs = m_uPendingUs;
        m_uPendingUs = 0;
        return uUs;
    }
    // The work since the last picture gave nothing (a decode error, a restart).
    void Discard() { m_uPendingUs = 0; }

private:
    uint64_t m_uStartUs = 0;
    uint64_t m_uPendingUs = 0;
};
