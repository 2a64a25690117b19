// The discovery-server pool: its file in both formats, the checksum, the
// choice of server for a name, and the sync against a scripted server on
// 127.0.0.1.
#include "server_pool.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_text.h"
#include "scoped_temp_dir.h"
#include "status_texts.h"
#include "stun_datagram.h"
#include "z_client.h"

namespace {

// Each case rewrites the same file and reads it into a fresh pool, so no case sees records from an
// earlier one. The expected Read result is 1 whenever a record is kept and 0 when none is. In the
// fourth case, lines with two fields, an empty host, port 0, port 99999 or the port "85x0" are all
// dropped, while "Eta,h,1" is kept.
TEST(ServerPoolFile, LinesFieldsAndLineEnds)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    const struct
    {
        const char* pszWhat;
        std::string text;
        int iRead;
        std::vector<std::string> names;
    } cases[] = {
        {"one line", "Alpha,10.1.2.3,8500\n", 1, {"Alpha"}},
        {"no final line feed", "Alpha,10.1.2.3,8500", 1, {"Alpha"}},
        {"carriage returns", "Alpha,10.1.2.3,8500\r\nBeta,10.1.2.4,8501\r\n", 1, {"Alpha", "Beta"}},
        {"short and broken lines skipped",
            "Alpha,10.1.2.3\n\nBeta,10.1.2.4,8501\nGamma,,8500\nDelta,h,0\nEps,h,99999\nZeta,h,85x0\nEta,h,1\n", 1,
            {"Beta", "Eta"}},
        {"a comma in the port field is not a port", "A,h,85,00\n", 0, {}},
        {"empty file", "", 0, {}},
        {"nothing but line ends", "\n\r\n\n", 0, {}},
    };
    for (const auto& c : cases) {
        WriteFileText(path, c.text);
        CServerPool pool(path.c_str());
        EXPECT_EQ(c.iRead, pool.Read()) << c.pszWhat;
        ASSERT_EQ((int)c.names.size(), pool.NServers()) << c.pszWhat;
        for (size_t i = 0; i < c.names.size(); i++)
            EXPECT_EQ(c.names[i], pool.Server((int)i)->szName) << c.pszWhat;
    }

    // Before Read, a pool holds one default server. A Read that finds no file empties the list, so
    // afterwards GetServerFor has nothing to choose and returns nullptr.
    CServerPool missing((dir.path() + "/none.txt").c_str());
    EXPECT_EQ(1, missing.NServers()) << "the default list until Read";
    EXPECT_EQ(0, missing.Read());
    EXPECT_EQ(0, missing.NServers());
    EXPECT_EQ(nullptr, missing.GetServerFor("home"));
}

// Equal checksums show that no carriage return ends up in a stored host or port. If one did, its
// byte would be added to the CRLF pool's sum.
TEST(ServerPoolFile, CarriageReturnsReadLikeLineFeeds)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    WriteFileText(path, "Alpha,10.1.2.3,8500\nBeta,disco.example,8501\n");
    CServerPool lf(path.c_str());
    lf.Read();
    WriteFileText(path, "Alpha,10.1.2.3,8500\r\nBeta,disco.example,8501\r\n");
    CServerPool crlf(path.c_str());
    crlf.Read();
    EXPECT_EQ(lf.CalcCheckSum(), crlf.CalcCheckSum());
    EXPECT_STREQ("disco.example", crlf.Server(1)->szHost);
    EXPECT_EQ(8501u, crlf.Server(1)->uPort);
}

