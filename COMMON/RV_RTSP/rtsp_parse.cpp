// RTSP response parsing and Digest authentication.
#include "rtsp_parse.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "rvbase64.h"
#include "rvdebug.h"
#include "rvmd5.h"

namespace {

// A case-insensitive substring search. An empty key gives null instead of matching at the start.
const char* FindNoCase(const char* pszText, const char* pszKey)
{
    const size_t n = strlen(pszKey);
    if (!n)
        return nullptr;
    for (const char* p = pszText; *p; p++)
        if (strncasecmp(p, pszKey, n) == 0)
            return p;
    return nullptr;
}

// Copies at most RTSP_VALUE_MAX characters of [p, end) and terminates.
void CopyValue(const char* p, const char* pEnd, char* pszOut)
{
    size_t n = (size_t)(pEnd - p);
    if (n > RTSP_VALUE_MAX) {
        RV_ASSERT(0);
        RVLog(RV_LOG_DEBUG, "RTSP: a value of %zu characters was cut to %d", n, (int)RTSP_VALUE_MAX);
        n = RTSP_VALUE_MAX;
    }
    memcpy(pszOut, p, n);
    pszOut[n] = 0;
}

}  // namespace

int Extract(const char* pszText, const char* pszKey, char* pszOut)
{
    // The output is emptied first, so a missing key leaves "".
    pszOut[0] = 0;
    const char* p = FindNoCase(pszText, pszKey);
    if (!p)
        return 0;
    // The value starts after the key and any spaces (tabs are kept) and ends at the line end.
    // Example: key "\nSession:" in "Session: 1234;timeout=60\r\n" gives "1234;timeout=60".
    p += strlen(pszKey);
    while (*p == ' ')
        p++;
    const char* pEnd = p;
    while (*pEnd && *pEnd != '\r' && *pEnd != '\n')
        pEnd++;
    CopyValue(p, pEnd, pszOut);
    return 1;
}

int ExtractParam(const char* pszText, const char* pszName, char* pszOut)
{
    pszOut[0] = 0;
    const char* p = FindNoCase(pszText, pszName);
    if (!p)
        return 0;
    // The quoted value is the first pair of quotes after the name, wherever in the text they are.
    const char* pOpen = strchr(p + strlen(pszName), '"');
    if (!pOpen)
        return 0;
    const char* pClose = strchr(pOpen + 1, '"');
    if (!pClose)
        return 0;
    CopyValue(pOpen + 1, pClose, pszOut);
    return 1;
}

int ExtractInt(const char* pszText, const char* pszKey, int iDefault)
{
    char szValue[RTSP_VALUE_MAX + 1];
    if (!Extract(pszText, pszKey, szValue))
        return iDefault;
    char* pEnd = nullptr;
    const long l = strtol(szValue, &pEnd, 10);
    // Input with no digits, or outside -2147483647..2147483647, gives the default. strtol stops at
    // the first non-digit, so "60;x" gives 60.
    if (pEnd == szValue || l < -2147483647L || l > 2147483647L)
        return iDefault;
    return (int)l;
}

