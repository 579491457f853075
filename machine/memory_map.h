// The machine's memory as the processor and the chips reach it: the RAM
// cells with colour RAM right behind them, the ROM image by address (each
// cell a 32-bit integer holding a byte), the current tag map, and the three
// handler tables by IoTag through which every tag of $80 and above is
// reached. The C64 owns it; the 6510's bus, the REU's DMA, the monitor and
// the host services reach memory through it.
#pragma once
#include <cstdint>

#include "machine/tag_map.h"

using FetchHandlerTable = ReadHandler[256];
using ReadHandlerTable = ReadHandler[256];
using WriteHandlerTable = WriteHandler[256];

class MemoryMap {
public:
    static constexpr int ramSize = 0x10000;
    static constexpr int colorRamSize = 0x400;
    static constexpr int romSize = 0x10000;

    // memory_map.cpp: cells cleared, every tag to readZero / ignoreWrite
    MemoryMap();
    MemoryMap(const MemoryMap&) = delete;
    MemoryMap& operator=(const MemoryMap&) = delete;

    uint32_t ram[ramSize + colorRamSize];       // RAM, then colour RAM (values 0..15)
    uint32_t* const colorRam = ram + ramSize;   // the cell of $D800 + n
    uint32_t rom[romSize];                      // BASIC, character ROM, KERNAL by address

    FetchHandlerTable fetchHandlers;
    ReadHandlerTable readHandlers;
    WriteHandlerTable writeHandlers;

    const TagMap* currentMap = nullptr;         // chosen by memory mode and processor port
};
