/*
 * Keeps the connect window's model: the name and password fields, the list of controllers found on
 * the subnet, the selection, the status line and the controls' fade. One mutex guards all of it,
 * because a connect thread writes the status and the state while the interface thread reads them.
 * The interface thread drives the page through user actions and OnSearchTimer. Connect starts
 * ConnectProc on its own thread, which ends in STATE_CONNECTED or STATE_FAILED; the next tick
 * joins it, opens the viewer through the host and moves to STATE_VIEWING. It returns to STATE_IDLE
 * when the link drops. Snapshot copies everything the window draws in one locked step.
 */
#include "connectpage.h"

#include <stdio.h>
#include <time.h>

#include "lx_failures.h"
#include "lx_mainwnd.h"
#include "lx_prefs.h"
#include "lx_syslocator.h"
#include "rvcomm.h"
#include "rvdebug.h"
#include "rvlog.h"
#include "rvutf8.h"

// The name used when nothing is saved; ChooseTarget answers it by starting the built-in demo
// controller rather than searching.
const char CConnectPage::DEMO_NAME[] = "Corvin Demo";
const char CConnectPage::DEMO_PASSWORD[] = "8Vorx%?";
// Preference key under which SaveSettings stores the name field.
const char CConnectPage::SETTINGS_KEY[] = "RVUserName";
// Cleared by the destructor only while it still points at the page being destroyed.
CConnectPage* CConnectPage::g_pInstance = nullptr;

namespace {

// Which controllers come and go, for the log of a user whose controller is
// not listed.
void LogSystem(const char* pszWhat, const CLocalSystem& system)
{
    RVLog(RV_LOG_INFO, "%s \"%s\" at %s:%u", pszWhat, RVToUtf8(system.Name()).c_str(),
        CRVComm::DottedIP(system.IP()).c_str(), (unsigned)system.Port());
}

// Shown until ShowLoginView replaces it with kVersionLogin.
const char kVersionAtStart[] = "2.0 Build 51.1";
const char kVersionLogin[] = "7.4 Build 340.0 Rel";
// The demo controller listens on the loopback address; ChooseTarget pairs it with the port
// StartDemo reports.
const char kDemoHost[] = "127.0.0.1";

// Answers taken from the locator in one tick at most: a network that floods
// the port with answers must not keep the interface thread polling for ever.
const int kMaxAnswersPerTick = 64;

// Monotonic seconds, so fades and the start time are not moved by changes to the wall clock.
double SteadySeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// What the name field holds when it names neither a listed controller, nor
// an address, nor the demo.
enum ENTRY_KIND { ENTRY_NAME, ENTRY_EMPTY, ENTRY_MALFORMED };

// Called only after ParseHostPort and the demo name have failed. "  " gives ENTRY_EMPTY, "lab:80x"
// gives ENTRY_MALFORMED because of its colon, and "Lab 2" gives ENTRY_NAME.
ENTRY_KIND ClassifyEntry(const std::string& sName)
{
    bool bBlank = true;
    for (unsigned char c : sName) {
        if (c < 0x20 || c == 0x7F)
            return ENTRY_MALFORMED;
        // Stays true only while every byte is a space, so the empty string also counts as blank.
        bBlank = bBlank && c == ' ';
    }
    if (bBlank)
        return ENTRY_EMPTY;
    // A colon asks for HOST:PORT, and this one did not parse as such.
    return sName.find(':') != std::string::npos ? ENTRY_MALFORMED : ENTRY_NAME;
}

// The page's diagnostics go to stdout, one line each, whole even when the
// connect thread writes at the same time.
void WriteLine(const std::string& s)
{
    fprintf(stdout, "%s\n", s.c_str());
    // Flushed each time, so a line reaches a piped stdout at once rather than when the buffer
    // fills.
    fflush(stdout);
}

}  // namespace

