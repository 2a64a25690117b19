/*
 * Asks discovery servers for this host's public address over a UDP socket, and classifies the NAT
 * from the public ports two servers report. STUN_ReadFrom waits for a datagram from one expected
 * address and drops all others without extending the wait. AskAddress repeats the request around
 * it. The pool-aware STUN_GetPublicAddress also compares the server's checksum with the pool's and
 * syncs the pool when they differ, which makes STUN_ResolvePortDelta start its walk again. The
 * network state is one atomic value that any thread can read and set.
 */
#include "tavo_socket.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "rvdebug.h"
#include "rvtick.h"
#include "server_pool.h"
#include "stun_datagram.h"
#include "z_client.h"

namespace {

// Starts at INIT, so the first media path that finds this value classifies the network itself.
std::atomic<int> g_eNetworkState {STUN_NETWORK_INIT};

const char* Format(char* psz, size_t n, const sockaddr_in* pAddr)
{
    // s_addr is in network order, so ip[0] is the first dotted octet.
    const uint8_t* ip = reinterpret_cast<const uint8_t*>(&pAddr->sin_addr.s_addr);
    snprintf(psz, n, "%d.%d.%d.%d:%d", ip[0], ip[1], ip[2], ip[3], ntohs(pAddr->sin_port));
    return psz;
}

// One address exchange: the request goes again after every expired wait.
int AskAddress(int hSocket, const sockaddr_in* pServer, const uint8_t* pRequest, sockaddr_in* pPublic,
    uint32_t* puChecksum, const std::atomic<bool>* pAbort)
{
    uint8_t aby[STUN_RX_BUFFER];
    // With 1000 ms waits and 5 tries, a silent server costs about five seconds before 2 is
    // returned.
    for (int iTry = 0; iTry < STUN_ADDR_TRIES; iTry++) {
        if (pAbort && *pAbort)
            return 2;
        if (!STUN_SendTo(hSocket, pServer, pRequest, STUN_ADDR_REQUEST_SIZE))
            return 1;
        // After a datagram that is not the answer, only what is already
        // waiting is read: a server that chatters cannot stretch the wait.
        unsigned int uWait = STUN_ADDR_WAIT_MS;
        for (int iRead = 0; iRead < STUN_MAX_READS_PER_WAIT; iRead++) {
            const int n = STUN_ReadFrom(hSocket, pServer, aby, sizeof aby, uWait);
            if (n < 0)
                return 2;
            if (n == 0)
                break;
            if (STUN_ParseAddressAnswer(aby, n, pPublic, puChecksum))
                return 0;
            // A zero wait makes the next STUN_ReadFrom poll with 0, so it reads only datagrams
            // already queued.
            uWait = 0;
        }
    }
    return 2;
}

}  // namespace

int STUN_GetNetworkState() { return g_eNetworkState.load(); }
void STUN_SetNetworkState(int eState) { g_eNetworkState = eState; }

const char* STUN_FormatAddress1(const sockaddr_in* pAddr)
{
    // Each function has its own buffer, and a call overwrites only that function's last result.
    static char sz[32];
    return Format(sz, sizeof sz, pAddr);
}

const char* STUN_FormatAddress2(const sockaddr_in* pAddr)
{
    static char sz[32];
    return Format(sz, sizeof sz, pAddr);
}

// SOCK_CLOEXEC keeps the socket from passing into programs started with exec.
int STUN_OpenSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

int STUN_SendTo(int hSocket, const sockaddr_in* pTo, const uint8_t* p, int n)
{
    ssize_t r;
    do {
        // MSG_NOSIGNAL stops a failed send from raising SIGPIPE, and an EINTR interruption just
        // repeats the send. The result is 1 only when the whole datagram went out.
        r = sendto(hSocket, p, (size_t)n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(pTo), sizeof *pTo);
    } while (r < 0 && errno == EINTR);
    return r == n;
}

