/*
 * Keeps the process-wide log level in an atomic that is read on every call, stamps each line with
 * the steady-clock time since start-up and writes it to stderr in a single fwrite. The level is
 * taken from ZV_LOG the first time it is used, and RVSetLogLevel can change it later. A message
 * below the level returns before any formatting is done.
 */
#include "rvlog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

RV_LOG_LEVEL InitialLevel()
{
    // Warn is the default. An unknown ZV_LOG value keeps it, because RVParseLogLevel writes level
    // only when the text matches a name.
    RV_LOG_LEVEL level = RV_LOG_WARN;
    if (const char* env = std::getenv("ZV_LOG"))
        RVParseLogLevel(env, &level);
    return level;
}

std::atomic<int>& Level()
{
    // As a function-local static, the level is set up on first use, so getenv is read once even
    // when the first calls come from several threads.
    static std::atomic<int> level {InitialLevel()};
    return level;
}

const char* const kNames[] = {"debug", "info", "warn", "error", "off"};

// Lines carry the seconds since the process started: a clock that never
// jumps, so that the time between two lines is always what it says.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

}  // namespace

void RVSetLogLevel(RV_LOG_LEVEL level) { Level().store(level, std::memory_order_relaxed); }

RV_LOG_LEVEL RVGetLogLevel() { return static_cast<RV_LOG_LEVEL>(Level().load(std::memory_order_relaxed)); }

int RVParseLogLevel(const char* text, RV_LOG_LEVEL* level)
{
    for (int i = RV_LOG_DEBUG; i <= RV_LOG_OFF; ++i) {
        // Null text matches no name, so the function returns 0.
        if (text && !std::strcmp(text, kNames[i])) {
            *level = static_cast<RV_LOG_LEVEL>(i);
            return 1;
        }
    }
    return 0;
}

void RVLog(RV_LOG_LEVEL level, const char* format, ...)
{
    // RV_LOG_OFF and anything above it also index past kNames, so they are never printed.
    if (level < RVGetLogLevel() || level >= RV_LOG_OFF)
        return;
    // One write per line so that lines from different threads do not interleave.
    char line[1024];
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
    int n = std::snprintf(line, sizeof line, "[%6lld.%03lld] zviewer[%s]: ", ms / 1000, ms % 1000, kNames[level]);
    va_list args;
    va_start(args, format);
    // One byte is held back for the newline. For example, if the text does not fit, vsnprintf
    // writes up to index 1021 and its NUL lands at 1022, so used becomes 1022; the newline
    // overwrites the NUL and 1023 bytes are written.
    int m = std::vsnprintf(line + n, sizeof line - n - 1, format, args);
    va_end(args);
    size_t used = n + (m < 0 ? 0 : (size_t)m < sizeof line - n - 1 ? (size_t)m : sizeof line - n - 2);
    line[used++] = '\n';
    std::fwrite(line, 1, used, stderr);
}

RV_LOG_LEVEL RVFirstTimeLevel(std::atomic<unsigned int>* puReported, unsigned int uBit)
{
    // fetch_or returns the bits as they were before, so exactly one caller, even among concurrent
    // ones, sees uBit still clear.
    const bool bFirst = !(puReported->fetch_or(uBit, std::memory_order_relaxed) & uBit);
    return bFirst ? RV_LOG_WARN : RV_LOG_DEBUG;
}

void TraceWrap(const wchar_t* format, ...)
{
    if (RV_LOG_DEBUG < RVGetLogLevel())
        return;
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    // vswprintf returns a negative value when the text does not fit in 1024 wide characters, so an
    // over-long message is dropped rather than cut short.
    int n = std::vswprintf(text, sizeof text / sizeof text[0], format, args);
    va_end(args);
    if (n < 0)
        return;
    RVLog(RV_LOG_DEBUG, "%ls", text);
}
