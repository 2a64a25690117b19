// One question and its answer; the process-wide answer cache.
#include "RVQuery.h"

#include "rvdebug.h"
#include "rvmsg.h"
#include "rvserver.h"
#include "rvtick.h"

// The answer cache shared by every query in the process, null until InitCache; nothing here locks
// it, so all use must stay on one thread.
CRVObList* CRVQuery::m_pCache = nullptr;

namespace {

// These overloads let the fold expression in AskWith pick PutInt or PutString for each argument by
// its type, so a question's values go in the order the caller gave them.
void PutValue(CRVMSG& msg, int i) { msg.PutInt(i); }
void PutValue(CRVMSG& msg, const CRVString& s) { msg.PutString(s); }

}  // namespace

// The entry takes over both messages and deletes them in its destructor; the tick stamped here is
// what FindQA compares against CACHE_LIFETIME_MS.
CQACache::CQACache(CRVMSG* pQuestion, CRVMSG* pAnswer)
    : m_pQuestion(pQuestion), m_pAnswer(pAnswer), m_dwTime(RVGetTickCount())
{}

CQACache::~CQACache()
{
    delete m_pQuestion;
    delete m_pAnswer;
}

CRVQuery::CRVQuery(int) : CRVQuery(g_pRVServer) {}

// A null session is allowed: the sender ID is then never fetched, and PostQuestion and
// WaitResponse both return 0 without touching the connection.
CRVQuery::CRVQuery(CRVServer* pSession)
    : CSocketSink((short)0),
      m_pSession(pSession),
      m_uTimeout(DEFAULT_TIMEOUT_MS),
      m_bAnswerOwned(0),
      m_bWaiting(0),
      m_pQuestion(nullptr),
      m_pAnswer(nullptr),
      m_sExpectedID(0),
      m_bPosted(0),
      m_bCache(0),
      m_eLastResult(ASK_NOT_SENT)
{
    if (m_pSession)
        m_sSenderID = m_pSession->NextSinkID();
}

// DropAnswer deletes the answer only while the query owns it, so an answer handed to the cache
// survives the query. Unregistering last stops the session from routing to a sink that is being
// destroyed.
CRVQuery::~CRVQuery()
{
    DropAnswer();
    delete m_pQuestion;
    Unregister();
}

void CRVQuery::DropAnswer()
{
    // An answer found in the cache belongs to the cache, so here the pointer is only cleared.
    if (m_bAnswerOwned)
        delete m_pAnswer;
    m_pAnswer = nullptr;
    m_bAnswerOwned = 0;
}

void CRVQuery::Unregister()
{
    if (m_pSession)
        m_pSession->RemoveSocketSink(this);
}

// Each routed message replaces any earlier answer with the query's own copy. Clearing m_bWaiting
// is what ends the loop in WaitResponse, and unregistering means at most one message is taken per
// question.
void CRVQuery::SinkMessage(CRVMSG* pMsg)
{
    if (pMsg == nullptr || pMsg->SenderID() == RV_BROADCAST_SENDER_ID)
        return;
    // Whatever carries the sender ID is taken; WaitResponse checks its ID.
    DropAnswer();
    m_pAnswer = pMsg->CreateCopy();
    m_bAnswerOwned = 1;
    m_bWaiting = 0;
    Unregister();
}

int CRVQuery::PostQuestion(CRVMSG* pQuestion)
{
    RV_ASSERT(pQuestion != nullptr);
    m_eLastResult = ASK_NOT_SENT;
    if (pQuestion == nullptr || m_pSession == nullptr || !m_pSession->IsConnected())
        return 0;
    if (m_bCache) {
        if (CQACache* pHit = FindQA(pQuestion)) {
            DropAnswer();
            m_pAnswer = pHit->m_pAnswer;  // the cache's
            m_bWaiting = 0;
            m_bPosted = 1;
            return 1;
        }
        // The copy becomes the cache key in HandOut, because the caller's question may not live
        // past this call (AskWith builds it on the stack).
        delete m_pQuestion;
        m_pQuestion = pQuestion->CreateCopy();
    }
    // A full sink list leaves the query unregistered; the answer then cannot
    // reach it and the wait ends by time-out.
    m_pSession->AddSocketSink(this);
    // The flag is raised before the send: an answer delivered while SendMSG runs clears it again,
    // and WaitResponse then takes the early path. Raising it after the send would erase that
    // answer's signal and the wait would run to its time-out.
    m_bWaiting = 1;
    // This writes the sender ID into the caller's own message.
    pQuestion->SenderID(m_sSenderID);
    if (!m_pSession->SendMSG(pQuestion)) {
        m_bWaiting = 0;
        Unregister();
        return 0;
    }
    // The answer carries the question's ID plus one, so question 41 expects 42; the sum is
    // narrowed to short.
    m_sExpectedID = (short)(pQuestion->MessageID() + 1);
    m_bPosted = 1;
    return 1;
}