// m_dFadeStart lies far in the past, so OpacityLocked returns the full target opacity at once,
// with no fade at start-up.
CConnectPage::CConnectPage(
    CConnectPageHost* pHost, const std::string& sSettingsPath, uint32_t dwLocatorIP, uint16_t wLocatorPort)
    : m_pHost(pHost),
      m_sSettingsPath(sSettingsPath),
      m_Clock(SteadySeconds),
      m_pSysLocator(new CLxSysLocator(dwLocatorIP, wLocatorPort)),
      m_bSearchTimer(true),
      m_StartTime(SteadySeconds()),
      m_iConnectionState(STATE_IDLE),
      m_iSelected(-1),
      m_bStatusVisible(false),
      m_bBusy(false),
      m_sVersion(kVersionAtStart),
      m_bEnabled(true),
      m_dFadeStart(-1e9),
      m_dFadeFrom(1.0),
      m_bViewerOpen(false)
{
    RV_ASSERT(pHost != nullptr);
    // The session's own search for a dropped controller asks the same place.
    CRVComm::SetLocatorTarget(dwLocatorIP, wLocatorPort);
    // The list is still empty, so no row is selected yet; PollLocator selects by name again once
    // systems appear.
    LoadSettings();
    m_pHost->BringToFront();
    g_pInstance = this;
}

CConnectPage::~CConnectPage()
{
    // The connect thread is joined first, so it no longer touches the page while the page is torn
    // down.
    FinishConnect();
    StopSearchTimer();
    SaveSettings();
    {
        // Cleared under the same lock that Snapshot and the other readers of the list take.
        std::lock_guard<std::mutex> guard(m_Lock);
        m_pLocalSystems.clear();
        m_pSysLocator.reset();
    }
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

// ---------------------------------------------------------------------------
// Settings and window

void CConnectPage::LoadSettings()
{
    // Only the demo name comes with a password filled in; any other saved name starts with an
    // empty password.
    const std::string sName = CLxPrefs(m_sSettingsPath).GetString(SETTINGS_KEY, DEMO_NAME);
    CRecentSystems recent;
    // Loaded before the lock is taken, so reading the file does not hold up the connect thread.
    recent.Load(m_sSettingsPath);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Recent = recent;
    m_sName = sName;
    if (sName == DEMO_NAME)
        m_sPassword = DEMO_PASSWORD;
    SelectByNameLocked(sName);
}

void CConnectPage::SaveSettings()
{
    CLxPrefs prefs(m_sSettingsPath);
    // Only the name field is written here, not the password.
    prefs.SetString(SETTINGS_KEY, Name());
}

void CConnectPage::ShowLoginView()
{
    // Reloading puts the saved name back into the field, replacing whatever was typed.
    LoadSettings();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_sVersion = kVersionLogin;
        m_bBusy = false;
        m_bStatusVisible = false;
    }
    m_pHost->BringToFront();
}

void CConnectPage::HideLoginView()
{
    StopSearchTimer();
    SaveSettings();
    m_pHost->HideWindow();
}

void CConnectPage::SetStatusString(const std::string& sStatus)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // A cancelled attempt's progress is no longer news.
        if (m_bCancelled && std::this_thread::get_id() == m_ConnectThreadID)
            return;
        m_sStatus = sStatus;
    }
    // Printed, and the loop woken, after the lock is released; the next frame then reads the new
    // status.
    WriteLine(sStatus);
    m_pHost->Wake();
}

// ---------------------------------------------------------------------------
// What the user does

