/*
 * Checks how the shader cache helpers behave under different environments and filesystems.
 * LxShaderCacheDir picks the cache folder from three environment variables in a fixed order.
 * LxFreeBytesFor measures free space on the filesystem that would hold a folder.
 * LxGuardShaderCache sets MESA_SHADER_CACHE_DISABLE to "true" when there is too little room. Each
 * test sets its variables through CScopedEnv guards that last only for their scope.
 */
#include "lx_shadercache.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <string>

#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

// The cases trace the order of precedence. A non-empty MESA_SHADER_CACHE_DIR is used as it is. An
// empty one counts as unset, so XDG_CACHE_HOME gets "/mesa_shader_cache" appended. Failing that,
// HOME gets "/.cache/mesa_shader_cache". With none of the three set, the result is an empty
// string.
TEST(LxShaderCache, DirFollowsMesasOrderOfVariables)
{
    struct
    {
        const char* pszMesa;
        const char* pszXdg;
        const char* pszHome;
        const char* pszWant;
    } cases[] = {
        {"/m", "/x", "/h", "/m"},
        {nullptr, "/x", "/h", "/x/mesa_shader_cache"},
        {"", "/x", "/h", "/x/mesa_shader_cache"},
        {nullptr, nullptr, "/h", "/h/.cache/mesa_shader_cache"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        // The guards are rebuilt on each pass, so every case starts from its own three values. A
        // null value leaves that variable unset.
        CScopedEnv mesa("MESA_SHADER_CACHE_DIR", c.pszMesa), xdg("XDG_CACHE_HOME", c.pszXdg), home("HOME", c.pszHome);
        EXPECT_EQ(LxShaderCacheDir(), c.pszWant);
    }
}

TEST(LxShaderCache, FreeBytesMeasureTheNearestExistingFolder)
{
    ScopedTempDir dir;
    int64_t iHere = LxFreeBytesFor(dir.path());
    ASSERT_GT(iHere, 0);
    // A cache folder that does not exist yet lives on its parent's filesystem.
    int64_t iBelow = LxFreeBytesFor(dir.path() + "/not/yet/made");
    EXPECT_GT(iBelow, 0);
    // Both readings come from the same filesystem moments apart, so they may differ only by what
    // other processes wrote in between; 1 MiB is the allowance.
    EXPECT_LT(std::llabs(iBelow - iHere), 1 << 20);
    // A relative path has no folder to measure, so the result is -1.
    EXPECT_EQ(LxFreeBytesFor("relative-name"), -1);
}

TEST(LxShaderCache, FullFilesystemTurnsTheDiskCacheOff)
{
    ScopedTempDir dir;
    CScopedEnv cache("MESA_SHADER_CACHE_DIR", (dir.path() + "/mesa").c_str());
    CScopedEnv off("MESA_SHADER_CACHE_DISABLE", nullptr);
    // Plenty of room: left on.
    EXPECT_EQ(LxGuardShaderCache(1), 0);
    EXPECT_EQ(getenv("MESA_SHADER_CACHE_DISABLE"), nullptr);
    // More room asked for than any disk has: turned off.
    EXPECT_EQ(LxGuardShaderCache(UINT64_MAX), 1);
    ASSERT_NE(getenv("MESA_SHADER_CACHE_DISABLE"), nullptr);
    EXPECT_STREQ(getenv("MESA_SHADER_CACHE_DISABLE"), "true");
    // The user's own choice is left alone.
    EXPECT_EQ(LxGuardShaderCache(UINT64_MAX), 0);
}

TEST(LxShaderCache, TinyTmpfsIsSeenAsFull)
{
    ScopedTempDir dir;
    // Mounting needs privileges, so without them the test is skipped.
    if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    CScopedEnv cache("MESA_SHADER_CACHE_DIR", (dir.path() + "/mesa_shader_cache").c_str());
    CScopedEnv off("MESA_SHADER_CACHE_DISABLE", nullptr);
    EXPECT_LE(LxFreeBytesFor(dir.path()), 16 * 1024);
    // Called with no argument, the guard still finds a 16 KiB filesystem too small and turns the
    // cache off.
    EXPECT_EQ(LxGuardShaderCache(), 1);
    umount(dir.path().c_str());
}

}  // namespace
