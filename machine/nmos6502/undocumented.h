// The undocumented operations that are not a documented pair: the read class
// (LAX, LAS, ANC, ASR, ARR, ANE, LXA, SBX) and the SH-family stores (SHA,
// SHX, SHY, SHS). The read-modify-write pairs (SLO ... ISB) are a documented
// modify followed by combine (operations.h).
#pragma once

namespace nmos6502 {

template <class Bus>
template <Op O>
void Core<Bus>::undocumentedRead(uint32_t v) {
    if constexpr (O == LAX) nz = a = x = v;
    else if constexpr (O == LAS) nz = a = x = sp = v & sp;
    else if constexpr (O == ANC) { nz = a &= v; cw = a << 1; }
    else if constexpr (O == ASR) { uint32_t t = a & v; cw = (t & 1) << 8; nz = a = t >> 1; }
    else if constexpr (O == ARR) arr(v);
    else if constexpr (O == ANE) nz = a = (a | 0xEE) & x & v;
    else if constexpr (O == LXA) nz = a = x = (a | 0xEE) & v;
    else if constexpr (O == SBX) { uint32_t t = a & x; cw = t >= v ? 0x100 : 0; nz = x = (t - v) & 0xFF; }
    else static_assert(O == LAX, "not a read operation");
}

// (A AND operand) rotated right with C; in binary mode C is bit 6 and V is
// bit 6 XOR bit 5 of the result.
template <class Bus>
void Core<Bus>::arr(uint32_t v) {
    StatusFlags& f = flags();
    if (f.d)
        return takeDecimal(arrDecimal(a, v, carry()));
    uint32_t r = ((a & v) >> 1) | (carry() << 7);
    nz = r;
    a = r;
    cw = (r & 0x40) << 2;
    f.vw = ((r >> 6) ^ (r >> 5)) << 7;
}

// SHA, SHX, SHY, SHS: the stored value is ANDed with the base's high
// byte + 1, and a crossed page puts that value into the address's high byte.
// When DMA held the processor before the dummy read, the high byte is gone
// from the internal bus by the write and the AND drops out.
template <class Bus>
template <Op O>
void Core<Bus>::writeHigh(uint32_t base, uint32_t index, bool afterDma) {
    uint32_t h1 = afterDma ? 0xFF : ((base >> 8) + 1) & 0xFF;
    uint32_t v;
    if constexpr (O == SHA) v = a & x & h1;
    else if constexpr (O == SHX) v = x & h1;
    else if constexpr (O == SHY) v = y & h1;
    else { sp = a & x; v = sp & h1; }
    uint32_t target = base + index;
    if (((base & 0xFF) + index) > 0xFF)
        target = (v << 8) | (target & 0xFF);
    bus.write(target, v);
}

}  // namespace nmos6502
