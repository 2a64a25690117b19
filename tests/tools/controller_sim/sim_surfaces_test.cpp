// The surface-record writer against the viewer's own reader: what it writes
// becomes, in a main window without a display, the surfaces, properties,
// positions and animations it describes.
#include <gtest/gtest.h>

#include <vector>

#include "mainwnd.h"
#include "rvrect_print.h"
#include "rvutf8.h"
#include "sim_surfaces.h"
#include "surf_animation.h"
#include "surf_borderbox.h"
#include "surf_colorbox.h"
#include "surf_gradient.h"
#include "surf_mirror.h"
#include "surf_rect.h"
#include "surf_test_clock.h"
#include "surf_text.h"
#include "surf_xalign.h"
#include "rtsp_data.h"
#include "sim_script.h"
#include "surf_rtsp.h"

namespace {

// Builds viewer surfaces from records written by the simulated controller's writer and checks them
// through the real main window. Each test writes surfaces, property changes, positions, transforms
// or animation steps with CSimBatch, CSimAnimation or a parsed CSimScript. Deliver copies the
// finished frame's bytes, so the window's ProcessMessage reads only what went over the wire.
// Lookups go through FindSurface: Get casts to the expected surface class, and ChildIDs walks one
// level of children in order. Animations advance only when RunAnimationsTo sets the test clock and
// runs one animation round, so each test chooses the times it inspects.
class SimSurfaces : public ::testing::Test
{
protected:
    // Rendering is switched off before the window is built, and the old flag value is kept so the
    // destructor can put it back for later tests.
    SimSurfaces() : m_bRenderGLBefore(CSurf::g_bRenderGL)
    {
        CSurf::g_bRenderGL = 0;
        m_pWnd = new CMainWnd(nullptr, 1, 1024, 576, 576, 1024, 1);
    }
    ~SimSurfaces() override
    {
        // The window is deleted first, so its teardown also runs with rendering off; the flag is
        // restored only after that.
        delete m_pWnd;
        CSurf::g_bRenderGL = m_bRenderGLBefore;
    }

    // As the viewer gets it: the frame's bytes, wrapped in place.
    void Deliver(CRVMSG& msg)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(msg.MSG());
        // The copy gives the window a separate buffer holding only the serialized frame, not the
        // writer's message object; frame stays alive until ProcessMessage returns.
        std::vector<unsigned char> frame(p, p + msg.MSGSize());
        CRVMSG wire(reinterpret_cast<RVT_HEADER*>(frame.data()));
        m_pWnd->ProcessMessage(&wire);
    }
    void Deliver(CSimBatch& batch) { Deliver(batch.Message()); }
    void Deliver(const CSimAnimation& animation)
    {
        CRVMSG msg(0, animation.MessageID(), 0, 1);
        // The animation's steps go into a fresh message under the animation's own message ID, then
        // travel like any batch.
        animation.Write(&msg);
        Deliver(msg);
    }
    void AddToRoot(const SIM_SURFACE& s)
    {
        CSimBatch add(SIM_MSG_ADD_SURFACES);
        // Parent 0 places the surface at the top level. A refused record fails here, but as a
        // gtest fatal assertion inside a helper it ends only this helper, not the calling test.
        ASSERT_EQ(1, add.AddSurface(0, s));
        Deliver(add);
    }
    void RunAnimationsTo(long long ms)
    {
        // The clock is set before the round so the round sees the new time; without a call here no
        // animation advances.
        m_clock.Set(ms);
        m_pWnd->AnimationRound();
    }
    template <typename T>
    T* Get(int id)
    {
        // dynamic_cast gives null both when no surface has the ID and when the surface is of
        // another class, so the callers' ASSERT_NE covers both cases.
        return dynamic_cast<T*>(m_pWnd->FindSurface(id));
    }
    std::vector<int> ChildIDs(int id)
    {
        std::vector<int> ids;
        CSurf* p = m_pWnd->FindSurface(id);
        // Only direct children are collected, in sibling order; an unknown ID gives an empty list.
        for (CSurf* c = p ? p->FirstChild() : nullptr; c; c = c->NextSibling())
            ids.push_back(c->ID());
        return ids;
    }

    // Declared before m_pWnd, so the clock is built before the window and destroyed only after the
    // destructor has deleted it.
    CSurfTestClock m_clock;
    int m_bRenderGLBefore;
    CMainWnd* m_pWnd;
};

