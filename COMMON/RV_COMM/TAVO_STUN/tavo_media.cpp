// Media paths: UDP sockets for RTP that reach the controller directly when
// the NAT allows it, or through a relay of the media servers.
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rvcritical.h"
#include "rvdebug.h"
#include "stun_datagram.h"
#include "tavo_socket.h"
#include "z_client.h"

namespace {

CRVCritical* MediaPoolLock()
{
    // Being a function-local static, the lock is built on first use, so it exists whenever any
    // pool function reaches for it.
    static CRVCritical lock;
    return &lock;
}
// Copied whole under the lock both when set and when read, so a reader never sees a half-written
// pool.
RVT_SERVER_POOL g_MediaPool;  // under MediaPoolLock

}  // namespace

void CZConnection::InitServerPool()
{
    CRVHold hold(MediaPoolLock());
    memset(&g_MediaPool, 0, sizeof g_MediaPool);
}

void CZConnection::SetServerPool(const RVT_SERVER_POOL* pPool)
{
    CRVHold hold(MediaPoolLock());
    // A null pool leaves the current one unchanged.
    if (pPool)
        g_MediaPool = *pPool;
}

int STUN_ResolvePortDelta(const RVT_SERVER_POOL* pPool)
{
    const int hSocket = STUN_OpenSocket();
    // A socket failure returns INIT, so the next CreateRTP_Path tries to classify again.
    if (hSocket < 0)
        return STUN_NETWORK_INIT;
    sockaddr_in aPublic[2];
    int nFound = 0;
    // Only the first 16 entries, the size of aServers, are tried; a negative count tries none.
    const int nServers = pPool->nServers < 0 ? 0 : pPool->nServers > 16 ? 16 : pPool->nServers;
    for (int i = 0; i < nServers && nFound < 2; i++)
        if (STUN_GetPublicAddress(hSocket, &pPool->aServers[i], &aPublic[nFound]) == 0)
            nFound++;
    close(hSocket);
    if (nFound < 2)
        return STUN_NETWORK_SERVER_ERROR;
    return aPublic[0].sin_port == aPublic[1].sin_port ? STUN_NETWORK_ASYMM_NAT : STUN_NETWORK_SYMM_NAT;
}

int CZConnection::CreateRTP_Path(RVT_RTP_PATH_DESCRIPTOR* pPath)
{
    // Working on a copy lets the network waits below run without holding the lock.
    RVT_SERVER_POOL pool;
    {
        CRVHold hold(MediaPoolLock());
        pool = g_MediaPool;
    }
    if (pool.nServers < 1 || pool.nServers > 15) {
        LOGE("Bad server count");
        return -1;
    }
    const int iFirst = pool.iFirst >= 0 && pool.iFirst < pool.nServers ? pool.iFirst : 0;
    // Classification runs only while the state is INIT. SYMM_NAT and SERVER_ERROR both take the
    // relayed branch below.
    if (STUN_GetNetworkState() == STUN_NETWORK_INIT)
        STUN_SetNetworkState(STUN_ResolvePortDelta(&pool));
    const int hSocket = STUN_OpenSocket();
    if (hSocket < 0)
        return -1;
    sockaddr_in pub;
    if (STUN_GetNetworkState() == STUN_NETWORK_ASYMM_NAT) {
        LOGI("Trying STUN connection...");
        int r = STUN_GetPublicAddress(hSocket, &pool.aServers[iFirst], &pub);
        if (r != 0) {
            LOGE("WARN: Could not get STUN path through default server");
            // The fallback walks every server, including the first one again.
            for (int i = 0; i < pool.nServers && r != 0; i++)
                r = STUN_GetPublicAddress(hSocket, &pool.aServers[i], &pub);
        }
        if (r != 0) {
            LOGE("Failed");
            close(hSocket);
            return -1;
        }
        // Both halves hold the same address, so STUN_IsTURN treats this path as direct.
        STUN_PutAddress(pPath->abySendTo, &pub);
        STUN_PutAddress(pPath->abyPublic, &pub);
        // The socket stays open for the caller: its public port is the one just learnt, so media
        // must go out through it.
        return hSocket;
    }
    LOGI("Trying TURN connection...");
    if (STUN_GetPublicAddress(hSocket, &pool.aServers[iFirst], &pub) != 0) {
        close(hSocket);
        return -1;
    }
    // The halves differ (the relay server, then our public address), so this path counts as
    // relayed.
    STUN_PutAddress(pPath->abySendTo, &pool.aServers[iFirst]);
    STUN_PutAddress(pPath->abyPublic, &pub);
    return hSocket;
}

int STUN_SendPacket(int hSocket, const uint8_t* pPayload, int nPayload, uint8_t* pScratch,
    const RVT_RTP_PATH_DESCRIPTOR* pOwn, const RVT_RTP_PATH_DESCRIPTOR* pPeer)
{
    if (nPayload <= 0)
        return 0;
    sockaddr_in to;
    if (!STUN_IsTURN(pOwn) && !STUN_IsTURN(pPeer)) {
        if (!STUN_GetAddress(pPeer->abySendTo, &to))
            return 0;
        return STUN_SendTo(hSocket, &to, pPayload, nPayload);
    }
    const int n =
        STUN_BuildRelayedMedia(pScratch, nPayload + 1 + STUN_ADDRESS_SIZE, pPeer->abyPublic, pPayload, nPayload);
    // Goes to the peer's relay when the peer is relayed, otherwise to our own relay.
    if (n <= 0 || !STUN_GetAddress(STUN_IsTURN(pPeer) ? pPeer->abySendTo : pOwn->abySendTo, &to))
        return 0;
    return STUN_SendTo(hSocket, &to, pScratch, n);
}
