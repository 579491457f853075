// The network messages as they come off a connection: whole, split, and
// every way they can be wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/netplay/lockstep_message.h"

using namespace lockstep;

namespace {

// Builds messages as raw bytes, sends them through the parser and the decoders, and checks what is
// accepted, held back or refused. Checking has two stages: parsing judges the header and reports
// NeedMore, Complete or Bad, and only a complete message goes to a decoder, which judges its type
// and the shape of its payload. The helpers can also build payloads whose count and length
// disagree. MessageReader is then fed a stream in small pieces, and the comparison of settings
// texts is checked on pairs that match or differ.
std::vector<uint8_t> encoded(MessageType type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(kHeaderSize + payload.size());
    // Cut to the length encodeMessage reports, so a refused message, reported as 0, would leave an
    // empty vector and not a block of zeros.
    out.resize(encodeMessage(type, payload.data(), payload.size(), out.data()));
    return out;
}

// Drops the problem text, since these tests compare only the verdict and the number of bytes used.
Parse parse(const std::vector<uint8_t>& bytes, Message& m, size_t& used) {
    const char* problem = "";
    return parseMessage(bytes.data(), bytes.size(), m, used, problem);
}

// The frame number goes low byte first, so frame 5 is 05 00 00 00, followed by the count. The
// count and the real number of records are separate arguments, so that a test can make them
// contradict each other.
std::vector<uint8_t> framesPayload(uint32_t frame, int count, int records) {
    std::vector<uint8_t> p = {uint8_t(frame), uint8_t(frame >> 8), uint8_t(frame >> 16), uint8_t(frame >> 24),
                              uint8_t(count)};
    // The 5 covers the frame number and the count. Those bytes are already there, so the 0xAB fill
    // reaches only the records.
    p.resize(5 + size_t(records) * kRecordSize, 0xAB);
    return p;
}

}  // namespace

TEST(LockstepMessage, WholeMessageRoundTripsAndSplitOneWaitsForTheRest) {
    const std::vector<uint8_t> bytes = encoded(MessageType::Offer, {'g', 'a', 'm', 'e'});
    ASSERT_EQ(bytes.size(), size_t(kHeaderSize + 4));
    // Tries every cut short of the whole message, starting with no bytes at all.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        Message m;
        // Starts at 99, so the check for 0 proves that the parser sets it even when it needs more.
        size_t used = 99;
        // Copied into a vector of its own, so the bytes beyond the cut are not there to be read by
        // mistake.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(parse(part, m, used), Parse::NeedMore) << cut;
        EXPECT_EQ(used, 0u);
    }
    Message m;
    size_t used = 0;
    ASSERT_EQ(parse(bytes, m, used), Parse::Complete);
    EXPECT_EQ(used, bytes.size());
    std::string text;
    ASSERT_TRUE(decodeText(m, text));
    EXPECT_EQ(text, "game");
}

TEST(LockstepMessage, WrongHeadersAreRefusedAtOnce) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> tooLong = encoded(MessageType::Hello, {});
    // The length starts at byte 4, low byte first. Only two bytes are written, so kMaxPayload + 1
    // has to fit in 16 bits for this case to mean what it says.
    tooLong[4] = uint8_t((kMaxPayload + 1) & 0xFF);
    tooLong[5] = uint8_t((kMaxPayload + 1) >> 8);
    std::vector<uint8_t> huge = encoded(MessageType::Hello, {});
    // Sets the highest length byte, which makes the length 0xFF000000, or 4278190080. A parser
    // that waited for that many bytes would answer NeedMore.
    huge[7] = 0xFF;
    // Half a magic and the unknown type are shorter than a header and must still be Bad, not
    // NeedMore: a wrong byte is refused as soon as it is seen, without waiting for the rest.
    const Case cases[] = {
        {"another magic", {'X', 'L', kVersion, 1, 0, 0, 0, 0}},
        {"half a magic", {'V', 'X'}},
        {"another version", {'V', 'L', uint8_t(kVersion + 1), 1, 0, 0, 0, 0}},
        {"type 0", {'V', 'L', kVersion, 0, 0, 0, 0, 0}},
        {"unknown type", {'V', 'L', kVersion, 8}},
        {"one byte over the payload limit", tooLong},
        {"a length of gigabytes", huge},
    };
    for (const Case& c : cases) {
        Message m;
        size_t used = 0;
        EXPECT_EQ(parse(c.bytes, m, used), Parse::Bad) << c.what;
    }
    // Both pointers are null, so the encoder has to turn down the oversized payload before it
    // touches either buffer.
    EXPECT_EQ(encodeMessage(MessageType::Hello, nullptr, kMaxPayload + 1, nullptr), 0u);
}

