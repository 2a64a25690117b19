// Tests that do on purpose what ThreadSanitizer reports or cannot follow
// (cancelling a thread, unlocking a mutex the thread does not hold) skip
// themselves in the ThreadSanitizer build; every other build runs them.
#pragma once

#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
#define ZV_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZV_UNDER_TSAN 1
#endif
#endif
#ifndef ZV_UNDER_TSAN
#define ZV_UNDER_TSAN 0
#endif

#define ZV_SKIP_UNDER_TSAN(why)                                                                                        \
    do {                                                                                                               \
        if (ZV_UNDER_TSAN)                                                                                             \
            GTEST_SKIP() << "TSan: " << why;                                                                           \
    } while (0)
