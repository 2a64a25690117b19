/*
 * Loads and saves the preferences map. The constructor reads the file once into m_Values through
 * Parse, and GetString answers from memory. SetString updates memory, then rewrites the whole file
 * from Format. Escape and Unescape undo each other for every key and value, and Parse finds where
 * a key ends by skipping escaped characters. DefaultPath picks the file when none is given; an
 * empty path keeps the values in memory only.
 */
#include "lx_prefs.h"

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lx_makedirs.h"
#include "rvlog.h"
#include "rvsafefile.h"

namespace {

// The value of one hex digit in either case, or -1 for anything else.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The settings are the user's file: a link to them is followed, but nothing
// that is not a regular file of a bounded size is read (a FIFO there would
// otherwise hold the connect window forever).
bool ReadSettingsFile(const std::string& sPath, std::string* pText)
{
    if (RVReadWholeFile(sPath.c_str(), 0, CLxPrefs::MAX_FILE_BYTES, pText))
        return true;
    // A missing file (ENOENT) is the normal first run and is not logged; other failures are.
    if (errno != ENOENT)
        RVLog(RV_LOG_WARN, "settings: %s is not a regular file of at most %d bytes (%s); using the defaults",
            sPath.c_str(), (int)CLxPrefs::MAX_FILE_BYTES, strerror(errno));
    return false;
}

}  // namespace

// An empty sPath falls back to DefaultPath, which may itself be empty; then nothing is read.
CLxPrefs::CLxPrefs(const std::string& sPath) : m_sPath(sPath.empty() ? DefaultPath() : sPath)
{
    std::string sText;
    if (!m_sPath.empty() && ReadSettingsFile(m_sPath, &sText))
        Parse(sText, &m_Values);
}

std::string CLxPrefs::GetString(const std::string& sKey, const std::string& sDefault) const
{
    const auto it = m_Values.find(sKey);
    return it == m_Values.end() ? sDefault : it->second;
}

int CLxPrefs::SetString(const std::string& sKey, const std::string& sValue)
{
    // The value is stored before any check, so GetString sees it even when the file cannot be
    // written.
    m_Values[sKey] = sValue;
    if (m_sPath.empty()) {
        RVLog(RV_LOG_WARN, "settings: no place to keep them (neither XDG_CONFIG_HOME nor HOME)");
        return 0;
    }
    const size_t slash = m_sPath.rfind('/');
    // A path without '/' lives in the current directory. For "/settings" slash is 0, so the root
    // is not created.
    const std::string sDir = slash == std::string::npos ? std::string(".") : m_sPath.substr(0, slash);
    std::string sWhy;
    if (slash != 0 && !LxMakeDirs(sDir, &sWhy)) {
        RVLog(RV_LOG_WARN, "settings: cannot create %s", sWhy.c_str());
        return 0;
    }
    // Replaced as a whole, so that a crash never leaves half a file.
    const std::string sText = Format(m_Values);
    if (!RVReplaceFileWith(m_sPath.c_str(), sText.data(), sText.size())) {
        RVLog(RV_LOG_WARN, "settings: cannot write %s: %s", m_sPath.c_str(), strerror(errno));
        return 0;
    }
    return 1;
}

std::string CLxPrefs::DefaultPath()
{
    const char* pszConfig = getenv("XDG_CONFIG_HOME");
    if (pszConfig && pszConfig[0] == '/')
        return std::string(pszConfig) + "/zviewer/settings";
    std::string sHome;
    const char* pszHome = getenv("HOME");
    // A relative or missing HOME falls back to the account's home directory from the password
    // database.
    if (pszHome && pszHome[0] == '/') {
        sHome = pszHome;
    } else {
        const passwd* pw = getpwuid(getuid());
        if (pw && pw->pw_dir && pw->pw_dir[0] == '/')
            sHome = pw->pw_dir;
    }
    if (sHome.empty())
        return std::string();
    return sHome + "/.config/zviewer/settings";
}

std::string CLxPrefs::Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // Bytes are taken as unsigned, so bytes of 0x80 and above pass through unchanged instead of
    // counting as control bytes.
    for (unsigned char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '=':
            out += "\\=";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Other control bytes become four characters: byte 0x01 gives "\x01" and 0x7F gives
            // "\x7F".
            if (c < 0x20 || c == 0x7F) {
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += (char)c;
            }
        }
    }
    return out;
}

bool CLxPrefs::Unescape(const std::string& s, std::string* pOut)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A lone backslash at the end is a bad escape; on any failure *pOut is left as it was.
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case '=':
            out += '=';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            // Both digits must be present: "\x4" at the end fails, while "\x41" gives 'A' and
            // skips two more characters.
            const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            out += (char)(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    *pOut = std::move(out);
    return true;
}

std::string CLxPrefs::Format(const std::map<std::string, std::string>& values)
{
    std::string out;
    for (const auto& kv : values)
        out += Escape(kv.first) + "=" + Escape(kv.second) + "\n";
    return out;
}

int CLxPrefs::Parse(const std::string& sText, std::map<std::string, std::string>* pValues)
{
    int iRead = 0;
    size_t start = 0;
    while (start < sText.size()) {
        size_t end = sText.find('\n', start);
        if (end == std::string::npos)
            end = sText.size();
        std::string sLine = sText.substr(start, end - start);
        // start moves past the newline, so a last line without one is still read, and a final
        // newline adds no empty line.
        start = end + 1;
        // Files edited elsewhere may end their lines with CR LF.
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        // The key ends at the first '=' that is not escaped.
        size_t eq = std::string::npos;
        // A backslash skips the next character, so in "k\=1=v" the first '=' is escaped: the key
        // is "k=1" and the value is "v".
        for (size_t i = 0; i < sLine.size(); ++i) {
            if (sLine[i] == '\\')
                ++i;
            else if (sLine[i] == '=') {
                eq = i;
                break;
            }
        }
        std::string sKey, sValue;
        // Lines without '=', with an empty key, or with a bad escape on either side are skipped;
        // an empty value is kept.
        if (eq == std::string::npos || eq == 0 || !Unescape(sLine.substr(0, eq), &sKey) ||
            !Unescape(sLine.substr(eq + 1), &sValue))
            continue;
        (*pValues)[sKey] = sValue;
        ++iRead;
    }
    return iRead;
}