// One record of each kind is nested in a container, and every field written is read back from the
// surface the window built.
TEST_F(SimSurfaces, EveryKindReadsBackAsWritten)
{
    const SIM_TEXT_STYLE style = {0xABCDEF, 33, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE};
    // The container is given one rectangle; the checks below expect it in both orientations.
    SIM_SURFACE page = SimContainer(100, CRVRect(10, 20, 300, 200)).Alpha(200).Attribs(SIM_ATTR_TOUCHABLE);
    page.Add(SimRect(101, CRVRect(1, 2, 3, 4), 0x123456, 9));
    page.Add(SimText(102, CRVRect(5, 6, 200, 40),
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC 5",
        style));
    page.Add(SimGradient(103, CRVRect(0, 0, 50, 60), 0x010203, 0x040506));
    // The mirror carries its own child, 105, which must end up under 104 and not under the page.
    page.Add(SimMirror(104, CRVRect(0, 0, 100, 100), 77, -55).Add(SimText(105, CRVRect(0, 0, 10, 10), "x", style)));
    page.Add(SimRow(106, CRVRect(0, 0, 200, 30), 120)
                 .Add(SimRect(107, CRVRect(0, 0, 30, 30), 0xFF0000))
                 .Add(SimRect(108, CRVRect(0, 0, 40, 30), 0x00FF00)));
    page.Add(SimBorderBox(109, CRVRect(0, 0, 80, 80), {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606}, 5));
    page.Add(SimColorBox(110, CRVRect(0, 0, 80, 80), {0x111111, 11}, {0x222222, 22}, {0x333333, 33}, {0x444444, 44}));
    AddToRoot(page);

    CSurf* pPage = m_pWnd->FindSurface(100);
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(200, pPage->Alpha());
    EXPECT_EQ(SIM_ATTR_TOUCHABLE, pPage->Attributes());
    EXPECT_EQ(CRVRect(10, 20, 300, 200), pPage->Position(ORIENT_0));
    EXPECT_EQ(CRVRect(10, 20, 300, 200), pPage->Position(ORIENT_1));
    // Only direct children of 100 are listed; 105, 107 and 108 belong to the mirror and the row.
    EXPECT_EQ((std::vector<int> {101, 102, 103, 104, 106, 109, 110}), ChildIDs(100));

    CSurfRect* pRect = Get<CSurfRect>(101);
    ASSERT_NE(nullptr, pRect);
    EXPECT_EQ(0x123456u, pRect->Color(ORIENT_0));
    EXPECT_EQ(0x123456u, pRect->Color(ORIENT_1));
    EXPECT_EQ(9, pRect->Radius());
    EXPECT_EQ(CRVRect(1, 2, 3, 4), pRect->Position(ORIENT_0));

    CSurfText* pText = Get<CSurfText>(102);
    ASSERT_NE(nullptr, pText);
    EXPECT_EQ(6, pText->Kind());
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC 5",
        RVToUtf8(pText->Text()));
    EXPECT_EQ(0xABCDEFu, pText->Color());
    EXPECT_EQ(33, pText->FontSize());
    EXPECT_EQ(SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE, pText->Alignment());
    // Layout style and line spacing are not set through SIM_TEXT_STYLE; the test fixes the values
    // they come out with, 0 and 100.
    EXPECT_EQ(0, pText->LayoutStyle());
    EXPECT_EQ(100, pText->LineSpacing());

    CSurfGradient* pGradient = Get<CSurfGradient>(103);
    ASSERT_NE(nullptr, pGradient);
    for (ORIENT o : {ORIENT_0, ORIENT_1}) {
        EXPECT_EQ(0x010203u, pGradient->Color(o, 0));
        EXPECT_EQ(0x040506u, pGradient->Color(o, 1));
    }

    CSurfMirror* pMirror = Get<CSurfMirror>(104);
    ASSERT_NE(nullptr, pMirror);
    EXPECT_EQ(77, pMirror->MirrorLevel(ORIENT_0));
    EXPECT_EQ(-55, pMirror->MirrorOffset(ORIENT_1));
    EXPECT_EQ((std::vector<int> {105}), ChildIDs(104));

    CSurfXAlign* pRow = Get<CSurfXAlign>(106);
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ(120, pRow->AnchorX(ORIENT_0));
    EXPECT_EQ(120, pRow->AnchorX(ORIENT_1));
    EXPECT_EQ((std::vector<int> {107, 108}), ChildIDs(106));

    CSurfBorderBox* pBorder = Get<CSurfBorderBox>(109);
    ASSERT_NE(nullptr, pBorder);
    for (int i = 0; i < 6; i++) {
        // The six colours were written as multiples of 0x010101 with no alpha of their own, so
        // each must read back at 255; for example, i = 2 expects 0x030303.
        EXPECT_EQ(0x010101u * (unsigned int)(i + 1), pBorder->Color(i)) << i;
        EXPECT_EQ(255, pBorder->ColorAlpha(i)) << i;
    }
    EXPECT_EQ(5, pBorder->BorderWidth());

    CSurfColorBox* pBox = Get<CSurfColorBox>(110);
    ASSERT_NE(nullptr, pBox);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(0x111111u * (unsigned int)(i + 1), pBox->Color(i)) << i;
        // Each corner pairs a colour with an alpha; for example, i = 3 expects 0x444444 with alpha
        // 44.
        EXPECT_EQ(11 * (i + 1), pBox->ColorAlpha(i)) << i;
    }
}

