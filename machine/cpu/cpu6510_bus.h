// The 6510's side of the NMOS 6502 core: its bus. Every cycle counts the
// machine's countdown down and runs the event due at 0; an access goes
// through the current tag map: RAM and ROM cells straight, colour RAM for
// writes, every other tag through the machine's fetch, read or write handler
// table. Zero page and stack are RAM cells except $00/$01, which reach the
// processor port's handlers. Included only by cpu6510_run.cpp.
#pragma once
#include "machine/c64.h"
#include "machine/nmos6502/nmos6502.h"

struct Cpu6510Bus {
    using Processor = CPU6510;
    static constexpr bool earlyStop = false;
    static constexpr bool flagsInProcessor = false;
    static constexpr bool hasNmi = true;
    static constexpr bool romTraps = true;
    static constexpr bool nopZeroPageThroughMap = true;
    static constexpr bool latchesOpcode = true;
    static constexpr bool holdsInterruptOverStop = true;

    Cpu6510Bus(CPU6510& processor, uint32_t cycles)
        : cpu(processor), m(*processor.machine), memory(processor.memory),
          map(memory.currentMap->tags), ram(memory.ram), rom(memory.rom), countdown(cycles) {}

    // --- the bus cycle: count down, run the event due, then the access ---
    VRN_HOT void tickRead() {
        if (--countdown == 0) {
            countdown = m.currentEventHandler(m);
            map = memory.currentMap->tags;
        }
    }
    VRN_HOT void tickWrite() {
        if (--countdown == 0) {
            countdown = C64::dispatchEventInWriteCycle(m);
            map = memory.currentMap->tags;
        }
    }

    // --- handler calls: the countdown parked for readers, the map reloaded ---
    uint32_t callRead(ReadHandler h, uint32_t address) {
        cpu.parkedCountdown = countdown;
        uint32_t v = h(m, address);
        countdown = cpu.parkedCountdown;
        map = memory.currentMap->tags;
        return v & 0xFF;
    }
    void callWrite(uint32_t tag, uint32_t address, uint32_t value) {
        cpu.writeAddress = address;
        cpu.parkedCountdown = countdown;    // dates what the write releases
        countdown = memory.writeHandlers[tag](m, value, countdown);
        map = memory.currentMap->tags;
    }
    void callTrap() {
        cpu.parkedCountdown = countdown;
        const uint32_t line = cpu.irq;
        m.handleTrap(&cpu.registers);
        countdown = cpu.parkedCountdown;
        // The routine runs in no time: what it acknowledges, it does in the
        // trap's own cycle, too late to cancel an interrupt already due.
        if (line && !cpu.irq) cpu.irqReleasedAt = m.eventcy - countdown;
        map = memory.currentMap->tags;
    }
    // The IRQ input is a level, looked at in the next-to-last cycle of each
    // instruction: let go by an access of that cycle or the last one, the
    // interrupt is still taken; let go earlier, it is not.
    bool irqReleasedBeforePoll() const {
        return !cpu.irq && (m.eventcy - countdown) - cpu.irqReleasedAt >= 2;
    }
    // The read cycle's tick; true when the VIC-II held the processor in it
    // (stolen cycles ran before the access).
    bool tickReadAfterDma() {
        const uint32_t frame = m.frameCounter, before = m.eventcy - countdown;
        tickRead();
        const uint32_t passed = (m.frameCounter - frame) * m.cyclesFrame + (m.eventcy - countdown) - before;
        return passed > 1;
    }
    void requestInterruptCheck() {
        m.scheduleInterruptCheck(countdown);
        countdown = m.resyncFromCpu(countdown);
    }

    // --- access paths ---
    // RAM and ROM cells straight, every other tag through its handler.
    VRN_HOT uint32_t readThrough(const ReadHandlerTable& handlers, uint32_t address) {
        uint32_t t = map[address];
        if (t == TagRam)
            return ram[address];
        if (t < 0x80)
            return rom[address];
        return callRead(handlers[t], address);
    }
    VRN_HOT uint32_t fetch(uint32_t address) { return readThrough(memory.fetchHandlers, address); }
    VRN_HOT uint32_t read(uint32_t address) { return readThrough(memory.readHandlers, address); }
    // ROM tags write the RAM underneath.
    VRN_HOT void write(uint32_t address, uint32_t value) {
        uint32_t t = map[address];
        if (t < 0x80)
            ram[address] = value;
        else if (t == TagColorRam)
            memory.colorRam[(address - 0xD800) & 0x3FF] = value & 0x0F;
        else
            callWrite(t, address, value);
    }
    // Extra reads and the write-back of the old value reach only I/O.
    VRN_HOT void dummyRead(uint32_t address) {
        uint32_t t = map[address];
        if (t >= 0x80 && t != TagColorRam)
            callRead(memory.readHandlers[t], address);
    }
    VRN_HOT void dummyWrite(uint32_t address, uint32_t value) {
        uint32_t t = map[address];
        if (t >= 0x80 && t != TagColorRam)
            callWrite(t, address, value);
    }
    // Zero page: $02-$FF straight to RAM, $00/$01 through the port handlers.
    VRN_HOT uint32_t zpRead(uint32_t z) {
        if (z < 2)
            return callRead(memory.readHandlers[map[z]], z);
        return ram[z];
    }
    VRN_HOT void zpWrite(uint32_t z, uint32_t value) {
        if (z < 2)
            callWrite(map[z], z, value);
        else
            ram[z] = value;
    }
    void zpDummyWrite(uint32_t z, uint32_t value) {
        if (z < 2)
            callWrite(map[z], z, value);
    }
    VRN_HOT uint32_t stackRead(uint32_t address) { return ram[address]; }
    VRN_HOT void stackWrite(uint32_t address, uint32_t value) { ram[address] = value; }
    // The byte the next fetch would see, without side effects.
    uint32_t peekOpcode(uint32_t pc) const {
        uint32_t t = map[pc];
        if (t == TagRam)
            return ram[pc];
        if (t < 0x80)
            return rom[pc];
        if (t == TagColorRam)
            return memory.colorRam[(pc - 0xD800) & 0x3FF];
        return 0xFF;
    }

    CPU6510& cpu;
    C64& m;
    MemoryMap& memory;
    const uint8_t* map;         // the current tag map, reloaded after every event and handler
    uint32_t* const ram;
    uint32_t* const rom;
    uint32_t countdown;     // cycles to the next event
};
