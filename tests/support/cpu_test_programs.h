// The public NMOS 6502 test programs as the tests run them: C64 programs
// (a two-byte load address, then the bytes) started at 2061 that print
// through CHROUT ($FFD2) and report by writing $00 (pass) or $FF (fail) to
// $D7FF.
#pragma once
#include <cstdint>
#include <vector>

namespace cpuprograms {

constexpr const char* FunctionalTest = "cpu/6502_functional_test.prg";
constexpr const char* DecimalTest = "cpu/decimalmode.prg";

constexpr uint16_t startAddress = 2061;
constexpr uint16_t chroutAddress = 0xFFD2;
constexpr uint16_t reportAddress = 0xD7FF;
constexpr uint8_t passed = 0x00;

// What the programs need of the C64's KERNAL on another bus: CHROUT ($FFD2)
// and CHRIN ($FFCF) return at once, and the IRQ/BRK vector enters at $FF48,
// which pushes A, X, Y and goes through $0316 for BRK, $0314 for IRQ, as the
// KERNAL's entry does.
constexpr uint16_t chrinAddress = 0xFFCF;
constexpr uint16_t irqEntryAddress = 0xFF48;
constexpr uint8_t irqEntry[] = {
    0x48, 0x8A, 0x48, 0x98, 0x48,   // PHA; TXA; PHA; TYA; PHA
    0xBA, 0xBD, 0x04, 0x01,         // TSX; LDA $0104,X (the pushed status)
    0x29, 0x10, 0xF0, 0x03,         // AND #$10; BEQ irq
    0x6C, 0x16, 0x03,               // JMP ($0316)
    0x6C, 0x14, 0x03,               // irq: JMP ($0314)
};

inline uint32_t loadAddress(const std::vector<uint8_t>& prg) { return prg[0] | (prg[1] << 8); }
inline const uint8_t* body(const std::vector<uint8_t>& prg) { return prg.data() + 2; }
inline uint32_t bodySize(const std::vector<uint8_t>& prg) { return uint32_t(prg.size() - 2); }

}  // namespace cpuprograms