// Coordinates beyond 16 bits go as ints; the records after such a one are
// still read in step.
TEST_F(SimSurfaces, PositionsOfEverySize)
{
    // The first rect sits at both 16-bit limits. Each later rect has one value that does not fit
    // in 16 bits, in x or in width.
    const CRVRect rects[] = {
        CRVRect(-32768, 32767, 1, 1),
        CRVRect(40000, -5, 10, 10),
        CRVRect(0, 0, 70000, 2),
        CRVRect(-100000, 3, 4, 5),
    };
    CSimBatch add(SIM_MSG_ADD_SURFACES);
    int id = 200;
    for (const CRVRect& rc : rects) {
        SIM_SURFACE s = SimRect(id++, rc, 0x00FF00, 3);
        // The second orientation swaps x with y and width with height. A record read out of step,
        // or one orientation copied into the other, would therefore show up.
        s.rc[1] = CRVRect(rc.y, rc.x, rc.height, rc.width);
        ASSERT_EQ(1, add.AddSurface(0, s));
    }
    Deliver(add);
    id = 200;
    for (const CRVRect& rc : rects) {
        CSurfRect* p = Get<CSurfRect>(id++);
        ASSERT_NE(nullptr, p) << id;
        EXPECT_EQ(rc, p->Position(ORIENT_0));
        EXPECT_EQ(CRVRect(rc.y, rc.x, rc.height, rc.width), p->Position(ORIENT_1));
        EXPECT_EQ(0x00FF00u, p->Color(ORIENT_0));
        EXPECT_EQ(3, p->Radius());
    }
}

TEST_F(SimSurfaces, BatchSenderIDCountsItsRecords)
{
    for (int n : {0, 1, 3}) {
        CSimBatch batch(SIM_MSG_SET_POSITION);
        for (int i = 0; i < n; i++)
            batch.Position(300 + i, CRVRect(i, 2 * i, 7, 8));
        EXPECT_EQ(n, batch.Records());
        // The header's sender ID holds the record count less one, so an empty batch carries -1 and
        // three records carry 2.
        EXPECT_EQ(n - 1, batch.Message().SenderID()) << n;
        // Each position record takes 20 bytes, so three records give 60 bytes of data.
        EXPECT_EQ(20 * n, batch.Message().DataSize());
    }
    // The viewer applies every record.
    for (int i = 0; i < 3; i++)
        AddToRoot(SimRect(300 + i, CRVRect(0, 0, 1, 1), 0));
    // All three moves go in one batch, so the reader must walk every record rather than stop after
    // the first.
    CSimBatch move(SIM_MSG_SET_POSITION);
    for (int i = 0; i < 3; i++)
        move.Position(300 + i, CRVRect(10 * i, 5, 7, 8));
    Deliver(move);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(CRVRect(10 * i, 5, 7, 8), m_pWnd->FindSurface(300 + i)->Position(ORIENT_0)) << i;
}

