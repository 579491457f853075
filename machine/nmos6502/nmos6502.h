// The NMOS 6502 core shared by the processors built on it (the C64's 6510,
// the drive's 6502): all 256 opcodes, the undocumented ones included, each in
// the chip's exact bus cycles; the IRQ/NMI sequence, BRK, the I-flag rules
// and JAM.
//
// The core is a template on its bus. The bus counts the cycles down and runs
// the events due (tickRead/tickWrite), makes every access (fetch, read,
// write, the dummy accesses, zero page, stack) and says, in compile-time
// constants, where its processor differs; everything is an inline call, so
// the core adds no virtual call or function pointer to the bus cycle.
//
// Not emulated: the unstable magic constant of ANE/LXA (taken as $EE), the
// RDY-dependent variations of the SH-family beyond the high-byte rule.
#pragma once
#include <cstdint>
#include <type_traits>

#include "machine/nmos6502/cpu_registers.h"
#include "machine/nmos6502/decimal.h"
#include "machine/nmos6502/opcode_table.h"
#include "machine/nmos6502/requests.h"

// The bus accesses and flag steps are a few instructions each: keep them
// inside the opcode bodies.
#define VRN_HOT [[gnu::always_inline]] inline

namespace nmos6502 {

// D (8 or 0), I (4 or 0) and the overflow word (V is bit 7).
struct StatusFlags {
    uint32_t vw = 0;
    uint32_t d = 0;
    uint32_t i = 0;
};

// The N/Z word, the carry word and the status byte (D, I and V from the
// flag words; b: bits 5 and 4 as pushed).
inline uint32_t nzWordOf(uint32_t sr) { return ((sr & 0x80) << 8) | ((sr & 0x02) ? 0 : 2); }
inline uint32_t carryWordOf(uint32_t sr) { return sr << 8; }
inline uint32_t packStatus(uint32_t nz, uint32_t cw, const StatusFlags& f, uint32_t b) {
    return ((nz & 0x8080) ? 0x80 : 0) | ((f.vw & 0x80) ? 0x40 : 0) | 0x20 | b | f.d | f.i |
           ((nz & 0xFF) ? 0 : 0x02) | ((cw >> 8) & 1);
}

// A processor with statusWords[2] keeps the N/Z and carry words between runs
// instead of the status byte in its register block: a run then starts and
// ends without unpacking and packing it (the drive runs thousands of short
// slices a frame).
template <class P>
constexpr bool keepsStatusWords = requires(P& p) { p.statusWords[1]; };

// What a bus type provides:
//   Processor                  the processor object: registers (CpuRegisters),
//                              the words requests, mode, irq, nmi, irqUnmasked,
//                              nmiArmed, and interruptDeferred / lastReadData
//                              where its policies below use them
//   cpu, countdown             that object and the cycles to the next event
//   tickRead(), tickWrite()    one bus cycle before a read or a write
//   fetch, read, write, dummyRead, dummyWrite (address [, value])
//   zpRead, zpWrite, zpDummyWrite (zero-page address [, value])
//   stackRead, stackWrite      (address $0100-$01FF [, value])
//   requestInterruptCheck()    an interrupt check in the next cycle
// and these choices:
//   earlyStop                  stopsBeforeInstruction(pc) is asked before
//                              each opcode fetch; true ends the run there
//   flagsInProcessor           D, I and V live in the processor object
//                              (processorFlags()), where event handlers may
//                              change them during a run; else in the core
//   hasNmi                     an NMI can take over BRK and the IRQ sequence
//   romTraps                   JAM under RequestTrap calls callTrap()
//   nopZeroPageThroughMap      NOP zp reads through the map, not zpRead
//   latchesOpcode              RequestLatchOpcode: peekOpcode(pc) goes to
//                              lastReadData between instructions
//   holdsInterruptOverStop     a stop pending when a taken branch or BRK
//                              skips its interrupt poll holds the interrupt
//                              over the stop (interruptDeferred), and the PC
//                              wrap is served before the stop
template <class Bus>
struct Core {
    using Processor = typename Bus::Processor;
    struct NoFlags {};

    template <class... BusArguments>
    explicit Core(BusArguments&&... arguments);

    // --- registers.h: registers and the packed status ---
    VRN_HOT StatusFlags& flags();
    void unpack(uint32_t sr);
    VRN_HOT uint32_t status(uint32_t b);
    void load();
    void store();
    VRN_HOT uint32_t carry() const { return (cw >> 8) & 1; }
    VRN_HOT void push(uint32_t value);
    VRN_HOT uint32_t pull();
    VRN_HOT uint32_t operand() { return bus.read(pc++); }

    // --- operations.h: read, write and read-modify-write operations ---
    void takeDecimal(const DecimalResult& r);
    void adc(uint32_t v);
    void sbc(uint32_t v);
    void compare(uint32_t r, uint32_t v);
    template <Op O> void readOp(uint32_t v);
    template <Op O> uint32_t writeValue() const;
    template <Op O> uint32_t modify(uint32_t v);
    template <Op O> void combine(uint32_t r);
    template <Op O> void implied();
    template <Op O> bool condition();

    // --- undocumented.h: the undocumented read operations and the SH stores ---
    template <Op O> void undocumentedRead(uint32_t v);
    void arr(uint32_t v);
    template <Op O> void writeHigh(uint32_t base, uint32_t index, bool afterDma);

    // --- addressing.h: the addressing sequences ---
    template <Op O, bool ZeroPage = false> VRN_HOT void atAddress(uint32_t address);
    template <bool ZeroPage> VRN_HOT void writeAt(uint32_t address, uint32_t value);
    template <Mode M, Op O> bool execute();

    // --- stack_and_jumps.h: JSR, RTS, RTI, JMP, the stack instructions ---
    template <Op O> bool special();

    // --- interrupts.h: reset, the interrupt sequence, BRK, the I flag, JAM ---
    void setInterruptFlag(uint32_t newI);
    void reset();
    VRN_HOT void pushReturn(uint32_t ret);
    VRN_HOT void enterNmi(uint32_t b);
    void interrupt();
    bool serveInterrupts();
    bool brk();
    bool jam();
    bool pollsAfter(uint32_t requested);
    bool endOfInstruction();

    // --- dispatch.h: the run loop ---
    // Runs instructions until a stop request is served; returns the countdown.
    uint32_t runInstructions();

    Bus bus;
    Processor& cpu;
    uint32_t pc;            // not reduced to 16 bits until the instruction ends
    uint32_t a, x, y, sp;
    uint32_t nz, cw;        // N/Z word and carry word (see decimal.h)
    [[no_unique_address]] std::conditional_t<Bus::flagsInProcessor, NoFlags, StatusFlags> localFlags;
    bool handlerEntered = false;    // BRK just entered its handler with a request pending
};

}  // namespace nmos6502

#include "machine/nmos6502/registers.h"
#include "machine/nmos6502/operations.h"
#include "machine/nmos6502/undocumented.h"
#include "machine/nmos6502/addressing.h"
#include "machine/nmos6502/stack_and_jumps.h"
#include "machine/nmos6502/interrupts.h"
#include "machine/nmos6502/dispatch.h"
