// Drives a machine without its processor: events run up to a cycle, and
// register accesses are made as the processor would make them at that cycle.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "machine/c64.h"

struct MachineClock {
    std::unique_ptr<C64> m = std::make_unique<C64>();

    // Runs every event due up to and including cycle t of the current frame.
    // t must lie in this frame (see bringIntoFrame).
    void runTo(uint32_t t) {
        if (t >= m->cyclesFrame) std::abort();
        m->nextEvent();
        // Bounded: a frame has far fewer events than this.
        for (int n = 0; m->eventcy <= t; n++) {
            if (n > 1000000) std::abort();
            m->cycle = m->eventcy;
            m->currentEventHandler(*m);
        }
        m->cycle = t;
    }
    // Runs to the first cycle of the next frame.
    void startFrame() {
        uint32_t f = m->frameCounter;
        m->nextEvent();
        for (int n = 0; m->frameCounter == f; n++) {
            if (n > 1000000) std::abort();
            m->cycle = m->eventcy;
            m->currentEventHandler(*m);
        }
        m->cycle = 0;
    }
    // A pending slot in the next frame: runs there; returns the slot's cycle.
    uint32_t bringIntoFrame(const uint32_t& slot) {
        if (slot != 0xFFFF && slot >= m->cyclesFrame) startFrame();
        return slot;
    }
    uint32_t read(uint32_t t, uint32_t address) {
        runTo(t);
        uint32_t tag = m->memory.currentMap->tags[address];
        if (tag < 0x80) return tag ? m->romCells[address] : m->ramCells[address];
        m->cpu.parkedCountdown = m->eventcy - t;
        return m->memory.readHandlers[tag](*m, address);
    }
    // Returns the countdown the handler gave back.
    uint32_t write(uint32_t t, uint32_t address, uint32_t value) {
        runTo(t);
        uint32_t tag = m->memory.currentMap->tags[address];
        if (tag < 0x80) {
            m->ramCells[address] = value;
            return m->eventcy - t;
        }
        m->cpu.writeAddress = address;
        return m->memory.writeHandlers[tag](*m, value, m->eventcy - t);
    }
};
