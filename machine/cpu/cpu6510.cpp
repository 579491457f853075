// The 6510 object: set-up and register access.
#include "machine/cpu/cpu6510.h"

// Registers move through here as plain copies, and the owner and memory map are held by pointer
// and reference, so both must outlive this object.
CPU6510::CPU6510(C64* owner, MemoryMap& memoryMap) : machine(owner), memory(memoryMap) {}

// Stores the six values only; neither a request bit nor irqUnmasked changes here.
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
