// CRTSPProfile: its encoding, copies, and messages that lie about it.
#include "rtsp_data.h"

#include <gtest/gtest.h>

#include "rvmsg.h"

namespace {

CRTSPProfile Sample()
{
    CRTSPProfile p;
    p.m_sStreamURL = "rtsp://192.168.1.20/live";
    p.m_sSetupURL = "rtsp://192.168.1.20/live/track1";
    p.m_sUserName = "viewer";
    p.m_sPassword = "secret";
    p.m_sExtra = "fifth";
    p.m_iKind = RTSP_KIND_H264;
    p.m_iTransport = RTP_TRANSPORT_INTERLEAVED;
    p.m_iPayloadType = 96;
    for (int i = 0; i < CRTSPProfile::CARRIED_INTS; i++)
        p.m_iCarried[i] = 100 + i;
    p.m_startup = {0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x68, 4};
    return p;
}

void ExpectSame(CRTSPProfile& a, CRTSPProfile& b)
{
    EXPECT_TRUE(a.m_sStreamURL == b.m_sStreamURL);
    EXPECT_TRUE(a.m_sSetupURL == b.m_sSetupURL);
    EXPECT_TRUE(a.m_sUserName == b.m_sUserName);
    EXPECT_TRUE(a.m_sPassword == b.m_sPassword);
    EXPECT_TRUE(a.m_sExtra == b.m_sExtra);
    EXPECT_EQ(a.m_iKind, b.m_iKind);
    EXPECT_EQ(a.m_iTransport, b.m_iTransport);
    EXPECT_EQ(a.m_iPayloadType, b.m_iPayloadType);
    for (int i = 0; i < CRTSPProfile::CARRIED_INTS; i++)
        EXPECT_EQ(a.m_iCarried[i], b.m_iCarried[i]);
    EXPECT_EQ(a.m_startup, b.m_startup);
}

TEST(RtspProfile, RoundTripAndCopy)
{
    for (size_t n : {0, 1, 12, 13}) {
        SCOPED_TRACE(n);
        CRTSPProfile p = Sample();
        p.m_startup.resize(n, 0xAA);
        CRVMSG msg(1, 20000, 0, 0);
        ASSERT_TRUE(p.WriteTo(&msg));
        msg.ResetRead();
        CRTSPProfile q;
        ASSERT_EQ(q.ReadFrom(&msg), 1);
        ExpectSame(p, q);
        EXPECT_EQ(msg.BytesLeft(), 0);
        CRTSPProfile* c = q.CreateCopy();
        ExpectSame(q, *c);
        delete c;
    }
}

TEST(RtspProfile, MessagesThatLie)
{
    CRTSPProfile p = Sample();
    CRVMSG whole(1, 20000, 0, 0);
    ASSERT_TRUE(p.WriteTo(&whole));
    const int size = whole.DataSize();
    // Every cut short of the whole profile is refused and leaves the target as it was.
    for (int cut = 0; cut < size; cut += 3) {
        SCOPED_TRACE(cut);
        CRVMSG msg(1, 20000, 0, 0);
        msg.PutDataNoAlign(whole.Data(), cut);
        msg.ResetRead();
        CRTSPProfile q;
        q.m_iKind = 77;
        EXPECT_EQ(q.ReadFrom(&msg), 0);
        EXPECT_EQ(q.m_iKind, 77);
    }
    // A start-up length beyond the message, or beyond any parameter sets.
    for (int announced : {13, 100000, 0x7FFFFFFF}) {
        SCOPED_TRACE(announced);
        CRVMSG msg(1, 20000, 0, 0);
        CRTSPProfile s = Sample();
        s.m_startup.clear();
        s.WriteTo(&msg);
        // Replace the length word (the last int) and add 12 bytes.
        memcpy(msg.Data() + msg.DataSize() - 4, &announced, 4);
        msg.PutData(p.m_startup.data(), 12);
        msg.ResetRead();
        CRTSPProfile q;
        EXPECT_EQ(q.ReadFrom(&msg), 0);
    }
}

}  // namespace
