// SIGINT and SIGTERM end a run of the viewer like closing its window, for the
// time a CLxInterruptScope lives.
#pragma once

#include <signal.h>

#include <atomic>

class CLxInterruptScope
{
public:
    // pfnOnInterrupt, when given, runs inside the signal handler as well: it
    // must be async-signal-safe (a store to a lock-free atomic, say), and it
    // lets a blocking wait notice the interrupt at once.
    explicit CLxInterruptScope(void (*pfnOnInterrupt)() = nullptr);
    ~CLxInterruptScope();

    CLxInterruptScope(const CLxInterruptScope&) = delete;
    CLxInterruptScope& operator=(const CLxInterruptScope&) = delete;

    // Set by the handler; loops poll it.
    static std::atomic<int>* Flag();

private:
    struct sigaction m_OldInt;
    struct sigaction m_OldTerm;
};
