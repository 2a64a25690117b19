// Any message data read as a stream profile; a profile that was read writes
// back to the same bytes' meaning (read again, it is the same profile).
#include <stdint.h>
#include <stdlib.h>

#include "rtsp_data.h"
#include "rvmsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    CRVMSG msg(1, 20000, 0, 0);
    msg.PutDataNoAlign(data, (int)size);
    msg.ResetRead();
    CRTSPProfile p;
    if (!p.ReadFrom(&msg))
        return 0;
    CRVMSG out(1, 20000, 0, 0);
    if (!p.WriteTo(&out))
        abort();
    out.ResetRead();
    CRTSPProfile q;
    if (!q.ReadFrom(&out) || q.m_startup != p.m_startup || q.m_iPayloadType != p.m_iPayloadType)
        abort();
    return 0;
}
