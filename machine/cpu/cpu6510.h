// The C64's MOS 6510: the NMOS 6502 core (machine/nmos6502) with every
// documented and undocumented opcode in the chip's exact bus cycles, IRQ and
// NMI with their real delays, the 12 JAM opcodes and the ROM-trap call, run
// on the 6510's bus (cpu6510_bus.h).
//
// The object holds the registers, the request and mode words through which
// the rest of the machine talks to the processor, and the interrupt lines;
// its bus reaches memory through the machine's MemoryMap. Its state section
// carries the memory cells too.
//
// Not emulated: the processor port's capacitive fade of undriven bits.
#pragma once
#include <cstdint>

#include "machine/nmos6502/cpu_registers.h"
#include "machine/memory_map.h"
#include "machine/nmos6502/requests.h"

class C64;
class StateWriter;
class StateReader;

class CPU6510 {
public:
    // --- cpu6510.cpp: object and registers ---
    CPU6510(C64* machine, MemoryMap& memory);
    CPU6510(const CPU6510&) = delete;
    CPU6510& operator=(const CPU6510&) = delete;

    // Taken by the interpreter, with the flags and irqUnmasked, at its next entry.
    void setRegisters(uint8_t a, uint8_t x, uint8_t y, uint8_t sr, uint8_t sp, uint16_t pc);
    void getRegisters(uint8_t* a, uint8_t* x, uint8_t* y, uint8_t* sr, uint8_t* sp, uint16_t* pc) const;
    uint32_t getMode() const { return mode; }
    void clearModeBits(uint32_t mask) { mode &= ~mask; }

    // --- cpu6510_run.cpp: the interpreter (the core on the 6510's bus) ---
    // Runs bus cycle by bus cycle, calling the machine's current event handler
    // each time the countdown reaches 0; returns the countdown left when the
    // stop request is served.
    uint32_t run(uint32_t countdown);

    // --- cpu6510_state.cpp: the "CPU6510" state section ---
    int saveState(StateWriter& writer);
    int loadState(StateReader& reader);

    CpuRegisters registers;

    // Saved under their state tags: requests "exception", irqUnmasked
    // "irqenable", nmiArmed "nmienable", writeAddress "addr", parkedCountdown
    // "cyleft".
    uint32_t requests = 0;      // CpuRequest bits
    uint32_t mode = 0;          // CpuMode bits
    uint32_t irq = 0;           // IRQ line (VIC-II or CIA1 active)
    uint32_t nmi = 0;           // an NMI is pending
    uint32_t irqUnmasked = 0;   // 1 while I is clear
    uint32_t nmiArmed = 1;      // 1 while the NMI edge is armed
    // The state record "reg": saved and loaded, used by nothing else.
    uint32_t reservedStateWord = 0;
    uint32_t writeAddress = 0;  // address of the write in progress
    // The countdown, parked here around read, fetch and trap handler calls
    // (current cycle = eventcy - parkedCountdown).
    uint32_t parkedCountdown = 0;
    uint32_t lastReadData = 0;  // the opcode byte latched by RequestLatchOpcode
    // 1 when the run stopped right after a taken branch within its page or a
    // BRK with an interrupt check raised too late for them: the next run
    // serves it after its first instruction, as an unbroken run would.
    uint32_t interruptDeferred = 0;
    // The cycle the IRQ line last went inactive (moved back with each frame;
    // not saved: a loaded state counts it as long ago).
    static constexpr uint32_t longAgo = 0x80000000u;
    uint32_t irqReleasedAt = longAgo;

    C64* const machine;
    MemoryMap& memory;
};
