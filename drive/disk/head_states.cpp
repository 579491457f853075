// The head as the surface passes under it: one event per byte, or per part
// of a byte where a sync mark (10 or more 1 bits in a row) starts or ends.
// The time is kept to 1/32,768 cycle in headFraction, so a mark that ends
// inside a byte puts the following data exactly where the bits are; the
// bytes after such a mark are delivered realigned to its end (ReadShifted).
#include <array>

#include "drive/disk/disk_head.h"

namespace {

constexpr uint32_t syncPin = 0x80;

// The run of 1 bits at the end of a byte in time (its low bits) and at its
// start (its high bits); 8 for $FF. They find the tenth 1 bit of a mark
// without a loop over bits.
constexpr std::array<uint8_t, 256> trailingOnes = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        while (t[b] < 8 && (b >> t[b]) & 1) ++t[b];
    return t;
}();
constexpr std::array<uint8_t, 256> leadingOnes = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        while (t[b] < 8 && (b << t[b]) & 0x80) ++t[b];
    return t;
}();

}  // namespace

void DiskHead::headEvent(uint32_t now, uint32_t frameCounter) {
    switch (headState) {
    case HeadRead: readByte(now, frameCounter); break;
    case HeadSyncStart: syncStart(); break;
    case HeadSync: syncByte(); break;
    case HeadSyncEnd: syncEnd(); break;
    case HeadWrite: writeByte(); break;
    case HeadReadShifted: readShifted(); break;
    default:    // Off: the disk turns under a disabled head
        nextByte();
        headcy += headCycles;
        break;
    }
}

// headcy and headFraction move on by the time of that many bits; eight of
// them are exactly one byte time.
void DiskHead::advanceBits(uint32_t bits) {
    const uint32_t eighths = headCycles * bits;
    headcy += eighths >> 3;
    headFraction += int32_t(eighths & 7) << 12;
    if (headFraction >= 32768) {
        headFraction -= 32768;
        ++headcy;
    }
}

void DiskHead::nextByte() {
    if (++trackIndex >= trackLen) trackIndex = 0;
}

// After a byte: when the ones that ended it and those that start the byte
// now under the head make 10, the mark begins inside this byte.
void DiskHead::startSyncOrWait() {
    if (headOnes + leadingOnes[trackBuffer[trackIndex]] >= 10) {
        headShift = headOnes < 10 ? 10 - headOnes : 0;
        advanceBits(headShift);
        headState = HeadSyncStart;
    } else {
        headcy += headCycles;
    }
}

void DiskHead::readByte(uint32_t now, uint32_t frameCounter) {
    *byteReady = 0x80;
    uint32_t b = trackBuffer[trackIndex];
    // No flux changes: the read amplifier delivers noise.
    if (b == 0) b = (((frameCounter + 1) * now) >> 1) & 0x7E;
    *portAPins = b;
    const uint32_t ones = trailingOnes[b];
    headOnes = ones == 8 ? headOnes + 8 : ones;
    nextByte();
    startSyncOrWait();
}

// The tenth 1 bit has passed: SYNC goes active until the first 0 bit.
void DiskHead::syncStart() {
    *portBPins &= ~syncPin;
    *portAPins = 0xFF;
    const uint32_t ones = leadingOnes[trackBuffer[trackIndex]];
    if (ones == 8) {
        advanceBits(8 - headShift);
        headShift = 0;
        nextByte();
        headState = HeadSync;
    } else {
        // Equal: the mark ends here, and SyncEnd runs at this same time.
        if (ones > headShift) advanceBits(ones - headShift);
        headShift = ones;
        headState = HeadSyncEnd;
    }
}

void DiskHead::syncByte() {
    const uint32_t ones = leadingOnes[trackBuffer[trackIndex]];
    if (ones == 8) {
        headcy += headCycles;
        headShift = 0;
        nextByte();
    } else {
        advanceBits(ones);
        headShift = ones;
        headState = HeadSyncEnd;
    }
}

// The first 0 bit after the mark: the first data byte is complete one byte
// time later, aligned to the mark's end.
void DiskHead::syncEnd() {
    *portBPins |= syncPin;
    headcy += headCycles;
    if (headShift) {
        headState = HeadReadShifted;
    } else {
        headOnes = 0;
        headState = HeadRead;
    }
}

void DiskHead::readShifted() {
    *byteReady = 0x80;
    const uint32_t a = trackBuffer[trackIndex];
    const uint32_t ones = trailingOnes[a];
    headOnes = ones == 8 ? headOnes + 8 : ones;
    nextByte();
    const uint32_t b = trackBuffer[trackIndex];
    const uint32_t shift = headShift & 7;
    *portAPins = shift ? ((b >> (8 - shift)) | (a << shift)) & 0xFF : b;
    startSyncOrWait();
}

void DiskHead::writeByte() {
    *byteReady = 0x80;
    if (!headProtect && !writeProtect) trackBuffer[trackIndex] = uint8_t(headWriteData);
    nextByte();
    headWriteData = *portAOutput & 0xFF;
    headcy += headCycles;
}
