// The addressing sequences: for each mode the bus cycles that fetch the
// operand and form the effective address, then the operation class's last
// cycles there (a read, a write, or read, write-back of the old value and
// write of the new). Indexed reads take the extra cycle only when the page
// is crossed; indexed stores and read-modify-writes always read the unfixed
// address first.
#pragma once

namespace nmos6502 {

// Zero-page addresses take the bus's zero-page paths.
template <class Bus>
template <Op O, bool ZeroPage>
void Core<Bus>::atAddress(uint32_t address) {
    constexpr OpClass K = classOf(O);
    if constexpr (K == ReadClass) {
        bus.tickRead();
        readOp<O>(ZeroPage ? bus.zpRead(address) : bus.read(address));
    } else if constexpr (K == WriteClass) {
        bus.tickWrite();
        writeAt<ZeroPage>(address, writeValue<O>());
    } else {
        bus.tickRead();
        uint32_t v = ZeroPage ? bus.zpRead(address) : bus.read(address);
        bus.tickWrite();
        if constexpr (ZeroPage)
            bus.zpDummyWrite(address, v);
        else
            bus.dummyWrite(address, v);
        uint32_t r = modify<O>(v);
        bus.tickWrite();
        writeAt<ZeroPage>(address, r);
        combine<O>(r);
    }
}

template <class Bus>
template <bool ZeroPage>
void Core<Bus>::writeAt(uint32_t address, uint32_t value) {
    if constexpr (ZeroPage)
        bus.zpWrite(address, value);
    else
        bus.write(address, value);
}

// Returns false only where the end-of-instruction step is skipped.
template <class Bus>
template <Mode M, Op O>
bool Core<Bus>::execute() {
    constexpr OpClass K = classOf(O);
    if constexpr (M == Special) {
        return special<O>();
    } else if constexpr (M == Imp) {
        pc++;
        if constexpr (O == SEI) {
            // I is set before the event of the second cycle: an IRQ that
            // arrives then is no longer polled by this SEI, and the next
            // instruction sees I set (a check scheduled earlier still fires).
            implied<O>();
            bus.tickRead();
        } else {
            bus.tickRead();
            implied<O>();
        }
        return true;
    } else if constexpr (M == Rel) {
        pc++;
        bus.tickRead();
        uint32_t offset = operand();
        if (!condition<O>())
            return true;
        uint32_t requested = cpu.requests;
        uint32_t target = pc + uint32_t(int32_t(int8_t(offset)));
        bus.tickRead();
        bus.dummyRead(pc);
        if ((target >> 8) == (pc >> 8)) {
            pc = target;
            return pollsAfter(requested);
        }
        bus.tickRead();
        bus.dummyRead((pc & 0xFF00) | (target & 0xFF));
        pc = target & 0xFFFF;
        return true;
    } else if constexpr (M == Imm) {
        pc++;
        bus.tickRead();
        readOp<O>(operand());
        return true;
    } else if constexpr (M == Zp || M == ZpX || M == ZpY) {
        pc++;
        bus.tickRead();
        uint32_t z = operand();
        if constexpr (M != Zp) {
            bus.tickRead();
            z = (z + (M == ZpX ? x : y)) & 0xFF;
        }
        constexpr bool throughMap = M == Zp && O == NOP && Bus::nopZeroPageThroughMap;
        atAddress<O, !throughMap>(z);
        return true;
    } else if constexpr (M == Abs) {
        pc++;
        bus.tickRead();
        uint32_t lo = operand();
        bus.tickRead();
        atAddress<O>(lo | (operand() << 8));
        return true;
    } else {
        // AbsX, AbsY, IzX, IzY
        pc++;
        bus.tickRead();
        uint32_t base;
        uint32_t index = 0;
        if constexpr (M == AbsX || M == AbsY) {
            uint32_t lo = operand();
            bus.tickRead();
            base = lo | (operand() << 8);
            index = M == AbsX ? x : y;
        } else if constexpr (M == IzX) {
            uint32_t z = operand();
            bus.tickRead();
            z = (z + x) & 0xFF;
            bus.tickRead();
            uint32_t lo = bus.zpRead(z);
            bus.tickRead();
            base = lo | (bus.zpRead((z + 1) & 0xFF) << 8);
        } else {
            uint32_t z = operand();
            bus.tickRead();
            uint32_t lo = bus.zpRead(z);
            bus.tickRead();
            base = lo | (bus.zpRead((z + 1) & 0xFF) << 8);
            index = y;
        }
        uint32_t address = base + index;
        bool crossed = ((base & 0xFF) + index) > 0xFF;
        uint32_t unfixed = (base & 0xFF00) | (address & 0xFF);
        if constexpr (M == IzX) {
            // (zp,X) has no indexing after the pointer.
            atAddress<O>(address);
        } else if constexpr (K == ReadClass) {
            bus.tickRead();
            if (!crossed) {
                readOp<O>(bus.read(address));
            } else {
                bus.dummyRead(unfixed);
                atAddress<O>(address);
            }
        } else if constexpr (O == SHA || O == SHX || O == SHY || O == SHS) {
            bool afterDma = false;
            if constexpr (requires { bus.tickReadAfterDma(); })
                afterDma = bus.tickReadAfterDma();
            else
                bus.tickRead();
            bus.dummyRead(unfixed);
            bus.tickWrite();
            writeHigh<O>(base, index, afterDma);
        } else {
            bus.tickRead();
            bus.dummyRead(unfixed);
            atAddress<O>(address);
        }
        return true;
    }
}

}  // namespace nmos6502
