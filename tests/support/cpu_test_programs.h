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

inline uint32_t loadAddress(const std::vector<uint8_t>& prg) { return prg[0] | (prg[1] << 8); }
inline const uint8_t* body(const std::vector<uint8_t>& prg) { return prg.data() + 2; }
inline uint32_t bodySize(const std::vector<uint8_t>& prg) { return uint32_t(prg.size() - 2); }

}  // namespace cpuprograms
