// A program as a turbo tape stream for a loader running in the machine (the
// KERNAL cannot read it): for the header block and then the data block, a
// pilot of 0x02 bytes, the countdown 9 to 1, the block type (1 header, 0
// data), the block and the XOR of its bytes. The deck plays it one bit per
// pulse (turboPulse).
#include <cstring>

#include "media/tape/c2n.h"
#include "media/tape/turbo_stream.h"

namespace {

uint8_t xorOf(const uint8_t* bytes, int count) {
    uint8_t x = 0;
    for (int i = 0; i < count; i++) x ^= bytes[i];
    return x;
}

// Pilot, countdown, type and block; returns where the next byte goes.
uint8_t* putBlock(uint8_t* out, int pilot, uint8_t type, const uint8_t* block, int count) {
    std::memset(out, 0x02, size_t(pilot));
    out += pilot;
    for (uint8_t k = 9; k >= 1; k--) *out++ = k;
    *out++ = type;
    std::memcpy(out, block, size_t(count));
    return out + count;
}

}  // namespace

int C2N::insertTurboProgram(const uint8_t* block, int length) {
    if (!block || length < turboHeaderSize || length > turboHeaderSize + turboMaxProgram)
        return 0;
    stopRecording();
    freeTape();
    const int program = length - turboHeaderSize;
    tapeData = std::make_unique<uint8_t[]>(size_t(length + turboStreamExtra));
    uint8_t* out = putBlock(tapeData.get(), 390, 1, block, turboHeaderSize);
    // The header's checksum stands where the second pilot's first byte would.
    *out++ = xorOf(block, turboHeaderSize);
    out = putBlock(out, 389, 0, block + turboHeaderSize, program);
    *out = xorOf(block + turboHeaderSize, program);
    tapeBit = 8;
    tapeCounter = 0;
    tapeLen = length + turboStreamExtra;
    tapeMode = TapeTurbo;
    playPressed = 1;
    stateChanged = 1;
    startIfIdle();
    return 1;
}
