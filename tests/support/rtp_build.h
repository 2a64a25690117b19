// Builds RTP packets of H.264 payloads (RFC 6184) for tests, benchmarks and
// fuzz seeds: single units, STAP-A aggregates and FU-A fragments, and the
// packetizing of a whole Annex-B stream the way a camera would send it.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

typedef std::vector<unsigned char> BYTES;

// A 12-byte RTP header (version 2) followed by the payload.
inline BYTES RtpPacket(
    int iSeq, const BYTES& payload, int iPayloadType = 96, uint32_t uTimestamp = 0, bool bMarker = false)
{
    BYTES p(12);
    p[0] = 0x80;
    p[1] = (unsigned char)((bMarker ? 0x80 : 0) | (iPayloadType & 0x7F));
    p[2] = (unsigned char)(iSeq >> 8);
    p[3] = (unsigned char)iSeq;
    p[4] = (unsigned char)(uTimestamp >> 24);
    p[5] = (unsigned char)(uTimestamp >> 16);
    p[6] = (unsigned char)(uTimestamp >> 8);
    p[7] = (unsigned char)uTimestamp;
    p[8] = 0x12;
    p[9] = 0x34;
    p[10] = 0x56;
    p[11] = 0x78;
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

// A NAL unit of type t (nal_ref_idc 3) with n body bytes counting up from seed.
inline BYTES Nal(int t, int n, int seed = 0)
{
    BYTES u(1 + n);
    u[0] = (unsigned char)(0x60 | t);
    for (int i = 0; i < n; i++)
        u[1 + i] = (unsigned char)(seed + i);
    return u;
}

inline BYTES StapA(const std::vector<BYTES>& units)
{
    BYTES p {24};
    for (const BYTES& u : units) {
        p.push_back((unsigned char)(u.size() >> 8));
        p.push_back((unsigned char)u.size());
        p.insert(p.end(), u.begin(), u.end());
    }
    return p;
}

// FU-A payloads of one unit, each carrying at most iChunk bytes of its body.
inline std::vector<BYTES> FuA(const BYTES& unit, int iChunk)
{
    std::vector<BYTES> out;
    const unsigned char indicator = (unsigned char)((unit[0] & 0xE0) | 28);
    for (size_t at = 1; at < unit.size(); at += iChunk) {
        size_t n = unit.size() - at < (size_t)iChunk ? unit.size() - at : (size_t)iChunk;
        unsigned char header = (unsigned char)(unit[0] & 0x1F);
        if (at == 1)
            header |= 0x80;
        if (at + n == unit.size())
            header |= 0x40;
        BYTES p {indicator, header};
        p.insert(p.end(), unit.begin() + at, unit.begin() + at + n);
        out.push_back(p);
    }
    return out;
}

// A unit behind a 3-byte start code, as the depacketizer gives it.
inline BYTES AnnexB(const BYTES& unit)
{
    BYTES out {0, 0, 1};
    out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Splits an Annex-B stream (3- or 4-byte start codes) into its NAL units.
inline std::vector<BYTES> SplitAnnexB(const unsigned char* p, size_t n)
{
    std::vector<BYTES> units;
    size_t start = (size_t)-1;
    size_t i = 0;
    while (i + 3 <= n) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (start != (size_t)-1) {
                size_t end = i;
                while (end > start && p[end - 1] == 0)
                    end--;
                units.push_back(BYTES(p + start, p + end));
            }
            i += 3;
            start = i;
        } else {
            i++;
        }
    }
    if (start != (size_t)-1 && start < n)
        units.push_back(BYTES(p + start, p + n));
    return units;
}

// Packetizes NAL units as a camera does for an MTU of iMtu bytes: units that
// fit go alone, larger ones as FU-A. Sequence numbers count from iFirstSeq
// (wrapping at 16 bits).
inline std::vector<BYTES> Packetize(const std::vector<BYTES>& units, int iMtu, int iFirstSeq = 0)
{
    std::vector<BYTES> packets;
    int seq = iFirstSeq;
    const int iRoom = iMtu - 12;
    for (const BYTES& u : units) {
        if ((int)u.size() <= iRoom) {
            packets.push_back(RtpPacket(seq++ & 0xFFFF, u));
            continue;
        }
        for (const BYTES& f : FuA(u, iRoom - 2))
            packets.push_back(RtpPacket(seq++ & 0xFFFF, f));
    }
    return packets;
}
