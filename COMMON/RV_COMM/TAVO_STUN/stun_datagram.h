// The datagrams of the remote-access protocol: discovery-server requests and
// answers, hole punching, link parameters and the reliable-UDP frames.
//
// Byte 0 of every datagram is its type. Multi-byte values are least
// significant byte first; socket addresses travel as 16-byte sockaddr_in
// images (family, port in network order, IPv4 address, 8 zero bytes).
//
// Builders write into a caller's buffer and return the datagram's length.
// Parsers take what arrived, check its length (and, for addresses, that they
// are usable) and return 1 with the fields, or 0: a datagram that fails a
// parser is dropped by its caller.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

enum STUN_TOKEN {
    STUN_ENROLL = 0,
    STUN_ENROLL_ACK = 1,
    STUN_FIND = 2,       // find by name, hole punching wanted
    STUN_FIND_ACK = 3,   // the peer's public address
    STUN_FIND_NACK = 4,  // name unknown
    STUN_SENDTO = 5,
    STUN_HELLO = 6,  // hole-punching probe
    STUN_HELLO_ACK = 7,
    STUN_BYE = 8,  // the link is closed
    STUN_BYE_ACK = 9,
    STUN_ADDR_REQUEST = 10,    // "where do you see me?"
    STUN_ADDR_ANSWER = 11,     // public address and the server's pool checksum
    STUN_FIND_RELAY = 12,      // find by name, relay wanted
    STUN_RELAY_ASSIGNED = 13,  // session identifier and relay port
    STUN_DIRECT_ADDRESS = 14,  // the controller takes TCP directly
    STUN_SYNC_REQUEST = 17,    // server-list sync
    STUN_SYNC_ANSWER = 18,
    STUN_RUDP_PARAMS = 22,       // link parameters
    STUN_RUDP_PARAMS_ACK = 23,   // parameters accepted
    STUN_RELAYED_MEDIA = 24,     // media datagram for a relay to pass on
    STUN_SYNC_REQUEST_EXT = 25,  // server-list sync with provider identifiers
    STUN_SYNC_ANSWER_EXT = 26,
    STUN_NOOP = 31,
    RUDP_TX_PACKET = 128,      // data frame
    RUDP_TX_PACKET_ACK = 129,  // data frame carrying one acknowledgement
    RUDP_RX_ACK = 130,         // 1 to 16 acknowledgements
};

// The type's name padded to 13 characters ("HELLO        "); "Unknown" for a
// type without one.
const char* STUN_TokenString(int iToken);

enum {
    STUN_ADDRESS_SIZE = 16,  // a sockaddr_in image
    STUN_NAME_SIZE = 64,     // system name in a find request
    STUN_FIND_SIZE = 1 + STUN_NAME_SIZE,
    STUN_ADDR_REQUEST_SIZE = 5,
    STUN_ADDR_ANSWER_SIZE = 1 + STUN_ADDRESS_SIZE + 4,
    STUN_RELAY_ASSIGNED_SIZE = 7,
    STUN_RX_BUFFER = 2048,  // every datagram of the protocol fits in this
    RUDP_MAX_ACKS = 16,     // acknowledgements per RX ACK datagram
    RUDP_HEADER = 3,        // type and sequence number of a data frame
};

// ---------------------------------------------------------------------------
// Socket address images

void STUN_PutAddress(uint8_t* p, const sockaddr_in* pAddr);
// Reads an image; 1 when it names a usable IPv4 address (not 0.0.0.0, not
// 255.255.255.255, port not 0). The result always has family AF_INET.
int STUN_GetAddress(const uint8_t* p, sockaddr_in* pAddr);
// 1 when both hold the same IPv4 address and port.
int STUN_SameAddress(const sockaddr_in* a, const sockaddr_in* b);

// ---------------------------------------------------------------------------
// Discovery server

// [2 or 12, name zero-padded to 64 bytes]: 2 for network state 4 (punching
// can work), 12 for every other state. A longer name is cut at 64 bytes.
int STUN_BuildFind(uint8_t* pOut, const char* pszName, int iNetworkState);

