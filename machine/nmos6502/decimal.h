// Decimal-mode arithmetic of the NMOS 6502: ADC (and RRA), SBC (and ISB) and
// ARR with D set. Each returns its result byte and the flag words the core
// keeps: Z when the low 8 bits of nzWord are 0, N when its bit 7 or 15 is
// set; C is bit 8 of carryWord; V bit 7 of overflowWord.
#pragma once
#include <cstdint>

namespace nmos6502 {

struct DecimalResult {
    uint32_t result;
    uint32_t nzWord;
    uint32_t carryWord;
    uint32_t overflowWord;
};

// Z comes from the binary sum; N and V from the sum after the low-digit
// adjust; C from the sum after the high-digit adjust.
[[gnu::noinline]] inline DecimalResult adcDecimal(uint32_t a, uint32_t m, uint32_t carry) {
    a &= 0xFF;
    m &= 0xFF;
    carry &= 1;
    uint32_t lo = (a & 0x0F) + (m & 0x0F) + carry;
    uint32_t s = a + m + carry;
    uint32_t t;
    if (lo > 15)
        t = ((lo + 6) & 0x0F) | (s & 0xFF0);
    else if (lo > 9)
        t = s + 6;
    else
        t = s;
    uint32_t n = t & 0x80;
    uint32_t overflow = ~(a ^ m) & (m ^ t) & 0x80;
    if ((t & 0x1FF) >= 0xA0)
        t += 0x60;
    return {t & 0xFF, ((s & 0xFF) ? 1u : 0u) + (n ? 0x8000u : 0u), t > 0xFF ? 0x100u : 0u,
            overflow};
}

// All flags from the binary difference.
[[gnu::noinline]] inline DecimalResult sbcDecimal(uint32_t a, uint32_t m, uint32_t carry) {
    a &= 0xFF;
    m &= 0xFF;
    carry &= 1;
    int32_t d = int32_t(a) - int32_t(m) - int32_t(1 - carry);
    int32_t lo = int32_t(a & 0x0F) - int32_t(m & 0x0F) - int32_t(1 - carry);
    uint32_t r = uint32_t(d) & 0xFFFF;
    if (lo < 0)
        r = (r & 0xFFF0) | ((r - 6) & 0x0F);
    if (r & 0x100)
        r -= 0x60;
    return {r & 0xFF, uint32_t(d) & 0xFF, ~uint32_t(d) & 0xFFFF,
            (a ^ m) & (a ^ uint32_t(d)) & 0x80};
}

// ARR with D set: N and Z from the rotated value before the adjusts, V from
// bit 6 changing in the rotate, C from the high-digit adjust.
[[gnu::noinline]] inline DecimalResult arrDecimal(uint32_t a, uint32_t m, uint32_t carry) {
    uint32_t t = a & m;
    uint32_t r = (t >> 1) | ((carry & 1) << 7);
    uint32_t nz = r;
    uint32_t overflow = (t ^ r) << 1;
    if ((t & 0x0F) >= 5)
        r = (r & 0xF0) | ((r + 6) & 0x0F);
    if ((t & 0xF0) >= 0x50)
        return {(r + 0x60) & 0xFF, nz, 0x100, overflow};
    return {r, nz, 0, overflow};
}

}  // namespace nmos6502
