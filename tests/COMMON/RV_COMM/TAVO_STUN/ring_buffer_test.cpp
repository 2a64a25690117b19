// The reliable-UDP windows driven by hand: the clock is a number the test
// sets and the link records every datagram, so retransmission times, marks,
// acknowledgement handling and in-order delivery are checked exactly.
#include "ring_buffer.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

class CRecordingLink : public CRingBufferLink
{
public:
    int SendDatagram(const uint8_t* p, int n) override
    {
        if (bFail)
            return 0;
        sent.emplace_back(p, p + n);
        return 1;
    }
    int PopACK(uint16_t* pwSeq) override
    {
        if (acks.empty())
            return 0;
        *pwSeq = acks.front();
        acks.pop_front();
        return 1;
    }
    // Sequence numbers of the data frames sent since the last call.
    std::vector<int> TakeSeqs()
    {
        std::vector<int> seqs;
        for (const Bytes& d : sent)
            seqs.push_back(d[1] | d[2] << 8);
        sent.clear();
        return seqs;
    }

    std::vector<Bytes> sent;
    std::deque<uint16_t> acks;
    bool bFail = false;
};

RVT_RUDP_PARAMS Params(uint32_t payload, uint32_t frames, uint32_t flightHigh = 4, uint32_t flightLow = 2,
    uint32_t pendHigh = 8, uint32_t pendLow = 2)
{
    const RVT_RUDP_PARAMS p = {payload, flightHigh, flightLow, pendHigh, pendLow, frames};
    EXPECT_EQ(1, RUDP_ValidParams(&p));  // a window built from invalid ones falls back to the defaults
    return p;
}

std::string Pattern(size_t n, int seed = 0)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)('a' + (i * 7 + seed) % 26);
    return s;
}

int Write(CRingBuffer& w, const std::string& s, CRecordingLink& link, uint32_t now, int ctx = 0)
{
    return w.Write(reinterpret_cast<const uint8_t*>(s.data()), (int)s.size(), ctx, &link, now);
}

std::string ReadAll(CRingBuffer& w)
{
    std::string out;
    uint8_t buf[97];  // odd size: frames are read across several calls
    for (int n; (n = w.Read(buf, sizeof buf)) > 0;)
        out.append(reinterpret_cast<char*>(buf), (size_t)n);
    return out;
}

RING_RX_RESULT Frame(CRingBuffer& w, int seq, const std::string& s)
{
    return w.ProcessFrame((uint16_t)seq, reinterpret_cast<const uint8_t*>(s.data()), (int)s.size());
}

TEST(RingBufferSend, FramesCarryPayloadAndAQueuedAck)
{
    CRingBuffer w(Params(16, 64, 24, 8, 32, 4));
    CRecordingLink link;
    link.acks = {0x0102};
    ASSERT_EQ(40, Write(w, Pattern(40), link, 0));
    ASSERT_EQ(3u, link.sent.size());
    // The first frame gives two payload bytes to the acknowledgement.
    EXPECT_EQ(129, link.sent[0][0]);
    EXPECT_EQ(3u + 14 + 2, link.sent[0].size());
    EXPECT_EQ(Bytes({0x02, 0x01}), Bytes(link.sent[0].end() - 2, link.sent[0].end()));
    EXPECT_EQ(Bytes({128, 1, 0}), Bytes(link.sent[1].begin(), link.sent[1].begin() + 3));
    EXPECT_EQ(3u + 16, link.sent[1].size());
    EXPECT_EQ(3u + 10, link.sent[2].size());
    std::string joined;
    joined.append(link.sent[0].begin() + 3, link.sent[0].end() - 2);
    for (int i = 1; i < 3; i++)
        joined.append(link.sent[i].begin() + 3, link.sent[i].end());
    EXPECT_EQ(Pattern(40), joined);

    // A retransmission of the first frame is a plain frame without the ack.
    link.sent.clear();
    ASSERT_EQ(1, w.TransmitRetries(&link, 1001));
    ASSERT_EQ(1u, link.sent.size());
    EXPECT_EQ(128, link.sent[0][0]);
    EXPECT_EQ(3u + 14, link.sent[0].size());
}

