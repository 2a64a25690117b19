// Arbitrary bytes as any datagram of the remote-access protocol: every parser
// must stay inside the datagram, keep its texts terminated, and accept only
// what it would build again the same way.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "stun_datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > STUN_RX_BUFFER)
        size = STUN_RX_BUFFER;
    // An exact-size copy, so that a read past the end is caught.
    uint8_t* p = new uint8_t[size ? size : 1];
    memcpy(p, data, size);
    const int n = (int)size;
    uint8_t out[STUN_RX_BUFFER + 64];

    STUN_FIND_REPLY find;
    if (STUN_ParseFindReply(p, n, &find)) {
        // The family bytes of an address are not read (senders differ in how
        // they fill them); type, port, address, identifier must come back.
        const int m = STUN_BuildFindReply(out, &find);
        if (m <= 0 || m > n || out[0] != p[0])
            __builtin_trap();
        const int bAddress = find.eKind == STUN_FIND_REPLY_PEER || find.eKind == STUN_FIND_REPLY_DIRECT;
        if (bAddress && memcmp(out + 3, p + 3, 6) != 0)
            __builtin_trap();
        if (find.eKind == STUN_FIND_REPLY_RELAY && memcmp(out, p, (size_t)m) != 0)
            __builtin_trap();
    }

    sockaddr_in addr;
    uint32_t u = 0;
    if (STUN_ParseAddressAnswer(p, n, &addr, &u)) {
        STUN_BuildAddressAnswer(out, &addr, u);
        if (memcmp(out + 3, p + 3, 6) != 0 || memcmp(out + 17, p + 17, 4) != 0)
            __builtin_trap();
    }
    STUN_ParseAddressRequest(p, n, &u);

    for (int bExt = 0; bExt < 2; bExt++) {
        int iIndex = 0;
        if (STUN_ParseSyncRequest(p, n, bExt, &iIndex) && (iIndex < -1 || iIndex > 254))
            __builtin_trap();
        STUN_ParseSyncCountAnswer(p, n, bExt, &u);
        STUN_SYNC_RECORD rec;
        if (STUN_ParseSyncRecordAnswer(p, n, bExt, &rec)) {
            if (strnlen(rec.szName, sizeof rec.szName) == sizeof rec.szName ||
                strnlen(rec.szHost, sizeof rec.szHost) == sizeof rec.szHost ||
                strnlen(rec.szProvider, sizeof rec.szProvider) == sizeof rec.szProvider)
                __builtin_trap();
        }
    }

    RVT_RUDP_PARAMS params;
    if (RUDP_ParseParams(p, n, &params) && !RUDP_ValidParams(&params))
        __builtin_trap();

    RUDP_FRAME frame;
    if (RUDP_ParseFrame(p, n, RUDP_MAX_PAYLOAD, &frame)) {
        if (frame.nPayload < 0 || frame.pPayload + frame.nPayload > p + n)
            __builtin_trap();
        const int m =
            RUDP_BuildFrame(out, frame.wSeq, frame.pPayload, frame.nPayload, frame.bHasAck ? &frame.wAck : nullptr);
        if (m != n || memcmp(out, p, (size_t)n) != 0)
            __builtin_trap();
    }

    uint16_t acks[RUDP_MAX_ACKS];
    int nAcks = 0;
    if (RUDP_ParseAcks(p, n, acks, &nAcks) && (nAcks < 1 || nAcks > RUDP_MAX_ACKS))
        __builtin_trap();

    const uint8_t* pPayload = nullptr;
    int nPayload = 0;
    if (STUN_ParseRelayedMedia(p, n, &addr, &pPayload, &nPayload)) {
        if (nPayload <= 0 || pPayload + nPayload != p + n)
            __builtin_trap();
    }

    delete[] p;
    return 0;
}
