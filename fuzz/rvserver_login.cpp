// The session's login fed arbitrary bytes as the controller's side: whatever
// answers the challenge question and the login, the login must end with a
// reason (never crash, leak or hang), and a well-formed exchange logs in.
//
// Input: the whole byte stream the peer sends, written before the login
// starts and followed by the end of the stream. In a fresh session the
// challenge question carries sender ID 1 and the login sender ID 2.
#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <unistd.h>

#include "rvlinkstatus.h"
#include "rvserver.h"

namespace {

// More than one write's worth would block before the login reads it.
const size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    int bufferSize = (int)(kMaxInput * 2);
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
    setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    if (size > 0 && send(fds[1], data, size, MSG_NOSIGNAL) != (ssize_t)size) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    shutdown(fds[1], SHUT_WR);
    {
        CRVServer session("/nonexistent/");
        g_pRVServer = &session;
        session.SetLoginTimeouts(50, 50);
        session.CreateConnection(fds[0]);
        const RV_LINK_STATUS e = session.Login(nullptr);
        (void)RVLinkStatusName(e);
        // Whatever is left goes through the pump until the end of the stream.
        for (int i = 0; i < 8 && session.RunMessagePump(0) != 2; i++) {
        }
        g_pRVServer = nullptr;
    }
    close(fds[1]);
    return 0;
}
