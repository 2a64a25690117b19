#include "stun_datagram.h"

#include <arpa/inet.h>
#include <string.h>

namespace {

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (uint32_t)Get16(p + 2) << 16; }

// Copies a fixed-size text field and terminates it, whatever the field held.
void GetText(char* pszOut, int nOutSize, const uint8_t* p, int nField)
{
    int n = nField < nOutSize - 1 ? nField : nOutSize - 1;
    memcpy(pszOut, p, (size_t)n);
    pszOut[n] = 0;
}
void PutText(uint8_t* p, int nField, const char* psz)
{
    memset(p, 0, (size_t)nField);
    size_t n = strnlen(psz, (size_t)nField);
    memcpy(p, psz, n);
}

}  // namespace

const char* STUN_TokenString(int iToken)
{
    switch (iToken) {
    case STUN_ENROLL:
        return "ENROLL       ";
    case STUN_ENROLL_ACK:
        return "ENROLL ACK   ";
    case STUN_FIND:
        return "FIND         ";
    case STUN_FIND_ACK:
        return "FIND ACK     ";
    case STUN_FIND_NACK:
        return "FIND NACK    ";
    case STUN_SENDTO:
        return "SENDTO       ";
    case STUN_HELLO:
        return "HELLO        ";
    case STUN_HELLO_ACK:
        return "HELLO ACK    ";
    case STUN_BYE:
        return "BYE          ";
    case STUN_BYE_ACK:
        return "BYE ACK      ";
    case STUN_NOOP:
        return "NO-OP        ";
    case RUDP_TX_PACKET:
        return "TX PACKET    ";
    case RUDP_TX_PACKET_ACK:
        return "TX PACKET+ACK";
    case RUDP_RX_ACK:
        return "RX ACK       ";
    default:
        return "Unknown";
    }
}

// ---------------------------------------------------------------------------

void STUN_PutAddress(uint8_t* p, const sockaddr_in* pAddr)
{
    memset(p, 0, STUN_ADDRESS_SIZE);
    Put16(p, AF_INET);
    memcpy(p + 2, &pAddr->sin_port, 2);
    memcpy(p + 4, &pAddr->sin_addr.s_addr, 4);
}

int STUN_GetAddress(const uint8_t* p, sockaddr_in* pAddr)
{
    memset(pAddr, 0, sizeof *pAddr);
    pAddr->sin_family = AF_INET;
    memcpy(&pAddr->sin_port, p + 2, 2);
    memcpy(&pAddr->sin_addr.s_addr, p + 4, 4);
    const uint32_t ip = pAddr->sin_addr.s_addr;
    return pAddr->sin_port != 0 && ip != 0 && ip != 0xFFFFFFFFu;
}

int STUN_SameAddress(const sockaddr_in* a, const sockaddr_in* b)
{
    return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
}

// ---------------------------------------------------------------------------

int STUN_BuildFind(uint8_t* pOut, const char* pszName, int iNetworkState)
{
    pOut[0] = iNetworkState == 4 ? STUN_FIND : STUN_FIND_RELAY;
    PutText(pOut + 1, STUN_NAME_SIZE, pszName ? pszName : "");
    return STUN_FIND_SIZE;
}

int STUN_ParseFindReply(const uint8_t* p, int n, STUN_FIND_REPLY* pReply)
{
    memset(pReply, 0, sizeof *pReply);
    if (n < 1)
        return 0;
    switch (p[0]) {
    case STUN_FIND_ACK:
    case STUN_DIRECT_ADDRESS:
        if (n < 1 + STUN_ADDRESS_SIZE || !STUN_GetAddress(p + 1, &pReply->addr))
            return 0;
        pReply->eKind = p[0] == STUN_FIND_ACK ? STUN_FIND_REPLY_PEER : STUN_FIND_REPLY_DIRECT;
        return 1;
    case STUN_FIND_NACK:
        pReply->eKind = STUN_FIND_REPLY_UNKNOWN;
        return 1;
    case STUN_RELAY_ASSIGNED:
        if (n < STUN_RELAY_ASSIGNED_SIZE)
            return 0;
        pReply->uSID = Get32(p + 1);
        pReply->wRelayPort = Get16(p + 5);
        if (pReply->wRelayPort == 0)
            return 0;
        pReply->eKind = STUN_FIND_REPLY_RELAY;
        return 1;
    default:
        return 0;
    }
}

