// The three video standards the machine can run in: line length, line count,
// clock and the 1541's clock ratio.
#pragma once
#include <cstdint>

using SystemMode = int;             // 0 PAL, 1 NTSC (65x263), 2 NTSC (64x262)

enum : SystemMode { SystemModePal = 0, SystemModeNtsc = 1, SystemModeNtscOld = 2 };

struct SystemTiming {
    const char* name;               // as shown to the user
    uint32_t cyclesLine;
    uint32_t linesFrame;
    uint32_t cyclesFrame;
    uint32_t systemFreq;            // Hz
    uint32_t cycles1541;            // 1 MHz drive cycles per frame
    uint32_t spriteLastOnX;         // line cycle of the sprite-start check
};

// system_mode.cpp
extern const SystemTiming SystemTimingTable[3];
// The timing of a mode; any value outside 0..2 runs with PAL timing.
const SystemTiming& systemTiming(SystemMode mode);
