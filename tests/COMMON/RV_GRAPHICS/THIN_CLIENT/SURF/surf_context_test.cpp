// A surface's context: which one a surface reaches, and that what surfaces
// ask of their world (animations, timers, garbage, messages, redraws) goes
// to it rather than anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "msgids.h"
#include "rvmsg.h"
#include "surf.h"
#include "surf_animation.h"

namespace {

CRVRect R(int x, int y, int w, int h) { return CRVRect(x, y, w, h); }

// Records every request; deleted surfaces are kept for the test to free.
class CRecordingContext : public CSurfContext
{
public:
    ~CRecordingContext() override
    {
        for (CSurf* p : garbage)
            delete p;
    }
    void RegisterAnimations(CSurf* p) override { animating.push_back(p); }
    void UnRegisterAnimations(CSurf* p) override
    {
        animating.erase(std::remove(animating.begin(), animating.end(), p), animating.end());
    }
    int SetDelayCallback(CSurf* p, unsigned int uDelay, int) override
    {
        timers.push_back({p, uDelay});
        return 1;
    }
    void CancelDelayCallback(CSurf* p) override { cancelled.push_back(p); }
    void AddToGarbage(CSurf* p) override
    {
        p->PrepareDelete();
        garbage.push_back(p);
    }
    int SendMSG(CRVMSG* pMsg) override
    {
        sent.push_back(pMsg->MessageID());
        return 1;
    }

    struct TIMER
    {
        CSurf* pSurf;
        unsigned int uDelay;
    };
    std::vector<CSurf*> animating;
    std::vector<TIMER> timers;
    std::vector<CSurf*> cancelled;
    std::vector<CSurf*> garbage;
    std::vector<int> sent;
};

class SurfContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CSurf::g_bRenderGL = 0;
        root.SetContext(&ctx);
    }
    CSurf* Child(CSurf* pParent, int iID)
    {
        CSurf* p = new CSurf(pParent, iID, R(0, 0, 10, 10), R(0, 0, 10, 10));
        pParent->AddChildTail(p);
        return p;
    }

    CRecordingContext ctx;
    CSurf root {nullptr, 0, R(0, 0, 800, 600), R(0, 0, 800, 600)};
};

TEST(SurfContextInert, ATreeWithoutAWorldHasTheInertContext)
{
    CSurf root(nullptr, 0, R(0, 0, 10, 10), R(0, 0, 10, 10));
    CSurf* child = new CSurf(&root, 1, R(0, 0, 10, 10), R(0, 0, 10, 10));
    root.AddChildTail(child);
    EXPECT_EQ(root.Context(), CSurfContext::Inert());
    EXPECT_EQ(child->Context(), CSurfContext::Inert());
    // Nothing draws: the redraw request stays at the tree's own root, and a
    // released child is gone at once (the sanitizer build sees a leak if not).
    child->Invalidate();
    EXPECT_TRUE(root.State() & CSurf::SS_NEEDS_REDRAW);
    root.DeleteAllSubSurf();
    EXPECT_EQ(root.FirstChild(), nullptr);
}

TEST_F(SurfContext, MadeAndLinkedSurfacesReachTheirParentsContext)
{
    CSurf* built = Child(&root, 1);
    EXPECT_EQ(built->Context(), &ctx);

    // A subtree made on its own takes the context when it is linked.
    std::unique_ptr<CSurf> detached(new CSurf(nullptr, 2, R(0, 0, 10, 10), R(0, 0, 10, 10)));
    CSurf* grandchild = Child(detached.get(), 3);
    EXPECT_EQ(grandchild->Context(), CSurfContext::Inert());
    built->AddChildTail(detached.release());
    EXPECT_EQ(built->FirstChild()->Context(), &ctx);
    EXPECT_EQ(grandchild->Context(), &ctx);

    // Unlinked, it keeps the context it must still unregister from.
    CSurf* removed = built->RemoveSubSurf(2);
    EXPECT_EQ(removed->Context(), &ctx);
    delete removed;
    EXPECT_NE(std::find(ctx.cancelled.begin(), ctx.cancelled.end(), grandchild), ctx.cancelled.end());
}

TEST_F(SurfContext, AnimationsRegisterWithTheContextAndFollowALink)
{
    CSurf* s = Child(&root, 1);
    s->Animate(AK_ALPHA, 255, 0, 100, 0, ACCEL_LINEAR, 0);
    EXPECT_EQ(ctx.animating, std::vector<CSurf*> {s});

    // Started before the link: the new context learns of it when linked.
    CRecordingContext other;
    CSurf otherRoot(nullptr, 9, R(0, 0, 10, 10), R(0, 0, 10, 10));
    otherRoot.SetContext(&other);
    CSurf* moved = root.RemoveSubSurf(s);
    otherRoot.AddChildTail(moved);
    EXPECT_EQ(other.animating, std::vector<CSurf*> {s});

    // Deleting the surface unregisters it where it lives now.
    otherRoot.DeleteAllSubSurf();
    EXPECT_TRUE(other.animating.empty());
    EXPECT_EQ(other.garbage, std::vector<CSurf*> {s});
    EXPECT_TRUE(ctx.garbage.empty());
}

TEST_F(SurfContext, ReleasedChildrenGoToTheContextsGarbage)
{
    CSurf* a = Child(&root, 1);
    CSurf* b = Child(&root, 2);
    root.DeleteAllSubSurf();
    EXPECT_EQ(ctx.garbage, (std::vector<CSurf*> {a, b}));
    EXPECT_EQ(root.FirstChild(), nullptr);
}

TEST_F(SurfContext, TouchesSendAndTimeThroughTheContext)
{
    CSurf* s = Child(&root, 1);
    s->Attribs(CSurf::SA_TOUCHABLE);
    CClipStack clip(R(0, 0, 800, 600));
    EXPECT_EQ(root.OnTouchDown(ORIENT_0, POINT {5, 5}, 0, &clip), 1);
    root.OnTouchUp(ORIENT_0, POINT {5, 5}, 0);
    EXPECT_EQ(ctx.sent, (std::vector<int> {MSG_TOUCH, MSG_TOUCH}));

    // A pinch-scalable surface waits for a second finger on the context's timer.
    s->Attribs(CSurf::SA_TOUCHABLE | CSurf::SA_DELAYED_PRESS);
    CClipStack clip2(R(0, 0, 800, 600));
    root.OnTouchDown(ORIENT_0, POINT {5, 5}, 0, &clip2);
    ASSERT_EQ(ctx.timers.size(), 1u);
    EXPECT_EQ(ctx.timers[0].pSurf, s);
    EXPECT_EQ(ctx.timers[0].uDelay, (unsigned int)CSurf::PRESS_DELAY_MS);
}

}  // namespace
