// The session's links: connecting, the login exchange, and finding the
// controller again on the local network.
#include "rvserver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <string.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "RVQuery.h"
#include "rvcode.h"
#include "rvdebug.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvsock.h"
#include "rvtick.h"
#include "rvutf8.h"
#include "syslocator.h"

namespace {

// The first int of the login message.
const int kLoginProtocol = 1014;
const char kClientName[] = "Daz Ivudoz";
const char kClientVersion[] = "7.4 Build 340.0 Rel";
// One AES block; it is sent as a count word followed by the 16 bytes.
const int kResponseLength = 16;

// Auto-connect takes at most this many locator replies, each waited for this long.
const int kAutoConnectReplies = 100;
// At most 100 replies with up to 50 ms of waiting each, so one auto-connect round waits about 5 s
// at the worst.
const unsigned int kAutoConnectWaitMs = 50;

// Client type sent at login, by LOGIN_CONTEXT.
const int kClientType[] = {0, 3, 4, 9, 0, 0, 13, 5, 18, 19};

// The listener is optional; the status is always logged, with or without it.
void Report(CConnectionListener* pListener, const char* pszStatus)
{
    LOGI("login: %s", pszStatus);
    if (pListener)
        pListener->OnStatusChanged(pszStatus);
}

// The text as the 8-bit bytes the cipher works on. A password typed with
// characters beyond Latin-1 has no 8-bit form; its UTF-8 bytes stand in.
std::string KeyBytes(CRVString s)
{
    // On success the bytes are the string's own 8-bit data, so its length is the byte count.
    if (s.ConvertTo8Bit())
        return std::string(static_cast<const char*>(s.GetData()), (size_t)s.GetLength());
    return RVToUtf8(s);
}

// AES-128 of the challenge's first block under the password's first block,
// both zero-padded to 16 bytes.
int MakeResponse(CRVString sPassword, CRVString sChallenge, unsigned char abyResponse[kResponseLength])
{
    std::string key = KeyBytes(sPassword);
    std::string data = KeyBytes(sChallenge);
    int nKey = 0, nData = 0;
    // The blocks are taken as new[] arrays through unique_ptr, so every early return below frees
    // both.
    std::unique_ptr<unsigned char[]> pKey(CRVCode::MakeBlock(key.data(), (int)key.size(), &nKey, 0));
    std::unique_ptr<unsigned char[]> pData(CRVCode::MakeBlock(data.data(), (int)data.size(), &nData, 0));
    if (!pKey || !pData)
        return 0;
    CRVCode code;
    // A 16-byte key and block size: only the first block of each text enters the response.
    if (!code.MakeKey(pKey.get(), CRVCode::sm_chain0, 16, 16))
        return 0;
    // The result of EncryptBlock is returned as it is, so 0 from the cipher fails the login just
    // like a failed MakeKey.
    return code.EncryptBlock(pData.get(), abyResponse);
}

// Why the challenge question failed.
RV_LINK_STATUS ChallengeFailure(CRVQuery::ASK_RESULT eResult, RV_LINK_STATUS eLinkEnd)
{
    switch (eResult) {
    case CRVQuery::ASK_WRONG_ANSWER:
        return RV_LINK_STATUS::NOT_CONTROLLER;
    case CRVQuery::ASK_TIMED_OUT:
        return RV_LINK_STATUS::NO_CHALLENGE;
    case CRVQuery::ASK_ABORTED:
        return RV_LINK_STATUS::ABORTED;
    default:
        // The link ended (or the question could not go): its own reason.
        return eLinkEnd != RV_LINK_STATUS::OK ? eLinkEnd : RV_LINK_STATUS::PEER_RESET;
    }
}

// Why the login message failed. A controller that hangs up on a login has
// refused it as surely as one that answers with a refusal.
RV_LINK_STATUS LoginFailure(CRVQuery::ASK_RESULT eResult, RV_LINK_STATUS eLinkEnd)
{
    switch (eResult) {
    case CRVQuery::ASK_WRONG_ANSWER:
        return RV_LINK_STATUS::PASSWORD_REFUSED;
    case CRVQuery::ASK_TIMED_OUT:
        return RV_LINK_STATUS::LOGIN_UNANSWERED;
    case CRVQuery::ASK_ABORTED:
        return RV_LINK_STATUS::ABORTED;
    default:
        // Any ordinary end of the link counts as a refusal; a recorded reason of another kind,
        // such as a network error, is passed on unchanged.
        if (eLinkEnd == RV_LINK_STATUS::OK || eLinkEnd == RV_LINK_STATUS::PEER_CLOSED ||
            eLinkEnd == RV_LINK_STATUS::PEER_RESET)
            return RV_LINK_STATUS::PASSWORD_REFUSED;
        return eLinkEnd;
    }
}

// The challenge text of an answer: no data is an empty challenge; data too
// short for a string's count word and the characters it announces is no
// challenge at all. Whatever follows the string is not read.
bool ReadChallenge(CRVMSG* pAnswer, CRVString* psChallenge)
{
    const unsigned int uData = (unsigned int)pAnswer->DataSize();
    if (uData == 0)
        return true;
    if (uData < 4)
        return false;
    // The count word is read straight from the first data bytes, just after the header.
    const unsigned int uCount = RVLoad32(reinterpret_cast<const unsigned char*>(pAnswer->MSG()) + RV_HEADER_SIZE);
    // With the wide flag masked off, what is left is the byte length. Example: 8 data bytes with a
    // count of 10 leave 10 > 4, so the answer is no challenge.
    const unsigned int uBytes = uCount & ~RV_STRING_WIDE;
    if (uBytes > uData - 4)
        return false;
    return pAnswer->GetString(psChallenge) != 0;
}

}  // namespace