TEST(ServerPoolFile, FieldsAreCutAndAtMost32ServersKept)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    // The first line has a 100-byte name and a 200-byte host. The 40 short lines after it push the
    // record count past the 32 kept.
    std::string text = std::string(100, 'n') + "," + std::string(200, 'h') + ",1\n";
    for (int i = 0; i < 40; i++)
        text += "S" + std::to_string(i) + ",10.0.0." + std::to_string(i) + ",8500\n";
    WriteFileText(path, text);
    CServerPool pool(path.c_str());
    ASSERT_EQ(1, pool.Read());
    ASSERT_EQ(32, pool.NServers());
    // The fields are cut to 63 and 127 characters. The long line itself takes slot 0, so only S0
    // to S30 follow it, and slot 31 holds S30.
    EXPECT_EQ(std::string(63, 'n'), pool.Server(0)->szName);
    EXPECT_EQ(std::string(127, 'h'), pool.Server(0)->szHost);
    EXPECT_STREQ("S30", pool.Server(31)->szName);
    // Server checks its index at both ends and returns nullptr outside 0 to NServers()-1.
    EXPECT_EQ(nullptr, pool.Server(32));
    EXPECT_EQ(nullptr, pool.Server(-1));
}

TEST(ServerPoolFile, ExtendedFormatAndWriteRoundTrip)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    WriteFileText(path, "prov1,Alpha,10.1.2.3,8500\nBeta,10.1.2.4,8501\n");
    // The second constructor argument selects four fields per line: provider, name, host, port.
    // The three-field Beta line is therefore dropped, and Write saves only the one record that was
    // kept.
    CServerPool ext(path.c_str(), 1);
    ASSERT_EQ(1, ext.Read());
    ASSERT_EQ(1, ext.NServers()) << "a plain line has too few fields for the extended format";
    EXPECT_STREQ("prov1", ext.Server(0)->szProvider);
    EXPECT_STREQ("Alpha", ext.Server(0)->szName);
    ASSERT_EQ(1, ext.Write());
    EXPECT_EQ("prov1,Alpha,10.1.2.3,8500\n", ReadFileText(path));

    // Write emits line feeds only, whatever line ends were read. Reading the written file back
    // gives the same checksum, so nothing is lost on the way.
    WriteFileText(path, "Alpha,10.1.2.3,8500\r\nBeta,b.example,8501\n");
    CServerPool plain(path.c_str());
    plain.Read();
    const uint32_t uSum = plain.CalcCheckSum();
    ASSERT_EQ(1, plain.Write());
    EXPECT_EQ("Alpha,10.1.2.3,8500\nBeta,b.example,8501\n", ReadFileText(path));
    CServerPool again(path.c_str());
    again.Read();
    EXPECT_EQ(uSum, again.CalcCheckSum());
}

// GetServerFor adds the name's bytes as signed chars into an unsigned 32-bit sum and takes it
// modulo the server count. For example, "\x07" gives 7 % 3 = 1, which is B, and "ab" gives 195 % 3
// = 0. Byte order does not matter, and the empty name sums to 0.
TEST(ServerPoolChoice, NameByteSumModuloCount)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    WriteFileText(path, "A,10.0.0.1,8500\nB,10.0.0.2,8501\nC,10.0.0.3,8502\n");
    CServerPool pool(path.c_str());
    ASSERT_EQ(1, pool.Read());
    const struct
    {
        const char* pszName;
        int iIndex;
    } cases[] = {
        {"\x07", 1},
        {"\xff\x08", 1},  // bytes count as signed: -1 + 8
        {"\x80", 2},      // -128 as an unsigned 32-bit sum is 2^32 - 128, which is 2 modulo 3
        {"ab", (97 + 98) % 3},
        {"ba", (97 + 98) % 3},
        {"", 0},
    };
    for (const auto& c : cases) {
        RVT_SERVER* p = pool.GetServerFor(c.pszName);
        ASSERT_NE(nullptr, p) << c.pszName;
        EXPECT_EQ(pool.Server(c.iIndex), p) << c.pszName;
    }
    // Resolved without a query: a dotted address is filled in directly.
    RVT_SERVER* p = pool.GetServerFor("\x07");
    EXPECT_EQ(AF_INET, p->addr.sin_family);
    EXPECT_EQ(htons(8501), p->addr.sin_port);
    EXPECT_EQ(inet_addr("10.0.0.2"), p->addr.sin_addr.s_addr);
}

