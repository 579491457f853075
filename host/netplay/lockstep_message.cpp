/*
 * Turns messages into bytes and back without touching a socket. A message is two magic bytes, a
 * version, a type and a 32-bit length, followed by the payload. MessageReader::next() runs
 * parseMessage() over the bytes received so far and removes a completed message; the decode
 * functions then check its type, length and contents, and their outputs count only when they
 * return 1. The settings lists exchanged in the handshake are compared here as well.
 */
#include "host/netplay/lockstep_message.h"

#include <cstring>
#include <utility>
#include <vector>

namespace lockstep {

namespace {

// Low byte first on any machine: 2C 01 00 00 gives 300.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Relies on Offer being the lowest and Left the highest type; one added outside that range would
// be refused.
int knownType(uint8_t type) { return type >= uint8_t(MessageType::Offer) && type <= uint8_t(MessageType::Left); }

using Settings = std::vector<std::pair<std::string, std::string>>;

// Every line "name=value" of a settings list, in order.
Settings settingsOf(const std::string& list) {
    Settings out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        // Only the first '=' splits: "a=b=c" is the name "a" with the value "b=c". A line without
        // one has an empty value.
        size_t eq = line.find('=');
        std::string name = eq == std::string::npos ? line : line.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (!name.empty()) out.emplace_back(name, value);
        start = end + 1;
    }
    return out;
}

// The pointer leads into list, which must outlive it. Of duplicate names the first counts.
const std::string* valueOf(const Settings& list, const std::string& name) {
    for (const auto& [n, v] : list)
        if (n == name) return &v;
    return nullptr;
}

}  // namespace

// Leaves out untouched and used at 0 unless a message is complete, so it can be called again as
// more bytes arrive.
Parse parseMessage(const uint8_t* data, size_t size, Message& out, size_t& used, const char*& problem) {
    used = 0;
    problem = "";
    // A wrong start is known from the first bytes: no need to wait for more.
    for (size_t i = 0; i < 2 && i < size; i++)
        if (data[i] != kMagic[i]) {
            problem = "not a network play message";
            return Parse::Bad;
        }
    if (size >= 3 && data[2] != kVersion) {
        problem = "another version of the network play messages";
        return Parse::Bad;
    }
    if (size >= 4 && !knownType(data[3])) {
        problem = "a message of an unknown type";
        return Parse::Bad;
    }
    if (size < size_t(kHeaderSize)) return Parse::NeedMore;
    const uint32_t length = read32(data + 4);
    // Refused before waiting for the payload; the limit also bounds the copy into out.payload.
    if (length > kMaxPayload) {
        problem = "a message longer than allowed";
        return Parse::Bad;
    }
    // size is at least kHeaderSize here, so the subtraction cannot wrap.
    if (size - kHeaderSize < length) return Parse::NeedMore;
    out.type = MessageType(data[3]);
    out.length = length;
    std::memcpy(out.payload, data + kHeaderSize, length);
    used = kHeaderSize + length;
    return Parse::Complete;
}

// out needs room for the header and the payload. A payload over the limit gives 0 and writes
// nothing.
size_t encodeMessage(MessageType type, const uint8_t* payload, size_t size, uint8_t* out) {
    if (size > kMaxPayload) return 0;
    out[0] = kMagic[0];
    out[1] = kMagic[1];
    out[2] = kVersion;
    out[3] = uint8_t(type);
    for (int i = 0; i < 4; i++) out[4 + i] = uint8_t(size >> (8 * i));
    if (size) std::memcpy(out + kHeaderSize, payload, size);
    return kHeaderSize + size;
}

int decodeText(const Message& m, std::string& out, size_t max) {
    if (m.type != MessageType::Offer && m.type != MessageType::Hello && m.type != MessageType::Refuse) return 0;
    // Control characters are refused below, except the newline that separates settings.
    if (m.length > max) return 0;
    for (uint32_t i = 0; i < m.length; i++)
        if (m.payload[i] < 0x20 && m.payload[i] != '\n') return 0;
    out.assign(reinterpret_cast<const char*>(m.payload), m.length);
    return 1;
}

int decodeStart(const Message& m, int& player, int& count) {
    if (m.type != MessageType::Start || m.length != 2) return 0;
    player = m.payload[0];
    count = m.payload[1];
    // The host is player 1, so a joiner's number starts at 2; player 3 of 2 is refused.
    return count >= 2 && count <= kMaxPlayers && player >= 2 && player <= count;
}

int decodeFrame(const Message& m, uint32_t& frame, uint8_t record[kRecordSize]) {
    if (m.type != MessageType::Frame || m.length != 4 + kRecordSize) return 0;
    frame = read32(m.payload);
    std::memcpy(record, m.payload + 4, kRecordSize);
    return 1;
}

int decodeFrames(const Message& m, uint32_t& frame, int& count, uint8_t records[kMaxPlayers * kRecordSize]) {
    if (m.type != MessageType::Frames || m.length < 5) return 0;
    const int n = m.payload[4];
    // The length must match the count exactly before any record is copied.
    if (n < 1 || n > kMaxPlayers || m.length != uint32_t(5 + n * kRecordSize)) return 0;
    frame = read32(m.payload);
    count = n;
    std::memcpy(records, m.payload + 5, size_t(n) * kRecordSize);
    return 1;
}

int decodeLeft(const Message& m, int& player) {
    if (m.type != MessageType::Left || m.length != 1) return 0;
    player = m.payload[0];
    return player >= 1 && player <= kMaxPlayers;
}

// The first pass finds names of mine that are missing or differ in theirs, the second names only
// theirs has. Line order does not matter.
std::string firstDifferentSetting(const std::string& mine, const std::string& theirs) {
    const Settings a = settingsOf(mine), b = settingsOf(theirs);
    for (const auto& [name, value] : a) {
        const std::string* other = valueOf(b, name);
        if (!other || *other != value) return name;
    }
    for (const auto& [name, value] : b)
        if (!valueOf(a, name)) return name;
    return std::string();
}

Parse MessageReader::next(Message& out, const char*& problem) {
    size_t used = 0;
    Parse result = parseMessage(buffer, filled, out, used, problem);
    // Later bytes move to the front, so the next call starts at a header. After Bad nothing is
    // removed, and calling again gives Bad again.
    if (result == Parse::Complete) {
        std::memmove(buffer, buffer + used, filled - used);
        filled -= used;
    }
    return result;
}

}  // namespace lockstep
