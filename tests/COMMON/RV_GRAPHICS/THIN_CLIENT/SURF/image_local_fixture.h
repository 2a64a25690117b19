// Render tests of CSurfImageLocal: a main window on an offscreen context with
// a resource cache in a temporary directory, and 20125 records as the
// surface reads them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawn_fixture.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "scoped_temp_dir.h"
#include "surf_image_local.h"

// The part of a 20125 record the surface reads: the length, the bytes, and
// optionally a cache key after them.
inline std::unique_ptr<CRVMSG> Update(const std::vector<unsigned char>& bytes, const unsigned char* pKey = nullptr)
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 20125, 0, 1));
    msg->PutInt((int)bytes.size());
    msg->PutData(bytes.data(), (int)bytes.size());
    if (pKey)
        msg->PutData(pKey, 16);
    msg->ResetRead();
    return msg;
}

class SurfImageLocalGL : public DrawnGL
{
protected:
    void SetUp() override
    {
        DrawnGL::SetUp();
        if (IsSkipped())
            return;
        m_pCacheBefore = CMainWnd::g_pResourceManager;
        CMainWnd::g_pResourceManager = &m_cache;
        m_eLevel = RVGetLogLevel();
        RVSetLogLevel(RV_LOG_WARN);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            wnd->DeleteAllSubSurf();
            wnd->CleanupGarbage();
            CMainWnd::g_pResourceManager = m_pCacheBefore;
            RVSetLogLevel(m_eLevel);
        }
        DrawnGL::TearDown();
    }
    CSurfImageLocal* AddLocal(int iID, CRVRect rc) { return Add<CSurfImageLocal>(wnd.get(), iID, rc); }
    // What the surface logs while taking the update.
    static std::string Logged(CSurfImageLocal* p, int iFlags, CRVMSG* pMsg)
    {
        testing::internal::CaptureStderr();
        p->UpdateImageData(iFlags, pMsg);
        return testing::internal::GetCapturedStderr();
    }

    ScopedTempDir m_dir;
    CResourceManager m_cache {m_dir.path().c_str()};
    CResourceManager* m_pCacheBefore = nullptr;
    RV_LOG_LEVEL m_eLevel = RV_LOG_WARN;
};
