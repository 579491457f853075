/*
 * Hooks logging handlers into a C64's fetch, read and write tables under one spare tag, so that
 * accesses to watched addresses are recorded with their cycle. The handlers are plain functions
 * and find their bench through the static current pointer, so two benches cannot be used side by
 * side: the later one takes over the pointer and destroying either clears it. A test calls watch
 * and poke, then start, then step, and looks at the log.
 */
#include "tests/cpu/cpu_bench.h"

#include <cstdio>

namespace cputest {

CpuBench* CpuBench::current = nullptr;

namespace {

// The processor counts down towards eventcy, so the cycle is the difference: eventcy 100 with 7
// left gives 93.
uint32_t nowIn(const C64& c64, uint32_t countdown) {
    return c64.eventcy - countdown;
}

uint32_t watchedFetch(C64& c64, uint32_t address) {
    CpuBench* b = CpuBench::current;
    b->record({'F', address, b->answers[address], nowIn(c64, c64.cpu.cyleft)});
    return b->answers[address];
}

uint32_t watchedRead(C64& c64, uint32_t address) {
    CpuBench* b = CpuBench::current;
    b->record({'R', address, b->answers[address], nowIn(c64, c64.cpu.cyleft)});
    return b->answers[address];
}

// The value goes to the log alone; answers keeps what watch put there, so a later read does not
// see the write.
uint32_t watchedWrite(C64& c64, uint32_t value, uint32_t countdown) {
    CpuBench* b = CpuBench::current;
    b->record({'W', c64.cpu.addr, value, nowIn(c64, countdown)});
    return countdown;
}

}  // namespace

void CpuBench::record(const Access& a) {
    log.push_back(a);
    if (onAccess)
        onAccess(a);
}

std::string describe(const std::vector<Access>& log) {
    std::string s;
    char buffer[48];
    for (const Access& a : log) {
        std::snprintf(buffer, sizeof buffer, "%c $%04X=$%02X @%u; ", a.kind, a.address, a.value,
                      a.cycle);
        s += buffer;
    }
    return s;
}

CpuBench::CpuBench() : c64(std::make_unique<C64>()) {
    current = this;
    CPU6510& cpu = c64->cpu;
    cpu.fetchHandlers[watchTag] = watchedFetch;
    cpu.readHandlers[watchTag] = watchedRead;
    cpu.writeHandlers[watchTag] = watchedWrite;
}

CpuBench::~CpuBench() {
    current = nullptr;
}

void CpuBench::watch(uint32_t address, uint8_t value) {
    for (TagMap& map : c64->tagMaps)
        map.tags[address] = watchTag;
    answers[address] = value;
}

void CpuBench::poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
        c64->ramCells[address++ & 0xFFFF] = b;
}

void CpuBench::start(uint16_t pc, uint8_t a, uint8_t x, uint8_t y, uint8_t sr, uint8_t sp) {
    c64->cpu.exception &= ~uint32_t(RequestReset);
    c64->cpu.setRegisters(a, x, y, sr, sp, pc);
}

uint32_t CpuBench::step() {
    uint32_t before = c64->cycle;
    c64->runUntil(before + 1);
    return c64->cycle - before;
}

CpuRegisters CpuBench::regs() const {
    CpuRegisters r;
    c64->getCpuRegisters(&r);
    return r;
}

}  // namespace cputest
