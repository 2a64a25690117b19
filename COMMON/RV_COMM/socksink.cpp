/*
 * Sink base: the default constructor takes the session's next sender ID when a global session
 * exists and otherwise keeps 0; the notifications do nothing; SwapID exchanges IDs between two
 * sinks.
 */
#include "socksink.h"

#include "rvdebug.h"
#include "rvserver.h"

CSocketSink::CSocketSink() : m_sSenderID(0), m_dwFlags(0)
{
    if (g_pRVServer != nullptr)
        m_sSenderID = g_pRVServer->NextSinkID();
}

CSocketSink::CSocketSink(short sSenderID) : m_sSenderID(sSenderID), m_dwFlags(0) {}

CSocketSink::~CSocketSink() {}

void CSocketSink::SinkMessage(CRVMSG*) {}

void CSocketSink::ConnectionChanged(int) {}

// Without a session the current ID is kept, not reset to 0.
void CSocketSink::RegenSenderID()
{
    if (g_pRVServer != nullptr)
        m_sSenderID = g_pRVServer->NextSinkID();
}

void CSocketSink::SwapID(CSocketSink* pOther)
{
    RV_ASSERT(pOther != nullptr);
    if (pOther == nullptr)
        return;
    short s = m_sSenderID;
    m_sSenderID = pOther->m_sSenderID;
    pOther->m_sSenderID = s;
}
