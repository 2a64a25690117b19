// Any sequence of RTP packets through the H.264 depacketizer: every unit it
// gives must lie inside its buffers and begin with a start code.
//
// Input: byte 0 chooses the payload type to accept (bit 7 set: any); then
// packets, each a 16-bit big-endian length and that many bytes (cut at the
// end of the input). Each packet is a heap block of exactly its length.
#include "depacketizer.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    CH264Depacketizer depack((data[0] & 0x80) ? -1 : (data[0] & 0x7F));
    size_t at = 1;
    while (at + 2 <= size) {
        size_t n = ((size_t)data[at] << 8) | data[at + 1];
        at += 2;
        if (n > size - at)
            n = size - at;
        std::vector<unsigned char> packet(data + at, data + at + n);
        at += n;
        depack.PushNextPacket(packet.data(), (int)packet.size());
        while (CDataPacket* p = depack.GetNextDataPacket()) {
            if (p->m_iLength < 4 || p->m_pData[0] != 0 || p->m_pData[1] != 0 || p->m_pData[2] != 1)
                abort();
            volatile unsigned char last = p->m_pData[p->m_iLength - 1];
            (void)last;
            depack.NoteUnit(p);
            delete p;
        }
        if (depack.NPacketsSet() > CH264Depacketizer::SLOTS)
            abort();
    }
    return 0;
}
