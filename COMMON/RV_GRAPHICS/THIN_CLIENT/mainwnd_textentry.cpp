// CMainWnd: the text entry, its keys and its result (message 20208).
//
// The entry lock serialises opening, closing and dismissing: each slides the
// dialog without the tree lock (the animation thread needs it to move the
// slide on), so without it a 20133 and an Enter could close one dialog twice.
// The entry pointer itself changes only under the tree lock, and is trusted
// only while the entry is still linked into the tree (a 20116 on the root
// may have thrown it away with everything else).
#include "mainwnd.h"

#include "msgids.h"
#include "rvmsg.h"
#include "surf_edittext.h"
#include "surf_textentry.h"

CSurfTextEntry* CMainWnd::TextEntry()
{
    if (m_pTextEntry && FindSurface((CSurf*)m_pTextEntry) != m_pTextEntry)
        m_pTextEntry = nullptr;
    return m_pTextEntry;
}

void CMainWnd::OnChar(int iChar)
{
    CRVHold tree(&m_TreeLock);
    if (CSurfTextEntry* pEntry = TextEntry())
        pEntry->HandleCharMessage(iChar, 0);
}

void CMainWnd::OnKey(int iKey)
{
    CRVHold tree(&m_TreeLock);
    if (CSurfTextEntry* pEntry = TextEntry())
        pEntry->HandleKeyMessage(iKey, 0);
}

void CMainWnd::SelectAllText()
{
    CRVHold tree(&m_TreeLock);
    if (CSurfTextEntry* pEntry = TextEntry())
        pEntry->Header()->EditText()->SelectAll();
}

CRVString CMainWnd::SelectedText()
{
    CRVHold tree(&m_TreeLock);
    CSurfTextEntry* pEntry = TextEntry();
    return pEntry ? pEntry->Header()->EditText()->SelectedText() : CRVString();
}

// Slides the open entry out and hands it to the garbage; entry lock held,
// tree lock not. 1 when there was one.
static int SlideOutAndDrop(CMainWnd* pWnd, CSurfTextEntry* pEntry)
{
    {
        CRVHold tree(pWnd->TreeLock());
        if (pWnd->TextEntry() != pEntry)
            return 0;
        pEntry->StartSlide(CMainWnd::m_eOrientation, CSurfTextEntry::SLIDE_OUT);
    }
    pWnd->WaitAnimations();
    CRVHold tree(pWnd->TreeLock());
    if (pWnd->TextEntry() != pEntry)
        return 0;
    pWnd->RemoveSubSurf(pEntry);
    pWnd->m_pTextEntry = nullptr;
    pWnd->AddToGarbage(pEntry);
    pWnd->SetTreeChanged();
    return 1;
}

void CMainWnd::CloseTextEntry()
{
    CRVHold entry(&m_EntryLock);
    CSurfTextEntry* pEntry;
    {
        CRVHold tree(&m_TreeLock);
        pEntry = TextEntry();
    }
    if (pEntry)
        SlideOutAndDrop(this, pEntry);
}

void CMainWnd::OpenTextEntry(CRVMSG* pMsg)
{
    CRVHold entry(&m_EntryLock);
    CloseTextEntry();
    {
        CRVHold tree(&m_TreeLock);
        CSurfTextEntry* pEntry = new CSurfTextEntry(this, ClientRect(ORIENT_0), ClientRect(ORIENT_1), pMsg);
        if (pMsg->Error()) {
            // A description cut short opens nothing.
            AddToGarbage(pEntry);
            return;
        }
        AddChildTail(pEntry);
        m_pTextEntry = pEntry;
        pEntry->StartSlide(m_eOrientation, CSurfTextEntry::SLIDE_IN);
        SetTreeChanged();
    }
    WaitAnimations();
}

void CMainWnd::DismissKeyboardWithResult(int iID, int bAccepted, const CRVString& sText)
{
    CSurfTextEntry* pEntry;
    {
        CRVHold tree(&m_TreeLock);
        pEntry = TextEntry();
    }
    if (!pEntry)
        return;
    // The text goes before the dialog: it may be the dialog's own.
    CRVString sResult(sText);
    m_TreeLock.RVUnlock();  // the caller's hold, for the slide
    int bClosed;
    {
        CRVHold entry(&m_EntryLock);
        bClosed = SlideOutAndDrop(this, pEntry);
    }
    if (bClosed) {
        CRVMSG msg(0, MSG_TEXT_ENTRY_RESULT, 12 + (unsigned int)sResult.GetByteLength(), 1);
        msg.PutInt(iID);
        msg.PutInt(bAccepted);
        msg.PutString(sResult);
        SendMSG(&msg);
    }
    m_TreeLock.RVLock();
}