void CRVQuery::HandOut(CRVMSG** ppAnswer)
{
    // The read index is rewound so that a cached answer, read by an earlier caller, is read from
    // its start again.
    m_pAnswer->ResetRead();
    if (ppAnswer)
        *ppAnswer = m_pAnswer;
    // The cache owns the pair from now on; the query still points at the answer.
    if (m_bCache && m_pQuestion && m_bAnswerOwned && AddQACache(m_pQuestion, m_pAnswer)) {
        m_pQuestion = nullptr;
        m_bAnswerOwned = 0;
    }
}

int CRVQuery::WaitResponse(CRVMSG** ppAnswer)
{
    m_eLastResult = ASK_NOT_SENT;
    if (!m_bPosted || m_pSession == nullptr)
        return 0;
    // The time-out runs from the start of the wait, not from posting.
    uint32_t dwStart = RVGetTickCount();

    // Answered already: from the cache, or before the wait began.
    if (m_pAnswer != nullptr && !m_bWaiting) {
        // An answer of another kind is no answer, however early it came.
        if (m_bAnswerOwned && m_pAnswer->MessageID() != m_sExpectedID) {
            m_eLastResult = ASK_WRONG_ANSWER;
            return 0;
        }
        HandOut(ppAnswer);
        m_eLastResult = ASK_ANSWERED;
        return 1;
    }

    m_bWaiting = 1;
    // Time-out is the default outcome; the abort and link-down exits overwrite it before breaking
    // out.
    m_eLastResult = ASK_TIMED_OUT;
    for (;;) {
        if (!m_bWaiting) {
            Unregister();
            if (m_pAnswer == nullptr || m_pAnswer->MessageID() != m_sExpectedID) {
                m_eLastResult = ASK_WRONG_ANSWER;
                return 0;
            }
            HandOut(ppAnswer);
            m_eLastResult = ASK_ANSWERED;
            return 1;
        }
        // With the default 30000 ms and 50 ms slices the session is pumped about 600 times before
        // the query gives up.
        if (RVTickSince(dwStart) >= m_uTimeout)
            break;
        // Answers arrive only through this pump: SinkMessage runs inside it and clears m_bWaiting.
        m_pSession->WaitMessage((unsigned short)m_sSenderID, WAIT_SLICE_MS);
        // m_bWaiting is tested first so that an answer that arrived in the same slice as an abort
        // or a drop is still taken at the top of the loop.
        if (m_bWaiting && m_pSession->ConnectAborted()) {
            m_eLastResult = ASK_ABORTED;
            break;
        }
        if (m_bWaiting && !m_pSession->IsConnected()) {
            m_eLastResult = ASK_LINK_DOWN;
            break;
        }
    }
    m_bWaiting = 0;
    Unregister();
    return 0;
}

int CRVQuery::AskQuestion(CRVMSG** ppAnswer, CRVMSG* pQuestion)
{
    // Clearing the previous answer, copy and m_bPosted first means a failed post leaves
    // WaitResponse refusing, rather than handing out the previous answer.
    DropAnswer();
    delete m_pQuestion;
    m_pQuestion = nullptr;
    m_bPosted = 0;
    if (!PostQuestion(pQuestion))
        return 0;
    return WaitResponse(ppAnswer);
}

// ---------------------------------------------------------------------------
// Convenience forms

template <typename... VALUES>
int CRVQuery::AskWith(CRVMSG** ppAnswer, short sMessageID, const VALUES&... values)
{
    CRVMSG question(0, sMessageID, 64, 1);
    // The payload is emptied so that only the values appended below are sent.
    question.SetDataSize(0);
    (PutValue(question, values), ...);
    return AskQuestion(ppAnswer, &question);
}

template <typename... VALUES>
int CRVQuery::AskIntWith(int* piOut, short sMessageID, const VALUES&... values)
{
    CRVMSG* pAnswer = nullptr;
    if (!AskWith(&pAnswer, sMessageID, values...))
        return 0;
    // GetInt reads from the start, because HandOut rewound the answer; its result is returned as
    // is.
    return pAnswer->GetInt(piOut);
}

template <typename... VALUES>
int CRVQuery::AskStringWith(CRVString* psOut, short sMessageID, const VALUES&... values)
{
    CRVMSG* pAnswer = nullptr;
    if (!AskWith(&pAnswer, sMessageID, values...))
        return 0;
    return pAnswer->GetString(psOut);
}

