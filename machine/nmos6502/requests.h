// The words through which the rest of a machine talks to an NMOS 6502 core
// while it runs: request bits, served between instructions, and mode bits.
#pragma once
#include <cstdint>

// Bits of the processor's request word.
enum CpuRequest : uint32_t {
    RequestInterrupt = 0x01,    // take a pending NMI or IRQ
    RequestReset = 0x10,        // 6510: reset at the next run
    RequestLatchOpcode = 0x20,  // 6510: latch the next opcode byte in lastReadData
    RequestPcWrap = 0x40,       // PC ran past $FFFF: reduce it to 16 bits
    RequestStop = 0x80,         // store the registers and return
    RequestTrap = 0x100,        // 6510: a trapped ROM routine is being entered
};

// Bits of the processor's mode word.
enum CpuMode : uint32_t {
    ModeBreakpointHit = 0x40,   // 6510: a breakpoint stopped the run
    ModeJammed = 0x80,
};