TEST(RingBufferSend, RepeatContextSendsEachFrameThreeTimes)
{
    CRingBuffer w(Params(16, 64, 24, 8, 32, 4));
    CRecordingLink link;
    ASSERT_EQ(5, Write(w, "hello", link, 0, 1));
    ASSERT_EQ(3u, link.sent.size());
    EXPECT_EQ(link.sent[0], link.sent[1]);
    EXPECT_EQ(link.sent[0], link.sent[2]);
}

TEST(RingBufferSend, FailedSendIsReported)
{
    CRingBuffer w(Params(16, 64, 24, 8, 32, 4));
    CRecordingLink link;
    link.bFail = true;
    EXPECT_EQ(-1, Write(w, "hello", link, 0));
    EXPECT_EQ(0, w.HasUnacked());
}

TEST(RingBufferSend, RetransmissionScheduleWithDefaultRoundTrip)
{
    // With the round-trip samples at their initial 1000 ms the head frame goes
    // again after 1000 ms, then 1500, 2000 ... capped at 5000; the time-out
    // after the eleventh retransmission fails the link.
    CRingBuffer w(Params(16, 64, 24, 8, 32, 4));
    CRecordingLink link;
    ASSERT_EQ(1, Write(w, "x", link, 0));
    link.sent.clear();
    const uint32_t waits[] = {1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5000, 5000};
    uint32_t t = 0;
    for (uint32_t wait : waits) {
        ASSERT_EQ(1, w.TransmitRetries(&link, t + wait));
        EXPECT_TRUE(link.sent.empty()) << "retransmitted at " << wait << " ms, must wait for more";
        ASSERT_EQ(1, w.TransmitRetries(&link, t + wait + 1));
        ASSERT_EQ(1u, link.sent.size()) << "after " << wait << " ms";
        link.sent.clear();
        t += wait + 1;
    }
    EXPECT_EQ(1, w.TransmitRetries(&link, t + 5000));
    EXPECT_EQ(0, w.TransmitRetries(&link, t + 5001));
    EXPECT_EQ(11u, w.Retransmits());
}

TEST(RingBufferSend, LaterAckSetsFastRetransmitDeadlines)
{
    // Seqs 0, 1, 2 leave at 0, 10 and 20 ms. An acknowledgement of a frame
    // gives every other frame in flight a deadline 100 ms on, plus its head
    // start when it was sent after the acknowledged one.
    const struct
    {
        const char* pszWhat;
        std::vector<uint16_t> acks;  // one ProcessACK each, at 50, 60 ...
        int iDue;                    // when the head frame goes again
        int iSeq;                    // and which it is
    } cases[] = {
        {"ack of 1 at 50: seq 0 is due at 150", {1}, 150, 0},
        {"then ack of 0 at 60: seq 2 is due at 160 + 20", {1, 0}, 180, 2},
    };
    for (const auto& c : cases) {
        CRingBuffer w(Params(4, 64, 24, 8, 32, 4));
        CRecordingLink link;
        Write(w, "aaaa", link, 0);
        Write(w, "bbbb", link, 10);
        Write(w, "cccc", link, 20);
        link.sent.clear();
        uint32_t t = 50;
        for (uint16_t ack : c.acks) {
            ASSERT_EQ(1, w.ProcessACK(&ack, 1, &link, t)) << c.pszWhat;
            t += 10;
        }
        ASSERT_EQ(1, w.TransmitRetries(&link, c.iDue - 1));
        EXPECT_TRUE(link.sent.empty()) << c.pszWhat;
        ASSERT_EQ(1, w.TransmitRetries(&link, c.iDue));
        EXPECT_EQ(std::vector<int>({c.iSeq}), link.TakeSeqs()) << c.pszWhat;
    }
}

