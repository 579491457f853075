// Reset, the 7-cycle interrupt sequence, BRK (which an NMI can take over),
// the I-flag rules, JAM, and the requests served between instructions.
#pragma once

namespace nmos6502 {

// Clearing I with the IRQ line active checks for the interrupt next cycle.
template <class Bus>
void Core<Bus>::setInterruptFlag(uint32_t newI) {
    flags().i = newI;
    cpu.irqUnmasked = newI ? 0 : 1;
    if (!newI && cpu.irq)
        bus.requestInterruptCheck();
}

template <class Bus>
void Core<Bus>::reset() {
    cpu.requests &= ~uint32_t(RequestReset);
    cpu.mode = 0;
    a = x = y = 0;
    sp = 0xFF;
    nz = 0;
    cw = 0;
    StatusFlags& f = flags();
    f.vw = 0;
    f.d = 0;
    f.i = 4;
    cpu.irqUnmasked = 0;
    bus.tickRead();
    uint32_t lo = bus.read(0xFFFC);
    bus.tickRead();
    pc = lo | (bus.read(0xFFFD) << 8);
}

// The two write cycles that put a return address on the stack.
template <class Bus>
void Core<Bus>::pushReturn(uint32_t ret) {
    bus.tickWrite();
    push(ret >> 8);
    bus.tickWrite();
    push(ret);
}

// The NMI's last three cycles, shared by the interrupt sequence and a BRK
// it takes over: status with B as given, then the vector at $FFFA.
template <class Bus>
void Core<Bus>::enterNmi(uint32_t b) {
    cpu.nmi = 0;
    cpu.nmiArmed = 0;
    bus.tickWrite();
    push(status(b));
    cpu.irqUnmasked = 0;
    cpu.requests &= ~uint32_t(RequestInterrupt);
    flags().i = 4;
    bus.tickRead();
    if (!cpu.nmi)
        cpu.requests &= ~uint32_t(RequestInterrupt);
    uint32_t lo = bus.read(0xFFFA);
    bus.tickRead();
    pc = lo | (bus.read(0xFFFB) << 8);
}

// Neither the IRQ line nor I is looked at: once the request is set, the
// interrupt is taken. A request set again by the end (an NMI, or a check in
// the last cycle) starts another sequence at once.
template <class Bus>
void Core<Bus>::interrupt() {
    bus.tickRead();
    bus.dummyRead(pc);
    bus.tickRead();
    bus.dummyRead(pc);
    pushReturn(pc);
    if constexpr (Bus::hasNmi) {
        if (cpu.nmi) {
            enterNmi(0);
            return;
        }
    }
    bus.tickWrite();
    push(status(0));
    cpu.irqUnmasked = 0;
    flags().i = 4;
    bus.tickRead();
    uint32_t lo = bus.read(0xFFFE);
    if (!Bus::hasNmi || !cpu.nmi)
        cpu.requests &= ~uint32_t(RequestInterrupt);
    bus.tickRead();
    pc = lo | (bus.read(0xFFFF) << 8);
}

// One sequence at most: the first instruction of a handler always runs, so
// a request that arrives during the sequence (an NMI too late to take over
// its vector) waits for the end of that instruction. On a bus whose IRQ
// input is a level, an IRQ whose line was let go before the next-to-last
// cycle of the instruction just ended is not taken at all.
template <class Bus>
bool Core<Bus>::serveInterrupts() {
    if (!(cpu.requests & RequestInterrupt))
        return false;
    if (cpu.mode & ModeJammed) {
        cpu.requests &= ~uint32_t(RequestInterrupt);
        return false;
    }
    if constexpr (requires { bus.irqReleasedBeforePoll(); }) {
        if (!cpu.nmi && bus.irqReleasedBeforePoll()) {
            cpu.requests &= ~uint32_t(RequestInterrupt);
            return false;
        }
    }
    interrupt();
    return true;
}

// BRK pushes its address + 2 and the status with B set; its sixth cycle
// absorbs an interrupt check requested before (the IRQ comes back through
// the next CLI, PLP or RTI that finds the line active). It is the interrupt
// sequence's own microcode, so an NMI that comes too late to take over its
// vector waits, as there, for the handler's first instruction.
template <class Bus>
bool Core<Bus>::brk() {
    pc++;
    bus.tickRead();
    bus.dummyRead(pc);
    pushReturn(pc + 1);
    if constexpr (Bus::hasNmi) {
        if (cpu.nmi) {
            enterNmi(0x10);
            handlerEntered = true;
            return true;
        }
    }
    bus.tickWrite();
    push(status(0x10));
    cpu.irqUnmasked = 0;
    flags().i = 4;
    uint32_t requested = cpu.requests;
    bus.tickRead();
    if (!Bus::hasNmi || !cpu.nmi)
        cpu.requests &= ~uint32_t(RequestInterrupt);
    uint32_t lo = bus.read(0xFFFE);
    bus.tickRead();
    pc = lo | (bus.read(0xFFFF) << 8);
    if constexpr (Bus::hasNmi) {
        if (cpu.requests & RequestInterrupt) {
            handlerEntered = true;
            return true;
        }
    }
    return pollsAfter(requested);
}

// A JAM opcode leaves PC on itself, so the processor fetches it again and
// again, one cycle each, while events go on. On a bus with ROM traps, the
// JAM a trapped fetch hands over under RequestTrap calls the trap instead.
template <class Bus>
bool Core<Bus>::jam() {
    if constexpr (Bus::romTraps) {
        if (cpu.requests & RequestTrap) {
            cpu.requests &= ~uint32_t(RequestTrap);
            store();
            bus.callTrap();
            load();
            return true;
        }
    }
    cpu.mode |= ModeJammed;
    return true;
}

// A taken branch within its page and BRK end without the step between
// instructions unless a request was pending by their noted cycle; a later
// interrupt check waits for the end of the next instruction. On a bus that
// holds the interrupt over the stop, a run whose only pending request was
// the stop still stops here, and the interrupt waits over the stop, so where
// a run ends changes nothing.
template <class Bus>
bool Core<Bus>::pollsAfter(uint32_t requested) {
    if constexpr (Bus::holdsInterruptOverStop) {
        if ((requested & ~uint32_t(RequestStop)) != 0)
            return true;
        if (requested == 0)
            return false;
        if (cpu.requests & RequestInterrupt)
            cpu.interruptDeferred = 1;
        return true;
    } else {
        return requested != 0;
    }
}

// The requests served between instructions; true when the run stops.
template <class Bus>
bool Core<Bus>::endOfInstruction() {
    if constexpr (Bus::latchesOpcode) {
        if (cpu.requests & RequestLatchOpcode) {
            cpu.lastReadData = bus.peekOpcode(pc);
            cpu.requests &= ~uint32_t(RequestLatchOpcode);
        }
    }
    // Right after BRK or a sequence a handler's first instruction comes
    // before any further interrupt.
    bool entered = handlerEntered;
    handlerEntered = false;
    if constexpr (Bus::holdsInterruptOverStop) {
        if (!entered && !cpu.interruptDeferred)
            entered = serveInterrupts();
        if (cpu.requests & RequestPcWrap) {
            pc &= 0xFFFF;
            cpu.requests &= ~uint32_t(RequestPcWrap);
        }
        if (cpu.requests & RequestStop) {
            cpu.requests &= ~uint32_t(RequestStop);
            if (entered && (cpu.requests & RequestInterrupt))
                cpu.interruptDeferred = 1;
            store();
            return true;
        }
    } else {
        // A wrap pending with the stop is served after the next run's first
        // instruction.
        if (!entered)
            serveInterrupts();
        if (cpu.requests & RequestStop) {
            cpu.requests &= ~uint32_t(RequestStop);
            store();
            return true;
        }
        if (cpu.requests & RequestPcWrap) {
            pc &= 0xFFFF;
            cpu.requests &= ~uint32_t(RequestPcWrap);
        }
    }
    return false;
}

}  // namespace nmos6502