void CConnectPage::Connect()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Only an idle page with enabled controls starts an attempt; a second click while
        // connecting does nothing.
        if (!m_bEnabled || m_iConnectionState != STATE_IDLE)
            return;
    }
    // Waits for any earlier thread, including a cancelled one still in its TCP connect, because
    // assigning to a joinable std::thread calls std::terminate.
    FinishConnect();
    RenewCancelledSession();
    CONNECT_TARGET target;
    // Runs without the lock, because it may call SetStatusString, which takes the lock, and it may
    // start the demo controller.
    const bool bGo = ChooseTarget(&target);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bBusy = true;
    m_bStatusVisible = true;
    FadeControls(false);
    // A target that could not be chosen goes straight to STATE_FAILED; the next tick's
    // TakeConnectResult fades the controls back in and returns to idle.
    m_iConnectionState = bGo ? STATE_CONNECTING : STATE_FAILED;
    if (bGo) {
        m_bConnectDone = false;
        // Started while the lock is held, so the thread's first SetStatusString blocks until
        // m_ConnectThreadID below has been stored.
        m_ConnectThread = std::thread(&CConnectPage::ConnectProc, this, target);
        m_ConnectThreadID = m_ConnectThread.get_id();
    }
}

void CConnectPage::CancelConnect()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Only a running attempt can be cancelled.
        if (m_iConnectionState != STATE_CONNECTING)
            return;
        // Stays set until RenewCancelledSession. It mutes the thread's statuses and keeps
        // ConnectProc from overwriting the idle state.
        m_bCancelled = true;
        m_iConnectionState = STATE_IDLE;
        m_bBusy = false;
        FadeControls(true);
    }
    // A login waiting for its answer stops within a wait slice; a TCP connect
    // may still take its time, but nobody waits for it.
    CRVComm::AbortConnect();
    WriteLine("Connection cancelled");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_sStatus = "Connection cancelled";
    }
    m_pHost->Wake();
}

void CConnectPage::RenewCancelledSession()
{
    // Nothing to do unless the last attempt was cancelled.
    if (!Locked(m_bCancelled))
        return;
    // Until the thread has ended, what it reports is the cancelled attempt's.
    FinishConnect();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_bCancelled = false;
    }
    // The session the abandoned attempt used is released and created again before the next attempt
    // uses it.
    m_pHost->RenewSession();
}

void CConnectPage::TryDemo()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_bEnabled)
            return;
        m_sName = DEMO_NAME;
        m_sPassword = DEMO_PASSWORD;
        // Clearing the selection makes ChooseTarget reach its demo branch even if a listed row was
        // picked.
        m_iSelected = -1;
    }
    Connect();
}

bool CConnectPage::ChooseTarget(CONNECT_TARGET* pTarget)
{
    std::string sName;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        pTarget->sPassword = m_sPassword;
        sName = m_sName;
        // A stale index is checked against the list size before it is used.
        if (m_iSelected >= 0 && m_iSelected < (int)m_pLocalSystems.size()) {
            const CLocalSystem& system = *m_pLocalSystems[m_iSelected];
            pTarget->eKind = TARGET_LOCAL;
            pTarget->sName = RVToUtf8(system.Name());
            pTarget->dwIP = system.IP();
            pTarget->wPort = system.Port();
            return true;
        }
    }
    // Discovery stays within the subnet: an address typed as HOST:PORT reaches the rest.
    if (ParseHostPort(sName, &pTarget->sName, &pTarget->wPort)) {
        pTarget->eKind = TARGET_DIRECT;
        return true;
    }
    if (sName == DEMO_NAME) {
        // The demo system answers to its name through the built-in controller,
        // so the fields as they come connect out of the box.
        uint16_t wPort = 0;
        // A demo controller that fails to start, or that reports port 0, ends the attempt with a
        // status.
        if (!m_pHost->StartDemo(&wPort) || wPort == 0) {
            SetStatusString("Connection Failed: the demo controller did not start");
            return false;
        }
        pTarget->eKind = TARGET_DIRECT;
        pTarget->sName = kDemoHost;
        pTarget->wPort = wPort;
        return true;
    }
    switch (ClassifyEntry(sName)) {
    case ENTRY_EMPTY:
        SetStatusString("No system entered: type a system's name or HOST:PORT");
        return false;
    case ENTRY_MALFORMED:
        SetStatusString("Malformed address \"" + sName +
            "\": expected HOST:PORT (letters, digits, dots and dashes, then a port from 1 to 65535)");
        return false;
    case ENTRY_NAME:
        break;
    }
    // The name is handed on unchanged, to be resolved by CreateRemoteConnection.
    pTarget->eKind = TARGET_REMOTE;
    pTarget->sName = sName;
    return true;
}

