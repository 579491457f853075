// The operations of the documented instructions, by class: what a read
// instruction does with its byte, what a store writes, what a
// read-modify-write makes of its byte, the implied ones and the branch
// conditions. The addressing sequences (addressing.h) supply the bytes.
#pragma once

namespace nmos6502 {

// Computes what an instruction does to the registers and flags, on values already fetched, leaving
// the bus accesses to its callers. Flags stay as unpacked words that later steps decode: N is bit
// 15 or 7 of nz, Z means its low byte is 0, C is bit 8 of cw and V is bit 7 of vw. The
// undocumented read-modify-writes run modify and then combine, sharing those words, while decimal
// ADC and SBC hand over a finished set of result and flags through takeDecimal.
template <class Bus>
void Core<Bus>::takeDecimal(const DecimalResult& r) {
    a = r.result;
    nz = r.nzWord;
    cw = r.carryWord;
    flags().vw = r.overflowWord;
}

template <class Bus>
void Core<Bus>::adc(uint32_t v) {
    StatusFlags& f = flags();
    if (f.d)
        return takeDecimal(adcDecimal(a, v, carry()));
    uint32_t s = a + v + carry();
    // V is set when both operands differ in sign from the sum: $50 + $50 gives $A0, and bit 7 of
    // $F0 AND $F0 is set.
    f.vw = (a ^ s) & (v ^ s);
    cw = s;
    a = s & 0xFF;
    nz = a;
}

template <class Bus>
void Core<Bus>::sbc(uint32_t v) {
    StatusFlags& f = flags();
    if (f.d)
        return takeDecimal(sbcDecimal(a, v, carry()));
    uint32_t diff = a - v - (1 - carry());
    f.vw = (a ^ v) & (a ^ diff);
    // A borrow wraps diff and sets its bit 8, so the inversion yields C clear: $10 - $20 with C
    // set gives $FFFFFFF0, cw $000F and A = $F0.
    cw = ~diff & 0xFFFF;
    a = diff & 0xFF;
    nz = a;
}

// Ignores the D flag and the incoming carry, and leaves V alone; C set means r >= v.
template <class Bus>
void Core<Bus>::compare(uint32_t r, uint32_t v) {
    cw = r >= v ? 0x100 : 0;
    nz = (r - v) & 0xFF;
}

template <class Bus>
template <Op O>
void Core<Bus>::readOp(uint32_t v) {
    // BIT needs N from the operand but Z from the AND, so N goes to bit 15, clear of the low byte.
    // Shifting v left by one brings its bit 6 to V's place.
    if constexpr (O == ORA) nz = a |= v;
    else if constexpr (O == AND) nz = a &= v;
    else if constexpr (O == EOR) nz = a ^= v;
    else if constexpr (O == ADC) adc(v);
    else if constexpr (O == SBC) sbc(v);
    else if constexpr (O == CMP) compare(a, v);
    else if constexpr (O == CPX) compare(x, v);
    else if constexpr (O == CPY) compare(y, v);
    else if constexpr (O == BIT) { nz = ((v & 0x80) << 8) | (a & v); flags().vw = v << 1; }
    else if constexpr (O == LDA) nz = a = v;
    else if constexpr (O == LDX) nz = x = v;
    else if constexpr (O == LDY) nz = y = v;
    else if constexpr (O == NOP) (void)v;
    else undocumentedRead<O>(v);
}

template <class Bus>
template <Op O>
uint32_t Core<Bus>::writeValue() const {
    if constexpr (O == STA) return a;
    else if constexpr (O == STX) return x;
    else if constexpr (O == STY) return y;
    else return a & x;      // SAX
}

template <class Bus>
template <Op O>
uint32_t Core<Bus>::modify(uint32_t v) {
    uint32_t r;
    // The rotates must build r before writing cw, because carry() reads the old C from it. INC and
    // DEC leave cw untouched.
    if constexpr (O == ASL || O == SLO) { cw = v << 1; r = (v << 1) & 0xFF; }
    else if constexpr (O == ROL || O == RLA) { r = ((v << 1) | carry()) & 0xFF; cw = v << 1; }
    else if constexpr (O == LSR || O == SRE) { cw = (v & 1) << 8; r = v >> 1; }
    else if constexpr (O == ROR || O == RRA) { r = (v >> 1) | (carry() << 7); cw = (v & 1) << 8; }
    else if constexpr (O == INC || O == ISB) r = (v + 1) & 0xFF;
    else r = (v - 1) & 0xFF;   // DEC, DCP
    nz = r;
    return r;
}

// After the new value is written: the combining half of the undocumented
// read-modify-writes (SLO, RLA, SRE, RRA, DCP, ISB).
template <class Bus>
template <Op O>
void Core<Bus>::combine(uint32_t r) {
    // RRA adds with the carry that ROR has just shifted out, so modify must have run first.
    if constexpr (O == SLO) nz = a |= r;
    else if constexpr (O == RLA) nz = a &= r;
    else if constexpr (O == SRE) nz = a ^= r;
    else if constexpr (O == RRA) adc(r);
    else if constexpr (O == DCP) compare(a, r);
    else if constexpr (O == ISB) sbc(r);
    else (void)r;
}

template <class Bus>
template <Op O>
void Core<Bus>::implied() {
    // CLI goes through setInterruptFlag because an IRQ line already active then needs a check; SEI
    // only masks and does not withdraw a request already set. TXS is the one transfer that leaves
    // nz alone.
    if constexpr (O == CLC) cw = 0;
    else if constexpr (O == SEC) cw = 0x100;
    else if constexpr (O == CLI) setInterruptFlag(0);
    else if constexpr (O == SEI) { flags().i = 4; cpu.irqUnmasked = 0; }
    else if constexpr (O == CLD) flags().d = 0;
    else if constexpr (O == SED) flags().d = 8;
    else if constexpr (O == CLV) flags().vw = 0;
    else if constexpr (O == TAX) nz = x = a;
    else if constexpr (O == TAY) nz = y = a;
    else if constexpr (O == TXA) nz = a = x;
    else if constexpr (O == TYA) nz = a = y;
    else if constexpr (O == TSX) nz = x = sp;
    else if constexpr (O == TXS) sp = x;
    else if constexpr (O == INX) nz = x = (x + 1) & 0xFF;
    else if constexpr (O == INY) nz = y = (y + 1) & 0xFF;
    else if constexpr (O == DEX) nz = x = (x - 1) & 0xFF;
    else if constexpr (O == DEY) nz = y = (y - 1) & 0xFF;
    else if constexpr (O == NOPI) {}
    else if constexpr (O == ASLA) a = modify<ASL>(a);
    else if constexpr (O == ROLA) a = modify<ROL>(a);
    else if constexpr (O == LSRA) a = modify<LSR>(a);
    else if constexpr (O == RORA) a = modify<ROR>(a);
}

template <class Bus>
template <Op O>
bool Core<Bus>::condition() {
    // N is tested in both places because loads leave it in bit 7, while BIT and an unpacked status
    // byte use bit 15.
    if constexpr (O == BPL) return !(nz & 0x8080);
    else if constexpr (O == BMI) return (nz & 0x8080) != 0;
    else if constexpr (O == BVC) return !(flags().vw & 0x80);
    else if constexpr (O == BVS) return (flags().vw & 0x80) != 0;
    else if constexpr (O == BCC) return !(cw & 0x100);
    else if constexpr (O == BCS) return (cw & 0x100) != 0;
    else if constexpr (O == BNE) return (nz & 0xFF) != 0;
    else return (nz & 0xFF) == 0;   // BEQ
}

}  // namespace nmos6502
