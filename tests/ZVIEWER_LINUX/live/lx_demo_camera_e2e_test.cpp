// The demo's Camera page with its built-in camera: the viewer, run headless
// on the Camera page, shows the camera's moving bars inside the pane, and two
// screenshots taken a moment apart differ inside the pane and agree outside
// it.
#include "lx_directconnect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "demo_camera.h"
#include "demo_controller.h"
#include "headless_options.h"
#include "png_read.h"
#include "scoped_temp_dir.h"

namespace {

int MaxChannel(unsigned int c) { return std::max({(int)(c >> 16 & 0xFF), (int)(c >> 8 & 0xFF), (int)(c & 0xFF)}); }

bool Near(unsigned int a, unsigned int b, int tol)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > tol)
            return false;
    return true;
}

TEST(DemoCameraEndToEnd, CameraPageShowsMovingVideo)
{
    CDemoCamera camera;
    if (!camera.Start())
        GTEST_SKIP() << camera.Note();
    CDemoController demo;
    demo.SetCamera(camera.URL(), camera.Kind(), camera.PayloadType(), "");
    demo.SetStartPage(3);
    ASSERT_EQ(1, demo.Start(0));

    ScopedTempDir dir;
    ASSERT_TRUE(dir.ok());
    PNG_RGB shot[2];
    const int kWaitMs[2] = {4000, 5000};
    for (int i = 0; i < 2; i++) {
        LX_OPTIONS o =
            HeadlessOptions(demo.Port(), dir / "cache", dir / ("camera" + std::to_string(i) + ".png"), kWaitMs[i]);
        o.sPassword = CDemoController::Password();
        ASSERT_EQ(LX_EXIT_OK, LxRunDirectConnect(o));
        ASSERT_TRUE(ReadScreenshot(o.sScreenshot, &shot[i]));
    }
    demo.Stop();

    int x0, y0, w, h;
    CDemoController::CameraPane(&x0, &y0, &w, &h);
    // A row through the bars, clear of the badge, the message and the caption.
    const int y = y0 + 80;
    int iBright[2] = {0, 0}, iDiffer = 0, iSamples = 0;
    for (int x = x0 + 4; x < x0 + w - 4; x += 8, iSamples++) {
        for (int i = 0; i < 2; i++)
            iBright[i] += MaxChannel(shot[i].At(x, y)) > 150;
        iDiffer += !Near(shot[0].At(x, y), shot[1].At(x, y), 12);
    }
    // The placeholder under the video is a dark gradient: bars are bright.
    for (int i = 0; i < 2; i++)
        EXPECT_GT(iBright[i], iSamples / 3) << "screenshot " << i << ": no bars in the pane";
    EXPECT_GT(iDiffer, iSamples / 10) << "the picture did not move";

    // Outside the pane the two screenshots agree: the header, the navigation,
    // the page's title row.
    const struct
    {
        int x, y;
    } outside[] = {{560, 30}, {100, 400}, {600, 100}, {x0 - 20, y0 + 100}, {x0 + w + 10, y0 + h + 20}};
    for (const auto& p : outside)
        EXPECT_TRUE(Near(shot[0].At(p.x, p.y), shot[1].At(p.x, p.y), 2)) << "(" << p.x << ", " << p.y << ")";
}

}  // namespace