enum STUN_FIND_REPLY_KIND {
    STUN_FIND_REPLY_NONE = 0,  // not a reply, or a broken one
    STUN_FIND_REPLY_PEER,      // 3: punch towards addr
    STUN_FIND_REPLY_UNKNOWN,   // 4: no controller of that name
    STUN_FIND_REPLY_RELAY,     // 13: relay session uSID at port wRelayPort
    STUN_FIND_REPLY_DIRECT,    // 14: TCP to addr
};

struct STUN_FIND_REPLY
{
    STUN_FIND_REPLY_KIND eKind;
    sockaddr_in addr;
    uint32_t uSID;
    uint16_t wRelayPort;
};

int STUN_ParseFindReply(const uint8_t* p, int n, STUN_FIND_REPLY* pReply);
// The discovery server's side of the same answers (for the simulated server).
int STUN_BuildFindReply(uint8_t* pOut, const STUN_FIND_REPLY* pReply);

// [10, client number]
int STUN_BuildAddressRequest(uint8_t* pOut, uint32_t uClientNumber);
// An address request: 1 and the client number.
int STUN_ParseAddressRequest(const uint8_t* p, int n, uint32_t* puClientNumber);
// [11, public address, checksum]
int STUN_BuildAddressAnswer(uint8_t* pOut, const sockaddr_in* pPublic, uint32_t uChecksum);
int STUN_ParseAddressAnswer(const uint8_t* p, int n, sockaddr_in* pPublic, uint32_t* puChecksum);

// ---------------------------------------------------------------------------
// Server-list sync. bExtended selects the format with provider identifiers
// (types 25 and 26 instead of 17 and 18).

enum {
    STUN_SYNC_COUNT_REQUEST_SIZE = 6,
    STUN_SYNC_RECORD_REQUEST_SIZE = 4,
    STUN_SYNC_COUNT_ANSWER_SIZE = 9,
    STUN_SYNC_PROVIDER_SIZE = 32,
    STUN_SYNC_NAME_SIZE = 64,
    STUN_SYNC_HOST_SIZE = 128,
    STUN_SYNC_RECORD_ANSWER_SIZE = 1 + STUN_SYNC_NAME_SIZE + STUN_SYNC_HOST_SIZE + 2,
    STUN_SYNC_RECORD_ANSWER_EXT_SIZE = STUN_SYNC_RECORD_ANSWER_SIZE + STUN_SYNC_PROVIDER_SIZE,
};

// One server as a sync answer carries it; the texts are always terminated.
struct STUN_SYNC_RECORD
{
    char szProvider[STUN_SYNC_PROVIDER_SIZE];
    char szName[STUN_SYNC_NAME_SIZE];
    char szHost[STUN_SYNC_HOST_SIZE];
    uint16_t wPort;
};

int STUN_SyncRequestType(int bExtended);
int STUN_SyncAnswerType(int bExtended);
// [17, 0, client number]
int STUN_BuildSyncCountRequest(uint8_t* pOut, int bExtended, uint32_t uClientNumber);
// [17, index + 1, two low bytes of the client number]
int STUN_BuildSyncRecordRequest(uint8_t* pOut, int bExtended, int iIndex, uint32_t uClientNumber);
// A sync request as the server reads it: 1 with *piIndex = -1 for the count
// request, the 0-based record index otherwise.
int STUN_ParseSyncRequest(const uint8_t* p, int n, int bExtended, int* piIndex);
int STUN_BuildSyncCountAnswer(uint8_t* pOut, int bExtended, uint32_t uCount);
int STUN_ParseSyncCountAnswer(const uint8_t* p, int n, int bExtended, uint32_t* puCount);
int STUN_BuildSyncRecordAnswer(uint8_t* pOut, int bExtended, const STUN_SYNC_RECORD* pRecord);
int STUN_ParseSyncRecordAnswer(const uint8_t* p, int n, int bExtended, STUN_SYNC_RECORD* pRecord);

// ---------------------------------------------------------------------------
// Reliable-UDP link

