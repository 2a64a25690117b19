// A session logs in by name through the simulated discovery servers on
// loopback: punched reliable-UDP link when two servers see one public port,
// the TCP relay when only one server answers, and the direct address a
// server may hand out. The controller is the simulated one in remote mode.
#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller_sim.h"
#include "discovery_sim.h"
#include "file_text.h"
#include "loopback_port.h"
#include "rvserver.h"
#include "scoped_temp_dir.h"
#include "status_texts.h"
#include "server_pool.h"
#include "sim_remote.h"
#include "z_client.h"

namespace {

const char kPassword[] = "s3cret";

class RemoteLogin : public testing::Test
{
protected:
    // nServers discovery servers on loopback, all holding the same list, and
    // that list in the session's pool file; the controller registers with
    // the server responsible for its name.
    void Bring(int nServers, const char* pszName)
    {
        std::vector<DISCOVERY_SIM_SERVER> list;
        std::string text;
        for (int i = 0; i < nServers; i++) {
            m_disco.emplace_back(new CDiscoverySim);
            ASSERT_EQ(1, m_disco.back()->Start());
            list.push_back({"Disco" + std::to_string(i), "127.0.0.1", m_disco.back()->UdpPort()});
            text += list.back().sName + ",127.0.0.1," + std::to_string(list.back().wPort) + "\n";
        }
        for (auto& d : m_disco)
            d->SetServerList(list);
        WriteFileText(m_dir.path() + "/servers.txt", text);

        m_sim.SetPassword(kPassword);
        ASSERT_EQ(1, m_sim.Start());
        CServerPool pool((m_dir.path() + "/servers.txt").c_str());
        ASSERT_EQ(1, pool.Read());
        RVT_SERVER* pServer = pool.GetServerFor(pszName);
        ASSERT_NE(nullptr, pServer);
        m_iResponsible = (int)(pServer - pool.Server(0));
        ASSERT_EQ(1, m_remote.Start(pServer->addr, pszName, m_sim.Port()));
        ASSERT_EQ(1, m_disco[(size_t)m_iResponsible]->WaitRegistered(pszName, 5000));
        m_pSession.reset(new CRVServer(m_dir.path().c_str()));
        m_pSession->SetLoginContext(LOGIN_CONTEXT_VIEWER, CRVString(kPassword));
    }
    void TearDown() override
    {
        m_pSession.reset();
        m_remote.Stop();
        m_sim.Stop();
        m_disco.clear();
    }

