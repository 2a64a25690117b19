#include "lx_interrupt.h"

#include <string.h>

namespace {

// Lock-free, so the handler may set it.
std::atomic<int> g_bInterrupted {0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets the flag");

void OnInterrupt(int) { g_bInterrupted = 1; }

}  // namespace

CLxInterruptScope::CLxInterruptScope()
{
    g_bInterrupted = 0;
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
}

std::atomic<int>* CLxInterruptScope::Flag() { return &g_bInterrupted; }
