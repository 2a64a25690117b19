// Text-limit groups: the groups, and the sizes their texts fit at.
#include "surf_text_group.h"

#include "FontServer.h"
#include "surf_text.h"

#include <limits.h>

int CSurfText::FontSizeThatFits(ORIENT eOrient)
{
    CFontServer* pServer = g_pFontServer;
    if (!pServer)
        return 0;
    const int iWidth = Position(eOrient).width;
    // The server's size list is walked from the requested size's index down to index 1; index 0 is
    // never tried. The first size whose one-line extent is strictly narrower than the box wins,
    // and 0 is returned when none fits.
    for (int i = pServer->SizeIndexOf(m_iFontSize); i >= 1; i--) {
        const int iSize = pServer->FontSizeAtIndex(i);
        if (pServer->GetTextExtent(iSize, m_sText).cx < iWidth)
            return iSize;
    }
    return 0;
}

void CSurfText::SetUsedFontSizes(int iSize0, int iSize1)
{
    // Equal sizes change nothing. Otherwise the appearance flag makes RenderThis rasterise again,
    // and only an already drawn text is invalidated.
    if (iSize0 == m_iUsedSize[0] && iSize1 == m_iUsedSize[1])
        return;
    m_iUsedSize[0] = iSize0;
    m_iUsedSize[1] = iSize1;
    m_iState |= SS_APPEARANCE;
    if (m_iState & SS_DRAWN)
        Invalidate();
}

void CSurfText::LeaveTextGroups()
{
    // Each of the four keys, 0x10000 to 0x40000, is visited. Each group's members are compacted in
    // order, dropping every entry equal to this.
    for (unsigned int uKey = CTextLimitGroups::FIRST_KEY, i = 0; i < CTextLimitGroups::GROUPS;
         uKey += CTextLimitGroups::KEY_STEP, i++) {
        RVT_TEXT_GROUP* pGroup = m_pContext->GetTextGroup(uKey);
        if (!pGroup)
            continue;
        int iKept = 0;
        for (int i = 0; i < pGroup->iCount; i++)
            if (pGroup->pMembers[i] != this)
                pGroup->pMembers[iKept++] = pGroup->pMembers[i];
        pGroup->iCount = iKept;
    }
}

RVT_TEXT_GROUP* CTextLimitGroups::Get(unsigned int uKey)
{
    // Example: 0x30000 gives index 2. 0x18000, which is not a multiple of the step, and 0x50000,
    // which is past the groups, both give null.
    if (uKey % KEY_STEP || uKey < FIRST_KEY)
        return nullptr;
    const unsigned int uIndex = (uKey - FIRST_KEY) / KEY_STEP;
    return uIndex < GROUPS ? &m_Groups[uIndex] : nullptr;
}

void CTextLimitGroups::Begin(unsigned int uKey)
{
    // Only the count is reset; old member pointers stay in the array but are no longer counted.
    if (RVT_TEXT_GROUP* pGroup = Get(uKey))
        pGroup->iCount = 0;
}

void CTextLimitGroups::Add(unsigned int uKey, CSurfText* pText)
{
    RVT_TEXT_GROUP* pGroup = Get(uKey);
    // A null text or a full group is ignored. Duplicates are not checked here; SetSurfaceProps
    // checks before adding.
    if (pGroup && pText && pGroup->iCount < RVT_TEXT_GROUP::MAX_MEMBERS)
        pGroup->pMembers[pGroup->iCount++] = pText;
}

void CTextLimitGroups::Commit(unsigned int uKey)
{
    RVT_TEXT_GROUP* pGroup = Get(uKey);
    if (!pGroup || pGroup->iCount == 0)
        return;
    // Each orientation takes the minimum over all members. Example: members fitting at 24 and 18
    // both get 18, and a member that fits at no size gives every member 0.
    int iSize[2] = {INT_MAX, INT_MAX};
    for (int i = 0; i < pGroup->iCount; i++) {
        for (int o = 0; o < 2; o++) {
            const int iFits = pGroup->pMembers[i]->FontSizeThatFits(o ? ORIENT_1 : ORIENT_0);
            if (iFits < iSize[o])
                iSize[o] = iFits;
        }
    }
    for (int i = 0; i < pGroup->iCount; i++)
        pGroup->pMembers[i]->SetUsedFontSizes(iSize[0], iSize[1]);
    // Emptying the group makes the next round start with only the texts that arrive for it.
    pGroup->iCount = 0;
}