    ScopedTempDir m_dir;
    std::vector<std::unique_ptr<CDiscoverySim>> m_disco;
    CControllerSim m_sim;
    CSimRemote m_remote;
    std::unique_ptr<CRVServer> m_pSession;
    int m_iResponsible = 0;
    CStatusTexts m_texts;
};

TEST_F(RemoteLogin, TwoServersSeeOnePortSoTheLinkIsPunched)
{
    Bring(2, "Lake House");
    ASSERT_EQ(1, m_pSession->CreateConnection(CRVString("Lake House"), &m_texts));
    EXPECT_EQ(1, m_remote.PunchedSessions());
    EXPECT_EQ(0, m_remote.RelayedSessions());
    const std::vector<std::string> start = {"Discovering Network...", "Asymm NAT Detected",
        "Using: Disco" + std::to_string(m_iResponsible), "Found Target System", "Creating Connection."};
    ASSERT_GE(m_texts.texts.size(), start.size());
    EXPECT_EQ(start, std::vector<std::string>(m_texts.texts.begin(), m_texts.texts.begin() + (long)start.size()));
    EXPECT_TRUE(m_texts.Saw("UDP Connect OK"));
    EXPECT_TRUE(m_texts.Saw("Login OK"));
    SIM_LOGIN login;
    ASSERT_EQ(1, m_sim.GetLastLogin(&login));
    EXPECT_EQ(1, m_pSession->IsConnected());
}

TEST_F(RemoteLogin, OneServerCannotClassifySoTheRelayIsTaken)
{
    Bring(1, "Lake House");
    ASSERT_EQ(1, m_pSession->CreateConnection(CRVString("Lake House"), &m_texts));
    EXPECT_EQ(0, m_remote.PunchedSessions());
    EXPECT_EQ(1, m_remote.RelayedSessions());
    EXPECT_EQ(1, m_disco[0]->RelaySessions());
    EXPECT_TRUE(m_texts.Saw("Server Error"));
    EXPECT_TRUE(m_texts.Saw("TURN:127.0.0.1:" + std::to_string(m_disco[0]->UdpPort()) + " (sid:1000)"));
    EXPECT_TRUE(m_texts.Saw("Login OK"));
}

TEST_F(RemoteLogin, DirectAddressFromTheServer)
{
    Bring(1, "Lake House");
    m_disco[0]->SetDirectAddress("Lake House", LoopbackAddress(m_sim.Port()));
    ASSERT_EQ(1, m_pSession->CreateConnection(CRVString("Lake House"), &m_texts));
    EXPECT_EQ(0, m_remote.PunchedSessions() + m_remote.RelayedSessions());
    EXPECT_TRUE(m_texts.Saw("Login OK"));
}

TEST_F(RemoteLogin, ChangedServerListIsSyncedBeforeClassifying)
{
    Bring(2, "Lake House");
    // The viewer's file lists the servers in another order under other
    // names: its checksum differs, so it fetches the servers' list first.
    std::string text;
    for (int i = 1; i >= 0; i--)
        text += "Old" + std::to_string(i) + ",127.0.0.1," + std::to_string(m_disco[(size_t)i]->UdpPort()) + "\n";
    WriteFileText(m_dir.path() + "/servers.txt", text);
    m_pSession.reset(new CRVServer(m_dir.path().c_str()));
    m_pSession->SetLoginContext(LOGIN_CONTEXT_VIEWER, CRVString(kPassword));
    ASSERT_EQ(1, m_pSession->CreateConnection(CRVString("Lake House"), &m_texts));
    EXPECT_TRUE(m_texts.Saw("Loading Server List"));
    EXPECT_TRUE(m_texts.Saw("Found 2 Servers"));
    EXPECT_TRUE(m_texts.Saw("Asymm NAT Detected"));
    EXPECT_EQ("Disco0,127.0.0.1," + std::to_string(m_disco[0]->UdpPort()) + "\nDisco1,127.0.0.1," +
            std::to_string(m_disco[1]->UdpPort()) + "\n",
        ReadFileText(m_dir.path() + "/servers.txt"));
}

TEST(RemotePunch, FailedPunchAsksOnceMoreForARelay)
{
    // The name is registered at an address where nobody answers: the punch
    // runs its ten rounds, then the exchange goes again asking for a relay.
    ScopedTempDir dir;
    CDiscoverySim disco[2];
    std::string text;
    std::vector<DISCOVERY_SIM_SERVER> list;
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(1, disco[i].Start());
        list.push_back({"D" + std::to_string(i), "127.0.0.1", disco[i].UdpPort()});
        text += list.back().sName + ",127.0.0.1," + std::to_string(disco[i].UdpPort()) + "\n";
    }
    const sockaddr_in nobody = LoopbackAddress(9);  // the discard port: nothing answers there
    for (CDiscoverySim& d : disco) {
        d.SetServerList(list);
        d.Register("Ghost", nobody);
    }
    WriteFileText(dir.path() + "/servers.txt", text);
    CZConnection conn(1, (dir.path() + "/servers.txt").c_str());
    CStatusTexts texts;
    const int r = conn.CreateRemoteConnection(STUN_NETWORK_ASYMM_NAT, "Ghost", &texts);
    EXPECT_EQ(RUDP_RESULT_OK, r) << texts.All();  // the relay's TCP side takes the session
    EXPECT_TRUE(texts.Saw("Creating Connection.........."));
    EXPECT_FALSE(texts.Saw("Creating Connection..........."));  // ten rounds, no more
    EXPECT_TRUE(texts.Saw("FAILED: Trying TURN"));
    EXPECT_EQ(2, disco[0].FindRequests() + disco[1].FindRequests());

    // Asked for a relay straight away (any state but 4), there is no punch.
    CStatusTexts relayTexts;
    EXPECT_EQ(RUDP_RESULT_OK, conn.CreateRemoteConnection(STUN_NETWORK_SYMM_NAT, "Ghost", &relayTexts));
    EXPECT_FALSE(relayTexts.Saw("Found Target System")) << relayTexts.All();
    EXPECT_EQ(3, disco[0].FindRequests() + disco[1].FindRequests());
}

}  // namespace
