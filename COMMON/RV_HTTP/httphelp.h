// ResolveAddress: a camera's address text to an IPv4 socket address.
#pragma once

#include <netdb.h>
#include <netinet/in.h>

// pszText: a dotted address or a host name, either optionally followed by
// ":port"; iDefaultPort applies when no port is given. 1 and a filled address
// (family, address, port in network order), or 0. A host name is looked up
// with the system resolver, which may block for its own time-out.
int ResolveAddress(const char* pszText, sockaddr_in* pAddr, int iDefaultPort);

// The system resolver, replaceable so that tests answer for it without any
// traffic leaving the machine. SetResolver(nullptr) restores the system's;
// it returns the one that was installed.
struct RV_RESOLVER
{
    int (*pLookup)(const char* pszNode, const char* pszService, const addrinfo* pHints, addrinfo** ppList);
    void (*pFree)(addrinfo* pList);
};
const RV_RESOLVER* SetResolver(const RV_RESOLVER* pResolver);