int STUN_ReadFrom(int hSocket, const sockaddr_in* pFrom, uint8_t* pBuffer, int nSize, unsigned int ms)
{
    const uint32_t uStart = RVGetTickCount();
    for (;;) {
        const uint32_t uSpent = RVTickSince(uStart);
        pollfd p = {hSocket, POLLIN, 0};
        // The deadline is fixed at entry, and each poll gets only the time left. Once that time is
        // spent, poll gets 0 and checks only what is already waiting.
        const int r = poll(&p, 1, uSpent >= ms ? 0 : (int)(ms - uSpent));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;
        sockaddr_in from;
        socklen_t nFrom = sizeof from;
        const ssize_t n =
            recvfrom(hSocket, pBuffer, (size_t)nSize, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &nFrom);
        if (n < 0) {
            // These errors count as no datagram: the loop polls again within the same deadline.
            if (errno == EAGAIN || errno == EINTR || errno == ECONNREFUSED)
                continue;
            return -1;
        }
        // An empty datagram from the expected server is dropped like a stranger's.
        if (n > 0 && STUN_SameAddress(&from, pFrom))
            return (int)n;
        LOGI("dropped a datagram from %s", STUN_FormatAddress1(&from));
        // Strangers may flood the socket: their datagrams never extend the wait.
        if (RVTickSince(uStart) >= ms)
            return 0;
    }
}

int STUN_GetPublicAddress(int hSocket, const sockaddr_in* pServer, sockaddr_in* pPublic)
{
    uint8_t abyRequest[STUN_ADDR_REQUEST_SIZE];
    // Client number 0. The checksum in the answer is read and ignored.
    STUN_BuildAddressRequest(abyRequest, 0);
    uint32_t uChecksum;
    return AskAddress(hSocket, pServer, abyRequest, pPublic, &uChecksum, nullptr);
}

int STUN_GetPublicAddress(uint32_t uClientNumber, int hSocket, CServerPool* pPool, int iServer, sockaddr_in* pPublic,
    CConnectionListener* pListener, const std::atomic<bool>* pAbort)
{
    RVT_SERVER* pServer = pPool ? pPool->Server(iServer) : nullptr;
    // Returns 1 before anything is sent when the pool or server is null, or the server's address
    // cannot be made valid.
    if (!pServer || !CServerPool::EnsureAddressValid(pServer))
        return 1;
    // The address is copied before the exchange, so the Sync below, which can change the pool,
    // talks to the same server that answered.
    const sockaddr_in server = pServer->addr;
    uint8_t abyRequest[STUN_ADDR_REQUEST_SIZE];
    STUN_BuildAddressRequest(abyRequest, uClientNumber);
    uint32_t uChecksum = 0;
    const int r = AskAddress(hSocket, &server, abyRequest, pPublic, &uChecksum, pAbort);
    if (r != 0)
        return r;
    if (uChecksum == pPool->CheckSum())
        return 0;
    if (pListener)
        pListener->OnStatusChanged("Loading Server List");
    pPool->Sync(hSocket, &server, uClientNumber, pListener);
    // Returns 3 even though *pPublic was filled: the caller discards it and asks again against the
    // synced list.
    return 3;
}

int STUN_ResolvePortDelta(
    uint32_t uClientNumber, CServerPool* pPool, CConnectionListener* pListener, const std::atomic<bool>* pAbort)
{
    const int hSocket = STUN_OpenSocket();
    if (hSocket < 0)
        return STUN_NETWORK_INIT;
    sockaddr_in aPublic[2];
    int nFound = 0;
    // A list that changed under a sync is walked again from the start, but
    // only a few times: two servers that disagree about the list forever
    // must not hold the connect thread.
    int nRestarts = 0;
    // A null pool skips the loop, which yields SERVER_ERROR.
    for (int i = 0; nFound < 2 && pPool && i < pPool->NServers(); i++) {
        const int r = STUN_GetPublicAddress(uClientNumber, hSocket, pPool, i, &aPublic[nFound], pListener, pAbort);
        if (r == 0) {
            nFound++;
        } else if (r == 3 && nRestarts++ < 3) {
            nFound = 0;
            i = -1;
        }
    }
    close(hSocket);
    if (nFound < 2)
        return STUN_NETWORK_SERVER_ERROR;
    // Each address uses a different format function, so the two results do not share a buffer.
    LOGI("public addresses %s and %s", STUN_FormatAddress1(&aPublic[0]), STUN_FormatAddress2(&aPublic[1]));
    // Example: ports 40000 and 40000 mean ASYMM_NAT; ports 40000 and 40002 mean SYMM_NAT.
    return aPublic[0].sin_port == aPublic[1].sin_port ? STUN_NETWORK_ASYMM_NAT : STUN_NETWORK_SYMM_NAT;
}
