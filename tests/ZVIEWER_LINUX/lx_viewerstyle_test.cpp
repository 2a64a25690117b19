// The viewer window's first size and full-screen state: the command line
// first, then what the settings remember, and a damaged setting ignored.
#include "lx_viewerstyle.h"

#include <gtest/gtest.h>

#include "lx_prefs.h"
#include "scoped_temp_dir.h"

namespace {

TEST(LxViewerStyle, RememberedSizeUnlessTheCommandLineSaysOtherwise)
{
    struct CASE
    {
        const char* pszSize;
        const char* pszFullscreen;
        int iWantW, iWantH;
        bool bWantFullscreen;
    } const cases[] = {
        {"800x450", "0", 800, 450, false},
        {"800x450", "1", 800, 450, true},
        {"64x64", "", 64, 64, false},
        {"16384x16384", "", 16384, 16384, false},
        // Sizes no screen shows, and text that is not a size, are ignored.
        {"63x400", "", 0, 0, false},
        {"20000x400", "", 0, 0, false},
        {"-800x450", "", 0, 0, false},
        {"800x450x3", "", 0, 0, false},
        {"800 x 450", "yes", 0, 0, false},
        {"", "", 0, 0, false},
    };
    for (const CASE& c : cases) {
        ScopedTempDir dir;
        CLxPrefs prefs(dir / "settings");
        prefs.SetString(LX_SETTINGS_WINDOW_SIZE, c.pszSize);
        prefs.SetString(LX_SETTINGS_FULLSCREEN, c.pszFullscreen);
        LX_OPTIONS o;
        LX_WINDOW_STYLE s = LxViewerWindowStyle(o, dir / "settings");
        EXPECT_TRUE(s.bResizable);
        EXPECT_EQ(c.iWantW, s.iWindowW) << c.pszSize;
        EXPECT_EQ(c.iWantH, s.iWindowH) << c.pszSize;
        EXPECT_EQ(c.bWantFullscreen, s.bFullscreen) << c.pszSize << " " << c.pszFullscreen;

        // --scale and --fullscreen win over what is remembered.
        o.fScale = 2.0;
        o.bScaleGiven = true;
        o.bFullscreen = true;
        s = LxViewerWindowStyle(o, dir / "settings");
        EXPECT_EQ(0, s.iWindowW);
        EXPECT_EQ(2.0, s.fScale);
        EXPECT_TRUE(s.bFullscreen);
    }
    // No settings file at all: the canvas's size, windowed.
    ScopedTempDir dir;
    const LX_WINDOW_STYLE s = LxViewerWindowStyle(LX_OPTIONS(), dir / "missing");
    EXPECT_EQ(0, s.iWindowW);
    EXPECT_EQ(1.0, s.fScale);
    EXPECT_FALSE(s.bFullscreen);
}

}  // namespace
