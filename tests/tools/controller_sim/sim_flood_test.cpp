// A flood of surface traffic against the viewer's engine running as in the
// application: its own socket, background and animation threads, frames
// drawn offscreen on this thread, touches from another. Nothing is timed;
// the checks are on what is left at the end: every echo and every image
// acknowledgement came back once and in order, and the tree holds exactly
// the surfaces the flood left, correctly linked.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "controller_sim.h"
#include "mainwnd.h"
#include "offscreen_gl.h"
#include "png_encode.h"
#include "rvserver.h"
#include "rvtick.h"
#include "scoped_temp_dir.h"
#include "sim_flood.h"

namespace {

enum { WIDTH = 1024, HEIGHT = 576 };
enum : short { MSG_UPDATE_IMAGE_DONE = 20203 };

// The first two ints of every frame the viewer sent with this ID.
std::vector<std::pair<int, int>> SentInts(CControllerSim& sim, short sID)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& f : sim.Frames()) {
        if (f->MessageID() != sID)
            continue;
        int v[2] = {0, 0};
        memcpy(v, f->Data(), f->DataSize() < 8 ? f->DataSize() : 8);
        out.push_back({v[0], v[1]});
    }
    return out;
}

// The main window's children from iFirstID on, checking every link on the way.
std::vector<int> FloodSurfaces(CMainWnd* pWnd, const SIM_FLOOD& flood)
{
    std::vector<int> ids;
    CRVHold tree(pWnd->TreeLock());
    for (CSurf* p = pWnd->FirstChild(); p; p = p->NextSibling()) {
        EXPECT_EQ(p->Parent(), pWnd);
        if (p->ID() < flood.iFirstID)
            continue;
        ids.push_back(p->ID());
        CSurf* pChild = p->FirstChild();
        EXPECT_TRUE(pChild && pChild->ID() == p->ID() + flood.iChildOffset && !pChild->NextSibling())
            << "children of " << p->ID();
        if (pChild) {
            EXPECT_EQ(pChild->Parent(), p);
        }
    }
    return ids;
}

TEST(FloodStress, EveryMessageIsHandledOnceInOrderWhileFramesDrawAndTouchesArrive)
{
    GLForgetTrash();
    COffscreenGL gl;
    const std::string error = gl.Open(WIDTH, HEIGHT);
    if (!error.empty())
        GTEST_SKIP() << error;
    const int bRenderGLBefore = CSurf::g_bRenderGL;
    CSurf::g_bRenderGL = 1;

    CControllerSim sim;
    sim.SetPassword("pw");
    sim.SetKeepAlive(0);  // only the flood's echoes come back
    ASSERT_EQ(sim.Start(0), 1);

    ScopedTempDir dir;
    CRVServer session(dir.path().c_str());
    g_pRVServer = &session;
    session.SetClientInfo(CRVString("HW-1"), CRVString("test"), CRVString("HW-1"), CRVString("6.1.0"));
    session.SetLoginContext(LOGIN_CONTEXT_VIEWER, CRVString("pw"));
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(sim.Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(session.CreateConnection(&a, nullptr, 5000), 1);
    const int iSession =
        CMainWnd::InitSession(0, SIZE {WIDTH, HEIGHT}, SIZE {WIDTH, HEIGHT}, 1, IOS_SESSION_CTX_DEFAULT);
    ASSERT_GE(iSession, 0);
    CMainWnd* pWnd = new CMainWnd(nullptr, iSession, WIDTH, HEIGHT, WIDTH, HEIGHT, 1);
    pWnd->StartSocketHandler();
    pWnd->StartAnimationHandler();

    SIM_FLOOD flood;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 16 * 16; i++)
        pixels.insert(pixels.end(), {(unsigned char)(i * 7), (unsigned char)i, 200, 255});
    flood.picture = EncodePNG(pixels, 16, 16);
    SIM_FLOOD_SENT sent;
    std::atomic<int> bSent {0};
    std::thread controller([&] { bSent = SimFlood(sim, flood, &sent); });

    std::atomic<int> bStop {0};
    std::thread input([&] {
        for (int i = 0; !bStop; i++) {
            const int x = (i * 97) % WIDTH, y = (i * 61) % HEIGHT;
            pWnd->OnMouseDown(x, y);
            pWnd->OnMouseMove(x + 30, y + 5);
            pWnd->OnMouseUp(x + 30, y + 5);
            Sleep(1);
        }
    });

    // Frames until the last echo is back (bounded, in case it never comes).
    int nFrames = 0;
    const uint32_t start = RVGetTickCount();
    while (sim.CountFrames(SIM_MSG_ECHO) < flood.iRounds && RVTickSince(start) < 60000) {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        pWnd->RenderScreen();
        nFrames++;
    }
    controller.join();
    bStop = 1;
    input.join();
    pWnd->StopAnimationHandler();
    pWnd->StopSocketHandler();

    EXPECT_EQ(bSent, 1);
    EXPECT_GT(nFrames, 0);
    std::vector<std::pair<int, int>> expectedEchoes;
    for (int r : sent.echoes)
        expectedEchoes.push_back({r, SIM_FLOOD_ECHO_TAG});
    EXPECT_EQ(SentInts(sim, SIM_MSG_ECHO), expectedEchoes);
    std::vector<int> acks;
    for (const auto& v : SentInts(sim, MSG_UPDATE_IMAGE_DONE))
        acks.push_back(v.first);
    EXPECT_EQ(acks, sent.imageUpdates);
    EXPECT_EQ(FloodSurfaces(pWnd, flood), sent.live);

    delete pWnd;  // with the context current, as the front end does
    session.CloseConnection();
    g_pRVServer = nullptr;
    sim.Stop();
    gl.Close();
    CSurf::g_bRenderGL = bRenderGLBefore;
}

}  // namespace