int STUN_BuildFindReply(uint8_t* pOut, const STUN_FIND_REPLY* pReply)
{
    switch (pReply->eKind) {
    case STUN_FIND_REPLY_PEER:
    case STUN_FIND_REPLY_DIRECT:
        pOut[0] = pReply->eKind == STUN_FIND_REPLY_PEER ? STUN_FIND_ACK : STUN_DIRECT_ADDRESS;
        STUN_PutAddress(pOut + 1, &pReply->addr);
        return 1 + STUN_ADDRESS_SIZE;
    case STUN_FIND_REPLY_UNKNOWN:
        pOut[0] = STUN_FIND_NACK;
        return 1;
    case STUN_FIND_REPLY_RELAY:
        pOut[0] = STUN_RELAY_ASSIGNED;
        Put32(pOut + 1, pReply->uSID);
        Put16(pOut + 5, pReply->wRelayPort);
        return STUN_RELAY_ASSIGNED_SIZE;
    default:
        return 0;
    }
}

int STUN_BuildAddressRequest(uint8_t* pOut, uint32_t uClientNumber)
{
    pOut[0] = STUN_ADDR_REQUEST;
    Put32(pOut + 1, uClientNumber);
    return STUN_ADDR_REQUEST_SIZE;
}

int STUN_ParseAddressRequest(const uint8_t* p, int n, uint32_t* puClientNumber)
{
    if (n < STUN_ADDR_REQUEST_SIZE || p[0] != STUN_ADDR_REQUEST)
        return 0;
    *puClientNumber = Get32(p + 1);
    return 1;
}

int STUN_BuildAddressAnswer(uint8_t* pOut, const sockaddr_in* pPublic, uint32_t uChecksum)
{
    pOut[0] = STUN_ADDR_ANSWER;
    STUN_PutAddress(pOut + 1, pPublic);
    Put32(pOut + 1 + STUN_ADDRESS_SIZE, uChecksum);
    return STUN_ADDR_ANSWER_SIZE;
}

int STUN_ParseAddressAnswer(const uint8_t* p, int n, sockaddr_in* pPublic, uint32_t* puChecksum)
{
    if (n < STUN_ADDR_ANSWER_SIZE || p[0] != STUN_ADDR_ANSWER)
        return 0;
    if (!STUN_GetAddress(p + 1, pPublic))
        return 0;
    *puChecksum = Get32(p + 1 + STUN_ADDRESS_SIZE);
    return 1;
}

// ---------------------------------------------------------------------------

int STUN_SyncRequestType(int bExtended) { return bExtended ? STUN_SYNC_REQUEST_EXT : STUN_SYNC_REQUEST; }
int STUN_SyncAnswerType(int bExtended) { return bExtended ? STUN_SYNC_ANSWER_EXT : STUN_SYNC_ANSWER; }

int STUN_BuildSyncCountRequest(uint8_t* pOut, int bExtended, uint32_t uClientNumber)
{
    pOut[0] = (uint8_t)STUN_SyncRequestType(bExtended);
    pOut[1] = 0;
    Put32(pOut + 2, uClientNumber);
    return STUN_SYNC_COUNT_REQUEST_SIZE;
}

int STUN_BuildSyncRecordRequest(uint8_t* pOut, int bExtended, int iIndex, uint32_t uClientNumber)
{
    pOut[0] = (uint8_t)STUN_SyncRequestType(bExtended);
    pOut[1] = (uint8_t)(iIndex + 1);
    Put16(pOut + 2, uClientNumber);
    return STUN_SYNC_RECORD_REQUEST_SIZE;
}

int STUN_ParseSyncRequest(const uint8_t* p, int n, int bExtended, int* piIndex)
{
    if (n < STUN_SYNC_RECORD_REQUEST_SIZE || p[0] != STUN_SyncRequestType(bExtended))
        return 0;
    if (p[1] == 0) {
        if (n < STUN_SYNC_COUNT_REQUEST_SIZE)
            return 0;
        *piIndex = -1;
    } else {
        *piIndex = p[1] - 1;
    }
    return 1;
}

int STUN_BuildSyncCountAnswer(uint8_t* pOut, int bExtended, uint32_t uCount)
{
    memset(pOut, 0, STUN_SYNC_COUNT_ANSWER_SIZE);
    pOut[0] = (uint8_t)STUN_SyncAnswerType(bExtended);
    Put32(pOut + 5, uCount);
    return STUN_SYNC_COUNT_ANSWER_SIZE;
}

