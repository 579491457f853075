// The drive 6502's side of the NMOS core: its bus. Every bus cycle counts
// the drive's countdown down and runs the events due at 0 before the
// cycle's access; an access below tag $80 is the memory cell itself (writes
// only for RAM), tags $80 and above call the handler tables. Zero page and
// stack are always the cells. Dummy accesses reach only handlers, the only
// place they can be seen. Included only by cpu1541.cpp.
#pragma once
#include "drive/c1541.h"
#include "machine/nmos6502/nmos6502.h"

struct DriveBus {
    using Processor = CPU1541;
    static constexpr bool earlyStop = true;
    static constexpr bool flagsInProcessor = true;
    static constexpr bool hasNmi = false;
    static constexpr bool romTraps = false;
    static constexpr bool nopZeroPageThroughMap = false;
    static constexpr bool latchesOpcode = false;
    static constexpr bool holdsInterruptOverStop = false;

    DriveBus(CPU1541& processor, uint32_t cycles)
        : cpu(processor), drive(*processor.drive), cells(processor.memory), tags(drive.tagMap),
          countdown(cycles) {}

    VRN_HOT void tickRead() {
        if (--countdown == 0)
            countdown = drive.dispatchEvents();
    }
    VRN_HOT void tickWrite() { tickRead(); }

    uint32_t callRead(DriveReadHandler h, uint32_t address) {
        cpu.parkedCountdown = countdown;
        return h(drive, address) & 0xFF;
    }
    void callWrite(uint32_t tag, uint32_t address, uint32_t value) {
        cpu.writeAddress = address;
        countdown = cpu.writeHandlers[tag](drive, value & 0xFF, countdown);
    }

    // Tags below $80 exist only for $0000-$FFFF (the area past it is tag $FF).
    VRN_HOT uint32_t fetch(uint32_t address) {
        uint32_t t = tags[address];
        return t < 0x80 ? cells[address] : callRead(cpu.fetchHandlers[t], address);
    }
    VRN_HOT uint32_t read(uint32_t address) {
        uint32_t t = tags[address];
        return t < 0x80 ? cells[address] : callRead(cpu.readHandlers[t], address);
    }
    VRN_HOT void write(uint32_t address, uint32_t value) {
        uint32_t t = tags[address];
        if (t == DriveTagRam)
            cells[address] = uint8_t(value);
        else if (t >= 0x80)
            callWrite(t, address, value);
    }
    VRN_HOT void dummyRead(uint32_t address) {
        uint32_t t = tags[address];
        if (t >= 0x80)
            callRead(cpu.readHandlers[t], address);
    }
    VRN_HOT void dummyWrite(uint32_t address, uint32_t value) {
        uint32_t t = tags[address];
        if (t >= 0x80)
            callWrite(t, address, value);
    }
    VRN_HOT uint32_t zpRead(uint32_t z) { return cells[z]; }
    VRN_HOT void zpWrite(uint32_t z, uint32_t value) { cells[z] = uint8_t(value); }
    VRN_HOT void zpDummyWrite(uint32_t, uint32_t) {}
    VRN_HOT uint32_t stackRead(uint32_t address) { return cells[address]; }
    VRN_HOT void stackWrite(uint32_t address, uint32_t value) { cells[address] = uint8_t(value); }

    void requestInterruptCheck() {
        drive.requestInterruptCheck(countdown);
        countdown = drive.reschedule(countdown);
    }
    VRN_HOT nmos6502::StatusFlags& processorFlags() { return cpu.flags; }

    // Close to the stop time, an instruction whose opcode is a plain cell and
    // that could end more than one cycle past the stop does not start: the
    // Stop is dropped and the drive's time becomes now.
    VRN_HOT bool stopsBeforeInstruction(uint32_t pc) {
        if (countdown > 8)
            return false;
        uint32_t n = drive.stopcy - (drive.eventcy - countdown);
        if (n > 8 || tags[pc] >= 0x80 || OpcodeCycleTable[cells[pc]] <= n + 1)
            return false;
        countdown = drive.dropStop(countdown);
        return true;
    }

    CPU1541& cpu;
    C1541& drive;
    uint8_t* const cells;
    const uint8_t* const tags;
    uint32_t countdown;
};
