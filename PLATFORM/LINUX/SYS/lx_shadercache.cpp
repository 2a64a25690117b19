/*
 * Works out where Mesa's shader cache lives and how much room its filesystem has. When too little
 * is left, it turns the cache off through the environment.
 */
#include "lx_shadercache.h"

#include <cstdlib>
#include <sys/statvfs.h>

#include "rvlog.h"

std::string LxShaderCacheDir()
{
    if (const char* psz = getenv("MESA_SHADER_CACHE_DIR"); psz && *psz)
        return psz;
    if (const char* psz = getenv("XDG_CACHE_HOME"); psz && *psz)
        return std::string(psz) + "/mesa_shader_cache";
    if (const char* psz = getenv("HOME"); psz && *psz)
        return std::string(psz) + "/.cache/mesa_shader_cache";
    return std::string();
}

int64_t LxFreeBytesFor(const std::string& sPath)
{
    // Goes up one level after each failure: a cache folder that does not exist yet, such as
    // "/h/.cache/mesa_shader_cache", is measured at "/h/.cache", and so on up to "/".
    for (std::string s = sPath;;) {
        struct statvfs st;
        if (statvfs(s.c_str(), &st) == 0)
            return (int64_t)st.f_bavail * (int64_t)st.f_frsize;
        size_t slash = s.find_last_of('/');
        if (slash == std::string::npos || s == "/")
            return -1;
        s = slash == 0 ? std::string("/") : s.substr(0, slash);
    }
}

int LxGuardShaderCache(uint64_t uMinFree)
{
    if (const char* psz = getenv("MESA_SHADER_CACHE_DISABLE"); psz && *psz)
        return 0;  // the user already decided
    std::string sDir = LxShaderCacheDir();
    if (sDir.empty())
        return 0;
    int64_t iFree = LxFreeBytesFor(sDir);
    // When the room cannot be measured, the cache is left on.
    if (iFree < 0 || (uint64_t)iFree >= uMinFree)
        return 0;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    RVLog(RV_LOG_WARN, "only %lld bytes free for the shader cache in %s: shaders are not cached this run",
        (long long)iFree, sDir.c_str());
    return 1;
}
