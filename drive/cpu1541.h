// The drive's 6502: the shared NMOS core (machine/nmos6502) on the drive's
// bus (cpu1541_bus.h), with its 64 K memory cells and the three handler
// tables its tag map dispatches to. The drive has no NMI source; its IRQ is
// the OR of both VIAs' outputs. D, I and V live here, not in the core,
// because the drive's events change them during a run (the head's byte
// ready sets V).
//
// Not emulated: the RDY line (the drive never holds it), SO beyond the V flag.
#pragma once
#include <cstdint>

#include "drive/via6522.h"
#include "machine/nmos6502/cpu_registers.h"
#include "machine/nmos6502/nmos6502.h"
#include "machine/nmos6502/requests.h"

class C1541;
class StateWriter;
class StateReader;

// The cycles the early stop counts for each opcode: every possible extra
// cycle included, JMP ($nnnn) as 6, SAX ($nn,X) as 8, JAM as 7.
extern const uint8_t OpcodeCycleTable[256];

class CPU1541 {
public:
    // --- cpu1541.cpp: object, registers and the run ---
    explicit CPU1541(C1541* drive);
    CPU1541(const CPU1541&) = delete;
    CPU1541& operator=(const CPU1541&) = delete;
    // The status byte goes to SR and the flag words; a pending interrupt is
    // neither raised nor dropped.
    void setRegisters(int a, int x, int y, int sr, int sp, int pc);
    // SR built from the flag words, bits 5 and 4 set.
    void getRegisters(uint8_t* a, uint8_t* x, uint8_t* y, uint8_t* sr, uint8_t* sp, uint16_t* pc);
    // Runs until the stop request is served; countdown = eventcy - cycle,
    // at least 1. Returns the countdown where it stopped.
    uint32_t run(uint32_t countdown);

    // --- cpu1541_state.cpp: the processor's part of the drive's state ---
    // Memory, registers with the flag words, request, mode and line words.
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

    // PC, A, X, Y and SP; its SR is brought up to date by getRegisters.
    CpuRegisters registers;
    nmos6502::StatusFlags flags;        // vw is the byte-ready line's word too
    uint32_t statusWords[2] = {};       // the core's N/Z and carry words

    // Saved under their state tags: requests "exception", irqUnmasked
    // "irqenable", nmiArmed "nmienable", writeAddress "addr",
    // parkedCountdown "cyleft".
    uint32_t requests = 0;              // CpuRequest bits
    uint32_t mode = 0;                  // CpuMode bits
    uint32_t irq = 0;                   // either VIA asserts its IRQ output
    uint32_t nmi = 0;                   // never raised in the drive
    uint32_t irqUnmasked = 0;           // 1 while I is clear
    uint32_t nmiArmed = 1;
    uint32_t reservedStateWord = 0;     // the state record "reg"
    uint32_t writeAddress = 0;          // address of the write in progress
    uint32_t parkedCountdown = 0;       // the countdown during a read handler
    C1541* const drive;

    // The large parts behind the words every run touches.
    uint8_t memory[0x10000] = {};       // $0000-$FFFF; the tag says RAM or ROM
    DriveReadHandler fetchHandlers[256];
    DriveReadHandler readHandlers[256];
    DriveWriteHandler writeHandlers[256];
};

// cpu1541.cpp: the handlers of the tags no device claims.
uint32_t driveReadZero(C1541& drive, uint32_t address);
uint32_t driveIgnoreWrite(C1541& drive, uint32_t value, uint32_t countdown);
// memory_map.cpp: the RAM mirror at $0800 and the area past $FFFF, which
// also asks the processor to reduce its PC after the instruction.
uint32_t driveReadMirror(C1541& drive, uint32_t address);
uint32_t driveWriteMirror(C1541& drive, uint32_t value, uint32_t countdown);
uint32_t driveReadWrap(C1541& drive, uint32_t address);
uint32_t driveWriteWrap(C1541& drive, uint32_t value, uint32_t countdown);
