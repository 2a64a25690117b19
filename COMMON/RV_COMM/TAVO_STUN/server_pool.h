// CServerPool: the discovery servers the viewer knows, kept in a small text
// file and refreshed from a server whenever the server's list differs.
//
// The file holds one server a line, "name,host,port" (the extended format
// puts a provider identifier first). The pool chooses the server
// responsible for a system name by the name's byte sum, so one name always
// goes to the same server while the list stays the same.
#pragma once

#include <netinet/in.h>
#include <stdint.h>

class CConnectionListener;

struct RVT_SERVER
{
    char szHost[128];  // DNS name or dotted IPv4 address
    uint32_t uPort;    // UDP port
    char szName[64];   // display name
    sockaddr_in addr;  // all zero until resolved
    char szProvider[32];
};
static_assert(sizeof(RVT_SERVER) == 244, "a server record is 244 bytes");

class CServerPool
{
public:
    enum {
        MAX_SERVERS = 32,
        MAX_FILE_BYTES = 64 * 1024,  // a longer file is read up to here
        SYNC_FIRST_WAIT_MS = 2000,
        SYNC_NEXT_WAIT_MS = 250,
    };

    // Stores the path (at most 255 characters), clears the records and loads
    // the default list.
    explicit CServerPool(const char* pszPath, int bExtended = 0);
    virtual ~CServerPool();
    CServerPool(const CServerPool&) = delete;
    CServerPool& operator=(const CServerPool&) = delete;

    // Loads the file: 1 when at least one server was read, else 0 with no
    // server at all.
    int Read();
    // Rewrites the file from the records; 0 if it cannot be written.
    int Write();
    // One server: the deployment's discovery server.
    void LoadDefault();

    int NServers() const { return m_nServers; }
    RVT_SERVER* Server(int i) { return i >= 0 && i < m_nServers ? &m_aServers[i] : nullptr; }
    uint32_t CheckSum() const { return m_uCheckSum; }
    uint32_t CalcCheckSum();

    // The server responsible for pszName, resolved; null for an empty pool or
    // an address that cannot be resolved.
    RVT_SERVER* GetServerFor(const char* pszName);
    // Fills the record's socket address from its host; 1 on success.
    static int EnsureAddressValid(RVT_SERVER* pServer);

    // Replaces the list by the one the server at pServer holds, asked over
    // hSocket (a UDP socket); 1 on success. A sync that breaks off leaves the
    // default list (and the file unchanged).
    int Sync(int hSocket, const sockaddr_in* pServer, uint32_t uClientNumber, CConnectionListener* pListener);

    // Writes the checksum line to standard output.
    void LOG();

    // The default list's server. The built-in one is a deployment's name and
    // UDP port 8500; a deployment (or a test) sets its own.
    static void SetDefaultServer(const char* pszHost, unsigned short wPort);

    // Parses the text of a pool file into the records; the count read.
    int ParseText(const char* pText, int nLength);

private:
    // Sends the request and waits for a datagram of the answer type from the
    // server; its length, or 0.
    int Exchange(int hSocket, const sockaddr_in* pServer, const uint8_t* pRequest, int nRequest, uint8_t* pAnswer,
        int nAnswerSize);
    int ParseLine(const char* pLine, RVT_SERVER* pServer);

    char m_szPath[256];
    uint32_t m_uCheckSum;
    RVT_SERVER m_aServers[MAX_SERVERS];
    int m_nServers;
    int m_bExtended;
};
