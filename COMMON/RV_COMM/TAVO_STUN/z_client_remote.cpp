// The remote sequence: reach a controller by name from outside its network.
//
// Classify the network, ask the discovery server responsible for the name,
// then do what it answers: punch a hole towards the controller and run the
// reliable-UDP link over it, take a TCP relay, or connect directly. When
// none of that works the legacy TCP discovery server gets the last word.
#include "z_client.h"

#include <arpa/inet.h>
#include <unistd.h>

#include "rudp_client.h"
#include "rvdebug.h"
#include "rvsock.h"
#include "rvtick.h"
#include "server_pool.h"
#include "stun_datagram.h"
#include "tavo_socket.h"

namespace {

// Up to five find requests, each waiting at most one second for a first answer: about five seconds
// before the server counts as silent.
const int kFindRounds = 5;
const unsigned int kFindWaitMs = 1000;
const unsigned int kNotFoundPauseMs = 100;
// Ten hello rounds of at most 250 ms each, so punching gives up after about 2.5 seconds.
const int kPunchRounds = 10;
const unsigned int kPunchWaitMs = 250;
const int kMaxDots = 32;

}  // namespace

int CZConnection::CreateRemoteConnection(CConnectionListener* pListener, CRVString sName)
{
    // Any earlier link is dropped first, so a failed sequence leaves the object unconnected.
    CloseConnection();
    Report(pListener, "Discovering Network...");
    const int eState = STUN_ResolvePortDelta((uint32_t)m_iClientNumber, m_pServerPool, pListener, m_pAbort);
    STUN_SetNetworkState(eState);
    Report(pListener, "%s", STUN_NetworkStateString(eState));
    if (Aborted())
        return 0;

    // The servers know names as 8-bit text; a name without that form is
    // asked for as an empty one and found nowhere.
    CRVString sNarrow = sName;
    // sName itself stays wide: CreateLegacyConnection converts its own copy and treats a name with
    // no 8-bit form as not located.
    const char* pszName = sNarrow.ConvertTo8Bit() ? static_cast<const char*>(sNarrow.GetData()) : "";
    int r = CreateRemoteConnection(eState, pszName, pListener);
    if (r == RUDP_RESULT_OK)
        return 1;
    Report(pListener, "%s", RUDP_ResultText(r));
    if (Aborted())
        return 0;
    r = CreateLegacyConnection(pListener, sName);
    if (r == RUDP_RESULT_OK)
        return 1;
    Report(pListener, "%s", RUDP_ResultText(r));
    return 0;
}

