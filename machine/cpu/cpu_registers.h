// The 6510's register block as the machine hands it to trap handlers and the
// monitor reads and sets it; the drives' processors use the same block.
#pragma once
#include <cstdint>

struct CpuRegisters {
    uint16_t PC = 0;
    uint8_t A = 0;
    uint8_t X = 0;
    uint8_t Y = 0;
    uint8_t SP = 0;
    uint8_t SR = 0;
};
