#include "demo_session.h"

#include "demo_sounds.h"
#include "rvlog.h"
#include "rvutf8.h"

#include <utility>

namespace {

enum {
    MSG_INIT_SESSION = 20000,
    MSG_INIT_SESSION_ALT = 20002,
    MSG_ECHO = 20155,
    MSG_BUTTON = 20201,
    MSG_SCROLL_OFFSET = 20202,
    MSG_TOUCH = 20204,
    MSG_TEXT_ENTRY_RESULT = 20208,
};
// The attribute command that answers a scroll view's offset report: the view
// sends its next report only after it.
enum { SCROLL_REPORT_ACK = 0x100000 };

// 20201 states.
enum { BUTTON_RELEASED = 0, BUTTON_PRESSED = 1 };

// Something the user can tap: which surface, under which parent, how large
// (a release outside it is a cancelled tap), on which page (-1: always
// there), and whether it shows being pressed.
struct DEMO_CONTROL
{
    int iID;
    int iParent;
    int iWidth, iHeight;
    int iPage;
    bool bShowsPress;
};

int PageID(int iPage) { return DEMO_ID_PAGE * (iPage + 1); }

bool FindControl(int iID, DEMO_CONTROL* pOut)
{
    for (int i = 0; i < DEMO_PAGES; i++) {
        const CRVRect rc = DemoTabRect(i);
        if (iID == DEMO_ID_TAB + i) {
            *pOut = {iID, DEMO_ID_NAV, rc.width, rc.height, -1, false};
            return true;
        }
    }
    for (int i = 0; i < DEMO_LIGHTS; i++) {
        const CRVRect rc = DemoLightTileRect(i);
        if (iID == DEMO_ID_LIGHT_TILE + 10 * i) {
            *pOut = {iID, PageID(DEMO_PAGE_LIGHTS), rc.width, rc.height, DEMO_PAGE_LIGHTS, true};
            return true;
        }
    }
    for (int i = 0; i < DEMO_ROOMS; i++) {
        const CRVRect rc = DemoRoomTileRect(i);
        if (iID == DEMO_ID_ROOM_TILE + 10 * i) {
            *pOut = {iID, PageID(DEMO_PAGE_ROOMS), rc.width, rc.height, DEMO_PAGE_ROOMS, false};
            return true;
        }
    }
    if (iID == DEMO_ID_SETPOINT_MINUS || iID == DEMO_ID_SETPOINT_PLUS) {
        const CRVRect& rc = iID == DEMO_ID_SETPOINT_MINUS ? kDemoMinusButton : kDemoPlusButton;
        // Shaded keys show their own press.
        *pOut = {iID, DEMO_ID_SETPOINT_CARD, rc.width, rc.height, DEMO_PAGE_CLIMATE, false};
        return true;
    }
    return false;
}

}  // namespace

CDemoSession::CDemoSession(const char* pszSystemName, DEMO_SEND send, const DEMO_STATE& initial)
    : m_strName(pszSystemName ? pszSystemName : ""), m_send(std::move(send)), m_initial(initial), m_state(initial)
{}

void CDemoSession::OnFrame(const CRVMSG& frame)
{
    if (!m_bLoggedIn || !m_send)
        return;
    const short id = frame.MessageID();
    if (id == MSG_INIT_SESSION || id == MSG_INIT_SESSION_ALT) {
        Start();
        return;
    }
    if (!m_bStarted)
        return;
    if (id == MSG_SCROLL_OFFSET) {
        AnswerScrollReport(frame);
        return;
    }
    if (id == MSG_TEXT_ENTRY_RESULT) {
        OnNewName(frame);
        return;
    }
    if (id == MSG_ECHO) {
        // The keep-alive's answer: the "controller" has finished saving.
        FinishSaving();
        return;
    }
    if (id != MSG_TOUCH && id != MSG_BUTTON)
        return;
    // A copy to read from: the frame handed in may wrap a receive buffer.
    // Tabs report touches (20204), keys and tiles are buttons (20201).
    CRVMSG touch(&frame);
    touch.ResetRead();
    int v[5];  // parent, ID, down, x, y; or parent, ID, button state
    const int n = id == MSG_TOUCH ? 5 : 3;
    for (int i = 0; i < n; i++)
        if (!touch.GetInt(&v[i]))
            return;
    if (id == MSG_TOUCH)
        OnTouch(v[0], v[1], v[2], v[3], v[4]);
    else
        OnButton(v[0], v[1], v[2]);
}

void CDemoSession::AnswerScrollReport(const CRVMSG& frame)
{
    CRVMSG report(&frame);
    report.ResetRead();
    int iParent, iID;
    if (!report.GetInt(&iParent) || !report.GetInt(&iID))
        return;
    CSimBatch ack(SIM_MSG_SET_ATTRIBUTE);
    ack.Attribute(iID, SCROLL_REPORT_ACK, 0, 0);
    m_send(ack.Message());
}

