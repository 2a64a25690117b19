// The remote-access datagrams byte by byte: what each builder writes, what
// each parser accepts, and the short, malformed or hostile datagrams that a
// parser must refuse.
#include "stun_datagram.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an IPv4 address from dotted text and a port given in host order.
sockaddr_in Addr(const char* ip, uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// An address image as it travels: family 2, port in network order, address.
Bytes Image(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    // Family 2 fills the first two bytes low byte first, and the last eight bytes are zero. For
    // example, port 40000 (0x9C40) becomes the bytes 0x9C, 0x40.
    return Bytes {2, 0, (uint8_t)(port >> 8), (uint8_t)port, a, b, c, d, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Joins the parts in the order given.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Drops the last n bytes, and n must not exceed the size. It is used to make a datagram one byte
// short.
Bytes Cut(Bytes b, size_t n)
{
    b.resize(b.size() - n);
    return b;
}

// Known tokens are padded with spaces to 13 characters. A token with no name, including the
// out-of-range 255 and -1, gives "Unknown".
TEST(StunToken, NamesArePaddedToThirteenAndOthersAreUnknown)
{
    const struct
    {
        int iToken;
        const char* pszName;
    } cases[] = {
        {STUN_HELLO, "HELLO        "},
        {STUN_FIND_NACK, "FIND NACK    "},
        {STUN_NOOP, "NO-OP        "},
        {RUDP_TX_PACKET_ACK, "TX PACKET+ACK"},
        {RUDP_RX_ACK, "RX ACK       "},
        {STUN_ADDR_REQUEST, "Unknown"},
        {STUN_RUDP_PARAMS, "Unknown"},
        {255, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.pszName, STUN_TokenString(c.iToken)) << c.iToken;
}

TEST(StunFind, RequestCarriesTheStateAndTheNameCutAt64)
{
    // The 8 extra bytes filled with 0xEE show whether the builder writes past its 65 bytes.
    uint8_t out[STUN_FIND_SIZE + 8];
    memset(out, 0xEE, sizeof out);
    // A find request is one state byte followed by a 64-byte name field padded with zeros. State 4
    // is sent as 2, and each of the other states tried here is sent as 12.
    ASSERT_EQ(65, STUN_BuildFind(out, "home", 4));
    EXPECT_EQ(2, out[0]);
    EXPECT_EQ(0, memcmp(out + 1, "home", 4));
    for (int i = 5; i < 65; i++)
        ASSERT_EQ(0, out[i]) << i;
    EXPECT_EQ(0xEE, out[65]);  // nothing written past the request

    for (int iState : {0, 2, 5, 6, 8}) {
        STUN_BuildFind(out, "home", iState);
        EXPECT_EQ(12, out[0]) << iState;
    }

    // The name is 63 'x', then "YZ", then "abcde", 70 bytes in all. Byte 64 is the name's 64th
    // character, 'Y', so the name is cut to fill the field with no terminator, and byte 65 is left
    // alone.
    const std::string sLong(70, 'x');
    ASSERT_EQ(65, STUN_BuildFind(out, (sLong.substr(0, 63) + "YZ" + "abcde").c_str(), 4));
    EXPECT_EQ('Y', out[64]);
    EXPECT_EQ(0xEE, out[65]);
}

TEST(StunFind, RepliesAreCheckedAgainstTheirLength)
{
    const struct
    {
        const char* pszWhat;
        Bytes bytes;
        int iOk;
        STUN_FIND_REPLY_KIND eKind;
    } cases[] = {
        {"peer", Cat({{3}, Image(203, 0, 113, 7, 40000)}), 1, STUN_FIND_REPLY_PEER},
        {"peer, one byte short", Cut(Cat({{3}, Image(203, 0, 113, 7, 40000)}), 1), 0, STUN_FIND_REPLY_NONE},
        {"peer on port 0", Cat({{3}, Image(203, 0, 113, 7, 0)}), 0, STUN_FIND_REPLY_NONE},
        {"peer at 0.0.0.0", Cat({{3}, Image(0, 0, 0, 0, 4000)}), 0, STUN_FIND_REPLY_NONE},
        {"peer at broadcast", Cat({{3}, Image(255, 255, 255, 255, 4000)}), 0, STUN_FIND_REPLY_NONE},
        {"unknown name", {4}, 1, STUN_FIND_REPLY_UNKNOWN},
        {"relay", {13, 0x78, 0x56, 0x34, 0x12, 0x39, 0x30}, 1, STUN_FIND_REPLY_RELAY},
        {"relay, port missing a byte", {13, 0x78, 0x56, 0x34, 0x12, 0x39}, 0, STUN_FIND_REPLY_NONE},
        {"relay on port 0", {13, 1, 0, 0, 0, 0, 0}, 0, STUN_FIND_REPLY_NONE},
        {"direct", Cat({{14}, Image(198, 51, 100, 9, 5020)}), 1, STUN_FIND_REPLY_DIRECT},
        {"direct, address cut", {14, 2, 0, 0x13}, 0, STUN_FIND_REPLY_NONE},
        {"address answer is no find reply", Cat({{11}, Image(1, 2, 3, 4, 5), {0, 0, 0, 0}}), 0, STUN_FIND_REPLY_NONE},
        {"hello", {6}, 0, STUN_FIND_REPLY_NONE},
        {"empty", {}, 0, STUN_FIND_REPLY_NONE},
    };
    for (const auto& c : cases) {
        // reply is not initialized, so the eKind check relies on the parser setting the kind even
        // when it refuses.
        STUN_FIND_REPLY reply;
        EXPECT_EQ(c.iOk, STUN_ParseFindReply(c.bytes.data(), (int)c.bytes.size(), &reply)) << c.pszWhat;
        EXPECT_EQ(c.eKind, reply.eKind) << c.pszWhat;
    }

    const Bytes relay = {13, 0x78, 0x56, 0x34, 0x12, 0x39, 0x30};
    STUN_FIND_REPLY reply;
    ASSERT_EQ(1, STUN_ParseFindReply(relay.data(), (int)relay.size(), &reply));
    EXPECT_EQ(0x12345678u, reply.uSID);
    // The bytes 0x39, 0x30, read low byte first, give 0x3039, which is 12345.
    EXPECT_EQ(0x3039, reply.wRelayPort);

    const Bytes peer = Cat({{3}, Image(203, 0, 113, 7, 40000)});
    ASSERT_EQ(1, STUN_ParseFindReply(peer.data(), (int)peer.size(), &reply));
    sockaddr_in expect = Addr("203.0.113.7", 40000);
    EXPECT_TRUE(STUN_SameAddress(&expect, &reply.addr));
    EXPECT_EQ(AF_INET, reply.addr.sin_family);
}

TEST(StunFind, EveryReplyTheServerBuildsParsesBack)
{
    // Fields that a kind does not use stay zero from the initializer, so comparing every field
    // after the round trip also checks that the parser leaves them zero.
    STUN_FIND_REPLY replies[4] = {};
    replies[0].eKind = STUN_FIND_REPLY_PEER;
    replies[0].addr = Addr("203.0.113.5", 1234);
    replies[1].eKind = STUN_FIND_REPLY_UNKNOWN;
    replies[2].eKind = STUN_FIND_REPLY_RELAY;
    replies[2].uSID = 0xCAFEF00D;
    replies[2].wRelayPort = 8501;
    replies[3].eKind = STUN_FIND_REPLY_DIRECT;
    replies[3].addr = Addr("198.51.100.2", 5020);
    for (const STUN_FIND_REPLY& r : replies) {
        uint8_t out[64];
        const int n = STUN_BuildFindReply(out, &r);
        STUN_FIND_REPLY back;
        ASSERT_EQ(1, STUN_ParseFindReply(out, n, &back)) << r.eKind;
        EXPECT_EQ(r.eKind, back.eKind);
        EXPECT_EQ(r.uSID, back.uSID);
        EXPECT_EQ(r.wRelayPort, back.wRelayPort);
        EXPECT_TRUE(STUN_SameAddress(&r.addr, &back.addr));
    }
}

TEST(StunAddress, RequestAndAnswerLayout)
{
    uint8_t out[32];
    // An address request is type 10 followed by the client id, least significant first.
    ASSERT_EQ(5, STUN_BuildAddressRequest(out, 0x01020304));
    EXPECT_EQ(Bytes({10, 4, 3, 2, 1}), Bytes(out, out + 5));
    uint32_t uClient = 0;
    EXPECT_EQ(1, STUN_ParseAddressRequest(out, 5, &uClient));
    EXPECT_EQ(0x01020304u, uClient);
    EXPECT_EQ(0, STUN_ParseAddressRequest(out, 4, &uClient));

    // Port at bytes 3 and 4 in network order, address at 5 to 8, checksum at
    // 17 to 20 least significant first.
    const Bytes answer = Cat({{11}, Image(198, 51, 100, 20, 0x1F90), {0xEF, 0xBE, 0xAD, 0xDE}});
    sockaddr_in pub;
    uint32_t uSum = 0;
    ASSERT_EQ(1, STUN_ParseAddressAnswer(answer.data(), (int)answer.size(), &pub, &uSum));
    sockaddr_in expect = Addr("198.51.100.20", 0x1F90);
    EXPECT_TRUE(STUN_SameAddress(&expect, &pub));
    EXPECT_EQ(0xDEADBEEFu, uSum);
    // The full answer is 21 bytes: the type, the 16-byte image and the 4-byte checksum. One byte
    // short is refused.
    EXPECT_EQ(0, STUN_ParseAddressAnswer(answer.data(), 20, &pub, &uSum));

    // Building the same address and checksum gives exactly the hand-made bytes, so the layout is
    // checked from both sides. Port 0x1F90 is 8080.
    ASSERT_EQ(21, STUN_BuildAddressAnswer(out, &expect, 0xDEADBEEF));
    EXPECT_EQ(answer, Bytes(out, out + 21));

    Bytes wrongType = answer;
    wrongType[0] = 3;
    EXPECT_EQ(0, STUN_ParseAddressAnswer(wrongType.data(), (int)wrongType.size(), &pub, &uSum));
}

TEST(StunSync, RequestsAndAnswersInBothFormats)
{
    uint8_t out[STUN_SYNC_RECORD_ANSWER_EXT_SIZE];
    // A count request is 6 bytes: type 17, or 25 in the extended format, then 0, then the id least
    // significant first.
    ASSERT_EQ(6, STUN_BuildSyncCountRequest(out, 0, 0x00A1B2C3));
    EXPECT_EQ(Bytes({17, 0, 0xC3, 0xB2, 0xA1, 0}), Bytes(out, out + 6));
    ASSERT_EQ(6, STUN_BuildSyncCountRequest(out, 1, 1));
    EXPECT_EQ(25, out[0]);
    // A record request is 4 bytes and stores the index plus one in byte 1, so index 2 is sent as 3
    // and 0 stays free for the count. Only the id's two low bytes are sent.
    ASSERT_EQ(4, STUN_BuildSyncRecordRequest(out, 0, 2, 0x00A1B2C3));
    EXPECT_EQ(Bytes({17, 3, 0xC3, 0xB2}), Bytes(out, out + 4));
    int iIndex = 99;
    ASSERT_EQ(1, STUN_ParseSyncRequest(out, 4, 0, &iIndex));
    EXPECT_EQ(2, iIndex);
    EXPECT_EQ(0, STUN_ParseSyncRequest(out, 4, 1, &iIndex));  // a 17 is not an extended request
    STUN_BuildSyncCountRequest(out, 0, 7);
    // A count request parses as index -1, and 5 of its 6 bytes are refused.
    ASSERT_EQ(1, STUN_ParseSyncRequest(out, 6, 0, &iIndex));
    EXPECT_EQ(-1, iIndex);
    EXPECT_EQ(0, STUN_ParseSyncRequest(out, 5, 0, &iIndex));

    // The count sits at bytes 5 to 8.
    const Bytes count = {18, 9, 9, 9, 9, 40, 0, 0, 0};
    uint32_t uCount = 0;
    // The type and four filler bytes come first, so 40 is read from bytes 5 to 8. A 17-type answer
    // is not accepted by the extended parser.
    ASSERT_EQ(1, STUN_ParseSyncCountAnswer(count.data(), 9, 0, &uCount));
    EXPECT_EQ(40u, uCount);
    EXPECT_EQ(0, STUN_ParseSyncCountAnswer(count.data(), 8, 0, &uCount));
    EXPECT_EQ(0, STUN_ParseSyncCountAnswer(count.data(), 9, 1, &uCount));

    for (int bExt : {0, 1}) {
        STUN_SYNC_RECORD r = {};
        strcpy(r.szProvider, "prov");
        strcpy(r.szName, "Beta");
        strcpy(r.szHost, "disco.example.net");
        r.wPort = 8500;
        const int n = STUN_BuildSyncRecordAnswer(out, bExt, &r);
        // The extended answer is 32 bytes longer because of the provider field. The plain format
        // carries no provider, so parsing it gives an empty one. 8500 is 0x2134.
        ASSERT_EQ(bExt ? 227 : 195, n);
        EXPECT_EQ(0x34, out[n - 2]);  // 8500, least significant first
        EXPECT_EQ(0x21, out[n - 1]);
        STUN_SYNC_RECORD back;
        ASSERT_EQ(1, STUN_ParseSyncRecordAnswer(out, n, bExt, &back)) << bExt;
        EXPECT_STREQ(bExt ? "prov" : "", back.szProvider);
        EXPECT_STREQ("Beta", back.szName);
        EXPECT_STREQ("disco.example.net", back.szHost);
        EXPECT_EQ(8500, back.wPort);
        EXPECT_EQ(0, STUN_ParseSyncRecordAnswer(out, n - 1, bExt, &back));
    }
}

TEST(StunSync, UnterminatedFieldsAreCutAndTerminated)
{
    // Name and host fill their fields without a terminator.
    Bytes a(STUN_SYNC_RECORD_ANSWER_SIZE, 'n');
    // The layout is type at 0, name at 1 to 64, host at 65 to 192 and port at 193 to 194. Here the
    // port is 1.
    a[0] = 18;
    memset(a.data() + 65, 'h', 128);
    a[193] = 1;
    a[194] = 0;
    STUN_SYNC_RECORD r;
    ASSERT_EQ(1, STUN_ParseSyncRecordAnswer(a.data(), (int)a.size(), 0, &r));
    EXPECT_EQ(std::string(63, 'n'), r.szName);
    EXPECT_EQ(std::string(127, 'h'), r.szHost);

    // A record without a host or a port names no server.
    a[65] = 0;
    EXPECT_EQ(0, STUN_ParseSyncRecordAnswer(a.data(), (int)a.size(), 0, &r));
    memset(a.data() + 65, 'h', 128);
    a[193] = 0;
    EXPECT_EQ(0, STUN_ParseSyncRecordAnswer(a.data(), (int)a.size(), 0, &r));
}

TEST(RudpParams, LayoutRoundTripAndHostileValues)
{
    // The parameters travel as type 22 followed by six 32-bit fields, least significant first, 25
    // bytes in all. Payload 1390 is 0x056E.
    const RVT_RUDP_PARAMS punched = RUDP_PunchedParams();
    uint8_t out[RUDP_PARAMS_SIZE];
    ASSERT_EQ(25, RUDP_BuildParams(out, &punched));
    EXPECT_EQ(22, out[0]);
    EXPECT_EQ(Bytes({0x6E, 0x05, 0, 0}), Bytes(out + 1, out + 5));  // 1390
    EXPECT_EQ(Bytes({0, 1, 0, 0}), Bytes(out + 21, out + 25));      // 256 frames
    RVT_RUDP_PARAMS back = {};
    ASSERT_EQ(1, RUDP_ParseParams(out, 25, &back));
    EXPECT_EQ(0, memcmp(&punched, &back, sizeof back));
    EXPECT_EQ(0, RUDP_ParseParams(out, 24, &back));

    // The defaults must pass the same check that the hostile values below fail.
    const RVT_RUDP_PARAMS def = RUDP_DefaultParams();
    EXPECT_EQ(1, RUDP_ValidParams(&def));
    EXPECT_EQ(509u, def.uFramePayload);
    EXPECT_EQ(384u, def.uFrames);

    // Fields are in struct order, with the payload first and the frame count last. The "low above
    // high" cases swap an accepted pair such as 24, 8 or 64, 4.
    const struct
    {
        const char* pszWhat;
        RVT_RUDP_PARAMS params;
    } bad[] = {
        {"no payload", {0, 24, 8, 64, 4, 256}},
        {"payload larger than a datagram", {2046, 24, 8, 64, 4, 256}},
        {"four billion frames", {1390, 24, 8, 64, 4, 0xFFFFFFFF}},
        {"too few frames", {1390, 2, 1, 2, 1, 4}},
        {"in-flight low above high", {1390, 8, 24, 64, 4, 256}},
        {"pending low above high", {1390, 24, 8, 4, 64, 256}},
        {"pending high laps the window", {1390, 24, 8, 254, 4, 256}},
        {"no frame may fly", {1390, 0, 0, 64, 4, 256}},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(0, RUDP_ValidParams(&c.params)) << c.pszWhat;
        RUDP_BuildParams(out, &c.params);
        // got starts as a copy of punched, so any field written before ParseParams refuses would
        // show up in the memcmp.
        RVT_RUDP_PARAMS got = punched;
        EXPECT_EQ(0, RUDP_ParseParams(out, 25, &got)) << c.pszWhat;
        EXPECT_EQ(0, memcmp(&punched, &got, sizeof got)) << c.pszWhat << ": refused values must not leak out";
    }
}

// The wrap is the largest multiple of the window that does not exceed 32767. For 256 that is 127 ×
// 256 = 32512, since 128 × 256 = 32768 is over; for 8 it is 4095 × 8 = 32760.
TEST(RudpSequence, WrapIsAMultipleOfTheWindow)
{
    EXPECT_EQ(32512, RUDP_SequenceWrap(256));
    EXPECT_EQ(32640, RUDP_SequenceWrap(384));
    EXPECT_EQ(32760, RUDP_SequenceWrap(8));
    EXPECT_EQ(0, RUDP_SequenceWrap(1000) % 1000);
}

TEST(RudpFrame, DataFramesWithAndWithoutAcknowledgement)
{
    const uint8_t payload[] = {'a', 'b', 'c'};
    uint8_t out[32];
    // Type 128 is a data frame: the sequence number least significant first, then the payload.
    // Type 129 adds a 2-byte acknowledgement after the payload, so 0x0506 ends the frame as 6, 5.
    ASSERT_EQ(6, RUDP_BuildFrame(out, 0x1234, payload, 3, nullptr));
    EXPECT_EQ(Bytes({128, 0x34, 0x12, 'a', 'b', 'c'}), Bytes(out, out + 6));
    const uint16_t wAck = 0x0506;
    ASSERT_EQ(8, RUDP_BuildFrame(out, 7, payload, 3, &wAck));
    EXPECT_EQ(Bytes({129, 7, 0, 'a', 'b', 'c', 6, 5}), Bytes(out, out + 8));

    // Parsing uses a payload limit of 16, so a 17-byte payload is refused. Type 130, the
    // acknowledgement list, is not a frame.
    const struct
    {
        const char* pszWhat;
        Bytes bytes;
        int iOk, nPayload, bHasAck;
    } cases[] = {
        {"data", {128, 1, 0, 'x', 'y'}, 1, 2, 0},
        {"empty data", {128, 1, 0}, 1, 0, 0},
        {"data and ack", {129, 1, 0, 'x', 9, 0}, 1, 1, 1},
        {"ack without payload", {129, 1, 0, 9, 0}, 1, 0, 1},
        {"ack cut short", {129, 1, 0, 9}, 0, 0, 0},
        {"header cut short", {128, 1}, 0, 0, 0},
        {"payload above the limit", Bytes(3 + 17, 128), 0, 0, 0},
        {"not a frame", {130, 1, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        RUDP_FRAME f;
        EXPECT_EQ(c.iOk, RUDP_ParseFrame(c.bytes.data(), (int)c.bytes.size(), 16, &f)) << c.pszWhat;
        if (c.iOk) {
            EXPECT_EQ(1, f.wSeq) << c.pszWhat;
            EXPECT_EQ(c.nPayload, f.nPayload) << c.pszWhat;
            EXPECT_EQ(c.bHasAck, f.bHasAck) << c.pszWhat;
        }
    }
    RUDP_FRAME f;
    const Bytes withAck = {129, 1, 0, 'x', 9, 0};
    // In a type 129 frame the last two bytes are the acknowledgement and the bytes between header
    // and acknowledgement are the payload: 6 bytes give 1 payload byte and ack 9.
    ASSERT_EQ(1, RUDP_ParseFrame(withAck.data(), 6, 16, &f));
    EXPECT_EQ(9, f.wAck);
    EXPECT_EQ('x', f.pPayload[0]);
}

TEST(RudpAcks, OneToSixteenNumbers)
{
    uint16_t seqs[RUDP_MAX_ACKS + 4];
    for (int i = 0; i < RUDP_MAX_ACKS + 4; i++)
        seqs[i] = (uint16_t)(1000 + i);
    uint8_t out[64];
    EXPECT_EQ(0, RUDP_BuildAcks(out, seqs, 0));
    // A list is one type byte and up to 16 two-byte numbers, 1 + 16 × 2 = 33. Extra numbers are
    // left out, and a count of 0 builds nothing.
    ASSERT_EQ(33, RUDP_BuildAcks(out, seqs, 20));  // never more than 16
    uint16_t back[RUDP_MAX_ACKS];
    int n = 0;
    ASSERT_EQ(1, RUDP_ParseAcks(out, 33, back, &n));
    ASSERT_EQ(16, n);
    EXPECT_EQ(1015, back[15]);

    const struct
    {
        const char* pszWhat;
        int nBytes;
        int iOk, nSeqs;
    } cases[] = {
        {"one number", 3, 1, 1},
        {"a stray odd byte is ignored", 4, 1, 1},
        {"sixteen", 33, 1, 16},
        {"no number", 2, 0, 0},
        {"type alone", 1, 0, 0},
        {"seventeen", 35, 0, 0},
    };
    // Each case parses a prefix of the same zeroed buffer. 35 bytes would carry 17 numbers and is
    // refused, fewer than 3 bytes carry no number, and each refusal must set the count to 0.
    Bytes big(40, 0);
    big[0] = 130;
    for (const auto& c : cases) {
        EXPECT_EQ(c.iOk, RUDP_ParseAcks(big.data(), c.nBytes, back, &n)) << c.pszWhat;
        EXPECT_EQ(c.nSeqs, n) << c.pszWhat;
    }
}

TEST(StunMedia, PathDescriptorsAndRelayedDatagrams)
{
    RVT_RTP_PATH_DESCRIPTOR path;
    sockaddr_in pub = Addr("198.51.100.4", 30000);
    sockaddr_in relay = Addr("203.0.113.1", 8500);
    STUN_PutAddress(path.abySendTo, &pub);
    STUN_PutAddress(path.abyPublic, &pub);
    // With the same address as send-to and public the path is not relayed. Once send-to is the
    // relay, the two differ and the path counts as relayed.
    EXPECT_EQ(0, STUN_IsTURN(&path));
    STUN_PutAddress(path.abySendTo, &relay);
    EXPECT_EQ(1, STUN_IsTURN(&path));

    const uint8_t payload[] = {0x80, 0x60, 1, 2};
    uint8_t out[64];
    // A relayed datagram is type 24, the 16-byte image of the destination, then the payload: 1 +
    // 16 + 4 = 21.
    ASSERT_EQ(21, STUN_BuildRelayedMedia(out, sizeof out, path.abyPublic, payload, 4));
    EXPECT_EQ(24, out[0]);
    EXPECT_EQ(0, memcmp(out + 1, path.abyPublic, 16));
    sockaddr_in to;
    const uint8_t* p = nullptr;
    int n = 0;
    ASSERT_EQ(1, STUN_ParseRelayedMedia(out, 21, &to, &p, &n));
    EXPECT_TRUE(STUN_SameAddress(&pub, &to));
    EXPECT_EQ(4, n);
    EXPECT_EQ(0, memcmp(p, payload, 4));

    EXPECT_EQ(0, STUN_BuildRelayedMedia(out, 20, path.abyPublic, payload, 4));  // does not fit
    EXPECT_EQ(0, STUN_BuildRelayedMedia(out, sizeof out, path.abyPublic, payload, 0));
    EXPECT_EQ(0, STUN_ParseRelayedMedia(out, 17, &to, &p, &n));  // no payload
    out[5] = out[6] = out[7] = out[8] = 0;                       // receiver 0.0.0.0
    EXPECT_EQ(0, STUN_ParseRelayedMedia(out, 21, &to, &p, &n));
}

}  // namespace
