// The machine's side of the SID: the register handlers of $D400-$D7FF (a page
// of 32 registers repeated), which bring the chip up to the current cycle
// before every access (lazy clocking) and route each register to its SID
// operation; POTX and POTY answered from the paddle lines without clocking.
// (readZero, the handler of tags without a device, is with the memory map.)
#pragma once
#include <cstdint>

#include "machine/tag_map.h"

// Handlers of tags 0xB0-0xCD, by tag - 0xB0 (registers 0-28, then 29-31
// sharing the last entry). The read handlers also serve opcode fetches.
constexpr int sidGlueTagCount = 30;
extern const ReadHandler sidReadHandlers[sidGlueTagCount];
extern const WriteHandler sidWriteHandlers[sidGlueTagCount];

// Brings the SID up to cycle now (sidCy follows).
void clockSidTo(C64& c64, uint32_t now);
