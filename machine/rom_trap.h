// ROM traps: host-side handlers for KERNAL routines. A trapped ROM address
// carries tag 0xF5 in every map where it is ROM; fetching its opcode hands the
// registers to the installed TrapCallBack, which either does the routine's
// work (the routine then returns at once) or declines (the ROM code runs).
#pragma once
#include <cstdint>

#include "machine/nmos6502/cpu_registers.h"

class TrapCallBack {
public:
    static constexpr int maxTraps = 16;

    virtual ~TrapCallBack() = default;
    // Non-zero: the routine's work is done, return from it; 0: run the ROM.
    // May change any register; PC must stay at the trapped address.
    virtual int onTrap(CpuRegisters* registers) = 0;

    int trapCount = 0;                  // addresses in use
    uint32_t trapAddresses[maxTraps] = {};
};