struct RVT_RUDP_PARAMS
{
    uint32_t uFramePayload;  // payload bytes per data frame
    uint32_t uInFlightHigh;  // more unacknowledged frames than this stops sending
    uint32_t uInFlightLow;   // sending resumes at or below this many
    uint32_t uPendingHigh;   // more frames in the window than this stops sending
    uint32_t uPendingLow;
    uint32_t uFrames;  // slots in each window
};

enum {
    RUDP_PARAMS_SIZE = 1 + 24,
    // Bounds on what a peer may ask for: a frame must fit the receive buffer
    // with its header and a piggy-backed acknowledgement, and the windows are
    // preallocated from these numbers, so they must stay small.
    RUDP_MIN_PAYLOAD = 4,
    RUDP_MAX_PAYLOAD = STUN_RX_BUFFER - RUDP_HEADER - 2,
    RUDP_MIN_FRAMES = 8,
    RUDP_MAX_FRAMES = 1024,
};

// The parameters a link starts with, and those set after hole punching.
RVT_RUDP_PARAMS RUDP_DefaultParams();
RVT_RUDP_PARAMS RUDP_PunchedParams();
// 1 when the parameters make a window that works: sizes within the bounds
// above, low marks at or below high marks, and the high marks small enough
// that the sender never laps the window.
int RUDP_ValidParams(const RVT_RUDP_PARAMS* pParams);

int RUDP_BuildParams(uint8_t* pOut, const RVT_RUDP_PARAMS* pParams);
// A parameters datagram carrying valid parameters.
int RUDP_ParseParams(const uint8_t* p, int n, RVT_RUDP_PARAMS* pParams);

// Where the sequence numbers of a window of nFrames slots wrap to 0: a
// multiple of nFrames, so that sequence modulo nFrames is always the slot.
uint16_t RUDP_SequenceWrap(uint32_t nFrames);

struct RUDP_FRAME
{
    uint16_t wSeq;
    const uint8_t* pPayload;  // points into the datagram
    int nPayload;
    int bHasAck;  // type 129: wAck is the acknowledged sequence number
    uint16_t wAck;
};

// [128, seq, payload] or, with pwAck, [129, seq, payload, ack].
int RUDP_BuildFrame(uint8_t* pOut, uint16_t wSeq, const uint8_t* pPayload, int nPayload, const uint16_t* pwAck);
// A data frame (128 or 129) of at most nMaxPayload payload bytes.
int RUDP_ParseFrame(const uint8_t* p, int n, int nMaxPayload, RUDP_FRAME* pFrame);

// [130, 1 to 16 sequence numbers]
int RUDP_BuildAcks(uint8_t* pOut, const uint16_t* pwSeqs, int nSeqs);
// An acknowledgement list: the numbers (at most 16) and their count.
int RUDP_ParseAcks(const uint8_t* p, int n, uint16_t* pwSeqs, int* pnSeqs);

// ---------------------------------------------------------------------------
// Media paths

// Where media datagrams of one end go: bytes 0 to 15 the address datagrams are
// sent to (a relay, or the public address itself), bytes 16 to 31 the public
// address of this end.
struct RVT_RTP_PATH_DESCRIPTOR
{
    uint8_t abySendTo[STUN_ADDRESS_SIZE];
    uint8_t abyPublic[STUN_ADDRESS_SIZE];
};
static_assert(sizeof(RVT_RTP_PATH_DESCRIPTOR) == 32, "path descriptor is 32 bytes");

// 1 for a relayed path (the two halves differ), 0 for a direct one.
int STUN_IsTURN(const RVT_RTP_PATH_DESCRIPTOR* pPath);

// [24, final receiver, payload]; 0 when it does not fit nOutSize.
int STUN_BuildRelayedMedia(
    uint8_t* pOut, int nOutSize, const uint8_t* pabyReceiver, const uint8_t* pPayload, int nPayload);
// A relayed media datagram: its final receiver and the payload inside.
int STUN_ParseRelayedMedia(const uint8_t* p, int n, sockaddr_in* pReceiver, const uint8_t** ppPayload, int* pnPayload);