int STUN_ParseSyncCountAnswer(const uint8_t* p, int n, int bExtended, uint32_t* puCount)
{
    if (n < STUN_SYNC_COUNT_ANSWER_SIZE || p[0] != STUN_SyncAnswerType(bExtended))
        return 0;
    *puCount = Get32(p + 5);
    return 1;
}

int STUN_BuildSyncRecordAnswer(uint8_t* pOut, int bExtended, const STUN_SYNC_RECORD* pRecord)
{
    uint8_t* q = pOut;
    *q++ = (uint8_t)STUN_SyncAnswerType(bExtended);
    if (bExtended) {
        PutText(q, STUN_SYNC_PROVIDER_SIZE, pRecord->szProvider);
        q += STUN_SYNC_PROVIDER_SIZE;
    }
    PutText(q, STUN_SYNC_NAME_SIZE, pRecord->szName);
    q += STUN_SYNC_NAME_SIZE;
    PutText(q, STUN_SYNC_HOST_SIZE, pRecord->szHost);
    q += STUN_SYNC_HOST_SIZE;
    Put16(q, pRecord->wPort);
    return (int)(q + 2 - pOut);
}

int STUN_ParseSyncRecordAnswer(const uint8_t* p, int n, int bExtended, STUN_SYNC_RECORD* pRecord)
{
    memset(pRecord, 0, sizeof *pRecord);
    const int nNeed = bExtended ? STUN_SYNC_RECORD_ANSWER_EXT_SIZE : STUN_SYNC_RECORD_ANSWER_SIZE;
    if (n < nNeed || p[0] != STUN_SyncAnswerType(bExtended))
        return 0;
    const uint8_t* q = p + 1;
    if (bExtended) {
        GetText(pRecord->szProvider, sizeof pRecord->szProvider, q, STUN_SYNC_PROVIDER_SIZE);
        q += STUN_SYNC_PROVIDER_SIZE;
    }
    GetText(pRecord->szName, sizeof pRecord->szName, q, STUN_SYNC_NAME_SIZE);
    q += STUN_SYNC_NAME_SIZE;
    GetText(pRecord->szHost, sizeof pRecord->szHost, q, STUN_SYNC_HOST_SIZE);
    q += STUN_SYNC_HOST_SIZE;
    pRecord->wPort = Get16(q);
    return pRecord->szHost[0] != 0 && pRecord->wPort != 0;
}

// ---------------------------------------------------------------------------

RVT_RUDP_PARAMS RUDP_DefaultParams() { return RVT_RUDP_PARAMS {509, 24, 8, 24, 4, 384}; }
RVT_RUDP_PARAMS RUDP_PunchedParams() { return RVT_RUDP_PARAMS {1390, 24, 8, 64, 4, 256}; }

int RUDP_ValidParams(const RVT_RUDP_PARAMS* pParams)
{
    const RVT_RUDP_PARAMS& r = *pParams;
    if (r.uFramePayload < RUDP_MIN_PAYLOAD || r.uFramePayload > RUDP_MAX_PAYLOAD)
        return 0;
    if (r.uFrames < RUDP_MIN_FRAMES || r.uFrames > RUDP_MAX_FRAMES)
        return 0;
    if (r.uInFlightLow > r.uInFlightHigh || r.uPendingLow > r.uPendingHigh || r.uInFlightHigh == 0)
        return 0;
    // The sender writes while pending <= high, so up to high + 1 frames are in
    // the window; the receiver must see a slot free beyond them.
    return r.uPendingHigh + 2 < r.uFrames;
}

int RUDP_BuildParams(uint8_t* pOut, const RVT_RUDP_PARAMS* pParams)
{
    pOut[0] = STUN_RUDP_PARAMS;
    const uint32_t a[6] = {pParams->uFramePayload, pParams->uInFlightHigh, pParams->uInFlightLow, pParams->uPendingHigh,
        pParams->uPendingLow, pParams->uFrames};
    for (int i = 0; i < 6; i++)
        Put32(pOut + 1 + 4 * i, a[i]);
    return RUDP_PARAMS_SIZE;
}

int RUDP_ParseParams(const uint8_t* p, int n, RVT_RUDP_PARAMS* pParams)
{
    if (n < RUDP_PARAMS_SIZE || p[0] != STUN_RUDP_PARAMS)
        return 0;
    RVT_RUDP_PARAMS r;
    r.uFramePayload = Get32(p + 1);
    r.uInFlightHigh = Get32(p + 5);
    r.uInFlightLow = Get32(p + 9);
    r.uPendingHigh = Get32(p + 13);
    r.uPendingLow = Get32(p + 17);
    r.uFrames = Get32(p + 21);
    if (!RUDP_ValidParams(&r))
        return 0;
    *pParams = r;
    return 1;
}