void CConnectPage::ConnectProc(CONNECT_TARGET target)
{
    // Runs on the connect thread with its own copy of the target, so later edits to the fields do
    // not affect it.
    int bOk = 0;
    std::string sWhy;
    switch (target.eKind) {
    case TARGET_LOCAL:
        SetStatusString("Connecting...");
        bOk = CRVComm::CreateLocalConnectionToIP(target.dwIP, target.wPort, target.sPassword, &sWhy);
        break;
    case TARGET_DIRECT:
        SetStatusString("Connecting...");
        bOk = CRVComm::CreateDirectConnection(target.sName, target.wPort, target.sPassword, &sWhy);
        break;
    case TARGET_REMOTE:
        // The remote path reports its own progress; its verdict comes last.
        bOk = CRVComm::CreateRemoteConnection(target.sName, target.sPassword, this, &sWhy);
        break;
    }
    // A success always reports success. A remote failure shows its reason unchanged, or adds
    // nothing when the reason is empty; a local or direct failure gets the "Connection Failed"
    // prefix.
    if (bOk)
        SetStatusString("Connection Successful");
    else if (target.eKind == TARGET_REMOTE && !sWhy.empty())
        SetStatusString(sWhy);
    else if (target.eKind != TARGET_REMOTE)
        SetStatusString(sWhy.empty() ? std::string("Connection Failed") : "Connection Failed: " + sWhy);
    {
        // A cancelled attempt leaves the page where the cancel put it.
        std::lock_guard<std::mutex> guard(m_Lock);
        // After a cancel the state stays idle, as CancelConnect left it.
        if (!m_bCancelled)
            m_iConnectionState = bOk ? STATE_CONNECTED : STATE_FAILED;
    }
    // Read by the idle tick, which then joins the ended thread and renews the session if the
    // attempt was cancelled.
    m_bConnectDone = true;
    m_pHost->Wake();
}

void CConnectPage::SelectLocalSystem(const std::string& sName)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    SelectByNameLocked(sName);
}

// The caller holds m_Lock. The first row whose name matches exactly is selected; with no match the
// selection is -1.
void CConnectPage::SelectByNameLocked(const std::string& sName)
{
    m_iSelected = -1;
    for (size_t i = 0; i < m_pLocalSystems.size(); ++i) {
        if (RVToUtf8(m_pLocalSystems[i]->Name()) == sName) {
            m_iSelected = (int)i;
            return;
        }
    }
}

void CConnectPage::OnRowSelected(int iIndex)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_bEnabled)
        return;
    // An index outside the list clears the selection instead of failing.
    if (iIndex < 0 || iIndex >= (int)m_pLocalSystems.size()) {
        m_iSelected = -1;
        return;
    }
    m_iSelected = iIndex;
    const std::string sRowName = RVToUtf8(m_pLocalSystems[iIndex]->Name());
    // Picking a different system clears the password typed for the previous one; picking the same
    // row again keeps it.
    if (sRowName != m_sName) {
        m_sName = sRowName;
        m_sPassword.clear();
    }
}

void CConnectPage::OnNameEdited(const std::string& sName)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_bEnabled)
        return;
    m_sName = sName;
    // A typed name equal to a listed row selects that row; any other name clears the selection, so
    // ChooseTarget treats it as HOST:PORT or a name.
    SelectByNameLocked(sName);
}

