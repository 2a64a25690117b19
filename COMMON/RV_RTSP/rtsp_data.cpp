// CRTSPProfile: its encoding in a message.
#include "rtsp_data.h"

#include "rvlog.h"
#include "rvmsg.h"

CRTSPProfile::CRTSPProfile()
    : m_iKind(RTSP_KIND_NONE), m_iTransport(RTP_TRANSPORT_UDP), m_iPayloadType(-1), m_iCarried {}
{}

CRTSPProfile::~CRTSPProfile() {}

int CRTSPProfile::WriteTo(CRVMSG* pMsg) const
{
    // Each field goes out in the order ReadFrom reads it. The && chain stops at the first Put that
    // fails, and that failure makes the result 0.
    int ok = pMsg->PutString(m_sStreamURL) && pMsg->PutString(m_sSetupURL) && pMsg->PutString(m_sUserName) &&
        pMsg->PutString(m_sPassword) && pMsg->PutString(m_sExtra) && pMsg->PutInt(m_iKind) &&
        pMsg->PutInt(m_iTransport) && pMsg->PutInt(m_iPayloadType);
    for (int i = 0; ok && i < CARRIED_INTS; i++)
        ok = pMsg->PutInt(m_iCarried[i]);
    // The length is written even when it is zero, so the reader always finds the count. The bytes
    // follow only when there are some.
    ok = ok && pMsg->PutInt((int)m_startup.size());
    if (ok && !m_startup.empty())
        ok = pMsg->PutData(m_startup.data(), (int)m_startup.size());
    return ok;
}

int CRTSPProfile::ReadFrom(CRVMSG* pMsg)
{
    // The profile is read into a local copy and assigned to *this only at the end, so every early
    // return leaves this profile as it was.
    CRTSPProfile p;
    pMsg->GetString(&p.m_sStreamURL);
    pMsg->GetString(&p.m_sSetupURL);
    pMsg->GetString(&p.m_sUserName);
    pMsg->GetString(&p.m_sPassword);
    pMsg->GetString(&p.m_sExtra);
    if (pMsg->Error())
        return 0;
    // The fixed tail is kind, transport and payload type, then the five carried ints, then the
    // start-up length, counted at 4 bytes each: 4 * (3 + 5 + 1) = 36 bytes.
    const int iFixed = 4 * (3 + CARRIED_INTS + 1);
    if (pMsg->BytesLeft() < iFixed) {
        RVLog(RV_LOG_WARN, "RTSP: a stream profile ends early");
        return 0;
    }
    p.m_iKind = pMsg->GetInt();
    p.m_iTransport = pMsg->GetInt();
    p.m_iPayloadType = pMsg->GetInt();
    for (int i = 0; i < CARRIED_INTS; i++)
        p.m_iCarried[i] = pMsg->GetInt();
    const int n = pMsg->GetInt();
    // A zero or negative length is taken as no start-up data.
    if (n > 0) {
        // The length is checked against both MAX_STARTUP and what the message still holds before
        // resize. An announced length can therefore never grow the vector beyond either bound.
        if (n > MAX_STARTUP || n > pMsg->BytesLeft()) {
            RVLog(RV_LOG_WARN, "RTSP: a stream profile announces %d bytes of start-up data", n);
            return 0;
        }
        p.m_startup.resize((size_t)n);
        if (!pMsg->GetData(p.m_startup.data(), n))
            return 0;
    }
    *this = p;
    return 1;
}

CRTSPProfile* CRTSPProfile::CreateCopy() const { return new CRTSPProfile(*this); }
