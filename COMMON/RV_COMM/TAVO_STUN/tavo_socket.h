// Address discovery and NAT classification against the discovery servers.
//
// A discovery server answers an address request with the public address and
// port from which the request reached it. Asking two servers from one socket
// shows whether the NAT keeps one public port for every destination (hole
// punching can work: STUN_NETWORK_ASYMM_NAT) or picks a new one per
// destination (a relay is needed: STUN_NETWORK_SYMM_NAT).
#pragma once

#include <netinet/in.h>
#include <stdint.h>

#include <atomic>

class CConnectionListener;
class CServerPool;
struct RVT_RTP_PATH_DESCRIPTOR;

// The STUN/TURN servers the controller hands out for media: 1 to 15 valid
// entries, and the one to ask first.
struct RVT_SERVER_POOL
{
    int32_t nServers;
    int32_t iFirst;
    sockaddr_in aServers[16];
};
static_assert(sizeof(RVT_SERVER_POOL) == 264, "the media server pool is 264 bytes");

enum {
    STUN_ADDR_WAIT_MS = 1000,  // one wait for an address answer
    STUN_ADDR_TRIES = 5,       // expired waits before a server counts as silent
    // Datagrams read in one wait at most: a server that floods the socket
    // with other datagrams ends the wait instead of holding it forever.
    STUN_MAX_READS_PER_WAIT = 64,
};

// Asks server iServer of the pool for this socket's public address: 0 and
// *pPublic; 1 if there is no such server (or it cannot be resolved) or a send
// failed; 2 if no answer came; 3 if the server's list differs from the pool's
// and the pool was synced from it (the caller starts again).
// A set *pAbort (the user gave up) ends the exchange before its next try
// with 2.
int STUN_GetPublicAddress(uint32_t uClientNumber, int hSocket, CServerPool* pPool, int iServer, sockaddr_in* pPublic,
    CConnectionListener* pListener, const std::atomic<bool>* pAbort = nullptr);
// The same against a bare address, without the checksum: 0, 1 or 2.
int STUN_GetPublicAddress(int hSocket, const sockaddr_in* pServer, sockaddr_in* pPublic);

// Classifies the network (a STUN_NETWORK_STATE): 0 if no socket could be
// made, 6 if two public addresses could not be had, 4 when two servers saw
// the same public port, 5 when they saw different ones.
int STUN_ResolvePortDelta(uint32_t uClientNumber, CServerPool* pPool, CConnectionListener* pListener,
    const std::atomic<bool>* pAbort = nullptr);

// The same over the media servers, with bare address requests.
int STUN_ResolvePortDelta(const RVT_SERVER_POOL* pPool);

// Sends one media datagram: straight to the peer when neither path is
// relayed, else wrapped for the relay ([24, the peer's public address,
// payload]) and sent to the peer's relay, or to ours when only ours is
// relayed. pScratch must hold nPayload + 17 bytes. 1 on success; 0 for an
// empty payload or a short send.
int STUN_SendPacket(int hSocket, const uint8_t* pPayload, int nPayload, uint8_t* pScratch,
    const RVT_RTP_PATH_DESCRIPTOR* pOwn, const RVT_RTP_PATH_DESCRIPTOR* pPeer);

// The network state found last, for the media paths; 0 until classified.
int STUN_GetNetworkState();
void STUN_SetNetworkState(int eState);

// "%d.%d.%d.%d:%d" in one of two static buffers, so that two addresses can be
// formatted for one message (not for use from two threads at once).
const char* STUN_FormatAddress1(const sockaddr_in* pAddr);
const char* STUN_FormatAddress2(const sockaddr_in* pAddr);

// A UDP socket for the remote-access datagrams; -1 on failure.
int STUN_OpenSocket();
// Waits up to ms for a datagram from pFrom (others are read and dropped);
// its length, 0 on time-out, -1 when the read failed.
int STUN_ReadFrom(int hSocket, const sockaddr_in* pFrom, uint8_t* pBuffer, int nSize, unsigned int ms);
int STUN_SendTo(int hSocket, const sockaddr_in* pTo, const uint8_t* p, int n);