void CConnectPage::OnRecentChosen(int iIndex)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const std::vector<RECENT_SYSTEM>& recent = m_Recent.Systems();
    // Ignored while the controls are disabled or when the index is out of range.
    if (!m_bEnabled || iIndex < 0 || iIndex >= (int)recent.size())
        return;
    m_sName = recent[(size_t)iIndex].sName;
    m_sPassword.clear();
    SelectByNameLocked(m_sName);
}

void CConnectPage::OnPasswordEdited(const std::string& sPassword)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Edits made while the controls are disabled are dropped.
    if (m_bEnabled)
        m_sPassword = sPassword;
}

// ---------------------------------------------------------------------------
// Timer

void CConnectPage::OnSearchTimer()
{
    int iState;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_bSearchTimer)
            return;
        // Only the state is read under the lock; the work below runs outside it, so the connect
        // thread is not held up.
        iState = m_iConnectionState;
    }
    switch (iState) {
    case STATE_IDLE:
        // RenewCancelledSession joins the thread, but renews the session only when the attempt was
        // cancelled.
        if (m_bConnectDone)
            RenewCancelledSession();
        PollLocator();
        break;
    case STATE_FAILED:
    case STATE_CONNECTED:
        TakeConnectResult(iState);
        break;
    case STATE_VIEWING:
        CheckViewerSession();
        break;
    // STATE_CONNECTING waits for the connect thread to change the state.
    default:
        break;
    }
}

void CConnectPage::PollLocator()
{
    // The locator is the interface thread's alone; polling it waits, so the
    // lock is taken only to merge what came.
    std::vector<std::unique_ptr<CLocalSystem>> found;
    // At most kMaxAnswersPerTick answers per tick; the rest are taken on the next tick.
    for (int i = 0; i < kMaxAnswersPerTick; ++i) {
        std::unique_ptr<CLocalSystem> pSystem(m_pSysLocator->FindNextLocalSystem());
        if (!pSystem)
            break;
        if (pSystem->IsCompatibleSystem())
            found.push_back(std::move(pSystem));
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    bool bChanged = false;
    for (std::unique_ptr<CLocalSystem>& pNew : found) {
        bool bKnown = false;
        for (std::unique_ptr<CLocalSystem>& pOld : m_pLocalSystems) {
            // A system already listed only has its ping time reset, so a repeated answer keeps it
            // alive without adding a duplicate.
            if (pOld->IsSameSystem(pNew.get())) {
                pOld->ResetPingTime();
                bKnown = true;
                break;
            }
        }
        if (!bKnown) {
            LogSystem("Found", *pNew);
            m_pLocalSystems.push_back(std::move(pNew));
            bChanged = true;
        }
    }
    for (size_t i = 0; i < m_pLocalSystems.size();) {
        // EXPIRY_MS is turned into seconds before it is compared with LastPingTime; a system above
        // that value is removed.
        if (m_pLocalSystems[i]->LastPingTime() > EXPIRY_MS / 1000.0) {
            LogSystem("Lost", *m_pLocalSystems[i]);
            // i is not advanced after an erase, because the next entry has moved into slot i.
            m_pLocalSystems.erase(m_pLocalSystems.begin() + i);
            bChanged = true;
        } else {
            ++i;
        }
    }
    // Removing or adding rows shifts the indexes, so the selection is found again by name.
    if (bChanged)
        SelectByNameLocked(m_sName);
}

void CConnectPage::TakeConnectResult(int iState)
{
    // The connect thread has given its result; once it is gone the session
    // is this thread's alone.
    FinishConnect();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // The controls fade back in after both success and failure.
        FadeControls(true);
        m_bBusy = false;
    }
    if (iState == STATE_CONNECTED) {
        // The name is saved and added to the recent list only after a successful login.
        SaveSettings();
        RememberSystem(Name());
        if (LaunchViewer()) {
            SetState(STATE_VIEWING);
            return;
        }
        SetStatusString("ERROR: Can't create client session");
        // A logged-in link without a viewer would only keep the controller waiting.
        CRVComm::Disconnect();
    }
    SetState(STATE_IDLE);
}

