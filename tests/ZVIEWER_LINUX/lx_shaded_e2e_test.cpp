// Shaded buttons and vector drawings from the simulated controller in the
// viewer's headless screenshot: a template loaded into the graphic store
// (20173), images made from it (20110 in format 11) shown by buttons in
// their normal and on state, and a vector drawing (image update encoding 7)
// on an image surface.
#include "lx_directconnect.h"

#include <gtest/gtest.h>

#include <vector>

#include "controller_sim.h"
#include "headless_options.h"
#include "png_read.h"
#include "rvmsg.h"
#include "scoped_temp_dir.h"
#include "screenshot_probes.h"
#include "sim_page.h"
#include "sim_shade.h"
#include "vector_drawing.h"

namespace {

const unsigned int kRoot = 0x202020;
const unsigned int kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

void SendPage(CControllerSim& s)
{
    SendRootColour(s, kRoot);
    // A 100 x 40 template with rounded corners, no bevel, no shine, no edge.
    CRVMSG msg(0, 0, 0, 1);
    SimPutPrimitive(msg, 7, SimShadeTemplate(SimFlatShape(100, 40, 10)), SimNoShine());
    s.Send(msg);
    SimPutPrimitiveImage(msg, 0x200, 7, kBlue, kBlue, 255, 0);
    s.Send(msg);
    SimPutPrimitiveImage(msg, 0x201, 7, kGreen, kGreen, 255, 60);  // taller than the template
    s.Send(msg);

    CSimBatch add(SIM_MSG_ADD_SURFACES);
    add.AddSurface(0, SimButton(10, CRVRect(20, 20, 100, 40), 0x200, 0, 0x201));
    // Attribute 0x2: the on level starts full, the on image shows alone.
    add.AddSurface(0, SimButton(11, CRVRect(140, 20, 100, 60), 0x200, 0, 0x201).Attribs(0x2));
    add.AddSurface(0, SimImage(12, CRVRect(20, 120, 200, 100)));
    s.Send(add.Message());

    // The drawing: a red rectangle, a white-bordered gradient, a green line.
    std::unique_ptr<CRVMSG> drawing = VectorUpdate({{1, {kRed}, 255, {0, 0, 60, 40}},
        {4, {kBlue, kBlue, kWhite}, 255, {80, 0, 60, 40}}, {3, {kGreen}, 255, {0, 70, 200, 70}}});
    CRVMSG update(0, 20125, 0, 1);  // one record: surface, flags, then length and bytes
    update.PutInt(12);
    update.PutInt(7);
    update.PutDataNoAlign(drawing->Data(), drawing->DataSize());
    s.Send(update);
}

TEST(ShadedEndToEnd, HeadlessScreenshotShowsFormat11ImagesAndVectorDrawings)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    CControllerSim sim;
    ASSERT_EQ(1, StartPageSim(&sim, SendPage));
    LX_OPTIONS o = HeadlessOptions(sim.Port(), dir / "cache", dir / "page.png", 1500);
    ASSERT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
    sim.Stop();

    PNG_RGB png;
    ASSERT_TRUE(ReadScreenshot(o.sScreenshot, &png));
    const PROBE probes[] = {
        {10, 10, kRoot, 2, "bare screen"},
        {70, 40, 0x0000FE, 3, "format-11 face, normal"},
        {21, 21, kRoot, 3, "its rounded corner"},
        {190, 50, 0x00FE00, 3, "format-11 face, on"},
        {190, 78, 0x00FE00, 3, "the taller image's bottom"},
        {50, 140, kRed, 2, "vector drawing, filled rectangle"},
        {100, 121, kWhite, 2, "vector drawing, border"},
        {130, 140, kBlue, 2, "vector drawing, gradient inside the border"},
        {90, 140, kRoot, 2, "between them"},
        {50, 200, kRoot, 2, "below the line"},
    };
    ExpectProbes(png, probes);
    // The line, two pixels wide, at y 120 + 70.
    int iGreen = 0;
    for (int y = 187; y <= 193; ++y)
        iGreen += png.At(50, y) == kGreen ? 1 : 0;
    EXPECT_EQ(iGreen, 2);
}

}  // namespace
