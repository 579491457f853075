#include "drive/disk/gcr.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint8_t codeOfNibble[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                      0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};
constexpr std::array<uint8_t, 32> nibbleOfCode = [] {
    std::array<uint8_t, 32> t{};
    for (int n = 0; n < 16; ++n) t[codeOfNibble[n]] = uint8_t(n);
    return t;
}();

void encodeGroups(const uint8_t* in, int groups, uint8_t* out) {
    for (int g = 0; g < groups; ++g) gcrEncode(in + 4 * g, out + 5 * g);
}

void decodeGroups(const uint8_t* in, int groups, uint8_t* out) {
    for (int g = 0; g < groups; ++g) gcrDecode(in + 5 * g, out + 4 * g);
}

constexpr uint8_t headerMark = 0x08;
constexpr uint8_t dataMark = 0x07;

// A walk around a track's bytes with the decoder's budget of two
// revolutions, so a track without the sector ends the search.
class TrackScan {
public:
    TrackScan(const uint8_t* bytes, uint32_t length) : bytes(bytes), length(length), budget(2 * uint64_t(length)) {}

    // On to the first byte after the next sync mark: a $FF whose 1 bits
    // run on into the next byte or come from the byte before (a lone $FF in
    // the data is 8 ones at most, never a mark).
    bool nextSync() {
        while (budget > 0) {
            // Every byte examined costs one; the bytes before the next $FF
            // are passed in one go.
            const uint64_t span = std::min<uint64_t>(budget, length - pos);
            const void* found = std::memchr(bytes + pos, 0xFF, size_t(span));
            if (!found) {
                budget -= span;
                pos = uint32_t((pos + span) % length);
                continue;
            }
            const uint32_t p = uint32_t(static_cast<const uint8_t*>(found) - bytes);
            budget -= p - pos + 1;
            pos = following(p);
            if (bytes[pos] >= 0xF0 || (bytes[preceding(p)] & 0x0F) == 0x0F) {
                pos = p;
                while (bytes[pos] == 0xFF) {
                    if (budget == 0) return false;
                    --budget;
                    pos = following(pos);
                }
                return true;
            }
        }
        return false;
    }

    // The next count bytes, across the end of the buffer where the track
    // wraps; reading costs no budget.
    void read(uint8_t* out, int count) {
        for (int k = 0; k < count; ++k) {
            out[k] = bytes[pos];
            pos = following(pos);
        }
    }

private:
    uint32_t following(uint32_t p) const { return p + 1 < length ? p + 1 : 0; }
    uint32_t preceding(uint32_t p) const { return p ? p - 1 : length - 1; }

    const uint8_t* bytes;
    uint32_t length;
    uint64_t budget;
    uint32_t pos = 0;
};

// The data block that belongs to the header just read. It is the next
// block that starts with the data mark, but never one beyond the next
// header: a sector whose data block is missing must not take its
// neighbour's.
int decodeDataBlock(TrackScan& scan, int result, uint8_t* out) {
    while (scan.nextSync()) {
        uint8_t raw[325];
        uint8_t block[260];
        scan.read(raw, 5);
        gcrDecode(raw, block);
        if (block[0] == headerMark) return result;
        if (block[0] != dataMark) continue;
        scan.read(raw + 5, 320);
        decodeGroups(raw + 5, 64, block + 4);
        std::memcpy(out, block + 1, 256);
        uint8_t sum = 0;
        for (int k = 1; k <= 256; ++k) sum ^= block[k];
        if (sum != block[257]) return 23;
        return result == 22 ? 0 : 27;
    }
    return result;
}

}  // namespace

void gcrEncode(const uint8_t* in4, uint8_t* out5) {
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits = bits << 10 | uint64_t(codeOfNibble[in4[i] >> 4]) << 5 | codeOfNibble[in4[i] & 15];
    for (int k = 0; k < 5; ++k) out5[k] = uint8_t(bits >> (32 - 8 * k));
}

void gcrDecode(const uint8_t* in5, uint8_t* out4) {
    uint64_t bits = 0;
    for (int k = 0; k < 5; ++k) bits = bits << 8 | in5[k];
    for (int i = 0; i < 4; ++i) {
        const uint32_t codes = uint32_t(bits >> (30 - 10 * i)) & 0x3FF;
        out4[i] = uint8_t(nibbleOfCode[codes >> 5] << 4 | nibbleOfCode[codes & 31]);
    }
}

int encodeSector(int trackIndex, int sector, uint8_t id1, uint8_t id2, const uint8_t* data, uint8_t* out,
                 int errorCode) {
    const uint8_t syncByte = errorCode == 3 ? 0x55 : 0xFF;
    const uint8_t t = uint8_t(trackIndex + 1), s = uint8_t(sector);

    // A disk with an ID mismatch has a sound header of another ID: its
    // checksum covers the ID it carries. The other header faults keep the
    // checksum of the sound header.
    const uint8_t headerId2 = errorCode == 11 ? uint8_t(~id2) : id2;
    uint8_t header[8] = {headerMark, uint8_t(s ^ t ^ headerId2 ^ id1), s, t, headerId2, id1, 0x0F, 0x0F};
    if (errorCode == 2) header[2] = 0xFF;
    if (errorCode == 9) header[1] ^= 0xFF;

    uint8_t block[260];
    block[0] = errorCode == 4 ? 0x55 : dataMark;
    std::memcpy(block + 1, data, 256);
    uint8_t sum = 0;
    for (int k = 0; k < 256; ++k) sum ^= data[k];
    block[257] = errorCode == 5 ? uint8_t(~sum) : sum;
    block[258] = block[259] = 0x0F;

    std::memset(out, syncByte, 5);
    encodeGroups(header, 2, out + 5);
    std::memset(out + 15, 0x55, 9);
    std::memset(out + 24, syncByte, 5);
    encodeGroups(block, 65, out + 29);
    std::memset(out + 354, 0x55, 8);
    return gcrSectorLength;
}

int decodeGcrSector(const uint8_t* track, uint32_t length, int trackIndex, int sector, uint8_t* out) {
    int result = 21;
    if (!track || length == 0) return result;
    TrackScan scan(track, length);
    while (scan.nextSync()) {
        uint8_t raw[10], h[8];
        scan.read(raw, 10);
        result = 20;
        decodeGroups(raw, 2, h);
        if (h[0] == headerMark && h[3] == uint8_t(trackIndex + 1) && h[2] == uint8_t(sector)) {
            const int headerResult = h[1] == (h[2] ^ h[3] ^ h[4] ^ h[5]) ? 22 : 27;
            return decodeDataBlock(scan, headerResult, out);
        }
    }
    return result;
}