TEST(RingBufferSend, RecoveredFrameStartsABurst)
{
    CRingBuffer w(Params(4, 64, 24, 8, 32, 4));
    CRecordingLink link;
    Write(w, Pattern(24), link, 0);  // seqs 0..5
    link.sent.clear();
    ASSERT_EQ(1, w.TransmitRetries(&link, 1001));  // seq 0 times out
    EXPECT_EQ(std::vector<int>({0}), link.TakeSeqs());
    // Seq 0's retransmission is acknowledged: of the four slots from the head
    // (seq 0 itself and 1 to 3), those with fewer retries go again.
    const uint16_t ack0 = 0;
    ASSERT_EQ(1, w.ProcessACK(&ack0, 1, &link, 1010));
    EXPECT_EQ(std::vector<int>({1, 2, 3}), link.TakeSeqs());
    // A frame recovered by a burst starts no burst of its own.
    const uint16_t ack1 = 1;
    ASSERT_EQ(1, w.ProcessACK(&ack1, 1, &link, 1020));
    EXPECT_TRUE(link.TakeSeqs().empty());
}

TEST(RingBufferSend, HostileAcksChangeNothing)
{
    CRingBuffer w(Params(4, 16, 8, 2, 8, 2));
    CRecordingLink link;
    Write(w, Pattern(12), link, 0);  // seqs 0, 1, 2
    link.sent.clear();
    const struct
    {
        const char* pszWhat;
        uint16_t wSeq;
    } cases[] = {
        {"never sent", 3},
        {"same slot, earlier lap", (uint16_t)(0 + 16 * 5)},
        {"beyond the sequence wrap", 65535},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(1, w.ProcessACK(&c.wSeq, 1, &link, 5)) << c.pszWhat;
        EXPECT_EQ(1, w.HasUnacked()) << c.pszWhat;
    }
    // The head frame is still unacknowledged and retransmits on time.
    ASSERT_EQ(1, w.TransmitRetries(&link, 1001));
    EXPECT_EQ(std::vector<int>({0}), link.TakeSeqs());

    // A duplicate acknowledgement is counted, once the frame is held acked.
    const uint16_t one = 1;
    w.ProcessACK(&one, 1, &link, 1002);
    w.ProcessACK(&one, 1, &link, 1003);
    EXPECT_EQ(1u, w.DuplicateAcks());
}

TEST(RingBufferSend, MarksStopAndResumeTheSender)
{
    // In flight above 3 or pending above 5 stops; at or below 1 and 2 resumes.
    CRingBuffer w(Params(4, 16, 3, 1, 5, 2));
    CRecordingLink link;
    EXPECT_EQ(16, Write(w, Pattern(40), link, 0));  // stops once 4 are in flight
    EXPECT_EQ(1, w.AboveHighMark());
    EXPECT_EQ(0, Write(w, "z", link, 0));
    // Acknowledging 1 to 3 leaves seq 0 in flight and all four pending.
    const uint16_t later[] = {1, 2, 3};
    w.ProcessACK(later, 3, &link, 1);
    EXPECT_EQ(0, w.AboveHighMark());
    EXPECT_EQ(1, w.AboveLowMark());
    EXPECT_EQ(8, Write(w, Pattern(40), link, 1));  // pending 6 > 5 stops
    EXPECT_EQ(1, w.AboveHighMark());
    const uint16_t first[] = {0, 4, 5};
    w.ProcessACK(first, 3, &link, 2);
    EXPECT_EQ(0, w.AboveLowMark());
    EXPECT_EQ(0, w.HasUnacked());
}

TEST(RingBufferReceive, EarlyFramesWaitForTheirPredecessor)
{
    CRingBuffer w(Params(8, 16));
    EXPECT_EQ(RING_RX_STORED, Frame(w, 1, "world"));
    EXPECT_EQ(0, w.Ready());
    EXPECT_EQ(RING_RX_STORED, Frame(w, 2, "!"));
    EXPECT_EQ(0, w.Ready());
    EXPECT_EQ(RING_RX_STORED, Frame(w, 0, "hello "));
    EXPECT_EQ(1, w.Ready());
    EXPECT_EQ("hello world!", ReadAll(w));
    EXPECT_EQ(0, w.Ready());
}