// Every connect path calls this before its link exists, so a failed connect also leaves the buffer
// empty and the link end reset.
void CRVServer::NewLink()
{
    // A new link starts a new byte stream: bytes left from an older one would
    // be read as the start of its first frame. Its silence clock starts now.
    EmptyReceiveBuffer();
    m_dwLastMessage = m_dwLastReceive = RVGetTickCount();
    m_bFrameOpen = false;
    // NoteLinkEnd records only over OK, so without this reset the new link's end could never be
    // recorded.
    m_iLinkEnd = (int)RV_LINK_STATUS::OK;
}

RV_LINK_STATUS CRVServer::ConnectFailure(int iResult) const
{
    // Any result other than a network error is either a timeout, judged by the connection's last
    // errno, or a refusal.
    if (iResult == RUDP_RESULT_NETWORK_ERROR)
        return RV_LINK_STATUS::NETWORK_ERROR;
    return m_pConnection->LastError() == ETIMEDOUT ? RV_LINK_STATUS::CONNECT_TIMEOUT : RV_LINK_STATUS::REFUSED;
}

RV_LINK_STATUS CRVServer::ConnectDirect(const sockaddr_in* pAddr, CConnectionListener* pListener, unsigned int ms)
{
    RV_ASSERT(pAddr != nullptr);
    if (pAddr == nullptr)
        return RV_LINK_STATUS::NETWORK_ERROR;
    // The abort check comes before NewLink, so an aborted call leaves the buffer and the previous
    // end reason untouched.
    if (m_bAborted)
        return RV_LINK_STATUS::ABORTED;
    sockaddr_in addr = *pAddr;  // pAddr may be m_LastDirectAddr itself
    NewLink();
    // When the connect fails, m_LastDirectAddr keeps its old value, so Reconnect still knows the
    // last address that worked.
    const int iResult = m_pConnection->CreateDirectConnection(&addr, ms);
    if (iResult != RUDP_RESULT_OK)
        return ConnectFailure(iResult);
    const RV_LINK_STATUS eLogin = Login(pListener);
    if (eLogin != RV_LINK_STATUS::OK) {
        CloseLink(eLogin);
        return eLogin;
    }
    // The address is kept only after the login succeeds.
    m_LastDirectAddr = addr;
    return RV_LINK_STATUS::OK;
}

RV_LINK_STATUS CRVServer::ConnectRemote(CRVString sSystemName, CConnectionListener* pListener)
{
    // Cleared first, so after a remote attempt Reconnect returns 0 whether or not it worked.
    memset(&m_LastDirectAddr, 0, sizeof m_LastDirectAddr);
    NewLink();
    if (!m_pConnection->CreateRemoteConnection(pListener, sSystemName))
        return RV_LINK_STATUS::NOT_LOCATED;
    const RV_LINK_STATUS eLogin = Login(pListener);
    if (eLogin != RV_LINK_STATUS::OK)
        CloseLink(eLogin);
    return eLogin;
}

int CRVServer::CreateConnection(const sockaddr_in* pAddr, CConnectionListener* pListener, unsigned int ms)
{
    return ConnectDirect(pAddr, pListener, ms) == RV_LINK_STATUS::OK;
}

