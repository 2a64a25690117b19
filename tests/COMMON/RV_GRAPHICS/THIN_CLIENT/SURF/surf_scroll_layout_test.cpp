// Scroll views drawn and laid out: only the rows that meet the view are
// drawn, pinned headers stick at the top and are pushed up by the next one,
// the vertical list stacks its children, the floating header follows the
// top, a focused child is brought into view; and content sizes, commands and
// header IDs that make no sense end in defined offsets.
#include <climits>

#include "matrix.h"
#include "scroll_fixture.h"

namespace {

typedef CSurfScroll S;

class SurfScrollLayout : public ScrollFixture
{
protected:
    void Draw()
    {
        log.clear();
        float matrix[16];
        MatrixSetIdentity(matrix);
        RVT_MATRIX_CONFIG config;
        CClipStack clip(CRVRect(0, 0, 800, 600));
        view->Render(255, &clip, matrix, &config);
        EXPECT_EQ(clip.Depth(), 1);
        EXPECT_EQ(config.iClipCount, 0);
        EXPECT_EQ(config.iOffsetY, 0);
        EXPECT_EQ(config.iDepth, 0);
    }
    // Screen y each surface was drawn at, by ID; -1 when not drawn.
    int DrawnY(int iID) const
    {
        for (const RENDER_CALL& c : log)
            if (c.iID == iID)
                return c.iOffsetY;
        return -1;
    }
    int CountDrawn(int iFrom, int iTo) const
    {
        int n = 0;
        for (const RENDER_CALL& c : log)
            n += c.iID >= iFrom && c.iID <= iTo;
        return n;
    }
    CSurf* AddHeader(int iID, int y, int h = 40)
    {
        CSurf* p = CRecordingSurf::AddTo(view, iID, CRVRect(0, y, VIEW_W, h), &log);
        p->Attribs(S::SA_PINNED_HEADER);
        return p;
    }
    std::vector<RENDER_CALL> log;
};

TEST_F(SurfScrollLayout, OnlyRowsThatMeetTheViewAreDrawn)
{
    // Plain views test every child; vertical lists look their rows up.
    for (int iRows : {20, 2000, -2000}) {
        const int iAttribs = iRows < 0 ? S::SA_VERTICAL_LIST : 0;
        iRows = iRows < 0 ? -iRows : iRows;
        Make(iAttribs, VIEW_W, iRows * 50);
        AddRows(iRows, 50, &log);
        struct Case
        {
            int y;
            int iFirst, iLast;  // rows drawn
        } cases[] = {{0, 0, 5}, {-500, 10, 15}, {-525, 10, 16}};
        for (const auto& c : cases) {
            view->SetAttribute(S::ATTR_Y_0, c.y, 0);
            Draw();
            EXPECT_EQ(CountDrawn(100, 100 + iRows), c.iLast - c.iFirst + 1)
                << iRows << " rows at " << c.y << ", attributes " << iAttribs;
            EXPECT_EQ(DrawnY(100 + c.iFirst), VIEW_Y + c.y + c.iFirst * 50);
            EXPECT_EQ(DrawnY(100 + c.iFirst - 1), -1);
        }
        wnd->RemoveSubSurf(view);
        wnd->AddToGarbage(view);
        wnd->CleanupGarbage();
    }
}

TEST_F(SurfScrollLayout, PinnedHeadersStickAtTheTopUntilTheNextPushesThemUp)
{
    Make(0, VIEW_W, 1200);
    AddRows(24, 50, &log);
    AddHeader(1, 0);
    AddHeader(2, 400);
    AddHeader(3, 800);
    struct Case
    {
        int y;
        int h1, h2, h3;  // drawn at (screen y), -1 not drawn
    } cases[] = {
        {0, 100, -1, -1},
        {-100, 100, -1, -1},  // H1 stuck at the top
        {-380, 80, 120, -1},  // H2 20 px below the top pushes H1 up by 20
        {-400, -1, 100, -1},  // H1 pushed out entirely
        {-450, -1, 100, -1},  // H2 stuck
        {-790, -1, 70, 110},
    };
    for (const auto& c : cases) {
        view->SetAttribute(S::ATTR_Y_0, c.y, 0);
        Draw();
        EXPECT_EQ(DrawnY(1), c.h1) << c.y;
        EXPECT_EQ(DrawnY(2), c.h2) << c.y;
        EXPECT_EQ(DrawnY(3), c.h3) << c.y;
        // Headers come after every row.
        EXPECT_GE(log.back().iID, 1);
        EXPECT_LE(log.back().iID, 3);
    }
    // A stuck header is hit where it is seen: over the row below it.
    for (CSurf* p = view->FirstChild(); p; p = p->NextSibling())
        p->Attribs(p->Attributes() | CSurf::SA_TOUCHABLE);
    view->SetAttribute(S::ATTR_Y_0, -100, 0);
    Draw();
    Down(10, 10);
    auto m = Next();
    EXPECT_EQ(m.first, MSG_TOUCH);
    EXPECT_EQ(m.second, (Ints {VIEW_ID, 1, 1, 10, 10}));
    Up(10, 10);
}

TEST_F(SurfScrollLayout, VerticalListStacksChildrenAtTheViewWidth)
{
    Make(S::SA_VERTICAL_LIST, 0, 0);
    CRecordingSurf::AddTo(view, 1, CRVRect(7, 500, 50, 30));
    CRecordingSurf::AddTo(view, 2, CRVRect(0, 0, 80, 0));
    CRecordingSurf::AddTo(view, 3, CRVRect(9, 9, 120, 45));
    Draw();
    EXPECT_EQ(view->FindSurface(1)->Position(ORIENT_0), CRVRect(0, 0, 50, 30));
    EXPECT_EQ(view->FindSurface(2)->Position(ORIENT_0), CRVRect(0, 30, 80, 0));
    EXPECT_EQ(view->FindSurface(3)->Position(ORIENT_0), CRVRect(0, 30, 120, 45));
    EXPECT_EQ(view->ContentSize(ORIENT_0).cx, VIEW_W);
    EXPECT_EQ(view->ContentSize(ORIENT_0).cy, 75);
}

TEST_F(SurfScrollLayout, FocusedChildIsBroughtIntoView)
{
    Make(0, VIEW_W, 3000);
    AddRows(60, 50);
    struct Case
    {
        const char* name;
        int bHeader;
        int y;     // offset before
        int iRow;  // focused
        int iTarget;
        int iTime;
    } cases[] = {
        {"below the view", 0, 0, 10, 300 - 549, 250},  // last row at the bottom edge
        {"above the view", 0, -1000, 3, -150, 250},    // its top at the view's top
        {"inside", 0, -1000, 22, -1000, 0},
        {"above, under a pinned header", 1, -1000, 3, -110, 250},  // below the 40 px header
    };
    for (const auto& c : cases) {
        if (c.bHeader)
            AddHeader(1, 0);
        view->SetAttribute(S::ATTR_Y_0, c.y, 0);
        EXPECT_EQ(view->OnChildGainCursor(view->FindSurface(100 + c.iRow)), c.iTime) << c.name;
        EXPECT_EQ(view->TargetOffset(ORIENT_0).y, c.iTarget) << c.name;
        RunTo(clock.Get() + 300);
        EXPECT_EQ(view->Offset(ORIENT_0).y, c.iTarget) << c.name;
    }
}

TEST_F(SurfScrollLayout, FloatingHeaderStaysAtTheTopOfTheView)
{
    Make(0, VIEW_W, 3000);
    AddRows(10, 50);
    CSurf* group = new CSurf(view, 50, CRVRect(0, 200, VIEW_W, 400), CRVRect(0, 200, VIEW_W, 400));
    view->AddChildTail(group);
    CSurf* header = CRecordingSurf::AddTo(group, 51, CRVRect(0, 0, VIEW_W, 30));
    view->SetAttribute(S::ATTR_HEADER, 51, 0);
    struct Case
    {
        int y;
        int iHeaderY;  // in its group
    } cases[] = {{0, 0}, {-250, 50}, {-100, 0}, {-500, 300}};
    for (const auto& c : cases) {
        view->SetAttribute(S::ATTR_Y_0, c.y, 0);
        EXPECT_EQ(header->Position(ORIENT_0).y, c.iHeaderY) << c.y;
    }
    // Another header: the old one slides back to its place.
    view->SetAttribute(S::ATTR_HEADER, 777, 0);
    RunTo(clock.Get() + 300);
    EXPECT_EQ(header->Position(ORIENT_0).y, 0);
}

TEST_F(SurfScrollLayout, NonsenseSizesAndCommandsEndInDefinedOffsets)
{
    // Content 0, negative, past 2^30 and the int limits: touch, fling, page
    // and cursor moves keep the offset within [min(0, view - content), 0]
    // and every motion ends.
    for (int cy : {0, -500, (1 << 30) + 5, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(cy);
        Make(S::SA_VERTICAL_BAR, cy, cy, 1);
        AddRows(3, 50);
        view->SetAttribute(S::ATTR_HEADER, 4242, 0);  // names nobody
        const long long lo = std::min<long long>(0, (long long)VIEW_H - std::max(cy, 0));
        RoundAt(clock.Get() + 20);
        Drag(250, -200, 20, 0);
        RunTo(clock.Get() + 20000);
        EXPECT_FALSE(wnd->IsAnimating());
        EXPECT_GE(view->Offset(ORIENT_0).y, lo);
        EXPECT_LE(view->Offset(ORIENT_0).y, 0);
        for (int iPage : {1, 1, 0, 3, 2, -1, 99}) {
            view->MovePage(ORIENT_0, iPage);
            RunTo(clock.Get() + 600);
            EXPECT_GE(view->Offset(ORIENT_0).y, lo);
            EXPECT_LE(view->Offset(ORIENT_0).y, 0);
        }
        for (int iType : {1, 0, 3, 2, 9}) {
            view->MoveCommand(ORIENT_0, iType, iType == 9 ? 0 : 50, CRVRect(0, 0, 10, 10));
            RunTo(clock.Get() + 61000);  // the longest move to an end
            EXPECT_FALSE(wnd->IsAnimating());
            EXPECT_GE(view->Offset(ORIENT_0).y, lo);
            EXPECT_LE(view->Offset(ORIENT_0).y, 0);
        }
        view->SetAttributeExt(S::ATTR_CONTENT_0, INT_MIN, INT_MAX, 0);
        view->SetAttributeExt(S::ATTR_CONTENT_1, INT_MAX, INT_MIN, 0);
        const int iTime = view->OnChildGainCursor(view->FindSurface(102));
        EXPECT_TRUE(iTime == 0 || iTime == 250) << iTime;
        Draw();
        wnd->RemoveSubSurf(view);
        wnd->AddToGarbage(view);
        wnd->CleanupGarbage();
        while (Next(50).first) {
        }
    }
}

TEST_F(SurfScrollLayout, FlingMeasuredOverNoTimeStaysPut)
{
    Make(0, VIEW_W, 3000);
    RoundAt(20);
    // Touch-down, a move and the release within the same millisecond.
    Down(100, 250);
    Move(100, 100);
    Up(100, 100);
    RunTo(clock.Get() + 2000);  // the bars have faded too
    EXPECT_FALSE(wnd->IsAnimating());
    EXPECT_EQ(view->BarLocalAlpha(), S::BAR_IDLE_ALPHA);
    EXPECT_EQ(view->Offset(ORIENT_0).y, -150);
    EXPECT_EQ(NextOffset(), Report(-150));
}

TEST_F(SurfScrollLayout, PageAndCursorCommandsLeaveOtherSurfacesAlone)
{
    CSurf* plain = CRecordingSurf::AddTo(wnd.get(), 5, CRVRect(0, 0, 100, 100));
    plain->MovePage(ORIENT_0, 1);
    plain->MoveCommand(ORIENT_0, 9, 50, CRVRect(0, 0, 10, 10));
    EXPECT_EQ(plain->Position(ORIENT_0), CRVRect(0, 0, 100, 100));
    EXPECT_FALSE(wnd->IsAnimating());
    EXPECT_TRUE(Quiet());
}

}  // namespace
