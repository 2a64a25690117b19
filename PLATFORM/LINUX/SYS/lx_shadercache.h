// Mesa keeps compiled shaders in a disk cache that it maps into memory. On a
// full filesystem the mapped file cannot be backed and the first write to it
// kills the process with SIGBUS, so the viewer checks the room first.
#pragma once

#include <cstdint>
#include <string>

// Where Mesa puts its shader cache: $MESA_SHADER_CACHE_DIR, else
// $XDG_CACHE_HOME/mesa_shader_cache, else $HOME/.cache/mesa_shader_cache
// (empty when none of them is set).
std::string LxShaderCacheDir();

// Free bytes on the filesystem that holds sPath, or that would hold it: the
// nearest existing ancestor is measured. -1 when nothing can be measured.
int64_t LxFreeBytesFor(const std::string& sPath);

// Turns Mesa's disk cache off for this process (MESA_SHADER_CACHE_DISABLE)
// when its filesystem has less than uMinFree bytes left, logging once why.
// Must run before the first GL context is made. 1 when it was turned off.
int LxGuardShaderCache(uint64_t uMinFree = 64u << 20);
