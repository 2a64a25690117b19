// CRVWakeup ends another thread's wait on a socket; the socket's own state
// still wins when it is readable.
#include "RVThread.h"
#include "rvsock.h"
#include "rvtick.h"
#include "rvwakeup.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// A connected pair of stream sockets, closed at the end of the scope.
struct SocketPair
{
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    ~SocketPair()
    {
        close(fd[0]);
        close(fd[1]);
    }
};

// Far beyond any scheduling delay: a wait that lasts this long was not woken.
const unsigned int kLongWait = 20000;

TEST(WakeupTest, AWakeBeforeOrDuringTheWaitEndsItWithNothingToRead)
{
    struct Case
    {
        const char* pszName;
        bool bFromOtherThread;
    };
    for (const Case& c : {Case {"before the wait", false}, Case {"during the wait", true}}) {
        SCOPED_TRACE(c.pszName);
        SocketPair sp;
        CRVWakeup wake;
        std::thread waker;
        if (c.bFromOtherThread)
            waker = std::thread([&] {
                Sleep(30);
                wake.Wake();
            });
        else
            wake.Wake();
        uint32_t start = RVGetTickCount();
        EXPECT_EQ(WaitSocketReadState(sp.fd[0], kLongWait, wake.Fd()), 0);
        EXPECT_LT(RVTickSince(start), kLongWait / 2);
        if (waker.joinable())
            waker.join();
    }
}

TEST(WakeupTest, AWakeStaysUntilClearedAndIsHarmlessWhenRepeated)
{
    SocketPair sp;
    CRVWakeup wake;
    for (int i = 0; i < 100000; i++)  // more than a pipe holds
        wake.Wake();
    EXPECT_EQ(WaitSocketReadState(sp.fd[0], kLongWait, wake.Fd()), 0);
    EXPECT_EQ(WaitSocketReadState(sp.fd[0], kLongWait, wake.Fd()), 0);  // still awake
    wake.Clear();
    uint32_t start = RVGetTickCount();
    EXPECT_EQ(WaitSocketReadState(sp.fd[0], 100, wake.Fd()), 0);
    EXPECT_GE(RVTickSince(start), 90u);  // the full time-out: nothing woke it
}

TEST(WakeupTest, DataIsReportedEvenWhenWoken)
{
    SocketPair sp;
    CRVWakeup wake;
    wake.Wake();
    ASSERT_EQ(write(sp.fd[1], "x", 1), 1);
    EXPECT_EQ(WaitSocketReadState(sp.fd[0], kLongWait, wake.Fd()), 1);
    EXPECT_EQ(WaitSocketReadState(sp.fd[0], kLongWait), 1);  // without a wake-up
}

}  // namespace