int CRVServer::CreateConnection(CRVString sSystemName, CConnectionListener* pListener)
{
    return ConnectRemote(sSystemName, pListener) == RV_LINK_STATUS::OK;
}

int CRVServer::CreateConnection(CZConnection* pConnection, CConnectionListener* pListener)
{
    RV_ASSERT(pConnection != nullptr);
    if (pConnection == nullptr)
        return 0;
    // Passing in the current object keeps it; any other pointer replaces it, and the old object is
    // deleted.
    if (pConnection != m_pConnection) {
        delete m_pConnection;
        m_pConnection = pConnection;
        m_pConnection->SetAbortFlag(&m_bAborted);
    }
    memset(&m_LastDirectAddr, 0, sizeof m_LastDirectAddr);
    NewLink();
    // Unlike ConnectDirect and ConnectRemote, this path does not call CloseLink after a failed
    // login.
    return Login(pListener) == RV_LINK_STATUS::OK;
}

int CRVServer::CreateConnection(int hSocket)
{
    memset(&m_LastDirectAddr, 0, sizeof m_LastDirectAddr);
    NewLink();
    return m_pConnection->CreateDirectConnection(hSocket) == RUDP_RESULT_OK;
}

int CRVServer::CreateLoopbackConnection(unsigned short wPort)
{
    memset(&m_LastDirectAddr, 0, sizeof m_LastDirectAddr);
    // SOCK_CLOEXEC keeps the socket from being inherited by a child process that is exec'd.
    int hSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (hSocket < 0)
        return 0;
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(wPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A blocking connect with no time-out of its own; on failure the socket is closed here and
    // never reaches the connection.
    if (connect(hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        LOGE("CreateLoopbackConnection: port %u refused (errno %d)", wPort, errno);
        CloseSocket(hSocket);
        return 0;
    }
    // NewLink runs only after the TCP connect succeeds, so a refused port leaves the previous
    // receive state as it was.
    NewLink();
    return m_pConnection->CreateDirectConnection(hSocket) == RUDP_RESULT_OK;
}

int CRVServer::Reconnect(unsigned int ms)
{
    static const sockaddr_in zero = {};
    // An all-zero address marks that the last link was not direct, or that none has succeeded yet.
    if (memcmp(&m_LastDirectAddr, &zero, sizeof zero) == 0)
        return 0;
    // This passes m_LastDirectAddr itself, which is why ConnectDirect copies the address before
    // NewLink.
    return CreateConnection(&m_LastDirectAddr, nullptr, ms);
}

int CRVServer::IsConnected() { return m_pConnection != nullptr && m_pConnection->IsConnected(); }

void CRVServer::CloseConnection()
{
    // Only a live link is closed, so calling this again does not record CLOSED_LOCALLY over
    // another reason.
    if (m_pConnection && m_pConnection->IsConnected())
        CloseLink(RV_LINK_STATUS::CLOSED_LOCALLY);
}

void CRVServer::NoteLinkEnd(RV_LINK_STATUS eWhy)
{
    int iExpected = (int)RV_LINK_STATUS::OK;
    // The exchange succeeds only while the value is still OK, so the first reason wins and later
    // ones are dropped without a log line.
    if (eWhy != RV_LINK_STATUS::OK && m_iLinkEnd.compare_exchange_strong(iExpected, (int)eWhy))
        RVLog(RV_LOG_INFO, "session: link ended: %s", RVLinkStatusName(eWhy));
}

void CRVServer::CloseLink(RV_LINK_STATUS eWhy)
{
    // The reason is recorded before the connection closes.
    NoteLinkEnd(eWhy);
    m_pConnection->CloseConnection();
}

// ---------------------------------------------------------------------------
// Login

int CRVServer::ExecuteLogin(CConnectionListener* pListener) { return Login(pListener) == RV_LINK_STATUS::OK; }

RV_LINK_STATUS CRVServer::Login(CConnectionListener* pListener)
{
    Report(pListener, "Get Challenge");
    CRVQuery challengeQuery(this);
    challengeQuery.SetTimeout(m_uChallengeTimeout);
    CRVMSG challengeQuestion(0, RV_MSG_GET_CHALLENGE, 0, 1);
    CRVMSG* pAnswer = nullptr;
    // While this is set, only a frame that can be the challenge is taken; it is cleared right
    // after, whatever the outcome.
    m_bAwaitingChallenge = true;
    const int bAnswered = challengeQuery.AskQuestion(&pAnswer, &challengeQuestion);
    m_bAwaitingChallenge = false;
    CRVString sChallenge;
    RV_LINK_STATUS eFailed = RV_LINK_STATUS::OK;
    if (!bAnswered)
        eFailed = ChallengeFailure(challengeQuery.LastResult(), LinkEnd());
    else if (!ReadChallenge(pAnswer, &sChallenge))
        eFailed = RV_LINK_STATUS::NOT_CONTROLLER;
    if (eFailed != RV_LINK_STATUS::OK) {
        Report(pListener, eFailed == RV_LINK_STATUS::NOT_CONTROLLER ? "Not a controller" : "No Response From Server");
        return eFailed;
    }
    Report(pListener, "Challenge OK");

    unsigned char abyResponse[kResponseLength];
    // The password is used even in contexts 5 to 7, where SetLoginContext stored the text as the
    // system name.
    if (!MakeResponse(m_sPassword, sChallenge, abyResponse)) {
        LOGE("login: no response could be computed");
        return RV_LINK_STATUS::PASSWORD_REFUSED;
    }
    // Guards the index into kClientType, whose ten entries cover contexts 0 to 9.
    if ((unsigned)m_eLoginContext > LOGIN_CONTEXT_UPGRADE)
        return RV_LINK_STATUS::PASSWORD_REFUSED;

    CRVString sVersion(TYPE_CHAR);
    sVersion.Format("%s %s", kClientName, kClientVersion);
    CRVMSG login(0, RV_MSG_LOGIN, 256, 1);
    login.PutInt(kLoginProtocol);
    login.PutInt(kClientType[m_eLoginContext]);
    login.PutString(sVersion);
    login.PutInt(kResponseLength);
    login.PutData(abyResponse, kResponseLength);
    login.PutInt(g_iProcType);
    // The client info goes out in the order 0, 2, 3, 1, not in the order SetClientInfo takes it.
    login.PutString(m_sClientInfo[0]);
    login.PutString(m_sClientInfo[2]);
    login.PutString(m_sClientInfo[3]);
    login.PutString(m_sClientInfo[1]);

    CRVQuery loginQuery(this);
    loginQuery.SetTimeout(m_uLoginTimeout);
    // Any answer the query accepts means success; the content of the answer is not read.
    if (!loginQuery.AskQuestion(&pAnswer, &login)) {
        Report(pListener, "Password Rejected");
        return LoginFailure(loginQuery.LastResult(), LinkEnd());
    }
    Report(pListener, "Login OK");
    return RV_LINK_STATUS::OK;
}

// ---------------------------------------------------------------------------
// Auto-connect

int CRVServer::QualifiesForAutoConnect(const RVT_PINGA& reply) const
{
    if (!m_sSystemName.IsEmpty())
        return m_sSystemName == reply.szName;
    // Kinds 2 to 5 never take a viewer; the rest must carry exactly the
    // "accepts this viewer" flag.
    if (reply.byType >= 2 && reply.byType <= 5)
        return 0;
    return reply.bySubType == 0x20;
}

int CRVServer::ExecuteAutoConnect()
{
    // The locator is made lazily and kept when nothing connects, so the next call goes on with it;
    // SetLocatorTarget or a success deletes it.
    if (m_pLocator == nullptr)
        m_pLocator = new CSysLocator(LOCATOR_INTERVAL_MS, m_dwLocatorIP, m_wLocatorPort);
    for (int i = 0; i < kAutoConnectReplies; i++) {
        RVT_PINGA reply;
        // The loop ends at the first wait that brings no reply, even before 100 replies have come.
        if (!m_pLocator->CollectNextSystem(&reply, kAutoConnectWaitMs))
            break;
        if (!QualifiesForAutoConnect(reply))
            continue;
        sockaddr_in addr;
        memset(&addr, 0, sizeof addr);
        addr.sin_family = AF_INET;
        // htons is applied to the reply's port here, so the reply carries it in host order.
        addr.sin_port = htons(reply.wPort);
        SetIP(reply.dwIP, &addr);
        // A blocking connect with no listener; on success ConnectDirect keeps the address, so
        // Reconnect can reach this controller afterwards.
        if (CreateConnection(&addr, nullptr, 0)) {
            delete m_pLocator;
            m_pLocator = nullptr;
            return 1;
        }
    }
    return 0;
}
