/*
 * Installs one handler for SIGINT and SIGTERM for as long as a CLxInterruptScope lives, and
 * restores the previous handlers in its destructor. The handler sets a file-wide atomic flag,
 * which loops poll through Flag(), and then calls the optional hook. The flag and the hook are
 * globals, so a second scope would reset and replace them.
 */
#include "lx_interrupt.h"

#include <string.h>

namespace {

// Lock-free, so the handler may set it.
std::atomic<int> g_bInterrupted {0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flag");
std::atomic<void (*)()> g_pfnOnInterrupt {nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "a signal handler reads the hook");

void OnInterrupt(int)
{
    g_bInterrupted = 1;
    if (void (*pfn)() = g_pfnOnInterrupt.load())
        pfn();
}

}  // namespace

CLxInterruptScope::CLxInterruptScope(void (*pfnOnInterrupt)())
{
    // Cleared on each construction, so an interrupt caught by an earlier scope does not end the
    // new run at once.
    g_bInterrupted = 0;
    g_pfnOnInterrupt = pfnOnInterrupt;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &m_OldInt);
    sigaction(SIGTERM, &sa, &m_OldTerm);
}

CLxInterruptScope::~CLxInterruptScope()
{
    sigaction(SIGINT, &m_OldInt, nullptr);
    sigaction(SIGTERM, &m_OldTerm, nullptr);
    // The hook is cleared only after the old handlers are back, so OnInterrupt never calls a hook
    // that has already been dropped.
    g_pfnOnInterrupt = nullptr;
}

std::atomic<int>* CLxInterruptScope::Flag() { return &g_bInterrupted; }
