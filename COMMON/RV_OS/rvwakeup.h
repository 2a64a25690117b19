// CRVWakeup: ends a thread's wait on a socket from another thread.
//
// A thread blocked in poll cannot wait on an event as well; it polls this
// descriptor beside its socket instead. Wake makes the descriptor readable
// and it stays so until Clear, so a wake that comes before the wait is not
// lost: every wait from then on ends at once.
#pragma once

class CRVWakeup
{
public:
    CRVWakeup();
    ~CRVWakeup();

    CRVWakeup(const CRVWakeup&) = delete;
    CRVWakeup& operator=(const CRVWakeup&) = delete;

    // Safe from any thread, any number of times.
    void Wake();
    // Makes the descriptor quiet again.
    void Clear();
    // Waits up to ms milliseconds, ending early once woken (then at once).
    void Wait(unsigned int ms);
    // What to poll for readability; -1 when no pipe could be made (waits then
    // run their full time).
    int Fd() const { return m_fd[0]; }

private:
    int m_fd[2];  // read end, write end; both non-blocking
};
