// ResolveAddress: dotted literals are read directly; anything else goes to
// the system resolver, first whole, then as "host:port".
#include "httphelp.h"

#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <atomic>
#include <string>

#include "rvsock.h"

namespace {

// The default resolver, which SetResolver(nullptr) restores.
const RV_RESOLVER g_systemResolver = {getaddrinfo, freeaddrinfo};
// Atomic so that SetResolver may swap the resolver while other threads resolve.
std::atomic<const RV_RESOLVER*> g_pResolver {&g_systemResolver};

void Fill(sockaddr_in* pAddr, const in_addr& ip, int iPort)
{
    memset(pAddr, 0, sizeof *pAddr);
    pAddr->sin_family = AF_INET;
    pAddr->sin_addr = ip;
    // The port is cast to 16 bits, then put in network order.
    pAddr->sin_port = htons((unsigned short)iPort);
}

int FromLiteral(const char* pszText, sockaddr_in* pAddr, int iDefaultPort)
{
    unsigned char a, b, c, d;
    unsigned short wPort = 0;
    const char* pColon = strchr(pszText, ':');
    // The shortest literal, "1.2.3.4", puts a port's colon at index 7 or later.
    const bool bPort = pColon && pColon - pszText >= 7;
    // A port pointer goes to ParseAddress only when the colon is far enough in to follow a whole
    // address.
    if (!ParseAddress(pszText, nullptr, &a, &b, &c, &d, bPort ? &wPort : nullptr))
        return 0;
    in_addr ip;
    const unsigned char octets[4] = {a, b, c, d};
    // The octets are copied in text order, so the first one lies first in memory (network order).
    memcpy(&ip.s_addr, octets, 4);
    Fill(pAddr, ip, bPort ? wPort : iDefaultPort);
    return 1;
}

int Lookup(const char* pszHost, const addrinfo* pHints, sockaddr_in* pAddr, int iPort)
{
    // Loaded once, so the list is freed by the same resolver that made it.
    const RV_RESOLVER* pResolver = g_pResolver.load();
    addrinfo* pList = nullptr;
    // -1 marks a failed lookup, kept apart from 0 (an answer with no usable IPv4 entry).
    if (pResolver->pLookup(pszHost, nullptr, pHints, &pList) != 0 || !pList)
        return -1;  // the resolver failed
    int iFound = 0;
    for (addrinfo* p = pList; p; p = p->ai_next) {
        // Only IPv4 entries large enough for a sockaddr_in count; the first one wins.
        if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in))
            continue;
        Fill(pAddr, reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, iPort);
        iFound = 1;
        break;
    }
    pResolver->pFree(pList);
    return iFound;
}

}  // namespace

const RV_RESOLVER* SetResolver(const RV_RESOLVER* pResolver)
{
    return g_pResolver.exchange(pResolver ? pResolver : &g_systemResolver);
}

int ResolveAddress(const char* pszText, sockaddr_in* pAddr, int iDefaultPort)
{
    if (!pszText || !*pszText || !pAddr)
        return 0;
    // A literal that does not parse still goes on to the resolver.
    if (IsAddress(pszText) && FromLiteral(pszText, pAddr, iDefaultPort))
        return 1;
    const int r = Lookup(pszText, nullptr, pAddr, iDefaultPort);
    // Only a failed lookup (-1) leads to the "host:port" attempt; 0 is returned at once.
    if (r >= 0)
        return r;
    // "host:port": the port is a plain decimal number of 1..65535.
    const char* pColon = strrchr(pszText, ':');
    if (!pColon || pColon - pszText < 6)
        return 0;
    char* pEnd = nullptr;
    const long lPort = strtol(pColon + 1, &pEnd, 10);
    // "cam:8080" gives 8080; an empty port, trailing characters, 0 or a value above 65535 give 0.
    if (pEnd == pColon + 1 || *pEnd || lPort <= 0 || lPort > 65535)
        return 0;
    const std::string host(pszText, (size_t)(pColon - pszText));
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Comparing with 1 turns a failed lookup (-1) into 0.
    return Lookup(host.c_str(), &hints, pAddr, (int)lPort) == 1;
}
