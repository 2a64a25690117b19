// Which output device the viewer asks for: the option before the setting,
// the setting before the system's default.
#include "lx_services.h"

#include <gtest/gtest.h>

#include "lx_args.h"
#include "lx_prefs.h"
#include "scoped_temp_dir.h"

TEST(LxServices, AudioDeviceFromOptionThenSettingThenDefault)
{
    ScopedTempDir dir;
    const std::string sPath = dir.path() + "/settings";
    LX_OPTIONS o;
    EXPECT_EQ(LxAudioDeviceName(o, sPath), "") << "no file: the system's default";
    CLxPrefs prefs(sPath);
    ASSERT_TRUE(prefs.SetString("AudioDevice", "hdmi-out"));
    EXPECT_EQ(LxAudioDeviceName(o, sPath), "hdmi-out");
    o.sAudioDevice = "usb-headset";
    EXPECT_EQ(LxAudioDeviceName(o, sPath), "usb-headset");
}
