// A drive on its own lines for tests of its chips: powered on, without a
// ROM, its processor left aside. Accesses are made at exact drive cycles
// through the drive's own tag map and handler tables, after every event due
// up to that cycle has run, as the processor would make them; small
// programs can also be run in RAM.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "drive/bus_lines.h"
#include "drive/c1541.h"

namespace drivetest {

struct DriveClock {
    SerialBus bus;
    ParallelCable cable;
    std::unique_ptr<C1541> drive = std::make_unique<C1541>(0, &bus, &cable);
    C1541& d = *drive;
    uint32_t frameStart = 0;

    DriveClock() { d.powerOn(); }

    // Times are counted from the start of the first frame; the frame wraps
    // on the way are run too. Runs the events due up to t and returns t as
    // a time of the drive's current frame.
    uint32_t advanceTo(uint32_t t) {
        for (;;) {
            uint32_t now = t - frameStart;
            if (now < d.cyclesFrame) {
                while (d.eventcy <= now)
                    d.dispatchEvents();
                d.cycle = now;
                return now;
            }
            uint32_t frame = d.frameCounter;
            while (d.frameCounter == frame)
                d.dispatchEvents();
            frameStart += d.cyclesFrame;
        }
    }
    uint32_t read(uint32_t address, uint32_t t) {
        uint32_t now = advanceTo(t);
        uint32_t tag = d.tagMap[address];
        if (tag < 0x80)
            return d.cpu.memory[address];
        d.cpu.parkedCountdown = d.eventcy - now;
        return d.cpu.readHandlers[tag](d, address) & 0xFF;
    }
    void write(uint32_t address, uint32_t value, uint32_t t) {
        uint32_t now = advanceTo(t);
        uint32_t tag = d.tagMap[address];
        if (tag == 0) {
            d.cpu.memory[address] = uint8_t(value);
            return;
        }
        d.cpu.writeAddress = address;
        d.cpu.writeHandlers[tag](d, value, d.eventcy - now);
    }
    // A program in RAM at address, started there with I set.
    void load(uint32_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            d.cpu.memory[address++] = b;
    }
    void startAt(uint16_t pc, uint8_t sr = 0x24) { d.cpu.setRegisters(0, 0, 0, sr, 0xFF, pc); }
    CpuRegisters regs() {
        CpuRegisters r;
        d.getRegisters(&r);
        return r;
    }
};

}  // namespace drivetest