void CConnectPage::RememberSystem(const std::string& sName)
{
    CRecentSystems recent;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Remember returning false means nothing changed, so nothing is written; the copy is saved
        // outside the lock.
        if (!m_Recent.Remember(sName, (int64_t)time(nullptr)))
            return;
        recent = m_Recent;
    }
    recent.Save(m_sSettingsPath);
}

void CConnectPage::CheckViewerSession()
{
    // Called on each tick while viewing; nothing happens while the link is up.
    if (CRVComm::Connected())
        return;
    WriteLine("Connection Closed");
    // The status still says how the connect went: it now says how the link ended.
    const RV_LINK_STATUS eEnd = CRVComm::LinkEnd();
    // A link closed from this side shows a plain "Connection Closed"; any other end is described
    // by LxLinkLostText.
    SetStatusString(eEnd == RV_LINK_STATUS::CLOSED_LOCALLY ? std::string("Connection Closed") : LxLinkLostText(eEnd));
    m_pHost->BringToFront();
    StartSearchTimer();
    // The connect window is shown before the viewer closes.
    m_pHost->CloseViewer();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_bViewerOpen = false;
    }
    SetState(STATE_IDLE);
}

bool CConnectPage::SearchTimerRunning() const { return Locked(m_bSearchTimer); }

void CConnectPage::StartSearchTimer()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bSearchTimer = true;
}

void CConnectPage::StopSearchTimer()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bSearchTimer = false;
}

// ---------------------------------------------------------------------------
// Viewer

int CConnectPage::LaunchViewer()
{
    // A viewer left over from earlier is closed before a new one opens.
    if (ViewerOpen()) {
        WriteLine("ERROR: ViewWindow already exists");
        m_pHost->CloseViewer();
        std::lock_guard<std::mutex> guard(m_Lock);
        m_bViewerOpen = false;
    }
    // Both questions are asked before the viewer's socket thread reads the link.
    const std::string sSystemName = RVToUtf8(CLxMainWnd::GetSystemName());
    const int iSessionID = CLxMainWnd::InitSession(0, VIEWER_WIDTH, VIEWER_HEIGHT);
    // -1 from InitSession means no session was made, and TakeConnectResult then disconnects.
    if (iSessionID == -1)
        return 0;
    if (!m_pHost->OpenViewer(sSystemName, iSessionID))
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_bViewerOpen = true;
    }
    // The connect window is hidden only once the viewer has opened.
    m_pHost->HideWindow();
    return 1;
}

void CConnectPage::OnViewerWindowClosed()
{
    WriteLine("Viewer Window Closed...");
    SetStatusString("Connection Closed");
    m_pHost->BringToFront();
    StartSearchTimer();
    // The session was shut down with the window: nothing is left to watch.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bViewerOpen = false;
    // Only STATE_VIEWING goes back to idle; an attempt in progress keeps its state.
    if (m_iConnectionState == STATE_VIEWING)
        m_iConnectionState = STATE_IDLE;
}

bool CConnectPage::OnConnectWindowClosed()
{
    WriteLine("Terminating...");
    // Always true; the caller ends the application.
    return true;
}

void CConnectPage::FinishConnect()
{
    // Blocks until the connect thread ends, and does nothing when no thread was started or it was
    // already joined.
    if (m_ConnectThread.joinable())
        m_ConnectThread.join();
}

// ---------------------------------------------------------------------------
// State and what the window draws

void CConnectPage::SetState(int iState)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_iConnectionState = iState;
}

void CConnectPage::FadeControls(bool bEnable)
{
    const double dNow = Now();
    // Computed before m_bEnabled changes, so a fade reversed halfway starts from the opacity shown
    // now instead of jumping.
    m_dFadeFrom = OpacityLocked(dNow);
    m_dFadeStart = dNow;
    m_bEnabled = bEnable;
}

