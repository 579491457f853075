// The register block of a processor on the shared core: what the machine
// hands to trap handlers and what the monitor reads and sets, for the 6510
// and the drives' processors alike.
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
