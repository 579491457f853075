// The instructions with cycle tables of their own: JSR, RTS, RTI, JMP,
// JMP (ind) and the four stack instructions; BRK and JAM are with the
// interrupts (interrupts.h).
#pragma once

namespace nmos6502 {

// Runs the control transfers and stack instructions cycle by cycle, each tick coming before its
// access so that due events act first. PC still points at the opcode on entry, hence the increment
// in each branch here. The result tells whether the step between instructions follows; only BRK
// can return false.
template <class Bus>
template <Op O>
bool Core<Bus>::special() {
    if constexpr (O == JAM) {
        return jam();
    } else if constexpr (O == BRK) {
        return brk();
    } else if constexpr (O == JSR) {
        pc++;
        bus.tickRead();
        uint32_t lo = operand();
        bus.tickRead();
        // PC is now on the operand's high byte, which is read only after the pushes. JSR at $1000
        // pushes $1002, and RTS adds 1 to resume at $1003.
        pushReturn(pc);
        bus.tickRead();
        pc = lo | (bus.read(pc) << 8);
        return true;
    } else if constexpr (O == RTS) {
        pc++;
        bus.tickRead();
        bus.dummyRead(pc);
        bus.tickRead();
        bus.tickRead();
        uint32_t lo = pull();
        bus.tickRead();
        uint32_t target = lo | (pull() << 8);
        bus.tickRead();
        bus.dummyRead(target);
        pc = target + 1;
        return true;
    } else if constexpr (O == RTI) {
        pc++;
        bus.tickRead();
        bus.dummyRead(pc);
        bus.tickRead();
        bus.tickRead();
        uint32_t sr = pull();
        uint32_t oldI = flags().i;
        unpack(sr);
        uint32_t newI = flags().i;
        flags().i = oldI;
        // unpack changes the flag words only; this call also updates irqUnmasked and asks for a
        // check if the IRQ line is active. Two cycles still follow, so that check falls within
        // RTI.
        setInterruptFlag(newI);
        bus.tickRead();
        uint32_t lo = pull();
        bus.tickRead();
        pc = lo | (pull() << 8);
        return true;
    } else if constexpr (O == JMP) {
        pc++;
        bus.tickRead();
        uint32_t lo = operand();
        bus.tickRead();
        pc = lo | (bus.read(pc) << 8);
        return true;
    } else if constexpr (O == JMPI) {
        pc++;
        bus.tickRead();
        uint32_t lo = operand();
        bus.tickRead();
        uint32_t hi = operand() << 8;
        bus.tickRead();
        uint32_t target = bus.read(hi | lo);
        bus.tickRead();
        // The pointer's high byte comes from the same page: JMP ($nnFF) reads $nn00.
        pc = target | (bus.read(hi | ((lo + 1) & 0xFF)) << 8);
        return true;
    } else if constexpr (O == PHA || O == PHP) {
        pc++;
        bus.tickRead();
        bus.tickWrite();
        push(O == PHA ? a : status(0x10));
        return true;
    } else if constexpr (O == PLA) {
        pc++;
        bus.tickRead();
        bus.tickRead();
        bus.tickRead();
        nz = a = pull();
        return true;
    } else {    // PLP
        pc++;
        bus.tickRead();
        bus.tickRead();
        bus.tickRead();
        uint32_t sr = pull();
        unpack(sr);
        uint32_t newI = flags().i;
        // As the last step of PLP, a check requested here falls in the next instruction, which
        // therefore runs before the IRQ is taken.
        setInterruptFlag(newI);
        return true;
    }
}

}  // namespace nmos6502
