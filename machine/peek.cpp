// The monitor's peek: memory of any processor-port configuration, or of a
// drive, read without side effects. Registers that change when read (the
// collision registers, the ICRs, the TOD latch, the REU status) are answered
// from their stored state; the serial and parallel ports without making the
// drives catch up.
#include "machine/chip_info.h"
#include "machine/handler_timing.h"
#include "machine/reu/reu.h"

namespace {
constexpr uint32_t vicTag(uint32_t reg) { return uint32_t(TagVicRegister) + reg; }
}  // namespace

uint32_t peekIo(C64& c64, uint32_t tag, uint32_t address) {
    address &= 0xFFFF;
    switch (tag) {
    case vicTag(VicSpriteCollision): return c64.vic.regs[VicSpriteCollision] & 0xFF;
    case vicTag(VicBackgroundCollision): return c64.vic.regs[VicBackgroundCollision] & 0xFF;
    case vicTag(VicSprite7Color):
    case TagWrap: return 0;
    case TagIo1:
        if (Cartridge::isEnabled(c64)) return Cartridge::peekIo1(c64, address) & 0xFF;
        break;
    case TagIo2:
        if (Cartridge::isEnabled(c64)) return Cartridge::peekIo2(c64, address) & 0xFF;
        if (c64.reu.getEnabled()) return reuPeek(c64, address);
        break;
    case 0xD8: return c64.cia1.peekTod(CiaTodTenths);     // the latch stays
    case 0xE8: return c64.cia2.peekTod(CiaTodTenths);
    case 0xDB: return c64.cia1.peekTod(CiaTodHours);      // nothing latched
    case 0xEB: return c64.cia2.peekTod(CiaTodHours);
    case 0xDD: return c64.cia1.regs[CiaFlags] & 0xFF;     // nothing cleared
    case 0xED: return c64.cia2.regs[CiaFlags] & 0xFF;
    case 0xE0: return cia2PeekPortA(c64);                  // no drive catch-up
    case 0xE1: return cia2PeekPortB(c64);
    case TagCartridgeRom: return Cartridge::peekRom(c64, address) & 0xFF;
    case TagBreakpoint: {
        int map = c64.MapIndexTable[c64.mmuBank & 3][c64.processorPort & 0xFF];
        int t = c64.breakpoints.savedTag(address, map);
        if (t < 0) return 0;
        if (t == TagRam) return c64.ramCells[address] & 0xFF;
        if (t < 0x80) return c64.romCells[address] & 0xFF;
        if (t == TagBreakpoint) return 0;
        return peekIo(c64, static_cast<uint32_t>(t), address);
    }
    case TagCartridgeRam: return c64.ramCells[address] & 0xFF;
    default: break;
    }
    // Everything else reads without side effects through its own handler,
    // called as at the machine's current cycle.
    uint32_t saved = c64.cpu.parkedCountdown;
    c64.cpu.parkedCountdown = c64.eventcy - c64.cycle;
    uint32_t v = c64.memory.readHandlers[tag](c64, address) & 0xFF;
    c64.cpu.parkedCountdown = saved;
    return v;
}

void peekMemory(C64& c64, uint32_t address, int count, uint8_t* out, int bank) {
    if (!out || count <= 0) return;
    if (bank >= 8) {
        int n = bank - 8;
        if (n < C64::maxDrives && c64.drive[n]) c64.drive[n]->peekMemory(static_cast<int>(address & 0xFFFF), count, out);
        return;
    }
    if (bank < 0) return;
    const TagMap* map = c64.MemoryConfigTable[c64.mmuBank & 3][bank];
    if (!map) return;
    for (int i = 0; i < count; i++) {
        uint32_t a = (address + static_cast<uint32_t>(i)) & 0xFFFF;
        uint32_t tag = map->tags[a];
        if (tag == TagRam)
            out[i] = static_cast<uint8_t>(c64.ramCells[a]);
        else if (tag < 0x80)
            out[i] = static_cast<uint8_t>(c64.romCells[a]);
        else
            out[i] = static_cast<uint8_t>(peekIo(c64, tag, a));
    }
}
