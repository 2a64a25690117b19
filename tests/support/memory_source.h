// A CRTSPSource over scripted chunks of bytes, with its own clock: each
// chunk arrives after a delay, a silence of "ms" milliseconds costs that much
// of the clock, and the end of the script is a closed connection (or
// silence forever, if so chosen).
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "rtsp_io.h"

class CMemorySource : public CRTSPSource
{
public:
    struct CHUNK
    {
        std::string bytes;
        unsigned int delayMs;  // after the previous chunk
    };

    explicit CMemorySource(std::vector<CHUNK> chunks, bool bSilentAtEnd = false)
        : m_chunks(std::move(chunks)), m_bSilentAtEnd(bSilentAtEnd)
    {}

    int RecvMore(unsigned char* p, int n, unsigned int ms) override
    {
        if (m_i >= m_chunks.size()) {
            if (!m_bSilentAtEnd)
                return -1;
            m_uNow += ms;
            return 0;
        }
        CHUNK& c = m_chunks[m_i];
        if (c.delayMs > ms) {
            c.delayMs -= ms;
            m_uNow += ms;
            return 0;
        }
        m_uNow += c.delayMs;
        c.delayMs = 0;
        const size_t k = c.bytes.size() - m_at < (size_t)n ? c.bytes.size() - m_at : (size_t)n;
        memcpy(p, c.bytes.data() + m_at, k);
        m_at += k;
        if (m_at == c.bytes.size()) {
            m_i++;
            m_at = 0;
        }
        return (int)k;
    }
    unsigned int Now() override { return m_uNow; }

    // Bytes not yet read.
    size_t Left() const
    {
        size_t n = 0;
        for (size_t i = m_i; i < m_chunks.size(); i++)
            n += m_chunks[i].bytes.size();
        return n - m_at;
    }

private:
    std::vector<CHUNK> m_chunks;
    bool m_bSilentAtEnd;
    size_t m_i = 0, m_at = 0;
    unsigned int m_uNow = 1000;
};