// The checksum is computed from the records in memory, not from the file. Changing one port on the
// second pool is enough to make the two sums differ.
TEST(ServerPoolChecksum, SameRecordsSameSumAndAPortChangesIt)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    WriteFileText(path, "A,10.0.0.1,8500\nB,10.0.0.2,8501\n");
    CServerPool one(path.c_str()), two(path.c_str());
    one.Read();
    two.Read();
    EXPECT_EQ(one.CalcCheckSum(), two.CalcCheckSum());
    two.Server(1)->uPort = 8502;
    EXPECT_NE(one.CalcCheckSum(), two.CalcCheckSum());

    // The sum of every byte of the records in use: "A" + "10.0.0.1" + 8500 + "z" ...
    WriteFileText(path, "A,1,2\n");
    CServerPool tiny(path.c_str());
    tiny.Read();
    // The name and host bytes are added and the port value is added as a number: 'A' (65) + '1'
    // (49) + 2 = 116.
    EXPECT_EQ((uint32_t)('A' + '1' + 2), tiny.CalcCheckSum());
}

TEST(ServerPoolDefault, OneServerOnPort8500UnlessConfigured)
{
    // An empty path still gives the single default server, named "z!Connect" on port 8500.
    CServerPool pool("");
    ASSERT_EQ(1, pool.NServers());
    EXPECT_STREQ("z!Connect", pool.Server(0)->szName);
    EXPECT_EQ(8500u, pool.Server(0)->uPort);

    // SetDefaultServer is static and changes the default for every pool built after the call. It
    // is reset with nullptr and 0 before any assertion, so a failure cannot leave the changed
    // default to later tests. The "restored" pool confirms port 8500 is back.
    CServerPool::SetDefaultServer("127.0.0.1", 9000);
    CServerPool configured("");
    CServerPool::SetDefaultServer(nullptr, 0);
    EXPECT_STREQ("127.0.0.1", configured.Server(0)->szHost);
    EXPECT_EQ(9000u, configured.Server(0)->uPort);
    CServerPool restored("");
    EXPECT_EQ(8500u, restored.Server(0)->uPort);
}

// A discovery server that answers sync requests from a list, for the first
// nAnswers requests only.
class CSyncServer
{
public:
    // The socket is bound with port 0 from the zeroed address, so the kernel picks a free port and
    // getsockname reads it back into m_addr for Addr(). The thread starts last, once m_fd and
    // m_addr are ready.
    CSyncServer(uint32_t uAnnounced, int nAnswers) : m_uAnnounced(uAnnounced), m_nAnswers(nAnswers)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_addr.sin_family = AF_INET;
        m_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof m_addr;
        bind(m_fd, (sockaddr*)&m_addr, sizeof m_addr);
        getsockname(m_fd, (sockaddr*)&m_addr, &n);
        m_thread = std::thread([this] { Run(); });
    }
    // The stop flag is set and the thread joined before the socket is closed, so Run never polls a
    // descriptor that has already been closed.
    ~CSyncServer()
    {
        m_bStop = true;
        m_thread.join();
        close(m_fd);
    }
    const sockaddr_in& Addr() const { return m_addr; }
    int Requests() const { return m_nRequests; }