TEST(RingBufferReceive, DuplicatesAreAcknowledgedAndNeverDeliveredTwice)
{
    CRingBuffer w(Params(8, 16));
    ASSERT_EQ(RING_RX_STORED, Frame(w, 0, "abcdefgh"));
    uint8_t buf[3];
    ASSERT_EQ(3, w.Read(buf, 3));  // frame 0 partly read
    EXPECT_EQ(RING_RX_DUPLICATE, Frame(w, 0, "abcdefgh"));
    EXPECT_EQ(RING_RX_STORED, Frame(w, 2, "ij"));
    EXPECT_EQ(RING_RX_DUPLICATE, Frame(w, 2, "ij"));
    EXPECT_EQ(RING_RX_STORED, Frame(w, 1, "--"));
    EXPECT_EQ("defgh--ij", ReadAll(w));
    // Delivered and read: a late copy is acknowledged again, not stored.
    EXPECT_EQ(RING_RX_DUPLICATE, Frame(w, 1, "--"));
    EXPECT_EQ("", ReadAll(w));
}

TEST(RingBufferReceive, FramesBeyondTheWindowAreDropped)
{
    CRingBuffer w(Params(8, 16, 4, 2, 8, 2));
    const struct
    {
        const char* pszWhat;
        int seq;
        RING_RX_RESULT eExpect;
    } cases[] = {
        {"last slot of the window", 14, RING_RX_STORED},
        {"one past the window", 15, RING_RX_OUTSIDE},
        {"far ahead", 5000, RING_RX_OUTSIDE},
        {"beyond the sequence wrap", 65000, RING_RX_OUTSIDE},
        {"just behind (delivered in an earlier lap)", RUDP_SequenceWrap(16) - 1, RING_RX_DUPLICATE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eExpect, Frame(w, c.seq, "x")) << c.pszWhat;
    EXPECT_EQ(RING_RX_OUTSIDE, w.ProcessFrame(3, (const uint8_t*)"123456789", 9)) << "payload above the limit";
    EXPECT_EQ(0, w.Ready());
}

TEST(RingBufferReceive, UnreadBytesShrinkTheWindow)
{
    CRingBuffer w(Params(4, 16, 4, 2, 8, 2));
    for (int i = 0; i < 15; i++)
        ASSERT_EQ(RING_RX_STORED, Frame(w, i, std::string(1, (char)('a' + i)))) << i;
    EXPECT_EQ(0, w.FreeSlots());
    EXPECT_EQ(RING_RX_OUTSIDE, Frame(w, 15, "p"));
    uint8_t buf[4];
    ASSERT_EQ(4, w.Read(buf, 4));
    EXPECT_EQ(4, w.FreeSlots());
    EXPECT_EQ(RING_RX_STORED, Frame(w, 15, "p"));
    EXPECT_EQ("efghijklmnop", ReadAll(w));
}

TEST(RingBufferBoth, StreamSurvivesManyLapsOfTheSequenceWrap)
{
    // Frames go from one window to the other, the receiver acknowledging
    // through the sender's ProcessACK, until the sequence numbers have wrapped
    // twice; every byte arrives once and in order.
    const RVT_RUDP_PARAMS p = Params(7, 8, 3, 1, 4, 1);
    CRingBuffer tx(p), rx(p);
    CRecordingLink link;
    const std::string data = Pattern(7 * RUDP_SequenceWrap(8) * 2 + 5);
    std::string got;
    size_t off = 0;
    uint32_t now = 0;
    while (got.size() < data.size()) {
        now += 1;
        int n = tx.Write(reinterpret_cast<const uint8_t*>(data.data()) + off, (int)(data.size() - off), 0, &link, now);
        ASSERT_GE(n, 0);
        off += (size_t)n;
        std::vector<uint16_t> acks;
        for (const Bytes& d : link.sent) {
            RUDP_FRAME f;
            ASSERT_EQ(1, RUDP_ParseFrame(d.data(), (int)d.size(), 7, &f));
            ASSERT_NE(RING_RX_OUTSIDE, rx.ProcessFrame(f.wSeq, f.pPayload, f.nPayload));
            acks.push_back(f.wSeq);
        }
        link.sent.clear();
        got += ReadAll(rx);
        ASSERT_EQ(1, tx.ProcessACK(acks.data(), (int)acks.size(), &link, now));
        ASSERT_LT(now, 100000u);
    }
    EXPECT_EQ(data, got);
    EXPECT_EQ(0, tx.HasUnacked());
}

}  // namespace
