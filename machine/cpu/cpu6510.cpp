// The 6510 object: set-up, register access and the decimal-mode arithmetic
// shared by ADC/RRA and SBC/ISB.
#include "machine/cpu/cpu6510.h"

CPU6510::CPU6510(C64* owner) : colorRam(ram + ramSize), machine(owner) {
    for (uint32_t& cell : ram)
        cell = 0;
    for (uint32_t& cell : rom)
        cell = 0;
    for (int t = 0; t < 256; t++) {
        fetchHandlers[t] = readZero;
        readHandlers[t] = readZero;
        writeHandlers[t] = ignoreWrite;
    }
}

void CPU6510::setRegisters(uint8_t a, uint8_t x, uint8_t y, uint8_t sr, uint8_t sp, uint16_t pc) {
    registers.A = a;
    registers.X = x;
    registers.Y = y;
    registers.SR = sr;
    registers.SP = sp;
    registers.PC = pc;
}

void CPU6510::getRegisters(uint8_t* a, uint8_t* x, uint8_t* y, uint8_t* sr, uint8_t* sp,
                           uint16_t* pc) const {
    *a = registers.A;
    *x = registers.X;
    *y = registers.Y;
    *sr = registers.SR;
    *sp = registers.SP;
    *pc = registers.PC;
}

// Z comes from the binary sum; N and V from the sum after the low-digit
// adjust; C from the sum after the high-digit adjust.
uint32_t CPU6510::adcDecimal(uint32_t a, uint32_t m, uint32_t carry) {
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
    overflowWord = ~(a ^ m) & (m ^ t) & 0x80;
    if ((t & 0x1FF) >= 0xA0)
        t += 0x60;
    carryWord = t > 0xFF ? 0x100 : 0;
    nzWord = ((s & 0xFF) ? 1 : 0) + (n ? 0x8000 : 0);
    return t & 0xFF;
}

// All flags from the binary difference.
uint32_t CPU6510::sbcDecimal(uint32_t a, uint32_t m, uint32_t carry) {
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
    nzWord = uint32_t(d) & 0xFF;
    carryWord = ~uint32_t(d) & 0xFFFF;
    overflowWord = (a ^ m) & (a ^ uint32_t(d)) & 0x80;
    return r & 0xFF;
}
