// Stand-in 1541: holds the link to the machine's line blocks and the timing
// ratio, drives no line and keeps no disk.
#include "drive/c1541.h"

#include <cstring>

#include "drive/bus_lines.h"

C1541::C1541(int driveIndex, SerialBus* serialBus, ParallelCable* parallelCable)
    : driveIndex(driveIndex & 3), serialBus(serialBus), parallelCable(parallelCable) {}

C1541::~C1541() {
    serialBus->serC1541Out[driveIndex] = 0xFF;
}

void C1541::setCycleRatio(int c64Frame, int driveFrame) {
    c64CyclesPerFrame = c64Frame > 0 ? c64Frame : 19656;
    driveCyclesPerFrame = driveFrame > 0 ? driveFrame : 19950;
}

void C1541::powerOn() {
    reset();
}

void C1541::reset() {
    serialBus->serC1541Out[driveIndex] = 0xFF;
    driveCycle = 0;
}

void C1541::runUntil(int c64Cycle, int c64Frame) {
    frame = c64Frame;
    driveCycle = uint32_t(int64_t(c64Cycle) * driveCyclesPerFrame / c64CyclesPerFrame);
}

void C1541::readSerialBus(int c64Cycle, int c64Frame) {
    runUntil(c64Cycle, c64Frame);
    uint32_t lines = 0xFF;
    for (uint32_t out : serialBus->serC1541Out)
        lines &= out;
    serialBus->serC64In = lines;
}

void C1541::writeSerialBus(int, int) {}

void C1541::readParallel(int c64Cycle, int c64Frame) {
    runUntil(c64Cycle, c64Frame);
    parallelCable->parC64In = 0xFF;
    parallelCable->parC64OutFlag = 0;
}

void C1541::writeParallel(int, int) {
    parallelCable->parC64OutFlag = 0;
}

void C1541::setParallelCable(int on) {
    parallelCableOn = on;
}

uint16_t C1541::getCycle() const {
    return uint16_t(driveCycle);
}

void C1541::peekMemory(int, int count, uint8_t* out) const {
    if (count > 0)
        std::memset(out, 0, size_t(count));
}

void C1541::pokeMemory(int, int, const uint8_t*) {}

void C1541::loadRom(int, int, const uint8_t*) {}

void C1541::setMemoryExpansion(const MemoryExpansionRecord*, int) {}

void C1541::insertD64(const uint8_t*, int) {}

void C1541::extractD64(uint8_t*, int) {}

int C1541::insertG64(const G64Image&) { return 1; }

int C1541::extractG64(G64Image&) { return 1; }