private:
    // The 20 ms poll timeout makes the loop check m_bStop at least that often, even when no
    // request arrives.
    void Run()
    {
        while (!m_bStop) {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            uint8_t in[64], out[STUN_SYNC_RECORD_ANSWER_SIZE];
            sockaddr_in from;
            socklen_t nFrom = sizeof from;
            const ssize_t n = recvfrom(m_fd, in, sizeof in, 0, (sockaddr*)&from, &nFrom);
            int iIndex = 0;
            if (n <= 0 || !STUN_ParseSyncRequest(in, (int)n, 0, &iIndex))
                continue;
            // Every well-formed request is counted, including those past the limit that get no
            // answer. With nAnswers 3, requests 0, 1 and 2 are answered and all later ones are
            // ignored.
            if (m_nRequests++ >= m_nAnswers)
                continue;
            // Noise of another type first: the wait must go on past it.
            const uint8_t noise = STUN_NOOP;
            sendto(m_fd, &noise, 1, 0, (sockaddr*)&from, sizeof from);
            int m;
            // A negative index is what the parser reports for a count request, so it is answered
            // with the announced total instead of a record.
            if (iIndex < 0) {
                m = STUN_BuildSyncCountAnswer(out, 0, m_uAnnounced);
            } else {
                STUN_SYNC_RECORD r = {};
                snprintf(r.szName, sizeof r.szName, "Srv,%d", iIndex);  // a comma the file must not see
                snprintf(r.szHost, sizeof r.szHost, "10.9.0.%d", iIndex);
                // The port is 8500 plus the index, so record 31 carries 8531.
                r.wPort = (uint16_t)(8500 + iIndex);
                m = STUN_BuildSyncRecordAnswer(out, 0, &r);
            }
            sendto(m_fd, out, (size_t)m, 0, (sockaddr*)&from, sizeof from);
        }
    }

    int m_fd;
    sockaddr_in m_addr {};
    uint32_t m_uAnnounced;
    int m_nAnswers;
    std::atomic<int> m_nRequests {0};
    std::atomic<bool> m_bStop {false};
    std::thread m_thread;
};

// Gives the pool a client socket on loopback with a kernel-chosen port, for Sync to send from and
// receive on.
int LoopbackUdpSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&a, sizeof a);
    return fd;
}

// The server announces 40 records and answers everything. The pool asks for only 32 records after
// the count request, which makes 33 requests. Each "Srv,N" name is expected back as "Srv_N". Sync
// also writes the file, and rereading it gives the sum the pool stored.
TEST(ServerPoolSync, FortyAnnouncedThirtyTwoKeptAndWritten)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    CSyncServer server(40, 1000);
    CServerPool pool(path.c_str());
    CStatusTexts listener;
    const int fd = LoopbackUdpSocket();
    ASSERT_EQ(1, pool.Sync(fd, &server.Addr(), 1, &listener));
    close(fd);
    ASSERT_EQ(32, pool.NServers());
    EXPECT_EQ(33, server.Requests());
    EXPECT_STREQ("Srv_31", pool.Server(31)->szName);
    EXPECT_EQ(8531u, pool.Server(31)->uPort);
    ASSERT_GE(listener.texts.size(), 2u);
    EXPECT_EQ("Found 32 Servers", listener.texts[0]);
    EXPECT_EQ("Found Srv_0", listener.texts[1]);

    CServerPool reread(path.c_str());
    ASSERT_EQ(1, reread.Read());
    EXPECT_EQ(32, reread.NServers());
    EXPECT_EQ(pool.CheckSum(), reread.CalcCheckSum());
}

TEST(ServerPoolSync, BrokenOffSyncLeavesTheDefaultAndTheFile)
{
    ScopedTempDir dir;
    const std::string path = dir.path() + "/servers.txt";
    WriteFileText(path, "Old,10.0.0.1,8500\n");
    CSyncServer server(5, 3);  // the count and two records, then silence
    CServerPool pool(path.c_str());
    ASSERT_EQ(1, pool.Read());
    const int fd = LoopbackUdpSocket();
    // Once records 0 and 1 have arrived, no more answers come. The failed Sync leaves the pool
    // holding only the default server and does not write the file.
    EXPECT_EQ(0, pool.Sync(fd, &server.Addr(), 1, nullptr));
    close(fd);
    ASSERT_EQ(1, pool.NServers());
    EXPECT_STREQ("z!Connect", pool.Server(0)->szName);
    EXPECT_EQ("Old,10.0.0.1,8500\n", ReadFileText(path));

    // With no answers at all, not even the count, Sync fails before touching the list read from
    // the file.
    CSyncServer silent(5, 0);
    const int fd2 = LoopbackUdpSocket();
    CServerPool untouched(path.c_str());
    untouched.Read();
    EXPECT_EQ(0, untouched.Sync(fd2, &silent.Addr(), 1, nullptr));
    close(fd2);
    EXPECT_STREQ("Old", untouched.Server(0)->szName) << "no count answer: the list stays";
}

}  // namespace