int CRVQuery::AskQuestion(CRVMSG** pp, short id, int i1) { return AskWith(pp, id, i1); }
int CRVQuery::AskQuestion(CRVMSG** pp, short id, int i1, int i2) { return AskWith(pp, id, i1, i2); }
int CRVQuery::AskQuestion(CRVMSG** pp, short id, int i1, int i2, CRVString s) { return AskWith(pp, id, i1, i2, s); }

// The Void forms pass a null out-pointer: the answer stays with the query and is only checked for
// its message ID.
int CRVQuery::AskQuestionVoid(short id) { return AskWith(nullptr, id); }
int CRVQuery::AskQuestionVoid(short id, CRVString s) { return AskWith(nullptr, id, s); }
int CRVQuery::AskQuestionVoid(short id, int i1) { return AskWith(nullptr, id, i1); }
int CRVQuery::AskQuestionVoid(short id, int i1, int i2) { return AskWith(nullptr, id, i1, i2); }

int CRVQuery::AskQuestionInt(int* p, short id) { return AskIntWith(p, id); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1) { return AskIntWith(p, id, i1); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1, int i2) { return AskIntWith(p, id, i1, i2); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1, int i2, int i3) { return AskIntWith(p, id, i1, i2, i3); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1, int i2, int i3, int i4)
{
    return AskIntWith(p, id, i1, i2, i3, i4);
}
int CRVQuery::AskQuestionInt(int* p, short id, CRVString s) { return AskIntWith(p, id, s); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1, CRVString s) { return AskIntWith(p, id, i1, s); }
int CRVQuery::AskQuestionInt(int* p, short id, int i1, int i2, CRVString s) { return AskIntWith(p, id, i1, i2, s); }

int CRVQuery::AskQuestionString(CRVString* p, short id) { return AskStringWith(p, id); }
int CRVQuery::AskQuestionString(CRVString* p, short id, int i1) { return AskStringWith(p, id, i1); }
int CRVQuery::AskQuestionString(CRVString* p, short id, int i1, int i2) { return AskStringWith(p, id, i1, i2); }
int CRVQuery::AskQuestionString(CRVString* p, short id, int i1, int i2, int i3)
{
    return AskStringWith(p, id, i1, i2, i3);
}

// ---------------------------------------------------------------------------
// The answer cache

void CRVQuery::InitCache()
{
    // A second call only asserts; the existing list and its entries are kept.
    RV_ASSERT(m_pCache == nullptr);
    if (m_pCache == nullptr)
        m_pCache = new CRVObList;
}

// Every entry is deleted here, so an answer pointer that was handed out from the cache is no
// longer valid afterwards.
void CRVQuery::UnInitCache()
{
    RemoveAllCache();
    delete m_pCache;
    m_pCache = nullptr;
}

void CRVQuery::RemoveAllCache()
{
    if (m_pCache == nullptr)
        return;
    while (!m_pCache->IsEmpty())
        delete static_cast<CQACache*>(m_pCache->RemoveHead());
}

// A linear search that stops at the first entry with an equal question. An expired match (for
// example one 3600001 ms old) is deleted and reported as a miss, so the question goes out again.
CQACache* CRVQuery::FindQA(CRVMSG* pQuestion)
{
    if (m_pCache == nullptr || pQuestion == nullptr)
        return nullptr;
    for (CRVPos* pos = m_pCache->GetHeadPosition(); pos != nullptr;) {
        // The position is saved before GetNext advances it, because RemoveAt needs the position of
        // the entry that was just read.
        CRVPos* here = pos;
        CQACache* pEntry = static_cast<CQACache*>(m_pCache->GetNext(pos));
        if (!pEntry->m_pQuestion->IsSameMSG(pQuestion))
            continue;
        if (RVTickSince(pEntry->m_dwTime) <= CACHE_LIFETIME_MS)
            return pEntry;
        m_pCache->RemoveAt(here);
        delete pEntry;
        return nullptr;
    }
    return nullptr;
}

int CRVQuery::AddQACache(CRVMSG* pQuestion, CRVMSG* pAnswer)
{
    if (m_pCache == nullptr || pQuestion == nullptr || pAnswer == nullptr)
        return 0;
    // New entries go to the tail, so the head is the oldest. Dropping while the count is at least
    // 101 leaves 100, and the append makes 101. An equal question is not looked for here, so
    // FindQA finds the oldest of any duplicates first.
    while (m_pCache->GetCount() >= CACHE_MAX_ENTRIES)
        delete static_cast<CQACache*>(m_pCache->RemoveHead());
    m_pCache->AddTail(new CQACache(pQuestion, pAnswer));
    return 1;
}
