// The run loop: the opcode fetch, one dispatch over the 256 opcodes, each
// case the body composed from its row of the opcode table, then the requests
// between instructions.
#pragma once

namespace nmos6502 {

// Binds opcode N to its body at compile time: the table row gives execute() its mode and operation
// as template arguments. The run loop fetches an opcode, switches to that body, and uses the
// returned bool to decide whether pending requests may be handled.
template <int N, class Bus>
inline bool executeOpcode(Core<Bus>& c) {
    return c.template execute<OpcodeTable[N].mode, OpcodeTable[N].op>();
}

#define VRN_OPCODE(n) case n: check = executeOpcode<n>(*this); break;
#define VRN_OPCODES16(h)                                                               \
    VRN_OPCODE(h + 0) VRN_OPCODE(h + 1) VRN_OPCODE(h + 2) VRN_OPCODE(h + 3)           \
    VRN_OPCODE(h + 4) VRN_OPCODE(h + 5) VRN_OPCODE(h + 6) VRN_OPCODE(h + 7)           \
    VRN_OPCODE(h + 8) VRN_OPCODE(h + 9) VRN_OPCODE(h + 10) VRN_OPCODE(h + 11)         \
    VRN_OPCODE(h + 12) VRN_OPCODE(h + 13) VRN_OPCODE(h + 14) VRN_OPCODE(h + 15)

template <class Bus>
uint32_t Core<Bus>::runInstructions() {
    for (;;) {
        if constexpr (Bus::earlyStop) {
            // Asked before the fetch cycle is ticked, so a stop here leaves the instruction at pc
            // unstarted.
            if (bus.stopsBeforeInstruction(pc)) {
                cpu.requests &= ~uint32_t(RequestStop);
                store();
                return bus.countdown;
            }
        }
        bus.tickRead();
        // The fetch leaves pc on the opcode; the addressing sequences in execute() step past it.
        uint32_t opcode = bus.fetch(pc);
        bool check = true;
        switch (opcode & 0xFF) {
            VRN_OPCODES16(0x00) VRN_OPCODES16(0x10) VRN_OPCODES16(0x20) VRN_OPCODES16(0x30)
            VRN_OPCODES16(0x40) VRN_OPCODES16(0x50) VRN_OPCODES16(0x60) VRN_OPCODES16(0x70)
            VRN_OPCODES16(0x80) VRN_OPCODES16(0x90) VRN_OPCODES16(0xA0) VRN_OPCODES16(0xB0)
            VRN_OPCODES16(0xC0) VRN_OPCODES16(0xD0) VRN_OPCODES16(0xE0) VRN_OPCODES16(0xF0)
        }
        // When check is false, as when pollsAfter() refuses after a taken branch within its page,
        // requests stay pending for a later pass.
        if (cpu.requests != 0 && check && endOfInstruction())
            return bus.countdown;
    }
}

#undef VRN_OPCODES16
#undef VRN_OPCODE

}  // namespace nmos6502
