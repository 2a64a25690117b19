// A fuzz target's own checks: a broken promise stops the run as a crash,
// with the input that broke it kept.
#pragma once

inline void FuzzCheck(bool ok)
{
    if (!ok)
        __builtin_trap();
}