TEST_F(SimSurfaces, ChildCountsBeyondTheRecordFieldAreRefused)
{
    // Each case gives how many children surface 400 gets, whether 400 is wrapped in 399, and what
    // AddSurface returns. 1023 children are written; 1024 are refused, whether at top level or one
    // level down.
    const struct
    {
        size_t uChildren;
        bool bNested;
        int iWritten;
    } cases[] = {{1023, false, 1}, {1024, false, 0}, {1024, true, 0}};
    for (const auto& c : cases) {
        SIM_SURFACE big = SimContainer(400, CRVRect(0, 0, 10, 10));
        for (size_t i = 0; i < c.uChildren; i++)
            big.Add(SimContainer(401 + (int)i, CRVRect(0, 0, 1, 1)));
        SIM_SURFACE top = c.bNested ? SimContainer(399, CRVRect(0, 0, 10, 10)).Add(big) : big;

        CSimBatch add(SIM_MSG_ADD_SURFACES);
        add.Begin(0);  // one record already there
        // A record already in the batch lets the test check that a refused surface leaves earlier
        // records, the count and the size untouched.
        SimPutSurface(&add.Message(), SimContainer(398, CRVRect(0, 0, 1, 1)));
        const int iSizeBefore = add.Message().DataSize();
        EXPECT_EQ(c.iWritten, add.AddSurface(0, top)) << c.uChildren;
        if (!c.iWritten) {
            EXPECT_EQ(1, add.Records());
            // Sender ID 0 is the single earlier record's count less one, so the refused surface
            // added nothing.
            EXPECT_EQ(0, add.Message().SenderID());
            EXPECT_EQ(iSizeBefore, add.Message().DataSize());
            continue;
        }
        // Only the 1023 case is delivered, so the IDs reused by later cases never meet surfaces
        // already in the window.
        Deliver(add);
        const std::vector<int> ids = ChildIDs(400);
        ASSERT_EQ(c.uChildren, ids.size());
        EXPECT_EQ(401, ids.front());
        // The children read back in the order written, from 401 to 1423.
        EXPECT_EQ(401 + (int)c.uChildren - 1, ids.back());
    }
}

TEST_F(SimSurfaces, PropertyChangesOfExistingSurfaces)
{
    AddToRoot(SimContainer(500, CRVRect(0, 0, 100, 100))
                  .Add(SimText(501, CRVRect(0, 0, 100, 30), "Off", {0x808080, 20, 0}))
                  .Add(SimRect(502, CRVRect(0, 0, 10, 10), 0x000000, 0)));
    // These records change surfaces that already exist. The text is given as a whole text record
    // with an empty rectangle; the rect is given only its colour and radius.
    CSimBatch props(SIM_MSG_SURFACE_PROPS);
    props.Props(SimText(501, CRVRect(), "On", {0xFFC000, 22, SIM_ALIGN_RIGHT}));
    props.Props(502, SimRectProps(0x00FF00, 5));
    Deliver(props);
    CSurfText* pText = Get<CSurfText>(501);
    ASSERT_NE(nullptr, pText);
    EXPECT_EQ("On", RVToUtf8(pText->Text()));
    EXPECT_EQ(0xFFC000u, pText->Color());
    EXPECT_EQ(22, pText->FontSize());
    EXPECT_EQ(SIM_ALIGN_RIGHT, pText->Alignment());
    EXPECT_EQ(0x00FF00u, Get<CSurfRect>(502)->Color(ORIENT_0));
    EXPECT_EQ(5, Get<CSurfRect>(502)->Radius());
}

// Steps at once, animated, and delayed (the delay adds two bytes to its step:
// a step after it must still be read in step).
TEST_F(SimSurfaces, AnimationStepsMoveAndFade)
{
    AddToRoot(SimRect(600, CRVRect(0, 0, 100, 100), 0xFF0000));
    AddToRoot(SimRect(601, CRVRect(0, 0, 100, 100), 0x0000FF));
    CSimAnimation a(0, CSimAnimation::EASE_OUT);
    a.Fade(600, 0, 1);
    a.Move(601, CRVRect(300, 40, 100, 100), 200);
    a.Fade(601, 50);
    a.Move(600, CRVRect(8, 9, 100, 100));
    // All four steps are counted, even though two of them target the same surface.
    EXPECT_EQ(4, a.Steps());
    Deliver(a);
    // No animation round has run yet, so this step took effect on delivery alone.
    EXPECT_EQ(0, m_pWnd->FindSurface(600)->Alpha());

    // 100 ms in: the delayed move has not started, the fade has.
    RunAnimationsTo(100);
    CSurf* p = m_pWnd->FindSurface(601);
    // At 100 ms the 601 move, which carries the delay, still shows the start position, while its
    // fade is part way between 255 and 50.
    EXPECT_EQ(CRVRect(0, 0, 100, 100), p->Position(ORIENT_0));
    EXPECT_LT(p->Alpha(), 255);
    EXPECT_GT(p->Alpha(), 50);

    // 5000 ms lies past the end of every step, so each surface must show its final values,
    // including the step written after the delayed one.
    RunAnimationsTo(5000);
    EXPECT_EQ(CRVRect(300, 40, 100, 100), p->Position(ORIENT_0));
    EXPECT_EQ(50, p->Alpha());
    EXPECT_EQ(CRVRect(8, 9, 100, 100), m_pWnd->FindSurface(600)->Position(ORIENT_0));
}