void CDemoSession::OnButton(int iParent, int iID, int iState)
{
    DEMO_CONTROL c;
    if (!FindControl(iID, &c) || c.iParent != iParent || (c.iPage >= 0 && c.iPage != m_state.iPage))
        return;
    // Keys show their press by themselves; tiles shrink a little as well.
    // A repeated press shows once, and a release outside is no tap.
    if (iState == BUTTON_PRESSED) {
        if (c.bShowsPress && m_iPressed != iID)
            Press(iID, true);
        return;
    }
    if (m_iPressed == iID)
        Press(iID, false);
    if (iState == BUTTON_RELEASED)
        Act(iID);
}

void CDemoSession::Start()
{
    m_state = m_initial;
    m_iPressed = -1;
    m_bStarted = true;
    RVLog(RV_LOG_INFO, "demo: session started, building the panel");
    DemoSendPanel(m_state, m_strName.c_str(), m_send);
    DemoSendSounds(m_send);
}

void CDemoSession::OnTouch(int iParent, int iID, int bDown, int x, int y)
{
    DEMO_CONTROL c;
    if (!FindControl(iID, &c) || c.iParent != iParent || (c.iPage >= 0 && c.iPage != m_state.iPage))
        return;
    if (bDown) {
        // A drag repeats the press; only the first one shows.
        if (c.bShowsPress && m_iPressed != iID)
            Press(iID, true);
        return;
    }
    if (m_iPressed == iID)
        Press(iID, false);
    if (x >= 0 && y >= 0 && x < c.iWidth && y < c.iHeight)
        Act(iID);
}

void CDemoSession::Press(int iID, bool bDown)
{
    if (bDown && m_iPressed >= 0)
        DemoSendPress(m_iPressed, false, m_send);
    m_iPressed = bDown ? iID : -1;
    DemoSendPress(iID, bDown, m_send);
}

void CDemoSession::OnNewName(const CRVMSG& frame)
{
    CRVMSG result(&frame);
    result.ResetRead();
    int iEntry = 0, bAccepted = 0;
    CRVString sText;
    if (!result.GetInt(&iEntry) || !result.GetInt(&bAccepted) || !result.GetString(&sText))
        return;
    const int iRoom = iEntry - 1;
    if (!bAccepted || sText.IsEmpty() || iRoom < 0 || iRoom >= DEMO_ROOMS)
        return;
    FinishSaving();  // one name at a time
    m_state.iSaving = iRoom;
    m_state.strPendingName = RVToUtf8(sText);
    RVLog(RV_LOG_INFO, "demo: room %d renamed to %s", iRoom, m_state.strPendingName.c_str());
    DemoSendRoomSaving(m_state, iRoom, true, m_send);
}

void CDemoSession::FinishSaving()
{
    const int iRoom = m_state.iSaving;
    if (iRoom < 0)
        return;
    m_state.strRoomName[iRoom] = m_state.strPendingName;
    m_state.iSaving = -1;
    DemoSendRoomSaving(m_state, iRoom, false, m_send);
}

void CDemoSession::Act(int iID)
{
    if (iID >= DEMO_ID_ROOM_TILE && iID < DEMO_ID_ROOM_TILE + 10 * DEMO_ROOMS) {
        DemoSendRenamePrompt(m_state, (iID - DEMO_ID_ROOM_TILE) / 10, m_send);
        return;
    }
    if (iID >= DEMO_ID_TAB && iID < DEMO_ID_TAB + DEMO_PAGES) {
        const int iFrom = m_state.iPage;
        m_state.iPage = iID - DEMO_ID_TAB;
        if (m_state.iPage != iFrom) {
            RVLog(RV_LOG_INFO, "demo: page %s", kDemoPageNames[m_state.iPage]);
            DemoSendPageChange(m_state, iFrom, m_send);
        }
        return;
    }
    if (iID >= DEMO_ID_LIGHT_TILE && iID < DEMO_ID_LIGHT_TILE + 10 * DEMO_LIGHTS) {
        const int i = (iID - DEMO_ID_LIGHT_TILE) / 10;
        m_state.bLightOn[i] = !m_state.bLightOn[i];
        DemoSendLight(m_state, i, m_send);
        DemoSendChime(m_send);
        return;
    }
    const bool bRaise = iID == DEMO_ID_SETPOINT_PLUS;
    if (bRaise ? !m_state.CanRaise() : !m_state.CanLower())
        return;
    m_state.iSetpointTenths += bRaise ? DEMO_SETPOINT_STEP : -DEMO_SETPOINT_STEP;
    DemoSendSetpoint(m_state, m_send);
}