int CZConnection::CreateRemoteConnection(int eNetworkState, const char* pszName, CConnectionListener* pListener)
{
    const int hSocket = STUN_OpenSocket();
    if (hSocket < 0) {
        Report(pListener, "Internal Network Error");
        return RUDP_RESULT_NETWORK_ERROR;
    }
    uint8_t abyRequest[STUN_FIND_SIZE];
    STUN_BuildFind(abyRequest, pszName, eNetworkState);

    // Without a server for the name nothing is sent; the socket is closed and the result is
    // RUDP_RESULT_CANT_RESOLVE.
    RVT_SERVER* pServer = m_pServerPool ? m_pServerPool->GetServerFor(pszName) : nullptr;
    if (!pServer) {
        close(hSocket);
        return RUDP_RESULT_CANT_RESOLVE;
    }
    const sockaddr_in server = pServer->addr;
    Report(pListener, "Using: %s", pServer->szName);

    uint8_t abyReply[STUN_RX_BUFFER];
    for (int iRound = 0; iRound < kFindRounds && !Aborted(); iRound++) {
        if (!STUN_SendTo(hSocket, &server, abyRequest, sizeof abyRequest)) {
            Report(pListener, "Error Sending Packet to Server");
            close(hSocket);
            return RUDP_RESULT_NO_SERVER_RESPONSE;
        }
        // After a datagram that decides nothing, only what is already
        // waiting is read: the round ends as soon as the socket is quiet.
        unsigned int uWait = kFindWaitMs;
        for (int iRead = 0; iRead < STUN_MAX_READS_PER_WAIT; iRead++) {
            const int n = STUN_ReadFrom(hSocket, &server, abyReply, sizeof abyReply, uWait);
            if (n <= 0)
                break;
            uWait = 0;
            STUN_FIND_REPLY reply;
            // Unparseable datagrams still count against STUN_MAX_READS_PER_WAIT, so a stream of
            // them cannot hold a round open without end.
            if (!STUN_ParseFindReply(abyReply, n, &reply)) {
                LOGI("find: ignored %s", STUN_TokenString(abyReply[0]));
                continue;
            }
            switch (reply.eKind) {
            case STUN_FIND_REPLY_PEER: {
                Report(pListener, "Found Target System");
                // CreateSTUNConnection now owns hSocket: it keeps it for the reliable-UDP link on
                // success and closes it on failure, so no close follows here.
                const int r = CreateSTUNConnection(hSocket, &reply.addr, pListener);
                if (r == RUDP_RESULT_OK)
                    return RUDP_RESULT_OK;
                Report(pListener, "FAILED: Trying TURN");
                // The retry opens a new socket and asks again as a symmetric NAT, so the server
                // can offer a relay; it happens at most once, since the retry's state is no longer
                // STUN_NETWORK_ASYMM_NAT.
                if (eNetworkState == STUN_NETWORK_ASYMM_NAT && !Aborted())
                    return CreateRemoteConnection(STUN_NETWORK_SYMM_NAT, pszName, pListener);
                return r;
            }
            case STUN_FIND_REPLY_UNKNOWN:
                close(hSocket);
                Sleep(kNotFoundPauseMs);
                return RUDP_RESULT_NOT_LOCATED;
            case STUN_FIND_REPLY_RELAY:
                close(hSocket);
                Report(pListener, "TURN:%s (sid:%d)", STUN_FormatAddress1(&server), (int)reply.uSID);
                // The relay is the same server, at the port the reply names, opened with the
                // reply's session identifier.
                return CreateRemoteTURNConnection(&server, reply.wRelayPort, reply.uSID);
            case STUN_FIND_REPLY_DIRECT:
                close(hSocket);
                // A timeout of 0 makes this direct connect blocking.
                return CreateDirectConnection(&reply.addr, 0);
            default:
                break;
            }
        }
    }
    close(hSocket);
    return RUDP_RESULT_NO_SERVER_RESPONSE;
}

int CZConnection::CreateSTUNConnection(int hSocket, const sockaddr_in* pPeer, CConnectionListener* pListener)
{
    const uint8_t byHello = STUN_HELLO;
    uint8_t aby[STUN_RX_BUFFER];
    int nPolls = 0;
    for (int iRound = 0; iRound < kPunchRounds && !Aborted(); iRound++) {
        STUN_SendTo(hSocket, pPeer, &byHello, 1);
        // One more dot per round; with ten rounds the cap of 32 is never reached.
        nPolls = nPolls < kMaxDots ? nPolls + 1 : kMaxDots;
        Report(pListener, "Creating Connection%.*s", nPolls, "................................");
        const uint32_t uStart = RVGetTickCount();
        for (;;) {
            const uint32_t uSpent = RVTickSince(uStart);
            // The round's remaining time, so datagrams that are not an acknowledgement do not
            // restart the 250 ms wait.
            const int n =
                uSpent >= kPunchWaitMs ? 0 : STUN_ReadFrom(hSocket, pPeer, aby, sizeof aby, kPunchWaitMs - uSpent);
            if (n <= 0) {
                Report(pListener, "Waiting for Response...");
                break;
            }
            if (aby[0] != STUN_HELLO_ACK) {
                LOGI("punch: ignored %s", STUN_TokenString(aby[0]));
                continue;
            }
            // Only now is any earlier link dropped; the punched socket passes to the new
            // CRUDPClient, which this object owns until CloseConnection deletes it.
            CloseConnection();
            CRUDPClient* pLink = new CRUDPClient(hSocket, pPeer, 0);
            const RVT_RUDP_PARAMS params = RUDP_PunchedParams();
            pLink->SetParams(&params);
            pLink->Start();
            m_pRUDPClient = pLink;
            Report(pListener, "UDP Connect OK");
            return RUDP_RESULT_OK;
        }
    }
    // The socket is closed here after ten silent rounds, so the caller must not close it again.
    close(hSocket);
    return RUDP_RESULT_NO_CONTROLLER;
}
