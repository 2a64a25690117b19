// Reading RTSP responses: header values, the status, authentication
// challenges, transport parameters; and the digests of Digest authentication.
//
// Every value is cut to RTSP_VALUE_MAX characters (reported through the
// assertion facility), so no server can make a value longer than the
// caller's 256-byte buffer. Header names are matched without regard to case.
#pragma once

enum { RTSP_VALUE_MAX = 255 };

enum RTSP_AUTH { RTSP_AUTH_NONE = 0, RTSP_AUTH_BASIC = 1, RTSP_AUTH_DIGEST = 2 };

// Finds key in text, skips the spaces after it and copies up to CR, LF or the
// end into out (RTSP_VALUE_MAX + 1 bytes). 0 when key is absent.
int Extract(const char* pszText, const char* pszKey, char* pszOut);
// Finds name in text and copies what lies between the next two double quotes.
// 0 when the name or the quotes are missing.
int ExtractParam(const char* pszText, const char* pszName, char* pszOut);
// The number after key (as Extract finds it); iDefault when absent or not a number.
int ExtractInt(const char* pszText, const char* pszKey, int iDefault);

// The status code of the response's first line ("RTSP/1.0 200 OK"); 0 if none.
int RTSPStatus(const char* pszResponse);

struct RTSP_CHALLENGE
{
    int iAuth;  // RTSP_AUTH
    char szRealm[RTSP_VALUE_MAX + 1];
    char szNonce[RTSP_VALUE_MAX + 1];
};
// Reads the WWW-Authenticate headers: Digest when one offers Digest with a
// nonce, otherwise Basic. 0 when the response has no challenge at all.
int ParseChallenge(const char* pszResponse, RTSP_CHALLENGE* pChallenge);

// The MD5 digest of the text as 32 lower-case hexadecimal digits (out: 33 bytes).
void MakeMD5String(const char* pszText, char* pszOut);

// The Authorization header line (without CRLF) for the method and URI; 0 when
// it does not fit in iSize bytes.
int BuildAuthorization(const RTSP_CHALLENGE* pChallenge, const char* pszUser, const char* pszPassword,
    const char* pszMethod, const char* pszURI, char* pszOut, int iSize);

// The session identifier of a "Session:" header, cut at the first ';'. 0 when
// the header is absent or empty.
int ParseSession(const char* pszResponse, char* pszOut);
// From the "Transport:" value: "server_port=" (first port; -1 when absent)
// and "interleaved=" (first channel; 0 when absent).
void ParseTransport(const char* pszResponse, int* piServerPort, int* piChannel);