int RTSPStatus(const char* pszResponse)
{
    // Line ends left over from a body that was longer than announced.
    while (*pszResponse == '\r' || *pszResponse == '\n')
        pszResponse++;
    // Example: "RTSP/1.0 401 Unauthorized" gives 401. A non-RTSP line, or one without three digits
    // after the first space, gives 0.
    if (strncmp(pszResponse, "RTSP/", 5) != 0)
        return 0;
    const char* p = strchr(pszResponse, ' ');
    if (!p || !isdigit((unsigned char)p[1]) || !isdigit((unsigned char)p[2]) || !isdigit((unsigned char)p[3]))
        return 0;
    return (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
}

int ParseChallenge(const char* pszResponse, RTSP_CHALLENGE* pChallenge)
{
    memset(pChallenge, 0, sizeof *pChallenge);
    static const char KEY[] = "WWW-Authenticate:";
    int iFound = 0;
    // Every WWW-Authenticate header is visited. Searching from p + 1 moves past the current
    // header.
    for (const char* p = FindNoCase(pszResponse, KEY); p; p = FindNoCase(p + 1, KEY)) {
        // Parameters are read from this header's line only, whole: a value
        // is cut, the line is not.
        const char* pValue = p + strlen(KEY);
        while (*pValue == ' ')
            pValue++;
        const std::string line(pValue, strcspn(pValue, "\r\n"));
        RTSP_CHALLENGE c;
        memset(&c, 0, sizeof c);
        ExtractParam(line.c_str(), "realm", c.szRealm);
        ExtractParam(line.c_str(), "nonce", c.szNonce);
        // A nonce, together with a scheme that is not Basic, makes the challenge Digest.
        // Everything else is Basic.
        c.iAuth = (c.szNonce[0] && strncasecmp(line.c_str(), "Basic", 5) != 0) ? RTSP_AUTH_DIGEST : RTSP_AUTH_BASIC;
        // The first challenge is kept unless a later Digest one replaces a non-Digest one. Digest
        // therefore wins, and among Digest challenges the first one does.
        if (!iFound || (c.iAuth == RTSP_AUTH_DIGEST && pChallenge->iAuth != RTSP_AUTH_DIGEST))
            *pChallenge = c;
        iFound = 1;
    }
    return iFound;
}

void MakeMD5String(const char* pszText, char* pszOut)
{
    CMD5 md5;
    md5.update(pszText);
    // The hex digest is 32 characters plus the terminator, so pszOut needs 33 bytes.
    memcpy(pszOut, md5.hex_digest(), 33);
}

int BuildAuthorization(const RTSP_CHALLENGE* pChallenge, const char* pszUser, const char* pszPassword,
    const char* pszMethod, const char* pszURI, char* pszOut, int iSize)
{
    int n;
    if (pChallenge->iAuth == RTSP_AUTH_BASIC) {
        char szPair[2 * 1024 + 2];
        // sizeof szPair is 2050, so "user:password" of 2050 characters or more is refused rather
        // than cut.
        if (snprintf(szPair, sizeof szPair, "%s:%s", pszUser, pszPassword) >= (int)sizeof szPair)
            return 0;
        Base64Coder coder;
        coder.Encode(szPair);
        n = snprintf(pszOut, (size_t)iSize, "Authorization: Basic %s", coder.EncodedMessage());
    } else if (pChallenge->iAuth == RTSP_AUTH_DIGEST) {
        // Each part is bounded (values 255, URL 1024), so 3 kB hold any of them.
        char szText[3 * 1024], szHA1[33], szHA2[33], szResponse[33];
        // Computes HA1 = MD5(user:realm:password), HA2 = MD5(method:uri) and response =
        // MD5(HA1:nonce:HA2). No qop or cnonce is used.
        snprintf(szText, sizeof szText, "%s:%s:%s", pszUser, pChallenge->szRealm, pszPassword);
        MakeMD5String(szText, szHA1);
        snprintf(szText, sizeof szText, "%s:%s", pszMethod, pszURI);
        MakeMD5String(szText, szHA2);
        snprintf(szText, sizeof szText, "%s:%s:%s", szHA1, pChallenge->szNonce, szHA2);
        MakeMD5String(szText, szResponse);
        n = snprintf(pszOut, (size_t)iSize,
            "Authorization: Digest username=\"%s\", realm=\"%s\", nonce=\"%s\", uri=\"%s\", response=\"%s\"", pszUser,
            pChallenge->szRealm, pChallenge->szNonce, pszURI, szResponse);
    } else {
        return 0;
    }
    // A result cut short by iSize gives 0.
    return n > 0 && n < iSize;
}

int ParseSession(const char* pszResponse, char* pszOut)
{
    // The leading "\n" restricts the match to a header at the start of a line. Example: "Session:
    // 12345678; timeout=60" gives "12345678".
    if (!Extract(pszResponse, "\nSession:", pszOut))
        return 0;
    if (char* pSemi = strchr(pszOut, ';'))
        *pSemi = 0;
    // Trailing blanks are no part of the identifier.
    size_t n = strlen(pszOut);
    while (n && (pszOut[n - 1] == ' ' || pszOut[n - 1] == '\t'))
        pszOut[--n] = 0;
    // The result is 1 only for a non-empty identifier.
    return n > 0;
}

void ParseTransport(const char* pszResponse, int* piServerPort, int* piChannel)
{
    char szTransport[RTSP_VALUE_MAX + 1];
    // Without a Transport header the text is "", so the port becomes -1 and the channel 0.
    // Example: "interleaved=0-1" gives channel 0 and "server_port=6970-6971" gives port 6970,
    // because strtol stops at '-'.
    Extract(pszResponse, "\nTransport:", szTransport);
    *piServerPort = ExtractInt(szTransport, "server_port=", -1);
    *piChannel = ExtractInt(szTransport, "interleaved=", 0);
}
