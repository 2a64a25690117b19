// A page from the simulated controller as the viewer draws it headless.
#pragma once

#include <functional>

#include "controller_sim.h"
#include "headless_options.h"
#include "scoped_temp_dir.h"
#include "sim_page.h"

// One headless run against a simulated controller that sends fnPage once the
// session has started; the screenshot it wrote in dir.
inline ::testing::AssertionResult ScreenshotOfPage(
    std::function<void(CControllerSim&)> fnPage, const ScopedTempDir& dir, PNG_RGB* pPng)
{
    CControllerSim sim;
    if (StartPageSim(&sim, fnPage) != 1)
        return ::testing::AssertionFailure() << "the simulated controller did not start";
    const LX_OPTIONS o = HeadlessOptions(sim.Port(), dir / "cache", dir / "page.png", 1500);
    const LX_EXIT_CODE eExit = LxRunDirectConnect(o);
    sim.Stop();
    if (eExit != LX_EXIT_OK)
        return ::testing::AssertionFailure() << "the viewer ended with " << (int)eExit;
    return ReadScreenshot(o.sScreenshot, pPng);
}
