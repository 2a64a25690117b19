// Render tests of surfaces that show graphic-store images: the drawn-surface
// fixture with a store of the test's own installed as g_pGraphicStore, and
// the tree emptied before the context goes.
#pragma once

#include "drawn_fixture.h"
#include "graphstore.h"

class StoreGL : public DrawnGL
{
protected:
    void SetUp() override
    {
        DrawnGL::SetUp();
        if (IsSkipped())
            return;
        m_pStoreBefore = g_pGraphicStore;
        g_pGraphicStore = &store;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            wnd->DeleteAllSubSurf();
            wnd->CleanupGarbage();
            g_pGraphicStore = m_pStoreBefore;
        }
        DrawnGL::TearDown();
    }

    CGraphicStore store;
    CGraphicStore* m_pStoreBefore = nullptr;
};
