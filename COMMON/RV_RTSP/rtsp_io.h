// Reading the RTSP TCP connection: whole responses, exact byte counts, and
// interleaved RTP frames ('$', channel, 16-bit length, data).
//
// The readers work over CRTSPSource so that the same code reads a socket and,
// in tests and fuzz targets, bytes from memory. Every reader is bounded in
// time (each wait, and the whole call) and in memory (the caller's buffer).
#pragma once

#include <vector>

class CRTSPSource
{
public:
    virtual ~CRTSPSource() {}
    // Up to n bytes, waiting at most ms for the first: the count (> 0), 0 on
    // time-out, -1 when the connection is closed or failed. Bytes given back
    // with Unread come first.
    int Recv(unsigned char* p, int n, unsigned int ms);
    // Gives bytes back to be read again (a reader that took more than its part).
    void Unread(const unsigned char* p, int n);
    // The current millisecond tick (sources in memory may fake time).
    virtual unsigned int Now() = 0;

protected:
    // Recv from the connection itself.
    virtual int RecvMore(unsigned char* p, int n, unsigned int ms) = 0;

private:
    std::vector<unsigned char> m_unread;
};

// Reads a response into the zeroed buffer until it holds "\r\n\r\n" and then
// the body that "Content-Length:" announces, as far as the buffer takes it
// (the rest of the body is read and dropped, up to MAX_DROPPED_BODY). The
// first wait is uFirstWaitMs, later ones 1000 ms; the whole call takes at most
// uFirstWaitMs + MAX_EXTRA_MS. The buffer stays zero-terminated (iSize - 1
// bytes at most are used). Bytes after the response (an interleaved frame
// right behind the answer to PLAY) are given back to the source. Returns the
// count read, 0 when nothing came in
// time, -1 on a closed connection, a response with no end of its header
// within the buffer, or a body too long to drop.
enum { MAX_DROPPED_BODY = 65536, MAX_EXTRA_MS = 5000, LATER_WAIT_MS = 1000 };
int ReadResponse(CRTSPSource* pSource, char* pBuffer, int iSize, unsigned int uFirstWaitMs);

// Reads exactly n bytes: the first wait uMs, later ones at least 1000 ms.
// 1 on success, 0 on time-out, -1 on a closed connection.
int ReadExact(CRTSPSource* pSource, unsigned char* p, int n, unsigned int uMs);

// The next interleaved frame of channel iChannel, copied into pBuffer: its
// length, 0 when none came within uTimeoutMs, -1 when the connection closed.
// Bytes before a '$' (a response to a keep-alive, garbage) are slid over one
// at a time; frames of other channels ("Skipping %d bytes on index %d") and
// frames longer than iSize are read and dropped.
int ReadInterleaved(CRTSPSource* pSource, int iChannel, unsigned char* pBuffer, int iSize, unsigned int uTimeoutMs);
