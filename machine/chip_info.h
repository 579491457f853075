// Side-effect-free views of the machine for the monitor: a peek of any
// memory configuration or drive, the I/O values without their read side
// effects, and the status records of the VIC-II and the two CIAs.
#pragma once
#include <cstdint>

class C64;

// 0 beam X, 1 raster, 2 raster compare, 3-48 $D000-$D02D, 49 spritedma,
// 50 spriteIndexNext, 51-58 spriteindex 0-7, 59 RC, 60 VCBASE, 61 VC.
struct VicInfo {
    int values[62];
};

// 0 port A as read, 1 PRA, 2 DDRA, 3 port B as read, 4 PRB, 5 DDRB, 6-7 timer A,
// 8-9 latch A, 10-11 timer B, 12-13 latch B, 24 mask, 25 flags, 26 CRA, 27 CRB.
struct CiaInfo {
    int values[28];
};

// peek.cpp
// count bytes from address (wrapping at 64 KB) as the processor would see
// them in processor-port configuration bank 0-7; banks 8-11 read drives 1-4.
void peekMemory(C64& c64, uint32_t address, int count, uint8_t* out, int bank);
// The value of an I/O address with its tag, without side effects.
uint32_t peekIo(C64& c64, uint32_t tag, uint32_t address);

// chip_info.cpp
void getVicInfo(C64& c64, VicInfo* out);
void getCia1Info(C64& c64, CiaInfo* out);
void getCia2Info(C64& c64, CiaInfo* out);