TEST(LockstepMessage, PayloadsMustHaveTheirExactShape) {
    struct Case {
        const char* what;
        MessageType type;
        std::vector<uint8_t> payload;
        int valid;
    };
    std::vector<uint8_t> frame(4 + kRecordSize, 1);
    std::vector<uint8_t> frameShort(3 + kRecordSize, 1);
    // The cases sit on both sides of each limit: joiners are numbered from 2 up to the player
    // count, a game has at most 7 players, and the length must match the count exactly. With a
    // count of 3, two records are too few; with a count of 2, three are too many.
    const Case cases[] = {
        {"start player 2 of 2", MessageType::Start, {2, 2}, 1},
        {"start player 7 of 7", MessageType::Start, {7, 7}, 1},
        {"start player 1 (the host's number)", MessageType::Start, {1, 2}, 0},
        {"start player 3 of 2", MessageType::Start, {3, 2}, 0},
        {"start of 8 players", MessageType::Start, {2, 8}, 0},
        {"start one byte long", MessageType::Start, {2}, 0},
        {"frame record", MessageType::Frame, frame, 1},
        {"frame record a byte short", MessageType::Frame, frameShort, 0},
        {"records of 1", MessageType::Frames, framesPayload(0, 1, 1), 1},
        {"records of 7", MessageType::Frames, framesPayload(0, 7, 7), 1},
        {"records of 0", MessageType::Frames, framesPayload(0, 0, 0), 0},
        {"records of 8 (more than the exchange holds)", MessageType::Frames, framesPayload(0, 8, 8), 0},
        {"count 3 with 2 records", MessageType::Frames, framesPayload(0, 3, 2), 0},
        {"count 2 with 3 records", MessageType::Frames, framesPayload(0, 2, 3), 0},
        {"left player 3", MessageType::Left, {3}, 1},
        {"left player 0", MessageType::Left, {0}, 0},
        {"left player 8", MessageType::Left, {8}, 0},
        {"text with a newline", MessageType::Hello, {'a', '=', '1', '\n'}, 1},
        {"text with a zero byte", MessageType::Offer, {'a', 0, 'b'}, 0},
        {"text with an escape", MessageType::Refuse, {'a', 0x1B}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = encoded(c.type, c.payload);
        Message m;
        size_t used = 0;
        // Every case must get through the parser, so a 0 further down can only come from the
        // decoder.
        ASSERT_EQ(parse(bytes, m, used), Parse::Complete) << c.what;
        int player = 0, count = 0;
        uint32_t number = 0;
        uint8_t record[kRecordSize];
        // Room for kMaxPlayers records and no more, so decodeFrames has to check the count before
        // it copies.
        uint8_t records[kMaxPlayers * kRecordSize];
        std::string text;
        int decoded = 0;
        switch (c.type) {
        case MessageType::Start: decoded = decodeStart(m, player, count); break;
        case MessageType::Frame: decoded = decodeFrame(m, number, record); break;
        case MessageType::Frames: decoded = decodeFrames(m, number, count, records); break;
        case MessageType::Left: decoded = decodeLeft(m, player); break;
        // Hello, Offer and Refuse all carry text and share one decoder.
        default: decoded = decodeText(m, text); break;
        }
        EXPECT_EQ(decoded, c.valid) << c.what;
    }
    // A decoder never takes another type's message.
    std::vector<uint8_t> left = encoded(MessageType::Left, {3});
    Message m;
    size_t used = 0;
    ASSERT_EQ(parse(left, m, used), Parse::Complete);
    int player = 0, count = 0;
    std::string text;
    EXPECT_FALSE(decodeStart(m, player, count));
    EXPECT_FALSE(decodeText(m, text));
}

TEST(LockstepMessage, ReaderTakesBackToBackMessagesInOrder) {
    // Two messages of different length lie end to end, so the reader must find where the first one
    // stops.
    std::vector<uint8_t> stream = encoded(MessageType::Left, {2});
    std::vector<uint8_t> second = encoded(MessageType::Frames, framesPayload(5, 2, 2));
    stream.insert(stream.end(), second.begin(), second.end());
    MessageReader reader;
    // Fed a few bytes at a time, as a connection delivers them.
    std::vector<MessageType> seen;
    // Pieces of 3 bytes fall across headers and across the border between the messages. After each
    // piece the reader is asked until it has nothing complete left, since one piece can finish a
    // message and begin another.
    for (size_t at = 0; at < stream.size(); at += 3) {
        const size_t n = std::min<size_t>(3, stream.size() - at);
        // The bytes go into the reader's own space first, and added then tells it how many
        // arrived.
        std::memcpy(reader.space(), stream.data() + at, n);
        reader.added(n);
        Message m;
        const char* problem = "";
        while (reader.next(m, problem) == Parse::Complete) seen.push_back(m.type);
    }
    EXPECT_EQ(seen, (std::vector<MessageType>{MessageType::Left, MessageType::Frames}));
}

TEST(LockstepMessage, FirstDifferentSettingIsNamed) {
    struct Case {
        const char* mine;
        const char* theirs;
        const char* differs;
    };
    // An empty result means no difference. A name found on one side only counts as a difference
    // whichever side lacks it: REU is missing from theirs, ROM set from mine.
    const Case cases[] = {
        {"SID model=0\nREU=0\n", "SID model=0\nREU=0\n", ""},
        {"SID model=0\nREU=0\n", "REU=0\nSID model=0\n", ""},  // order does not matter
        {"SID model=0\nREU=0\n", "SID model=1\nREU=0\n", "SID model"},
        {"SID model=0\nREU=0\n", "SID model=0\nREU=1\n", "REU"},
        {"SID model=0\nREU=0\n", "SID model=0\n", "REU"},
        {"SID model=0\n", "SID model=0\nROM set=12\n", "ROM set"},
    };
    for (const Case& c : cases) EXPECT_EQ(firstDifferentSetting(c.mine, c.theirs), c.differs) << c.mine << c.theirs;
}
