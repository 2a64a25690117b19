// Text-limit groups: texts whose font sizes are made equal, the largest at
// which every member fits its box. A text joins the group its attributes name
// (keys 0x10000 .. 0x40000) when its properties arrive; the group's last
// member commits it. The main window keeps one set for its tree.
#pragma once

#include "surf_context.h"

class CTextLimitGroups
{
public:
    enum { GROUPS = 4, FIRST_KEY = 0x10000, KEY_STEP = 0x10000 };

    CTextLimitGroups() : m_Groups {} {}

    // Unknown keys are ignored (null from Get).
    void Begin(unsigned int uKey);
    // A group holds up to RVT_TEXT_GROUP::MAX_MEMBERS texts; more are not kept.
    void Add(unsigned int uKey, CSurfText* pText);
    RVT_TEXT_GROUP* Get(unsigned int uKey);
    // Gives every member the smallest fitting font size and empties the group.
    void Commit(unsigned int uKey);

private:
    RVT_TEXT_GROUP m_Groups[GROUPS];
};
