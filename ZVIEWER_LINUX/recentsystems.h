// CRecentSystems: the systems this viewer connected to lately (a name or
// HOST:PORT, and when), newest first, kept in the settings file under
// "viewer.recent" so that the connect window can offer them again.
//
// Only connections that succeeded are remembered, and never the built-in
// demo: trying the demo must not push a real system out. Passwords are never
// stored.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct RECENT_SYSTEM
{
    std::string sName;  // as typed: a system name or HOST:PORT
    int64_t iLastUsed;  // seconds since the epoch
};

class CRecentSystems
{
public:
    enum { MAX_SYSTEMS = 8, MAX_NAME_BYTES = 255 };
    static const char SETTINGS_KEY[];  // "viewer.recent"

    // Reads the list from the settings file (empty: the user's); a damaged
    // value gives what could be read of it.
    void Load(const std::string& sSettingsPath);
    // Writes the list to the settings file. 1 when written.
    int Save(const std::string& sSettingsPath) const;

    // sName was connected to at iNow: it moves to the front (once), the
    // oldest falls off past MAX_SYSTEMS. Empty or overlong names, control
    // characters and the demo's name are not remembered; 0 then.
    int Remember(const std::string& sName, int64_t iNow);

    const std::vector<RECENT_SYSTEM>& Systems() const { return m_Systems; }

    // The settings value, and back.
    std::string Format() const;
    void Parse(const std::string& sValue);

private:
    std::vector<RECENT_SYSTEM> m_Systems;
};
