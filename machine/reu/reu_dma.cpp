// The REU's DMA: a transfer starts one cycle after the register write that
// asks for it and moves one byte per cycle (a swap two cycles per byte) while
// the processor stands still; events that fall inside it run at their own
// cycles. C64 memory is reached as the processor would reach it in the
// current configuration, I/O through the handlers with the step's cycle.
#include "machine/handler_timing.h"
#include "machine/reu/reu.h"

namespace {

constexpr uint32_t idle = 0xFFFF;

uint32_t c64Read(C64& c64, uint32_t address, uint32_t& countdown) {
    uint32_t tag = c64.memory.currentMap->tags[address];
    if (tag == TagRam) return c64.ramCells[address] & 0xFF;
    if (tag < 0x80) return c64.romCells[address] & 0xFF;
    c64.cpu.parkedCountdown = countdown;
    uint32_t v = c64.memory.readHandlers[tag](c64, address) & 0xFF;
    countdown = c64.cpu.parkedCountdown;
    return v;
}

void c64Write(C64& c64, uint32_t address, uint32_t value, uint32_t& countdown) {
    uint32_t tag = c64.memory.currentMap->tags[address];
    if (tag < 0x80) {
        c64.ramCells[address] = value;      // RAM, or the RAM beneath ROM
        return;
    }
    c64.cpu.writeAddress = address;
    countdown = c64.memory.writeHandlers[tag](c64, value, countdown);
}

}  // namespace

void Reu::startTransfer(uint32_t now) {
    if (regs[1] & 0x20)
        for (int r = 2; r <= 8; r++) regs[r] = regs[r + 16];
    addrC64 = regs[3] * 256u + regs[2];
    addrREU = regs[6] * 65536u + regs[5] * 256u + regs[4];
    len = regs[8] * 256u + regs[7];
    static const int32_t stateByType[4] = {ReuStash, ReuFetch, ReuSwapRead, ReuVerify};
    state = stateByType[regs[1] & 3];
    cy = now + 1;
}

namespace {

void finishRegisters(Reu& reu) {
    if (reu.regs[1] & 0x20) {
        for (int r = 2; r <= 8; r++) reu.regs[r] = reu.regs[r + 16];
        return;
    }
    reu.regs[2] = reu.addrC64 & 0xFF;
    reu.regs[3] = (reu.addrC64 >> 8) & 0xFF;
    reu.regs[4] = reu.addrREU & 0xFF;
    reu.regs[5] = (reu.addrREU >> 8) & 0xFF;
    reu.regs[6] = (reu.addrREU >> 16) & 0xFF;
    reu.regs[7] = reu.len & 0xFF;
    reu.regs[8] = (reu.len >> 8) & 0xFF;
}

void advanceAddresses(Reu& reu) {
    if (!(reu.regs[10] & 0x80)) reu.addrC64 = (reu.addrC64 + 1) & 0xFFFF;
    if (!(reu.regs[10] & 0x40)) reu.addrREU++;
}

void addressStep(Reu& reu) {
    advanceAddresses(reu);
    if (reu.len == 1) {
        reu.regs[0] |= 0x40;
        reu.state = ReuIdle;
        finishRegisters(reu);
    } else {
        reu.len = (reu.len - 1) & 0xFFFF;
    }
}

}  // namespace

uint32_t Reu::doDma(uint32_t countdown) {
    C64& c64 = machine;
    // The step may run inside a processor write cycle: keep its address.
    uint32_t savedAddr = c64.cpu.writeAddress;
    uint32_t savedLeft = c64.cpu.parkedCountdown;
    uint8_t& reuByte = ram[addrREU & mask];
    switch (state) {
    case ReuStash:
        reuByte = static_cast<uint8_t>(c64Read(c64, addrC64, countdown));
        addressStep(*this);
        break;
    case ReuFetch:
        c64Write(c64, addrC64, reuByte, countdown);
        addressStep(*this);
        break;
    case ReuSwapRead:
        regs[31] = static_cast<uint8_t>(c64Read(c64, addrC64, countdown));
        state = ReuSwapWrite;
        break;
    case ReuSwapWrite:
        c64Write(c64, addrC64, reuByte, countdown);
        reuByte = regs[31];
        addressStep(*this);
        if (state != ReuIdle) state = ReuSwapRead;
        break;
    case ReuVerify:
        regs[31] = static_cast<uint8_t>(c64Read(c64, addrC64, countdown));
        if (regs[31] == reuByte) {
            addressStep(*this);
        } else {
            advanceAddresses(*this);
            regs[0] |= 0x60;
            state = ReuIdle;
            finishRegisters(*this);
        }
        break;
    default:
        state = ReuIdle;
        break;
    }
    c64.cpu.writeAddress = savedAddr;
    c64.cpu.parkedCountdown = savedLeft;
    return countdown;
}

uint32_t reuEvent(C64& c64) {
    Reu& reu = c64.reu;
    uint32_t now = c64.eventcy;
    reu.cy = idle;
    c64.nextEvent();
    uint32_t d = c64.eventcy - now;
    if (reu.state == ReuIdle || !reu.ram) {
        reu.state = ReuIdle;
        return d ? d : c64.currentEventHandler(c64);
    }
    if (c64.waitDma) {
        // One step per processor write cycle: the write under way completes.
        if (d == 0) d = c64.currentEventHandler(c64);
        reu.doDma(d);
        if (reu.state != ReuIdle) reu.cy = now + 1;
        return c64.chainNextEvent(now);
    }
    uint32_t cur = now;
    while (reu.state != ReuIdle) {
        if (d == 0) d = c64.currentEventHandler(c64);
        d = reu.doDma(d);
        d--;
        cur++;
    }
    (void)cur;
    if (d == 0) return c64.currentEventHandler(c64);
    return d;
}
