// The reliable-UDP windows under an arbitrary schedule: a sender's frames
// are delivered, dropped, duplicated and reordered, acknowledgements go back
// (or get lost), the clock jumps and the reader reads in odd sizes. Whatever
// happens, the bytes delivered are always a prefix of the bytes sent. Beside
// that, arbitrary datagrams go into a second receive window, which must stay
// within its memory.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <deque>
#include <vector>

#include "fuzz_reader.h"
#include "ring_buffer.h"

namespace {

using Datagram = std::vector<uint8_t>;
const size_t kMaxNetwork = 512;  // datagrams in flight; beyond it the network drops

struct CNetwork : CRingBufferLink
{
    int SendDatagram(const uint8_t* p, int n) override
    {
        if (toReceiver.size() < kMaxNetwork)
            toReceiver.emplace_back(p, p + n);
        return 1;
    }
    int PopACK(uint16_t*) override { return 0; }  // the receiver sends no data
    std::vector<Datagram> toReceiver;
    std::vector<Datagram> toSender;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    const RVT_RUDP_PARAMS choices[] = {
        {4, 3, 1, 5, 2, 8},
        {16, 8, 2, 12, 4, 16},
        RUDP_PunchedParams(),
    };
    const RVT_RUDP_PARAMS& params = choices[in.Byte() % 3];
    CRingBuffer tx(params), rx(params), garbage(params);
    CNetwork net;

    std::vector<uint8_t> sent(64 * 1024);
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = (uint8_t)(i * 131 + (i >> 8));
    size_t nWritten = 0;
    std::vector<uint8_t> got;
    std::deque<uint16_t> acks;
    uint32_t now = in.U32();

    auto flushAcks = [&] {
        uint16_t aw[RUDP_MAX_ACKS];
        int n = 0;
        while (!acks.empty() && n < RUDP_MAX_ACKS) {
            aw[n++] = acks.front();
            acks.pop_front();
        }
        uint8_t d[1 + 2 * RUDP_MAX_ACKS];
        if (n && net.toSender.size() < kMaxNetwork)
            net.toSender.emplace_back(d, d + RUDP_BuildAcks(d, aw, n));
    };

    while (!in.Done()) {
        const uint8_t op = in.Byte();
        const size_t k = in.Byte();
        switch (op % 9) {
        case 0: {  // the application sends
            size_t n = k * 37 % 4000;
            if (n > sent.size() - nWritten)
                n = sent.size() - nWritten;
            const int w = tx.Write(sent.data() + nWritten, (int)n, op >> 7, &net, now);
            if (w < 0 || (size_t)w > n)
                __builtin_trap();
            nWritten += (size_t)w;
            break;
        }
        case 1:  // a datagram arrives, perhaps out of order
            if (!net.toReceiver.empty()) {
                const size_t i = k % net.toReceiver.size();
                const Datagram d = net.toReceiver[i];
                net.toReceiver.erase(net.toReceiver.begin() + (long)i);
                RUDP_FRAME f;
                if (!RUDP_ParseFrame(d.data(), (int)d.size(), (int)params.uFramePayload, &f))
                    __builtin_trap();  // the sender only makes valid frames
                if (rx.ProcessFrame(f.wSeq, f.pPayload, f.nPayload) != RING_RX_OUTSIDE) {
                    acks.push_back(f.wSeq);
                    if (acks.size() == RUDP_MAX_ACKS)
                        flushAcks();
                }
            }
            break;
        case 2:  // lost
            if (!net.toReceiver.empty())
                net.toReceiver.erase(net.toReceiver.begin() + (long)(k % net.toReceiver.size()));
            break;
        case 3:  // duplicated
            if (!net.toReceiver.empty() && net.toReceiver.size() < kMaxNetwork)
                net.toReceiver.push_back(net.toReceiver[k % net.toReceiver.size()]);
            break;
        case 4: {  // the application reads
            uint8_t buf[4096];
            const int n = rx.Read(buf, (int)(k * 17 % sizeof buf) + 1);
            got.insert(got.end(), buf, buf + n);
            if (got.size() > nWritten || (!got.empty() && memcmp(got.data(), sent.data(), got.size()) != 0))
                __builtin_trap();  // not a prefix of what was sent
            break;
        }
        case 5:
            flushAcks();
            break;
        case 6:  // an acknowledgement reaches the sender, or is lost (op bit 7)
            if (!net.toSender.empty()) {
                const size_t i = k % net.toSender.size();
                const Datagram d = net.toSender[i];
                net.toSender.erase(net.toSender.begin() + (long)i);
                uint16_t aw[RUDP_MAX_ACKS];
                int n = 0;
                if (!(op & 0x80) && RUDP_ParseAcks(d.data(), (int)d.size(), aw, &n))
                    tx.ProcessACK(aw, n, &net, now);
            }
            break;
        case 7:  // time passes
            now += (uint32_t)k * (op & 0x80 ? 97 : 3);
            // Too many retries would end a link here; what was delivered so far
            // must still be a prefix, so the schedule simply goes on.
            (void)tx.TransmitRetries(&net, now);
            break;
        case 8: {  // a stranger's bytes into another window
            size_t n = 0;
            const uint8_t* p = in.Take(k, &n);
            RUDP_FRAME f;
            if (RUDP_ParseFrame(p, (int)n, (int)params.uFramePayload, &f))
                garbage.ProcessFrame(f.wSeq, f.pPayload, f.nPayload);
            uint16_t aw[RUDP_MAX_ACKS];
            int nAcks = 0;
            if (RUDP_ParseAcks(p, (int)n, aw, &nAcks))
                tx.ProcessACK(aw, nAcks, &net, now);  // may confuse the sender, never the receiver's prefix
            uint8_t buf[512];
            garbage.Read(buf, sizeof buf);
            break;
        }
        }
    }
    return 0;
}
