// The pieces of one main-loop iteration that decide rather than do: the 1541
// turbo level, the cycles of a frame at another speed, the CPU-jam question's
// once-per-jam rule and the program-save image. The session runs them against
// the machine; tests run them against fakes.
#pragma once
#include <cstdint>
#include <vector>

// The 1541 turbo: while some awake drive reads or writes the level rises by
// 25 a frame, jumping to 100 (with the "Maximum 1541 speed" message) once it
// has reached 50; otherwise it falls by 1. Off, it stays 0. Frames with a
// level above 50 are turbo frames.
struct TurboStep {
    int level;
    int showMessage;  // the level jumped to 100 this frame
};
inline TurboStep nextTurboLevel(int level, int enabled, int anyDriveBusy) {
    if (!enabled) return {0, 0};
    int message = 0;
    if (anyDriveBusy) {
        if (level >= 50 && level <= 99) {
            message = 1;
            level = 100;
        }
        level += 25;
    } else if (level > 0) {
        level -= 1;
    }
    if (level > 100) level = 100;
    return {level, message};
}
inline int isTurboFrame(int level) { return level > 50; }

// Cycles to run per host frame at `percent` of the real machine's speed.
inline int frameCyclesFor(int cyclesPerFrame, int percent) {
    return int(int64_t(cyclesPerFrame) * percent / 100);
}

// Runs a budget of cycles: whole frames while more than a frame is left, then
// the rest from the current cycle. runUntil(target) and currentCycle() are the
// machine's.
template <class RunUntil, class CurrentCycle>
void runCycleBudget(uint32_t budget, uint32_t cyclesPerFrame, RunUntil runUntil, CurrentCycle currentCycle) {
    uint32_t start = currentCycle();
    while (budget > cyclesPerFrame) {
        runUntil(start + cyclesPerFrame);
        start = currentCycle();
        budget -= cyclesPerFrame;
    }
    if (budget > 0) runUntil(start + budget);
}

// HARDSIDMODE 2: one frame's worth of cycles in slices of at most 200, the
// HardSID card replaying the logged SID writes after each slice, so the real
// chip gets them close to their emulated time. A slice that crosses the
// frame end counts the cycles on both sides of it.
template <class RunUntil, class CurrentCycle, class Replay>
void runHardSidSlices(uint32_t cyclesPerFrame, RunUntil runUntil, CurrentCycle currentCycle, Replay replay) {
    uint32_t start = currentCycle();
    uint32_t remaining = cyclesPerFrame;
    while (remaining > 0) {
        if (remaining > 200) {
            runUntil(start + 200);
            const uint32_t now = currentCycle();
            const uint32_t ran = now > start ? now - start : now - start + cyclesPerFrame;
            remaining = ran < remaining ? remaining - ran : 0;
            start = now;
        } else {
            runUntil(start + remaining);
            remaining = 0;
        }
        replay();
    }
}

// The CPU-jam question is asked once per jam: after a "no" the machine stays
// jammed without further questions until the jam ends.
struct JamPrompt {
    int armed = 1;
    // 1 when the question is to be asked now.
    int check(int jammed) {
        if (!jammed) {
            armed = 1;
            return 0;
        }
        if (!armed) return 0;
        armed = 0;
        return 1;
    }
    void answeredYes() { armed = 1; }
};

// The file image of the BASIC program in RAM: the start address (low byte
// first) and the bytes from the start ($2B/$2C) to the end ($2D/$2E); empty
// when the end is not above the start.
inline std::vector<uint8_t> basicProgramImage(const uint8_t* ram) {
    unsigned start = ram[0x2B] | (ram[0x2C] << 8);
    unsigned end = ram[0x2D] | (ram[0x2E] << 8);
    std::vector<uint8_t> image;
    if (end <= start) return image;
    image.reserve(end - start + 2);
    image.push_back(uint8_t(start));
    image.push_back(uint8_t(start >> 8));
    for (unsigned a = start; a < end; a++) image.push_back(ram[a]);
    return image;
}
