// The stand-alone scroll bar: its thumb from the first target, fading in
// and out, paging every target by a parent height, dragging the thumb, and
// the first target's position reported to the controller (20207).
#include "scroll_fixture.h"
#include "surf_scrollbar.h"

namespace {

typedef CSurfScrollBar B;

class SurfScrollBar : public ScrollFixture
{
protected:
    void SetUp() override
    {
        ScrollFixture::SetUp();
        m_pStoreBefore = g_pGraphicStore;
        g_pGraphicStore = &store;
        ASSERT_TRUE(store.AddCanvas(new CDIBDC32(new CRVDibDC(20, 40)), 77, 0, 0, 0));
        // Two panels 300 high; the first holds content 1200 high, the second 600.
        for (int i = 0; i < 2; i++) {
            const CRVRect rc(i * 300, 0, 300, 300);
            CSurf* panel = new CSurf(wnd.get(), 20 + i, rc, rc);
            wnd->AddChildTail(panel);
            target[i] = CRecordingSurf::AddTo(panel, 30 + i, CRVRect(0, 0, 300, i ? 600 : 1200));
        }
    }
    void TearDown() override
    {
        wnd->DeleteAllSubSurf();
        wnd->CleanupGarbage();
        g_pGraphicStore = m_pStoreBefore;
        ScrollFixture::TearDown();
    }
    // A 20 x 300 bar at x 700 with caps of 5, for the targets (the first
    // eight kept).
    B* MakeBar(const Ints& ids, int iGraphicID = 77)
    {
        const CRVRect rc(700, 0, 20, 300);
        bar = new B(wnd.get(), 40, rc, rc);
        wnd->AddChildTail(bar);
        CRVMSG msg(0, 1, 64, 1);
        msg.PutInt(iGraphicID);
        msg.PutInt(0);
        msg.PutBYTE(5);
        msg.PutBYTE(0);
        msg.PutBYTE((unsigned char)ids.size());
        for (int id : ids)
            msg.PutInt(id);
        msg.ResetRead();
        bar->SetSurfaceProps(&msg, 0);
        return bar;
    }
    void Touch(int y)  // a tap on the bar at that height
    {
        wnd->OnMouseDown(705, 600 - y);
        wnd->OnMouseUp(705, 600 - y);
    }
    int Y(int i) const { return target[i]->Position(ORIENT_0).y; }
    Ints NextPosition()
    {
        auto m = Next(300);
        if (m.first == 0)
            return {};
        EXPECT_EQ(m.first, MSG_POSITION_REPORT);
        return m.second;
    }

    CGraphicStore store;
    CGraphicStore* m_pStoreBefore = nullptr;
    CSurf* target[2] = {};
    B* bar = nullptr;
};

TEST_F(SurfScrollBar, ThumbComesFromTheFirstTargetAndFadesIn)
{
    MakeBar({31, 999, 30});  // 999 does not exist; 31 comes first
    EXPECT_EQ(bar->TargetCount(), 2);
    EXPECT_EQ(bar->ThumbLength(ORIENT_0), 150);  // 300 * 300 / 600
    EXPECT_EQ(bar->Level(), 0);
    RoundAt(20);
    RunTo(300);
    EXPECT_EQ(bar->Level(), B::MAX_LEVEL);

    // Scrolled fully: the thumb at the bar's end.
    target[1]->SetPosition(ORIENT_0, CRVRect(0, -300, 300, 600));
    bar->SetAttribute(B::ATTR_REEVALUATE, 0, 0);
    EXPECT_EQ(bar->ThumbOffset(), 150);

    // Nothing left to scroll: fades out, then lets its image go.
    target[1]->SetPosition(ORIENT_0, CRVRect(0, 0, 300, 300));
    bar->SetAttribute(B::ATTR_REEVALUATE, 0, 0);
    Touch(10);  // takes the image
    EXPECT_TRUE(bar->HasImage());
    RunTo(clock.Get() + 300);
    EXPECT_EQ(bar->Level(), 0);
    EXPECT_FALSE(bar->HasImage());
    CClipStack clip(CRVRect(0, 0, 800, 600));
    EXPECT_EQ(bar->HitTest(ORIENT_0, POINT {5, 10}, &clip), CSurf::HIT_NONE);
}

TEST_F(SurfScrollBar, TouchesAboveAndBelowTheThumbPageEveryTarget)
{
    MakeBar({30, 31});
    EXPECT_EQ(bar->ThumbLength(ORIENT_0), 75);  // 300 * 300 / 1200
    RoundAt(20);
    RunTo(300);
    struct Step
    {
        int y;       // touched, on the bar
        int y0, y1;  // targets' rest
        int iThumb;
    } steps[] = {
        {200, -300, -300, 75},  // below the thumb
        {290, -600, -300, 150},
        {290, -900, -300, 225},
        {10, -600, 0, 150},  // above: back a page, the second not past its start
        {10, -300, 0, 75},
        {10, 0, 0, 0},
    };
    for (const Step& s : steps) {
        Touch(s.y);
        EXPECT_EQ(NextPosition(), (Ints {20, 30, 0, s.y0})) << s.y;
        RunTo(clock.Get() + 300);
        EXPECT_EQ(Y(0), s.y0);
        EXPECT_EQ(Y(1), s.y1);
        EXPECT_EQ(bar->ThumbOffset(), s.iThumb);
    }
    EXPECT_TRUE(Quiet());
}

TEST_F(SurfScrollBar, DraggingTheThumbMovesTheTargetsInProportion)
{
    MakeBar({30, 31});
    RoundAt(20);
    RunTo(300);
    wnd->OnMouseDown(705, 600 - 10);  // on the thumb (0 .. 75)
    wnd->OnMouseMove(705, 600 - 5);   // up: the thumb is at its start already
    EXPECT_EQ(Y(0), 0);
    EXPECT_TRUE(Quiet());
    wnd->OnMouseMove(705, 600 - 55);  // 45 of 225
    EXPECT_EQ(bar->ThumbOffset(), 45);
    EXPECT_EQ(Y(0), -180);             // -900 * 45 / 225
    EXPECT_EQ(Y(1), -60);              // -300 * 45 / 225
    wnd->OnMouseMove(705, 600 - 900);  // far below: held at the end
    EXPECT_EQ(bar->ThumbOffset(), 225);
    EXPECT_EQ(Y(0), -900);
    EXPECT_TRUE(Quiet());  // nothing until the release
    wnd->OnMouseUp(705, 600 - 900);
    EXPECT_EQ(NextPosition(), (Ints {20, 30, 0, -900}));
}

TEST_F(SurfScrollBar, WithoutItsImageTheBarNeitherPagesNorDrags)
{
    MakeBar({30}, 5555);
    RoundAt(20);
    RunTo(300);
    Touch(200);
    wnd->OnMouseDown(705, 600 - 10);
    wnd->OnMouseMove(705, 600 - 100);
    wnd->OnMouseUp(705, 600 - 100);
    RunTo(clock.Get() + 300);
    EXPECT_EQ(Y(0), 0);
}

}  // namespace
