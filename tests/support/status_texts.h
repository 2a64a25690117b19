// A connection listener that keeps every status text, for tests of the
// connect sequences.
#pragma once

#include <string>
#include <vector>

#include "z_client.h"

struct CStatusTexts : CConnectionListener
{
    void OnStatusChanged(const char* psz) override { texts.push_back(psz); }
    bool Saw(const std::string& s) const
    {
        for (const std::string& t : texts)
            if (t == s)
                return true;
        return false;
    }
    // Every text, for a failure message.
    std::string All() const
    {
        std::string s;
        for (const std::string& t : texts)
            s += t + " | ";
        return s;
    }
    std::vector<std::string> texts;
};
