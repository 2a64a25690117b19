// CMainWnd: the focus cursor's placement and look (20145, 20146, 20147).
#include "mainwnd.h"

#include "rvmsg.h"
#include "surf_cursor.h"

void CMainWnd::CreateCursor()
{
    const CRVRect& rc = m_rcPos[OrientIndex(m_eOrientation)];
    const CRVRect start(rc.width / 2 - 128, rc.height / 2 - 128, 256, 256);
    m_pCursor = new CSurfCursor(this, start, start);
    // Nothing glows until the controller shows the cursor; unseen, it goes
    // to the root at once rather than in a glide that would only hold up
    // the controller's waits for animations and ask for redraws.
    m_pCursor->SetAlpha(0, 1);
    m_pCursor->AnimateToSurf(m_eOrientation, 0, 0, 0);
}

void CMainWnd::SetCursorPosition(int iID, int a, int, int, int, unsigned int uTime)
{
    CRVHold tree(&m_TreeLock);
    CSurf* pSurf = FindSurface(iID);
    if (!pSurf || !m_pCursor)
        return;
    // A scroll view on the way brings the surface into view; the cursor
    // follows it over the scroll's time.
    for (CSurf* p = pSurf->Parent(); p; p = p->Parent()) {
        const int iScroll = p->OnChildGainCursor(pSurf);
        if (iScroll > 0 && (unsigned int)iScroll > uTime)
            uTime = (unsigned int)iScroll;
    }
    m_pCursor->AnimateToSurf(m_eOrientation, iID, (signed char)a, uTime);
}

void CMainWnd::SetCursorPosition(CRVRect rc, unsigned int uTime)
{
    CRVHold tree(&m_TreeLock);
    if (m_pCursor)
        m_pCursor->AnimateToRect(rc, uTime);
}

void CMainWnd::FadeCursor(int iAlpha, unsigned int uTime, unsigned int uDelay)
{
    if (m_pCursor)
        m_pCursor->FadeTo(iAlpha, uTime, uDelay);
}

void CMainWnd::CursorProps(CRVMSG* pMsg)
{
    CRVHold tree(&m_TreeLock);
    for (int i = 0; i <= pMsg->SenderID() && m_pCursor; i++) {
        const int iAlpha = pMsg->GetBYTE();
        const int iFillAlpha = pMsg->GetBYTE();
        const unsigned int uFill = pMsg->GetColorBYTE();
        const unsigned int uHalo = pMsg->GetColorBYTE();
        if (pMsg->Error())
            return;
        m_pCursor->AnimateProps(iAlpha, iFillAlpha, uFill, uHalo);
    }
}
