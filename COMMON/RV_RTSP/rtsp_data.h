// What the controller tells the viewer about a stream (CRTSPProfile), and the
// small records around an RTSP session.
#pragma once

#include <vector>

#include "rvstring.h"

class CRVMSG;

// How RTP reaches the viewer.
enum RTP_TRANSPORT {
    RTP_TRANSPORT_UDP = 0,          // a client port pair
    RTP_TRANSPORT_INTERLEAVED = 1,  // inside the RTSP TCP connection
    RTP_TRANSPORT_RELAYED = 2,      // no RTSP session; packets come on a relay socket
};

// Stream kinds of a profile.
enum { RTSP_KIND_NONE = 0, RTSP_KIND_JPEG = 1, RTSP_KIND_H264 = 2, RTSP_KIND_VP8 = 3 };

// Sent inside the video and audio surfaces' properties. Fields the viewer
// does not use are carried so that a copy or a write-back loses nothing.
class CRTSPProfile
{
public:
    // Start-up data longer than this is refused: parameter sets are a few
    // dozen bytes.
    enum { MAX_STARTUP = 65536, CARRIED_INTS = 5 };

    CRTSPProfile();
    virtual ~CRTSPProfile();

    // In this order: stream URL, setup URL, user name, password, a fifth
    // string, stream kind, transport, payload type, five carried ints, the
    // start-up length and its bytes.
    int WriteTo(CRVMSG* pMsg) const;
    // 1 when the whole profile was read; 0 (and the profile unchanged) for a
    // message that ends early or announces impossible start-up data.
    int ReadFrom(CRVMSG* pMsg);
    CRTSPProfile* CreateCopy() const;

    CRVString m_sStreamURL;  // OPTIONS, DESCRIBE, PLAY, GET_PARAMETER, TEARDOWN
    CRVString m_sSetupURL;   // SETUP: the track's control URL
    CRVString m_sUserName;
    CRVString m_sPassword;
    CRVString m_sExtra;
    int m_iKind;
    int m_iTransport;    // RTP_TRANSPORT
    int m_iPayloadType;  // expected for H.264; -1 = any
    int m_iCarried[CARRIED_INTS];
    std::vector<unsigned char> m_startup;  // codec configuration (H.264: SPS and PPS)
};

// Carried around a stream, never filled: the session description is read
// only for its content base.
class CMediaDescription
{
public:
    CRVString m_s1, m_s2, m_s3;
};

class CSDPVar
{
public:
    int IsSameSDP(const CSDPVar& o) const { return m_iType == o.m_iType && m_sValue == o.m_sValue; }
    int m_iType = 0;
    CRVString m_sValue;
};