TEST_F(SimSurfaces, TransformsSetAndAnimated)
{
    AddToRoot(SimRect(700, CRVRect(0, 0, 100, 100), 0xFF0000));
    AddToRoot(SimRect(701, CRVRect(0, 0, 100, 100), 0xFF0000));
    CSimBatch set(SIM_MSG_SET_TRANSFORM);
    set.Transform(700, 4, -6, 900, 1100);
    Deliver(set);
    // A set transform applies on delivery, without any animation round.
    EXPECT_EQ(CRVRect(4, -6, 900, 1100), m_pWnd->FindSurface(700)->GetTransform());

    CSimBatch animate(SIM_MSG_ANIMATE_TRANSFORM);
    animate.AnimateTransform(700, 0, 0, 1000, 1000, 200);
    animate.AnimateTransform(701, 10, 20, 500, 500, 200);
    Deliver(animate);
    // Animated transforms wait for a round, so 700 still has the value set above.
    EXPECT_EQ(CRVRect(4, -6, 900, 1100), m_pWnd->FindSurface(700)->GetTransform());
    RunAnimationsTo(1000);
    EXPECT_EQ(CRVRect(0, 0, 1000, 1000), m_pWnd->FindSurface(700)->GetTransform());
    // 701 never had a transform set, yet it also reaches its target by 1000 ms.
    EXPECT_EQ(CRVRect(10, 20, 500, 500), m_pWnd->FindSurface(701)->GetTransform());
}

// The script's camera pane: a video surface with the profile's fields, and
// the settling 20121 after it starts the stream.
TEST_F(SimSurfaces, VideoLineBuildsACameraPaneThatStartsItsStream)
{
    CSimScript script;
    // One script line yields two frames: the surface record and the message that starts the
    // stream.
    ASSERT_TRUE(script.Parse("video 0 40 10,20,320,240 rtsp://127.0.0.1:1/cam transport=1 kind=1 pt=26 user=u "
                             "password=p attr=0x10000"))
        << script.Error();
    ASSERT_EQ(2u, script.Steps().size());
    for (const SIM_SCRIPT_STEP& step : script.Steps()) {
        // Each frame is copied before it is wrapped, as Deliver does, so the window reads its own
        // buffer.
        std::vector<unsigned char> frame = step.frame;
        CRVMSG wire(reinterpret_cast<RVT_HEADER*>(frame.data()));
        m_pWnd->ProcessMessage(&wire);
    }
    auto* v = dynamic_cast<CSurfRTSP*>(m_pWnd->FindSurface(40));
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(CRVRect(10, 20, 320, 240), v->Position(ORIENT_0));
    EXPECT_EQ(0x10000, v->Attributes());
    ASSERT_TRUE(v->HasProfile());
    CRTSPProfile p(*v->Profile());
    EXPECT_STREQ("rtsp://127.0.0.1:1/cam", (char*)p.m_sStreamURL);
    // The setup URL is not in the script line; the test expects it to be the stream URL with
    // /stream=0 appended.
    EXPECT_STREQ("rtsp://127.0.0.1:1/cam/stream=0", (char*)p.m_sSetupURL);
    EXPECT_STREQ("u", (char*)p.m_sUserName);
    EXPECT_STREQ("p", (char*)p.m_sPassword);
    EXPECT_EQ(1, p.m_iKind);
    EXPECT_EQ(1, p.m_iTransport);
    EXPECT_EQ(26, p.m_iPayloadType);
    // The second frame started the stream, so the run flag is set on the surface itself.
    EXPECT_TRUE(v->Flags() & CSurfRTSP::STREAM_RUN);
}

}  // namespace
