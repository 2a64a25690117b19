/*
 * Wraps one simulated controller as the demo panel. The constructor gives the sim the demo's
 * system name and password and installs a frame hook, so every frame the viewer sends reaches
 * IMPL::OnFrame on the sim's network thread. OnFrame keeps one CDemoSession per connection and
 * makes a fresh one whenever the sim's connection count changes; the session's replies go out
 * through the sim's Send. A login frame only marks the session logged in when the sim accepted it,
 * and every other frame goes to the session. SetCamera and SetStartPage fill the initial state
 * each new session is built with, and the static helpers add the layout constants up into window
 * coordinates.
 */
#include "demo_controller.h"

#include "controller_sim.h"
#include "demo_session.h"

struct CDemoController::IMPL
{
    CControllerSim sim;
    // Touched only by the sim's network thread while it runs (and by Stop
    // after it ended): the session of the current connection.
    std::unique_ptr<CDemoSession> pSession;
    int iConnection = 0;
    DEMO_STATE initial;  // set before the sim starts

    // A change in the sim's connection count marks a reconnect: count 1 then 2 makes a new
    // session, and the old one is dropped.
    void OnFrame(CControllerSim& s, const CRVMSG& frame)
    {
        // A new connection replaces the old one: it gets a fresh session.
        const int iNow = s.ConnectionCount();
        if (!pSession || iNow != iConnection) {
            iConnection = iNow;
            pSession.reset(new CDemoSession(
                SystemName(), [&s](CRVMSG& msg) { s.Send(msg); }, initial));
        }
        if (frame.MessageID() == SIM_MSG_LOGIN) {
            // The sim has judged the login before handing the frame on.
            SIM_LOGIN login;
            if (s.GetLastLogin(&login) && login.bAccepted)
                pSession->LoggedIn();
            // Login frames never reach the session's OnFrame.
            return;
        }
        pSession->OnFrame(frame);
    }
};

CDemoController::CDemoController() : m_p(new IMPL)
{
    m_p->sim.SetSystemName(SystemName());
    m_p->sim.SetPassword(Password());
    IMPL* p = m_p.get();
    m_p->sim.SetFrameHook([p](CControllerSim& s, const CRVMSG& frame) { p->OnFrame(s, frame); });
}

CDemoController::~CDemoController() { Stop(); }

int CDemoController::Start(unsigned short usPort) { return m_p->sim.Start(usPort); }

unsigned short CDemoController::Port() const { return m_p->sim.Port(); }

void CDemoController::Stop()
{
    m_p->sim.Stop();
    // The session is dropped only after the sim's thread, its only user, has been stopped.
    m_p->pSession.reset();
}

CControllerSim& CDemoController::Sim() { return m_p->sim; }

void CDemoController::SetCamera(const std::string& strURL, int iKind, int iPayloadType, const std::string& strNote)
{
    m_p->initial.camera.strURL = strURL;
    m_p->initial.camera.iKind = iKind;
    m_p->initial.camera.iPayloadType = iPayloadType;
    m_p->initial.camera.strNote = strNote;
}

void CDemoController::SetStartPage(int iPage)
{
    // A page out of range is ignored and the previous start page stays.
    if (iPage >= 0 && iPage < DEMO_PAGES)
        m_p->initial.iPage = iPage;
}

const char* CDemoController::SystemName() { return "Corvin Demo"; }

const char* CDemoController::Password() { return "8Vorx%?"; }

int CDemoController::TabCenter(int iTab, int* pX, int* pY)
{
    if (iTab < 0 || iTab >= DEMO_PAGES)
        return 0;
    // The centre is the nav origin plus the tab's rectangle offset plus half its width and height.
    const CRVRect rc = DemoTabRect(iTab);
    *pX = kDemoNav.x + rc.x + rc.width / 2;
    *pY = kDemoNav.y + rc.y + rc.height / 2;
    return 1;
}

int CDemoController::LightTileCenter(int iLight, int* pX, int* pY)
{
    if (iLight < 0 || iLight >= DEMO_LIGHTS)
        return 0;
    const CRVRect rc = DemoLightTileRect(iLight);
    *pX = kDemoPage.x + rc.x + rc.width / 2;
    *pY = kDemoPage.y + rc.y + rc.height / 2;
    return 1;
}

void CDemoController::CameraPane(int* pX, int* pY, int* pWidth, int* pHeight)
{
    *pX = kDemoPage.x + kDemoCameraFrame.x + kDemoCameraPicture.x + kDemoCameraVideo.x;
    *pY = kDemoPage.y + kDemoCameraFrame.y + kDemoCameraPicture.y + kDemoCameraVideo.y;
    *pWidth = kDemoCameraVideo.width;
    *pHeight = kDemoCameraVideo.height;
}

void CDemoController::PlusKeyFace(int* pX, int* pY)
{
    *pX = kDemoPage.x + kDemoSetpointCard.x + kDemoPlusButton.x + 12;
    *pY = kDemoPage.y + kDemoSetpointCard.y + kDemoPlusButton.y + kDemoPlusButton.height / 2;
}

int CDemoController::PageProbe(int iTab, int* pX, int* pY, unsigned int* pRGB)
{
    if (iTab < 0 || iTab >= DEMO_PAGES)
        return 0;
    *pX = kDemoPage.x + kDemoPageAccent.x + kDemoPageAccent.width / 2;
    *pY = kDemoPage.y + kDemoPageAccent.y + kDemoPageAccent.height / 2;
    *pRGB = DemoPageColor(iTab);
    return 1;
}
