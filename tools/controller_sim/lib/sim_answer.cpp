// What the simulated controller does with each frame the viewer sends: the
// login exchange, the session start and the system name are answered; every
// frame is then handed to the hook and recorded.
#include "sim_impl.h"

#include "rvlog.h"
#include "rvtick.h"

#include <string.h>

// Answers, the hook and the recording each read the same wrapped message. ResetRead before the
// hook and before Record puts the read cursor back at the start, since the reader before them has
// consumed it. The hook is copied under csState and called outside the lock, so the hook may
// itself take csState.
void CControllerSim::IMPL::HandleFrame(const unsigned char* pFrame)
{
    RVT_HEADER h = RVLoadHeader(pFrame);
    LogBytes("recv", pFrame, RV_HEADER_SIZE + h.uLength, 1);
    // Wrapped in place: the record reads the receive buffer and never writes.
    CRVMSG msg(reinterpret_cast<RVT_HEADER*>(const_cast<unsigned char*>(pFrame)));
    Answer(msg);
    SIM_FRAME_HOOK call;
    {
        CRVHold lock(&csState);
        call = hook;
    }
    if (call) {
        msg.ResetRead();
        call(*m_pOwner, msg);
    }
    msg.ResetRead();
    Record(msg);
}

int CControllerSim::IMPL::SendMsg(CRVMSG& msg)
{
    return Write(reinterpret_cast<const unsigned char*>(msg.MSG()), (size_t)msg.MSGSize(), 1);
}

void CControllerSim::IMPL::Answer(CRVMSG& msg)
{
    // Login is handled before the state snapshot because it is the one request answered whether or
    // not the viewer has logged in.
    short id = msg.MessageID();
    if (id == SIM_MSG_LOGIN) {
        AnswerLogin(msg);
        return;
    }
    // Flags and strings are copied under the lock once, so each reply is built from one consistent
    // view even if another thread changes the settings meanwhile.
    int silent, gated, iSession;
    std::string strChallengeNow, strName;
    {
        CRVHold lock(&csState);
        silent = bSilent;
        gated = bRequireLogin && !bLoggedIn;
        iSession = iSessionID;
        strChallengeNow = strChallenge;
        strName = strSystemName;
    }
    switch (id) {
    case SIM_MSG_GET_CHALLENGE: {
        if (silent)
            return;
        // The challenge goes out as 8-bit bytes, exactly as the viewer reads it.
        std::u32string bytes(strChallengeNow.begin(), strChallengeNow.end());
        // Chars may be signed. A byte such as -23 widens to 0xFFFFFFE9, and the mask turns it back
        // into 0xE9.
        for (char32_t& c : bytes)
            c &= 0xFF;
        CRVString text;
        SimMakeString(bytes, 0, &text);
        CRVMSG reply(msg.SenderID(), SIM_MSG_CHALLENGE, 0, 1);
        reply.PutString(text);
        SendMsg(reply);
        return;
    }
    case SIM_MSG_INIT_SESSION:
    case SIM_MSG_INIT_SESSION_ALT: {
        SIM_SESSION_START start;
        // The start is stored before the silent and gated checks, so a test can inspect it even
        // when no reply goes out.
        SimParseSessionStart(msg, &start);
        {
            CRVHold lock(&csState);
            lastStart = start;
            bHaveStart = 1;
        }
        if (silent)
            return;
        if (gated) {
            RVLog(RV_LOG_INFO, "controller sim: session start before login; not answered");
            return;
        }
        // The reply's message ID is the request's ID plus one, for either form of the request.
        CRVMSG reply(msg.SenderID(), (short)(id + 1), 0, 1);
        reply.PutInt(iSession);
        SendMsg(reply);
        return;
    }
    case SIM_MSG_GET_SYSTEM_NAME: {
        if (silent)
            return;
        if (gated) {
            RVLog(RV_LOG_INFO, "controller sim: system name asked before login; not answered");
            return;
        }
        CRVString name;
        // A name that SimMakeStringUtf8 cannot convert is replaced by a fixed default rather than
        // sent empty.
        if (!SimMakeStringUtf8(strName, &name))
            name = CRVString("Simulated Controller");
        CRVMSG reply(msg.SenderID(), SIM_MSG_SYSTEM_NAME, 0, 1);
        reply.PutInt(0);
        reply.PutInt(0);
        reply.PutString(name);
        SendMsg(reply);
        return;
    }
    default:
        return;
    }
}

void CControllerSim::IMPL::AnswerLogin(CRVMSG& msg)
{
    SIM_LOGIN login;
    SimParseLogin(msg, &login);
    std::string password, challenge;
    int silent;
    short sWrong;
    {
        CRVHold lock(&csState);
        password = strPassword;
        challenge = strChallenge;
        silent = bSilent;
        sWrong = sWrongReply;
    }
    unsigned char expected[16];
    // Acceptance needs all of these: a computable expected response, a declared length of 16, 16
    // received bytes and a byte-for-byte match.
    login.bAccepted = SimLoginResponse(password, challenge, expected) && login.iResponseLength == 16 &&
        login.response.size() == 16 && memcmp(login.response.data(), expected, 16) == 0;
    {
        CRVHold lock(&csState);
        lastLogin = login;
        bHaveLogin = 1;
        // A refused login also clears bLoggedIn, so a wrong second attempt gates a session that
        // was open before.
        bLoggedIn = login.bAccepted;
        tickKeepAlive = RVGetTickCount();
    }
    RVLog(RV_LOG_INFO, "controller sim: login %s", login.bAccepted ? "accepted" : "refused");
    if (silent)
        return;
    if (login.bAccepted) {
        CRVMSG reply(msg.SenderID(), SIM_MSG_LOGIN_OK, 0, 1);
        SendMsg(reply);
    } else if (sWrong) {
        CRVMSG reply(msg.SenderID(), sWrong, 0, 1);
        SendMsg(reply);
    }
}
