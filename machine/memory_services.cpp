// Host access to the machine's memory without running the processor: ROM
// images, program bytes, VIC-II registers, pokes as the processor would make
// them in any configuration, and the VIC-II's view of memory.
#include "machine/c64.h"

namespace {

// The part of [address, address + count) inside the 64 KB cells.
inline uint32_t clipCount(uint32_t address, uint32_t count) {
    if (address >= 0x10000)
        return 0;
    return count < 0x10000 - address ? count : 0x10000 - address;
}

}  // namespace

void C64::loadRom(uint32_t address, uint32_t count, const uint8_t* bytes) {
    count = clipCount(address, count);
    for (uint32_t i = 0; i < count; i++)
        romCells[address + i] = bytes[i];
}

void C64::writeRam(uint32_t address, uint32_t count, const uint8_t* bytes) {
    count = clipCount(address, count);
    for (uint32_t i = 0; i < count; i++)
        ramCells[address + i] = bytes[i];
}

void C64::readRam(uint32_t address, uint32_t count, uint8_t* out) const {
    count = clipCount(address, count);
    for (uint32_t i = 0; i < count; i++)
        out[i] = uint8_t(ramCells[address + i]);
}

uint32_t C64::writeVicRegisters(uint32_t address, uint32_t count, const uint8_t* bytes) {
    for (uint32_t i = 0; i < count; i++) {
        uint32_t a = address + i;
        if (a >= 0xD000 && a < 0xD400)
            vic.regs[a & 0x3F] = bytes[i];
    }
    return count;
}

void C64::writeThroughTag(uint32_t tag, uint32_t address, uint32_t value) {
    if (tag < 0x80 || tag > 0xFF)
        return;
    cpu.parkedCountdown = eventcy - cycle;
    cpu.writeAddress = address;
    uint32_t n = memory.writeHandlers[tag](*this, value & 0xFF, cpu.parkedCountdown);
    cpu.parkedCountdown = n;
    cycle = eventcy - n;
}

void C64::pokeMemory(uint32_t address, uint32_t count, const uint8_t* bytes, int bank) {
    if (bank >= 8 && bank <= 11) {
        C1541* d = drive[bank - 8];
        if (d)
            d->pokeMemory(int(address), int(count), bytes);
        return;
    }
    if (bank < 0 || bank > 7)
        return;
    const TagMap* map = MemoryConfigTable[mmuBank][bank];
    for (uint32_t i = 0; i < count; i++) {
        uint32_t a = (address + i) & 0xFFFF;
        uint32_t t = map->tags[a];
        // A watched address is written as what it stands for, without a stop.
        if (t == TagBreakpoint)
            t = breakpointResolveTag(*this, a);
        if (t < 0x80)
            ramCells[a] = bytes[i];
        else
            writeThroughTag(t, a, bytes[i]);
    }
}

void C64::copyVicView(uint32_t* out, uint32_t address, uint32_t count) {
    if (mmuBank == 1) {
        Cartridge::copyVicUltimax(*this, out, address, count);
        return;
    }
    const uint32_t* from = vicViewPointer(address, count);
    for (uint32_t i = 0; i < count; i++)
        out[i] = from[i];
}

const uint32_t* C64::vicViewPointer(uint32_t address, uint32_t count) {
    if (mmuBank == 1)
        return Cartridge::vicUltimaxPointer(*this, address, count);
    address &= 0xFFFF;
    if ((address & 0x7000) == 0x1000)
        return romCells + 0xD000 + (address & 0x0FFF);
    return ramCells + address;
}
