// The RTSP connection's readers.
#include "rtsp_io.h"

#include <string.h>

#include "rtsp_parse.h"
#include "rvdebug.h"

namespace {

// Gives the milliseconds left of a budget of uTotal that began at uStart. The unsigned subtraction
// keeps this right across a tick wrap. Example: start 100, total 5000, now 3100 gives 3000; now
// 5200 gives 0.
unsigned int Left(CRTSPSource* pSource, unsigned int uStart, unsigned int uTotal)
{
    const unsigned int uSpent = pSource->Now() - uStart;
    return uSpent >= uTotal ? 0 : uTotal - uSpent;
}

// Reads and drops n bytes; 1 when all went, 0 or -1 as ReadExact.
int Drop(CRTSPSource* pSource, int n, unsigned int uMs)
{
    unsigned char scratch[1024];
    while (n > 0) {
        // Example: n = 2500 is read as 1024, 1024 and then 452 bytes.
        const int iChunk = n < (int)sizeof scratch ? n : (int)sizeof scratch;
        const int r = ReadExact(pSource, scratch, iChunk, uMs);
        if (r <= 0)
            return r;
        n -= iChunk;
    }
    return 1;
}

}  // namespace

int CRTSPSource::Recv(unsigned char* p, int n, unsigned int ms)
{
    // Given-back bytes are served alone, without a RecvMore in the same call, so such a call never
    // waits.
    if (m_unread.empty())
        return RecvMore(p, n, ms);
    const int k = n < (int)m_unread.size() ? n : (int)m_unread.size();
    memcpy(p, m_unread.data(), (size_t)k);
    m_unread.erase(m_unread.begin(), m_unread.begin() + k);
    return k;
}

void CRTSPSource::Unread(const unsigned char* p, int n)
{
    if (n > 0)
        m_unread.insert(m_unread.begin(), p, p + n);
}

int ReadResponse(CRTSPSource* pSource, char* pBuffer, int iSize, unsigned int uFirstWaitMs)
{
    // The buffer needs room for at least one byte plus the terminator.
    if (iSize < 2)
        return -1;
    memset(pBuffer, 0, (size_t)iSize);
    const unsigned int uStart = pSource->Now();
    const unsigned int uTotal = uFirstWaitMs + MAX_EXTRA_MS;
    int iGot = 0;
    unsigned int uWait = uFirstWaitMs;
    const char* pEnd = nullptr;
    while (!pEnd) {
        if (iGot >= iSize - 1) {
            RVLog(RV_LOG_WARN, "RTSP: a response header longer than %d bytes", iSize - 1);
            return -1;
        }
        unsigned int uLeft = Left(pSource, uStart, uTotal);
        // Each wait is the lesser of the per-wait limit and what is left of the whole call's
        // budget.
        const int r = pSource->Recv((unsigned char*)pBuffer + iGot, iSize - 1 - iGot, uWait < uLeft ? uWait : uLeft);
        if (r < 0)
            return -1;
        if (r == 0) {
            // A silent server: what came so far is the answer.
            return iGot;
        }
        iGot += r;
        pBuffer[iGot] = 0;
        // A zero byte inside the header ends the text early; search the bytes.
        pEnd = (const char*)memmem(pBuffer, (size_t)iGot, "\r\n\r\n", 4);
        uWait = LATER_WAIT_MS;
    }
    const int iHeader = (int)(pEnd + 4 - pBuffer);
    // A missing or unparsable Content-Length means the response has no body.
    int iLength = ExtractInt(pBuffer, "\nContent-Length:", -1);
    if (iLength < 0)
        iLength = 0;
    int iMissing = iLength - (iGot - iHeader);
    // Example: a 100-byte header with Content-Length 20, and 150 bytes read. Then iEnd is 120, and
    // the last 30 bytes are given back and zeroed in the buffer.
    if (iMissing < 0) {
        // What follows the response belongs to whoever reads next.
        const int iEnd = iHeader + iLength;
        pSource->Unread((const unsigned char*)pBuffer + iEnd, iGot - iEnd);
        memset(pBuffer + iEnd, 0, (size_t)(iGot - iEnd));
        return iEnd;
    }
    if (iMissing == 0)
        return iGot;
    // Example: iSize 1024, iGot 1000, 500 missing. Room is 23, so 23 bytes are kept and 477 are
    // dropped.
    const int iRoom = iSize - 1 - iGot;
    const int iKeep = iMissing < iRoom ? iMissing : iRoom;
    if (iMissing - iKeep > MAX_DROPPED_BODY) {
        RVLog(RV_LOG_WARN, "RTSP: a response announces a body of %d bytes", iLength);
        return -1;
    }
    const unsigned int uLeft = Left(pSource, uStart, uTotal);
    const unsigned int uBodyWait = uLeft < (unsigned int)LATER_WAIT_MS ? uLeft : (unsigned int)LATER_WAIT_MS;
    // With iKeep 0 the ReadExact loop never runs and returns 1, so Drop still consumes the whole
    // body.
    int r = ReadExact(pSource, (unsigned char*)pBuffer + iGot, iKeep, uBodyWait);
    if (r > 0) {
        iGot += iKeep;
        r = Drop(pSource, iMissing - iKeep, uBodyWait);
    }
    pBuffer[iGot] = 0;
    // A body shorter than announced (a Content-Length that lies) leaves what came.
    return r < 0 ? -1 : iGot;
}

int ReadExact(CRTSPSource* pSource, unsigned char* p, int n, unsigned int uMs)
{
    int iGot = 0;
    while (iGot < n) {
        const int r = pSource->Recv(p + iGot, n - iGot, uMs);
        if (r <= 0)
            return r;
        iGot += r;
        // Once bytes have started to come, a short first wait is raised to at least 1000 ms.
        if (uMs < LATER_WAIT_MS)
            uMs = LATER_WAIT_MS;
    }
    return 1;
}

int ReadInterleaved(CRTSPSource* pSource, int iChannel, unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs)
{
    const unsigned int uStart = pSource->Now();
    for (;;) {
        unsigned int uLeft = Left(pSource, uStart, uTimeoutMs);
        if (!uLeft)
            return 0;
        unsigned char head[4];
        int r = ReadExact(pSource, head, 4, uLeft);
        if (r <= 0)
            return r;
        // Resynchronise: slide the 4-byte window to the next '$'.
        while (head[0] != '$') {
            uLeft = Left(pSource, uStart, uTimeoutMs);
            if (!uLeft)
                return 0;
            memmove(head, head + 1, 3);
            r = pSource->Recv(head + 3, 1, uLeft);
            if (r <= 0)
                return r;
        }
        // The length is 16 bits, big-endian, so at most 65535.
        const int iLength = (head[2] << 8) | head[3];
        // The frame is read whole once begun, even past the time-out, so the
        // stream stays in step.
        if (head[1] != iChannel || iLength > iSize) {
            if (head[1] == iChannel)
                RVLog(RV_LOG_DEBUG, "RTSP: dropped an interleaved frame of %d bytes", iLength);
            else
                RVLog(RV_LOG_DEBUG, "Skipping %d bytes on index %d\n", iLength, head[1]);
            r = Drop(pSource, iLength, LATER_WAIT_MS);
            if (r <= 0)
                return r;
            continue;
        }
        // A frame of length 0 reads nothing and returns 1, so the loop goes on to the next frame
        // instead of returning 0.
        r = ReadExact(pSource, pBuffer, iLength, LATER_WAIT_MS);
        if (r <= 0)
            return r;
        if (iLength > 0)
            return iLength;
    }
}
