// The focus cursor and the wait graphic drawn with real GL (offscreen): the
// cursor's glow at rest on one surface, on its way, and at rest on the next;
// the wait ring's frames differ only inside the ring.
#include "mainwnd_gl_fixture.h"
#include "surf_cursor.h"
#include "surf_test_clock.h"
#include "surf_waitgraphic.h"

#include <vector>

namespace {

bool Lit(unsigned int c) { return (c & 0xFFFFFF) != 0; }

class CursorGL : public MainWndGLFixture
{
protected:
    CursorGL() : MainWndGLFixture(320, 200) {}
    void SetUp() override
    {
        MainWndGLFixture::SetUp();
        if (IsSkipped())
            return;
        for (int id : {21, 22}) {
            CRVRect rc = id == 21 ? rcA : rcB;
            CSurf* p = new CSurf(wnd.get(), id, rc, rc);
            wnd->AddChildTail(p);
        }
        c = wnd->Cursor();
        c->SetAlpha(255, 1);
        To(21, 0);  // at once
        Run(300);
    }
    void To(int iID, unsigned int uTime)
    {
        CRVHold tree(wnd->TreeLock());
        c->AnimateToSurf(ORIENT_0, iID, 0, uTime);
    }
    void Run(long long ms)
    {
        wnd->AnimationRound();
        clock.Set(ms);
        wnd->AnimationRound();
    }
    std::vector<unsigned int> Pixels() const
    {
        std::vector<unsigned int> v;
        for (int y = 0; y < m_iHeight; y++)
            for (int x = 0; x < m_iWidth; x++)
                v.push_back(At(x, y));
        return v;
    }
    static int Cx(const CRVRect& r) { return r.x + r.width / 2; }
    static int Cy(const CRVRect& r) { return r.y + r.height / 2; }

    CSurfTestClock clock;
    const CRVRect rcA {20, 20, 100, 90};
    const CRVRect rcB {180, 90, 120, 100};
    CSurfCursor* c = nullptr;
};

TEST_F(CursorGL, TheGlowGlidesFromOneSurfaceToTheNext)
{
    Frame();
    EXPECT_EQ(rcA, c->Position(ORIENT_0));
    EXPECT_TRUE(Lit(At(Cx(rcA), Cy(rcA))));
    EXPECT_FALSE(Lit(At(Cx(rcB), Cy(rcB))));
    // Corners of the frame are round: the very corner stays dark.
    EXPECT_FALSE(Lit(At(rcA.x, rcA.y)));
    const std::vector<unsigned int> atA = Pixels();

    To(22, 200);
    Run(400);  // half way in time
    Frame();
    const CRVRect mid = c->Position(ORIENT_0);
    EXPECT_GT(mid.x, rcA.x);
    EXPECT_LT(mid.x, rcB.x);
    EXPECT_TRUE(Lit(At(Cx(mid), Cy(mid))));
    const std::vector<unsigned int> between = Pixels();
    EXPECT_NE(atA, between);

    Run(700);
    Frame();
    EXPECT_EQ(rcB, c->Position(ORIENT_0));
    EXPECT_TRUE(Lit(At(Cx(rcB), Cy(rcB))));
    EXPECT_FALSE(Lit(At(Cx(rcA), Cy(rcA))));
    EXPECT_NE(between, Pixels());
}

TEST_F(CursorGL, TheWaitRingTurnsAndOnlyItsSquareChanges)
{
    c->SetAlpha(0, 1);  // no glow in this picture
    const CRVRect rc(100, 50, 80, 80);
    CSurfWaitGraphic* w = new CSurfWaitGraphic(wnd.get(), 30, rc, rc, 0);
    wnd->AddChildTail(w);
    Frame();
    const std::vector<unsigned int> before = Pixels();
    int nLit = 0;
    for (unsigned int p : before)
        nLit += Lit(p);
    EXPECT_GT(nLit, 100);  // ten dots of 20 pixels
    {
        CRVHold tree(wnd->TreeLock());
        w->ExecuteTimer();  // half a step: the dots move between places
    }
    Frame();
    const std::vector<unsigned int> after = Pixels();
    int nInside = 0, nOutside = 0;
    for (int y = 0; y < m_iHeight; y++)
        for (int x = 0; x < m_iWidth; x++) {
            const size_t i = (size_t)y * m_iWidth + x;
            if (before[i] == after[i])
                continue;
            if (rc.IsPointInside(x, y))
                nInside++;
            else
                nOutside++;
        }
    EXPECT_GT(nInside, 0);
    EXPECT_EQ(0, nOutside);
}

}  // namespace
