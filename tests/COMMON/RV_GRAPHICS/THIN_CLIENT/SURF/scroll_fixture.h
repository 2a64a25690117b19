// A scroll view on a main window, driven by the mouse and a test clock, with
// what it sends to the controller read from the wire.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DIBDC32.h"
#include "dibdc.h"
#include "engine_fixture.h"
#include "graphstore.h"
#include "rvmsg.h"
#include "surf_scroll.h"
#include "surf_test_clock.h"

typedef std::vector<int> Ints;

class ScrollFixture : public EngineFixture
{
protected:
    // The view: 200 x 300 at (100, 100) of an 800 x 600 screen.
    enum { VIEW_X = 100, VIEW_Y = 100, VIEW_W = 200, VIEW_H = 300, VIEW_ID = 9 };

    void SetUp() override
    {
        EngineFixture::SetUp();
        wnd.reset(new CMainWnd(nullptr, 1, 800, 600, 800, 600, 1));
    }
    void TearDown() override
    {
        wnd.reset();
        EngineFixture::TearDown();
    }
    // A view with that content size in both orientations; the vertical bar
    // (graphic iBarID, thickness 10, outer margin 2, start and end margins 5)
    // reports every iStep pixels.
    CSurfScroll* Make(int iAttribs, int cx, int cy, int iStep = 0, int iBarID = 0)
    {
        const CRVRect rc(VIEW_X, VIEW_Y, VIEW_W, VIEW_H);
        view = new CSurfScroll(wnd.get(), VIEW_ID, rc, rc);
        view->Attribs(iAttribs);
        wnd->AddChildTail(view);
        CRVMSG msg(0, 1, 64, 1);
        for (int i = 0; i < 2; i++) {
            msg.PutInt(cx);
            msg.PutInt(cy);
        }
        const int bar[2][4] = {{0x0A020505, iBarID, 0, iStep}, {0x0A020505, iBarID, 0, iStep}};
        for (const auto& b : bar)
            for (int v : b)
                msg.PutInt(v);
        msg.ResetRead();
        view->SetSurfaceProps(&msg, 0);
        return view;
    }
    // Rows of height h stacked from y 0, IDs from 100.
    void AddRows(int n, int h, std::vector<RENDER_CALL>* pLog = nullptr)
    {
        for (int i = 0; i < n; i++)
            CRecordingSurf::AddTo(view, 100 + i, CRVRect(0, i * h, VIEW_W, h), pLog);
    }
    // Points inside the view (its own coordinates) to window points.
    void Down(int x, int y) { wnd->OnMouseDown(VIEW_X + x, 600 - (VIEW_Y + y)); }
    void Move(int x, int y) { wnd->OnMouseMove(VIEW_X + x, 600 - (VIEW_Y + y)); }
    void Up(int x, int y) { wnd->OnMouseUp(VIEW_X + x, 600 - (VIEW_Y + y)); }
    void RoundAt(long long ms)
    {
        clock.Set(ms);
        wnd->AnimationRound();
    }
    // Rounds every 20 ms up to ms.
    void RunTo(long long ms)
    {
        for (long long t = clock.Get() + 20; t < ms; t += 20)
            RoundAt(t);
        RoundAt(ms);
    }
    // A straight drag along y from (100, y0), by dy over ms in 10 ms steps
    // (one animation round each), held still for hold ms, then released.
    void Drag(int y0, int dy, int ms, int hold = 0)
    {
        long long t = clock.Get();
        Down(100, y0);
        const int steps = ms / 10;
        for (int i = 1; i <= steps; i++) {
            clock.Set(t + i * 10);
            Move(100, y0 + dy * i / steps);
            wnd->AnimationRound();
        }
        if (hold)
            RunTo(t + ms + hold);
        Up(100, y0 + dy);
    }
    // The next 20202: parent, ID, orientation, x, y; empty when none came.
    Ints NextOffset(int ms = 300)
    {
        auto m = Next(ms);
        if (m.first == 0)
            return {};
        EXPECT_EQ(m.first, MSG_SCROLL_OFFSET);
        return m.second;
    }
    Ints Report(int y, int x = 0) { return Ints {view->ParentID(), VIEW_ID, 0, x, y}; }
    void Ack() { view->SetAttribute(CSurfScroll::ATTR_REPORT_ACK, 0, 0); }
    bool Quiet(int ms = 150) { return Next(ms).first == 0; }

    CSurfTestClock clock;
    std::unique_ptr<CMainWnd> wnd;
    CSurfScroll* view = nullptr;
};
