// A machine for processor tests: the C64 as reset, where the VIC-II's
// display is off (no bad lines, no sprites), so an instruction's cycles are
// exactly its own; a few addresses can be re-tagged with a spare I/O tag
// whose handlers log every access the processor makes there.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "machine/c64.h"

namespace cputest {

struct Access {
    char kind;          // 'F' fetch, 'R' read, 'W' write
    uint32_t address;
    uint32_t value;
    uint32_t cycle;     // machine cycle of the access
    bool operator==(const Access& o) const {
        return kind == o.kind && address == o.address && value == o.value;
    }
};

std::string describe(const std::vector<Access>& log);

class CpuBench {
public:
    static constexpr IoTag watchTag = TagSpareFirst;

    CpuBench();
    ~CpuBench();

    // Accesses at address go through the logging handlers; reads answer value.
    void watch(uint32_t address, uint8_t value = 0);
    void poke(uint32_t address, std::initializer_list<uint8_t> bytes);
    void poke(uint32_t address, uint8_t byte) { c64->ramCells[address] = byte; }
    uint8_t peek(uint32_t address) const { return uint8_t(c64->ramCells[address]); }
    // Registers for the next run; the pending reset is dropped.
    void start(uint16_t pc, uint8_t a = 0, uint8_t x = 0, uint8_t y = 0, uint8_t sr = 0x24,
               uint8_t sp = 0xFF);
    // Runs exactly one instruction (and the interrupt sequences served after
    // it); returns the cycles it took.
    uint32_t step();
    CpuRegisters regs() const;
    // The log since the last clear, without cycles.
    std::vector<Access> accesses() const { return log; }
    void clearLog() { log.clear(); }
    void record(const Access& a);

    std::unique_ptr<C64> c64;
    std::vector<Access> log;
    // Called after each logged access (a test may raise a line there).
    std::function<void(const Access&)> onAccess;
    uint8_t answers[0x10100] = {};
    static CpuBench* current;
};

}  // namespace cputest
