// The messages the players' machines exchange for a network game, and the
// parser that takes them apart. Everything that arrives comes from another
// machine on the network: it is outside input. Every message has a fixed
// header (magic, version, type, payload length) and a payload of at most
// kMaxPayload bytes; each payload decoder checks the exact length and every
// value's range before anything is used.
//
// The game's conversation, host = player 1:
//   joiner connects; host sends Offer(game name);
//   joiner sends Hello(its settings for that game) or Refuse(why);
//   host sends Refuse(the setting that differs) or, once every player is
//   there, Start(player number, player count) to each;
//   every frame: each joiner sends Frame(frame, its record), the host
//   answers every joiner with Frames(frame, every record in player order),
//   preceded by Left(player) for each player who left in that frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace lockstep {

constexpr uint8_t kMagic[2] = {'V', 'L'};
constexpr uint8_t kVersion = 1;
constexpr int kHeaderSize = 8;  // magic 2, version 1, type 1, payload length 4 (little-endian)
constexpr uint32_t kMaxPayload = 4096;
constexpr int kRecordSize = 28;  // one player's input for one frame
constexpr int kMaxPlayers = 7;
constexpr size_t kMaxText = 1024;  // game names, settings lines and reasons

enum class MessageType : uint8_t {
    Offer = 1,   // host: the game's name
    Hello = 2,   // joiner: its settings ("name=value" lines)
    Refuse = 3,  // either side: why the game cannot start
    Start = 4,   // host: player number, player count (one byte each)
    Frame = 5,   // joiner: frame number (4 bytes), its record
    Frames = 6,  // host: frame number (4 bytes), count (1 byte), count records
    Left = 7,    // host: the number of a player who left (1 byte)
};

struct Message {
    MessageType type = MessageType::Offer;
    uint32_t length = 0;
    uint8_t payload[kMaxPayload];
};

enum class Parse { NeedMore, Complete, Bad };

// lockstep_message.cpp
// Takes the first message off `data`. Complete: `out` holds it and `used` the
// bytes it took. Bad: `problem` says what is wrong (the connection is then
// of no further use).
Parse parseMessage(const uint8_t* data, size_t size, Message& out, size_t& used, const char*& problem);

// Writes header and payload into `out` (room for kHeaderSize + size);
// returns the message's length, 0 when the payload is too long.
size_t encodeMessage(MessageType type, const uint8_t* payload, size_t size, uint8_t* out);

// Payload decoders: 1 when the payload has exactly the message's shape.
// Texts: no zero byte, no control character but newline, at most max bytes.
int decodeText(const Message& m, std::string& out, size_t max = kMaxText);
int decodeStart(const Message& m, int& player, int& count);
int decodeFrame(const Message& m, uint32_t& frame, uint8_t record[kRecordSize]);
int decodeFrames(const Message& m, uint32_t& frame, int& count, uint8_t records[kMaxPlayers * kRecordSize]);
int decodeLeft(const Message& m, int& player);

// The first setting named in either list whose value differs or that the
// other list lacks, "" when the two agree. Lists are "name=value" lines.
std::string firstDifferentSetting(const std::string& mine, const std::string& theirs);

// A connection's incoming bytes, gathered until whole messages are there.
class MessageReader {
public:
    // Room left for incoming bytes, and where they go.
    uint8_t* space() { return buffer + filled; }
    size_t spaceLeft() const { return sizeof buffer - filled; }
    void added(size_t count) { filled += count <= spaceLeft() ? count : spaceLeft(); }
    // The next whole message, as parseMessage.
    Parse next(Message& out, const char*& problem);

private:
    uint8_t buffer[2 * (kHeaderSize + kMaxPayload)];
    size_t filled = 0;
};

}  // namespace lockstep