double CConnectPage::OpacityLocked(double dNow) const
{
    const double dTarget = m_bEnabled ? 1.0 : DISABLED_OPACITY;
    // t is the fraction of FADE_MS elapsed. Fading from 1.0 towards a DISABLED_OPACITY of, say,
    // 0.4, t = 0.5 gives 0.7.
    const double t = (dNow - m_dFadeStart) / (FADE_MS / 1000.0);
    if (t >= 1.0)
        return dTarget;
    // A clock set earlier than the fade start, through SetClock, holds the starting opacity.
    if (t <= 0.0)
        return m_dFadeFrom;
    return m_dFadeFrom + (dTarget - m_dFadeFrom) * t;
}

CONNECT_PAGE_VIEW CConnectPage::Snapshot(double dNow) const
{
    CONNECT_PAGE_VIEW view;
    // Everything is copied under one lock, so a frame never mixes states from before and after a
    // connect-thread update.
    std::lock_guard<std::mutex> guard(m_Lock);
    view.rows.reserve(m_pLocalSystems.size());
    for (const std::unique_ptr<CLocalSystem>& pSystem : m_pLocalSystems)
        view.rows.push_back(RVToUtf8(pSystem->Name()));
    view.iSelected = m_iSelected;
    view.recent = m_Recent.Systems();
    view.sName = m_sName;
    view.sPassword = m_sPassword;
    view.sStatus = m_sStatus;
    view.bStatusVisible = m_bStatusVisible;
    view.bBusy = m_bBusy;
    view.bEnabled = m_bEnabled;
    view.dOpacity = OpacityLocked(dNow);
    view.sVersion = m_sVersion;
    view.iState = m_iConnectionState;
    return view;
}

double CConnectPage::ControlsOpacity(double dNow) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return OpacityLocked(dNow);
}

bool CConnectPage::ControlsEnabled() const { return Locked(m_bEnabled); }

int CConnectPage::ConnectionState() const { return Locked(m_iConnectionState); }

int CConnectPage::SelectedRow() const { return Locked(m_iSelected); }

std::string CConnectPage::Name() const { return Locked(m_sName); }

std::string CConnectPage::Password() const { return Locked(m_sPassword); }

std::string CConnectPage::Status() const { return Locked(m_sStatus); }

bool CConnectPage::StatusVisible() const { return Locked(m_bStatusVisible); }

bool CConnectPage::Busy() const { return Locked(m_bBusy); }

bool CConnectPage::ViewerOpen() const { return Locked(m_bViewerOpen); }

double CConnectPage::Now() const { return m_Clock(); }

// Only the fades use this clock; m_StartTime was read from SteadySeconds.
void CConnectPage::SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

bool CConnectPage::ParseHostPort(const std::string& sText, std::string* pHost, uint16_t* pPort)
{
    const size_t colon = sText.rfind(':');
    // The last colon splits the text; the host must be non-empty and the port one to five
    // characters. For example, "db-2.lan:8080" gives "db-2.lan" and 8080.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= sText.size() || sText.size() - colon - 1 > 5)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = sText[i];
        const bool bOk =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        // A colon or any other character outside letters, digits, dots and dashes in the host
        // fails, so "::1:80" is rejected.
        if (!bOk)
            return false;
    }
    unsigned int uPort = 0;
    for (size_t i = colon + 1; i < sText.size(); ++i) {
        if (sText[i] < '0' || sText[i] > '9')
            return false;
        // Five digits at most keep uPort below 100000, so it cannot overflow.
        uPort = uPort * 10 + (unsigned)(sText[i] - '0');
    }
    // "host:0" and "host:70000" both fail here.
    if (uPort == 0 || uPort > 65535)
        return false;
    *pHost = sText.substr(0, colon);
    *pPort = (uint16_t)uPort;
    return true;
}
