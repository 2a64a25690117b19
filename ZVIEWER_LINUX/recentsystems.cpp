/*
 * Keeps the recent-systems list in memory and converts it to and from one settings value. Remember
 * updates the list, Format and Parse produce and read the text, and Load and Save pass that text
 * through CLxPrefs.
 */
#include "recentsystems.h"

#include <errno.h>
#include <stdlib.h>

#include "connectpage.h"
#include "lx_args.h"
#include "lx_prefs.h"

const char CRecentSystems::SETTINGS_KEY[] = "viewer.recent";

namespace {

bool IsRememberable(const std::string& sName)
{
    return sName != CConnectPage::DEMO_NAME && LxIsNameText(sName, CRecentSystems::MAX_NAME_BYTES);
}

}  // namespace

void CRecentSystems::Load(const std::string& sSettingsPath)
{
    Parse(CLxPrefs(sSettingsPath).GetString(SETTINGS_KEY, ""));
}

int CRecentSystems::Save(const std::string& sSettingsPath) const
{
    CLxPrefs prefs(sSettingsPath);
    return prefs.SetString(SETTINGS_KEY, Format());
}

int CRecentSystems::Remember(const std::string& sName, int64_t iNow)
{
    if (!IsRememberable(sName))
        return 0;
    // A name already in the list is removed first, so it appears only once, at the front, with the
    // new time.
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        if (m_Systems[i].sName == sName) {
            m_Systems.erase(m_Systems.begin() + (long)i);
            break;
        }
    }
    m_Systems.insert(m_Systems.begin(), RECENT_SYSTEM {sName, iNow});
    // Past MAX_SYSTEMS (8), the oldest entries at the end are dropped.
    if (m_Systems.size() > MAX_SYSTEMS)
        m_Systems.resize(MAX_SYSTEMS);
    return 1;
}

// One line per system, "SECONDS NAME": the name comes last, so it may hold
// spaces; the settings file escapes the line feeds.
std::string CRecentSystems::Format() const
{
    std::string s;
    for (const RECENT_SYSTEM& r : m_Systems)
        s += std::to_string(r.iLastUsed) + " " + r.sName + "\n";
    return s;
}

void CRecentSystems::Parse(const std::string& sValue)
{
    m_Systems.clear();
    size_t at = 0;
    // Parsing stops once MAX_SYSTEMS entries are accepted. Empty lines, lines without a space or
    // starting with one, and seconds that are not a whole non-negative number are skipped.
    while (at < sValue.size() && m_Systems.size() < MAX_SYSTEMS) {
        size_t end = sValue.find('\n', at);
        if (end == std::string::npos)
            end = sValue.size();
        const std::string line = sValue.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0)
            continue;
        const std::string sSeconds = line.substr(0, space);
        char* pEnd = nullptr;
        errno = 0;
        const long long iSeconds = strtoll(sSeconds.c_str(), &pEnd, 10);
        if (*pEnd != '\0' || errno != 0 || iSeconds < 0)
            continue;
        const std::string sName = line.substr(space + 1);
        bool bKnown = false;
        // Lines come newest first, so a repeated name keeps its first, newest entry: "20 home\n10
        // home\n" gives one entry with 20.
        for (const RECENT_SYSTEM& r : m_Systems)
            bKnown = bKnown || r.sName == sName;
        if (!bKnown && IsRememberable(sName))
            m_Systems.push_back(RECENT_SYSTEM {sName, (int64_t)iSeconds});
    }
}
