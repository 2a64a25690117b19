// The local RTP port pool shared by every stream of the process.
#include <string.h>

#include "rtsp.h"
#include "rvcritical.h"
#include "rvdebug.h"

namespace {

// The pool: the first iNPorts entries of wPorts are the ports handed out, in the order they were
// taken, and lock guards both for every stream of the process.
struct PORT_POOL
{
    CRVCritical lock;
    unsigned short wPorts[CRTSP::MAX_PORTS];
    int iNPorts = 0;
};

PORT_POOL& Pool()
{
    // A function-local static is built on the first call, so the pool and its lock exist before
    // any stream first asks for a port.
    static PORT_POOL pool;
    return pool;
}

}  // namespace

unsigned short CRTSP::GetRTPPort()
{
    PORT_POOL& pool = Pool();
    CRVHold hold(&pool.lock);
    if (pool.iNPorts >= MAX_PORTS) {
        RV_ASSERT(0);
        RVLog(RV_LOG_WARN, "RTSP: all %d local RTP ports are in use", (int)MAX_PORTS);
        return 0;
    }
    // Tries even steps up from FIRST_RTP_PORT. Fewer than MAX_PORTS are taken and each candidate
    // is distinct, so one of the first iNPorts + 1 candidates is free and the loop ends.
    for (unsigned int wPort = FIRST_RTP_PORT;; wPort += 2) {
        bool bUsed = false;
        for (int i = 0; i < pool.iNPorts && !bUsed; i++)
            bUsed = pool.wPorts[i] == wPort;
        if (!bUsed) {
            pool.wPorts[pool.iNPorts++] = (unsigned short)wPort;
            return (unsigned short)wPort;
        }
    }
}

void CRTSP::FreeRTPPort(unsigned short wPort)
{
    PORT_POOL& pool = Pool();
    CRVHold hold(&pool.lock);
    for (int i = 0; i < pool.iNPorts; i++) {
        if (pool.wPorts[i] != wPort)
            continue;
        // Shifts the iNPorts - i - 1 later entries down by one, keeping their order; a port that
        // is not in the pool is ignored.
        memmove(&pool.wPorts[i], &pool.wPorts[i + 1], sizeof(unsigned short) * (size_t)(pool.iNPorts - i - 1));
        pool.iNPorts--;
        return;
    }
}