uint16_t RUDP_SequenceWrap(uint32_t nFrames)
{
    if (nFrames == 0 || nFrames > 32767)
        return 32767;
    return (uint16_t)(nFrames * (32767 / nFrames));
}

int RUDP_BuildFrame(uint8_t* pOut, uint16_t wSeq, const uint8_t* pPayload, int nPayload, const uint16_t* pwAck)
{
    pOut[0] = pwAck ? RUDP_TX_PACKET_ACK : RUDP_TX_PACKET;
    Put16(pOut + 1, wSeq);
    if (nPayload > 0)
        memcpy(pOut + RUDP_HEADER, pPayload, (size_t)nPayload);
    int n = RUDP_HEADER + (nPayload > 0 ? nPayload : 0);
    if (pwAck) {
        Put16(pOut + n, *pwAck);
        n += 2;
    }
    return n;
}

int RUDP_ParseFrame(const uint8_t* p, int n, int nMaxPayload, RUDP_FRAME* pFrame)
{
    memset(pFrame, 0, sizeof *pFrame);
    if (n < RUDP_HEADER || (p[0] != RUDP_TX_PACKET && p[0] != RUDP_TX_PACKET_ACK))
        return 0;
    pFrame->wSeq = Get16(p + 1);
    int nPayload = n - RUDP_HEADER;
    if (p[0] == RUDP_TX_PACKET_ACK) {
        if (nPayload < 2)
            return 0;
        nPayload -= 2;
        pFrame->bHasAck = 1;
        pFrame->wAck = Get16(p + n - 2);
    }
    if (nPayload > nMaxPayload)
        return 0;
    pFrame->pPayload = p + RUDP_HEADER;
    pFrame->nPayload = nPayload;
    return 1;
}

int RUDP_BuildAcks(uint8_t* pOut, const uint16_t* pwSeqs, int nSeqs)
{
    if (nSeqs < 1)
        return 0;
    if (nSeqs > RUDP_MAX_ACKS)
        nSeqs = RUDP_MAX_ACKS;
    pOut[0] = RUDP_RX_ACK;
    for (int i = 0; i < nSeqs; i++)
        Put16(pOut + 1 + 2 * i, pwSeqs[i]);
    return 1 + 2 * nSeqs;
}

int RUDP_ParseAcks(const uint8_t* p, int n, uint16_t* pwSeqs, int* pnSeqs)
{
    *pnSeqs = 0;
    if (n < 3 || p[0] != RUDP_RX_ACK)
        return 0;
    int nSeqs = (n - 1) / 2;
    if (nSeqs > RUDP_MAX_ACKS)
        return 0;
    for (int i = 0; i < nSeqs; i++)
        pwSeqs[i] = Get16(p + 1 + 2 * i);
    *pnSeqs = nSeqs;
    return 1;
}

// ---------------------------------------------------------------------------

int STUN_IsTURN(const RVT_RTP_PATH_DESCRIPTOR* pPath)
{
    return memcmp(pPath->abySendTo, pPath->abyPublic, STUN_ADDRESS_SIZE) != 0;
}

int STUN_BuildRelayedMedia(
    uint8_t* pOut, int nOutSize, const uint8_t* pabyReceiver, const uint8_t* pPayload, int nPayload)
{
    if (nPayload <= 0 || nOutSize < 1 + STUN_ADDRESS_SIZE || nPayload > nOutSize - 1 - STUN_ADDRESS_SIZE)
        return 0;
    pOut[0] = STUN_RELAYED_MEDIA;
    memcpy(pOut + 1, pabyReceiver, STUN_ADDRESS_SIZE);
    memcpy(pOut + 1 + STUN_ADDRESS_SIZE, pPayload, (size_t)nPayload);
    return 1 + STUN_ADDRESS_SIZE + nPayload;
}

int STUN_ParseRelayedMedia(const uint8_t* p, int n, sockaddr_in* pReceiver, const uint8_t** ppPayload, int* pnPayload)
{
    if (n <= 1 + STUN_ADDRESS_SIZE || p[0] != STUN_RELAYED_MEDIA)
        return 0;
    if (!STUN_GetAddress(p + 1, pReceiver))
        return 0;
    *ppPayload = p + 1 + STUN_ADDRESS_SIZE;
    *pnPayload = n - 1 - STUN_ADDRESS_SIZE;
    return 1;
}
