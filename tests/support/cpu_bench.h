// Machines for processor tests, one per bus the shared NMOS core runs on:
// the C64 as reset, where the VIC-II's display is off (no bad lines, no
// sprites), so an instruction's cycles are exactly its own; and a drive on
// its own lines with RAM everywhere but the VIAs. In both a few addresses
// can be re-tagged with a spare I/O tag whose handlers log every access the
// processor makes there. Tests that hold for both buses are typed tests
// over ProcessorBenches.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "drive/bus_lines.h"
#include "drive/c1541.h"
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
    void clearJam() { c64->cpu.clearModeBits(ModeJammed); }
    // The log since the last clear, without cycles.
    std::vector<Access> accesses() const { return log; }
    void clearLog() { log.clear(); }
    void record(const Access& a);

    std::unique_ptr<C64> c64;
    std::vector<Access> log;
    // Called after each logged access (a test may raise a line there).
    std::function<void(const Access&)> onAccess;
    uint8_t answers[0x10100] = {};
    static inline CpuBench* current = nullptr;
};

// ---- bodies ----

namespace detail {

inline uint32_t nowIn(const C64& c64, uint32_t countdown) {
    return c64.eventcy - countdown;
}

inline uint32_t watchedFetch(C64& c64, uint32_t address) {
    CpuBench* b = CpuBench::current;
    b->record({'F', address, b->answers[address], nowIn(c64, c64.cpu.parkedCountdown)});
    return b->answers[address];
}

inline uint32_t watchedRead(C64& c64, uint32_t address) {
    CpuBench* b = CpuBench::current;
    b->record({'R', address, b->answers[address], nowIn(c64, c64.cpu.parkedCountdown)});
    return b->answers[address];
}

inline uint32_t watchedWrite(C64& c64, uint32_t value, uint32_t countdown) {
    CpuBench* b = CpuBench::current;
    b->record({'W', c64.cpu.writeAddress, value, nowIn(c64, countdown)});
    return countdown;
}

}  // namespace detail

inline void CpuBench::record(const Access& a) {
    log.push_back(a);
    if (onAccess)
        onAccess(a);
}

inline std::string describe(const std::vector<Access>& log) {
    std::string s;
    char buffer[48];
    for (const Access& a : log) {
        std::snprintf(buffer, sizeof buffer, "%c $%04X=$%02X @%u; ", a.kind, a.address, a.value,
                      a.cycle);
        s += buffer;
    }
    return s;
}

inline CpuBench::CpuBench() : c64(std::make_unique<C64>()) {
    current = this;
    MemoryMap& memory = c64->memory;
    memory.fetchHandlers[watchTag] = detail::watchedFetch;
    memory.readHandlers[watchTag] = detail::watchedRead;
    memory.writeHandlers[watchTag] = detail::watchedWrite;
}

inline CpuBench::~CpuBench() {
    current = nullptr;
}

inline void CpuBench::watch(uint32_t address, uint8_t value) {
    for (TagMap& map : c64->tagMaps)
        map.tags[address] = watchTag;
    answers[address] = value;
}

inline void CpuBench::poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        c64->ramCells[address++ & 0xFFFF] = b;
}

inline void CpuBench::start(uint16_t pc, uint8_t a, uint8_t x, uint8_t y, uint8_t sr, uint8_t sp) {
    c64->cpu.requests &= ~uint32_t(RequestReset);
    c64->cpu.setRegisters(a, x, y, sr, sp, pc);
}

// The machine starts at a random cycle of a frame, so a step may cross the
// frame end, where the cycle count starts again from the frame's length less.
inline uint32_t CpuBench::step() {
    uint32_t before = c64->cycle;
    c64->runUntil(before + 1);
    uint32_t now = c64->cycle;
    return now >= before ? now - before : now + c64->cyclesFrame - before;
}

inline CpuRegisters CpuBench::regs() const {
    CpuRegisters r;
    c64->getCpuRegisters(&r);
    return r;
}

// A drive powered on with its own serial bus and cable, RAM at $0800-$17FF
// and $2000-$FFFF (over the mirror, the unmapped areas and the ROM), the
// VIAs where they are; cells $0000-$07FF keep the power-on pattern.
class DriveBench {
public:
    static constexpr uint32_t watchTag = 0xF8;
    static constexpr MemoryExpansionRecord ram[2] = {{0, 0x0800, 0x1000}, {0, 0x2000, 0xE000}};

    DriveBench() : drive(std::make_unique<C1541>(0, &bus, &cable)) {
        current = this;
        drive->setMemoryExpansion(ram, 2);
        drive->powerOn();
        CPU1541& cpu = drive->cpu;
        cpu.fetchHandlers[watchTag] = watchedFetch;
        cpu.readHandlers[watchTag] = watchedRead;
        cpu.writeHandlers[watchTag] = watchedWrite;
    }
    ~DriveBench() { current = nullptr; }

    void watch(uint32_t address, uint8_t value = 0) {
        drive->tagMap[address] = watchTag;
        answers[address] = value;
    }
    void poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            drive->cpu.memory[address++ & 0xFFFF] = b;
    }
    void poke(uint32_t address, uint8_t byte) { drive->cpu.memory[address & 0xFFFF] = byte; }
    uint8_t peek(uint32_t address) const { return drive->cpu.memory[address & 0xFFFF]; }
    void start(uint16_t pc, uint8_t a = 0, uint8_t x = 0, uint8_t y = 0, uint8_t sr = 0x24,
               uint8_t sp = 0xFF) {
        drive->cpu.setRegisters(a, x, y, sr, sp, pc);
    }
    // One instruction: the stop is requested before it starts, so it ends
    // the run at the first instruction boundary (after the interrupt
    // sequences served there).
    uint32_t step() {
        C1541& d = *drive;
        uint32_t before = d.cycle;
        d.cpu.requests |= RequestStop;
        uint32_t left = d.cpu.run(d.eventcy - d.cycle);
        d.cycle = d.eventcy - left;
        return d.cycle >= before ? d.cycle - before : d.cycle + d.cyclesFrame - before;
    }
    CpuRegisters regs() const {
        CpuRegisters r;
        drive->getRegisters(&r);
        return r;
    }
    void clearJam() { drive->cpu.mode &= ~uint32_t(ModeJammed); }
    std::vector<Access> accesses() const { return log; }
    void clearLog() { log.clear(); }
    void record(const Access& a) {
        log.push_back(a);
        if (onAccess)
            onAccess(a);
    }

    SerialBus bus;
    ParallelCable cable;
    std::unique_ptr<C1541> drive;
    std::vector<Access> log;
    std::function<void(const Access&)> onAccess;
    uint8_t answers[0x10100] = {};
    static inline DriveBench* current = nullptr;

private:
    static uint32_t now(const C1541& d, uint32_t countdown) { return d.eventcy - countdown; }
    static uint32_t watchedFetch(C1541& d, uint32_t address) {
        current->record({'F', address, current->answers[address], now(d, d.cpu.parkedCountdown)});
        return current->answers[address];
    }
    static uint32_t watchedRead(C1541& d, uint32_t address) {
        current->record({'R', address, current->answers[address], now(d, d.cpu.parkedCountdown)});
        return current->answers[address];
    }
    static uint32_t watchedWrite(C1541& d, uint32_t value, uint32_t countdown) {
        current->record({'W', d.cpu.writeAddress, value, now(d, countdown)});
        return countdown;
    }
};

using ProcessorBenches = ::testing::Types<CpuBench, DriveBench>;

// Names the typed tests' cases after the bus.
struct BenchName {
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, CpuBench> ? "C64" : "Drive";
    }
};

}  // namespace cputest
