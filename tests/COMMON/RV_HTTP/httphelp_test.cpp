// ResolveAddress: literals with and without ports, and names through a fake
// resolver (no query may leave the machine), which records what it was asked.
#include "httphelp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Knows "camera.home" (an IPv6 address first, then two IPv4 ones) and
// "v6only.home" (IPv6 alone); everything else fails.
struct CFakeResolver
{
    // Each node name passed to Lookup, in call order; tests clear it before the calls they check.
    static std::vector<std::string> asked;
    // The ai_family of the hints for each call, or -1 when Lookup got none.
    static std::vector<int> hintedFamily;

    // Builds one list node and its address, both from calloc so unset fields are zero, linked in
    // front of next; Free releases both.
    static addrinfo* Entry(int family, const char* text, addrinfo* next)
    {
        addrinfo* ai = (addrinfo*)calloc(1, sizeof(addrinfo));
        ai->ai_family = family;
        ai->ai_next = next;
        if (family == AF_INET) {
            sockaddr_in* sa = (sockaddr_in*)calloc(1, sizeof(sockaddr_in));
            sa->sin_family = AF_INET;
            inet_pton(AF_INET, text, &sa->sin_addr);
            ai->ai_addr = (sockaddr*)sa;
            ai->ai_addrlen = sizeof *sa;
        } else {
            sockaddr_in6* sa = (sockaddr_in6*)calloc(1, sizeof(sockaddr_in6));
            sa->sin6_family = AF_INET6;
            inet_pton(AF_INET6, text, &sa->sin6_addr);
            ai->ai_addr = (sockaddr*)sa;
            ai->ai_addrlen = sizeof *sa;
        }
        return ai;
    }
    // Answers in the getaddrinfo manner, with 0 and a list in *list or with an EAI_ error; the
    // service argument is ignored.
    static int Lookup(const char* node, const char*, const addrinfo* hints, addrinfo** list)
    {
        asked.push_back(node);
        hintedFamily.push_back(hints ? hints->ai_family : -1);
        // The IPv6 entry comes first, so a caller wanting IPv4 must walk past it; the table
        // expects the first IPv4 entry, 192.0.2.7.
        if (!strcmp(node, "camera.home")) {
            *list = Entry(AF_INET6, "fd00::5", Entry(AF_INET, "192.0.2.7", Entry(AF_INET, "192.0.2.8", nullptr)));
            return 0;
        }
        if (!strcmp(node, "v6only.home")) {
            *list = Entry(AF_INET6, "fd00::6", nullptr);
            return 0;
        }
        return EAI_NONAME;
    }
    static void Free(addrinfo* list)
    {
        // ai_next is read before the node is freed, since the node itself is released.
        while (list) {
            addrinfo* next = list->ai_next;
            free(list->ai_addr);
            free(list);
            list = next;
        }
    }
};
std::vector<std::string> CFakeResolver::asked;
std::vector<int> CFakeResolver::hintedFamily;

class ResolveAddressTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // static so the pointer given to SetResolver stays valid after SetUp returns;
        // SetResolver's result is kept for TearDown to put back.
        static const RV_RESOLVER fake = {CFakeResolver::Lookup, CFakeResolver::Free};
        m_pPrevious = SetResolver(&fake);
        CFakeResolver::asked.clear();
        CFakeResolver::hintedFamily.clear();
    }
    void TearDown() override { SetResolver(m_pPrevious); }

    const RV_RESOLVER* m_pPrevious = nullptr;
};

// Literals never reach the resolver and take the default 554 unless a port follows the colon. A
// name with a port is asked whole, then by its host part alone; with an invalid port only the
// first query happens.
TEST_F(ResolveAddressTest, Table)
{
    const struct
    {
        const char* text;
        int ok;
        const char* ip;
        int port;
        std::vector<std::string> asked;  // what the resolver was asked, in order
    } cases[] = {
        {"192.168.1.20", 1, "192.168.1.20", 554, {}},
        {"192.168.1.20:8554", 1, "192.168.1.20", 8554, {}},
        {"10.0.0.1:1", 1, "10.0.0.1", 1, {}},
        {"camera.home", 1, "192.0.2.7", 554, {"camera.home"}},
        {"camera.home:8554", 1, "192.0.2.7", 8554, {"camera.home:8554", "camera.home"}},
        {"camera.home:0", 0, nullptr, 0, {"camera.home:0"}},
        {"camera.home:99999", 0, nullptr, 0, {"camera.home:99999"}},
        {"camera.home:12ab", 0, nullptr, 0, {"camera.home:12ab"}},
        {"camera.home:", 0, nullptr, 0, {"camera.home:"}},
        {"cam:554", 0, nullptr, 0, {"cam:554"}},  // the colon comes too early for a host and a port
        {"v6only.home", 0, nullptr, 0, {"v6only.home"}},
        {"unknown.home", 0, nullptr, 0, {"unknown.home"}},
        // Out-of-range octets are no literal; the resolver gets the text.
        {"300.1.1.1", 0, nullptr, 0, {"300.1.1.1"}},
        {"", 0, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CFakeResolver::asked.clear();
        sockaddr_in addr;
        // Filling with 0xAB means the checked fields can only match if ResolveAddress wrote them.
        memset(&addr, 0xAB, sizeof addr);
        ASSERT_EQ(ResolveAddress(c.text, &addr, 554), c.ok);
        EXPECT_EQ(CFakeResolver::asked, c.asked);
        // On failure the address is not inspected.
        if (!c.ok)
            continue;
        char text[INET_ADDRSTRLEN];
        EXPECT_EQ(addr.sin_family, AF_INET);
        EXPECT_STREQ(inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text), c.ip);
        // The port is stored in network byte order.
        EXPECT_EQ(ntohs(addr.sin_port), c.port);
    }
}

TEST_F(ResolveAddressTest, HostAndPortIsAskedForIPv4Only)
{
    sockaddr_in addr;
    ASSERT_EQ(ResolveAddress("camera.home:8554", &addr, 554), 1);
    // Two calls: the whole text, then the host part.
    ASSERT_EQ(CFakeResolver::hintedFamily.size(), 2u);
    EXPECT_EQ(CFakeResolver::hintedFamily[0], -1);  // no hints on the first try
    EXPECT_EQ(CFakeResolver::hintedFamily[1], AF_INET);
}

TEST_F(ResolveAddressTest, NullArguments)
{
    sockaddr_in addr;
    EXPECT_EQ(ResolveAddress(nullptr, &addr, 554), 0);
    EXPECT_EQ(ResolveAddress("127.0.0.1", nullptr, 554), 0);
}

}  // namespace
