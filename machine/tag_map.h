// Tag maps: one tag byte per processor address saying where an access goes.
// 0 is RAM, 1..127 ROM (the maps use 1), 0x80..0xFF an I/O tag whose handler
// the processor takes from the memory map's fetch, read or write table. Each
// map has 256 extra bytes past $FFFF (tag 0xFE) so that an indexed access or a
// PC that runs past the top of memory indexes the map without masking.
//
// The machine keeps 20 maps, one per memory configuration the processor port
// and the expansion port's EXROM and GAME lines can select; switching
// configuration is one pointer store.
#pragma once
#include <cstdint>

class C64;

using IoTag = uint8_t;

enum : IoTag {
    TagRam = 0x00,
    TagRom = 0x01,
    TagVicRegister = 0x80,      // + register 0..0x2E
    TagVicUnused = 0xAF,        // $D02F-$D03F
    TagSidRegister = 0xB0,      // + register 0..0x1C
    TagSidUnused = 0xCD,        // $D41D-$D41F
    TagIo1 = 0xCE,              // $DE00-$DEFF
    TagIo2 = 0xCF,              // $DF00-$DFFF
    TagCia1Register = 0xD0,     // + register 0..15
    TagCia2Register = 0xE0,     // + register 0..15
    TagPortDdr = 0xF0,          // $0000
    TagPortData = 0xF1,         // $0001
    TagCartridgeRom = 0xF2,     // cartridge-mapped areas
    TagIdleRam = 0xF3,          // VIC-II idle-byte address with RAM
    TagIdleRom = 0xF4,          // VIC-II idle-byte address with ROM
    TagTrap = 0xF5,             // a trapped ROM entry
    TagBreakpoint = 0xF6,       // an address watched by a breakpoint
    TagCartridgeRam = 0xF7,     // RAM reached through the cartridge handlers
    TagSpareFirst = 0xF8,       // 0xF8..0xFD: no device
    TagSpareLast = 0xFD,
    TagWrap = 0xFE,             // $10000-$100FF
    TagColorRam = 0xFF,         // $D800-$DBFF
};

// A read or fetch handler: the processor has parked its countdown in
// CPU6510::parkedCountdown (current cycle = eventcy - parkedCountdown) and
// reloads it and the current map afterwards. Returns a byte.
using ReadHandler = uint32_t (*)(C64& machine, uint32_t address);
// A write handler: the address is in CPU6510::writeAddress; gets the
// countdown and returns it, recomputed when the handler moved events.
using WriteHandler = uint32_t (*)(C64& machine, uint32_t value, uint32_t countdown);

struct TagMap {
    static constexpr int size = 0x10000 + 0x100;
    uint8_t tags[size];
};

constexpr int tagMapCount = 20;
constexpr int memoryModeCount = 4;          // EXROM + 2 x GAME; 3 = no cartridge

// The eight VIC-II idle-byte addresses (one per bank, with and without ECM).
extern const uint16_t IdleByteAddresses[8];

// memory_map.cpp: the handlers of addresses without a device.
uint32_t readZero(C64& machine, uint32_t address);
uint32_t ignoreWrite(C64& machine, uint32_t value, uint32_t countdown);
