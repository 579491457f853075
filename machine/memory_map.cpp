// The memory map: its cells and handler tables, the 20 tag maps and the two tables that choose one by memory
// mode and processor port, the processor port at $0000/$0001 with the tape
// motor and write lines, the wrap-around bytes past $FFFF and colour RAM.
#include <cstring>

#include "machine/c64.h"

const uint16_t IdleByteAddresses[8] = {0x39FF, 0x3FFF, 0x79FF, 0x7FFF,
                                       0xB9FF, 0xBFFF, 0xF9FF, 0xFFFF};

MemoryMap::MemoryMap() {
    for (uint32_t& cell : ram)
        cell = 0;
    for (uint32_t& cell : rom)
        cell = 0;
    for (int t = 0; t < 256; t++) {
        fetchHandlers[t] = readZero;
        readHandlers[t] = readZero;
        writeHandlers[t] = ignoreWrite;
    }
}

uint32_t readZero(C64&, uint32_t) {
    return 0;
}

uint32_t ignoreWrite(C64&, uint32_t, uint32_t countdown) {
    return countdown;
}

namespace {

// What each 4 KB/8 KB area of a map holds.
enum Area : uint8_t { R, O, I, F2, F7 };    // RAM, ROM, I/O, cartridge, RAM via cartridge

struct MapLayout {
    Area low;       // $1000-$7FFF
    Area roml;      // $8000-$9FFF
    Area basic;     // $A000-$BFFF
    Area c000;      // $C000-$CFFF
    Area io;        // $D000-$DFFF
    Area kernal;    // $E000-$FFFF
    bool idleMarks;
};

const MapLayout MapLayouts[tagMapCount] = {
    {R, R, R, R, R, R, true},       // 0
    {R, R, R, R, O, R, true},       // 1
    {R, R, R, R, O, O, true},       // 2
    {R, R, O, R, O, O, true},       // 3
    {R, R, R, R, I, R, true},       // 4
    {R, R, R, R, I, O, true},       // 5
    {R, R, O, R, I, O, true},       // 6
    {R, F2, O, R, I, O, false},     // 7
    {R, F2, O, R, O, O, false},     // 8
    {R, R, F2, R, I, O, false},     // 9
    {R, R, F2, R, O, O, false},     // 10
    {R, F2, F2, R, I, O, false},    // 11
    {R, F2, F2, R, O, O, false},    // 12
    {F2, F2, F2, F2, I, F2, false}, // 13
    {F2, F2, F2, F2, O, F2, false}, // 14
    {R, F7, R, R, R, R, true},      // 15
    {R, F7, R, R, O, R, true},      // 16
    {R, F7, R, R, O, O, true},      // 17
    {R, F7, R, R, I, R, true},      // 18
    {R, F7, R, R, I, O, true},      // 19
};

// Map number by memory mode and port bits 0-2 (LORAM, HIRAM, CHAREN).
const uint8_t MapByPort[memoryModeCount][8] = {
    {0, 1, 10, 12, 0, 4, 9, 11},            // 16K cartridge
    {14, 14, 14, 14, 13, 13, 13, 13},       // Ultimax
    {15, 16, 17, 8, 15, 18, 19, 7},         // 8K cartridge
    {0, 1, 2, 3, 0, 4, 5, 6},               // no cartridge
};

void fillArea(TagMap& map, uint32_t from, uint32_t to, Area area) {
    if (area == I) {
        for (uint32_t a = 0xD000; a < 0xD400; a++)
            map.tags[a] = uint8_t((a & 0x3F) < 0x2F ? uint32_t(TagVicRegister) + (a & 0x3F) : uint32_t(TagVicUnused));
        for (uint32_t a = 0xD400; a < 0xD800; a++)
            map.tags[a] = uint8_t((a & 0x1F) < 0x1D ? uint32_t(TagSidRegister) + (a & 0x1F) : uint32_t(TagSidUnused));
        std::memset(map.tags + 0xD800, TagColorRam, 0x400);
        for (uint32_t a = 0xDC00; a < 0xDD00; a++)
            map.tags[a] = uint8_t(TagCia1Register + (a & 15));
        for (uint32_t a = 0xDD00; a < 0xDE00; a++)
            map.tags[a] = uint8_t(TagCia2Register + (a & 15));
        std::memset(map.tags + 0xDE00, TagIo1, 0x100);
        std::memset(map.tags + 0xDF00, TagIo2, 0x100);
        return;
    }
    static const uint8_t tagOf[] = {TagRam, TagRom, 0, TagCartridgeRom, TagCartridgeRam};
    std::memset(map.tags + from, tagOf[area], to - from);
}

}  // namespace

void C64::buildTagMaps() {
    for (int m = 0; m < tagMapCount; m++) {
        TagMap& map = tagMaps[m];
        const MapLayout& l = MapLayouts[m];
        std::memset(map.tags, TagRam, 0x10000);
        std::memset(map.tags + 0x10000, TagWrap, 0x100);
        map.tags[0] = TagPortDdr;
        map.tags[1] = TagPortData;
        fillArea(map, 0x1000, 0x8000, l.low);
        fillArea(map, 0x8000, 0xA000, l.roml);
        fillArea(map, 0xA000, 0xC000, l.basic);
        fillArea(map, 0xC000, 0xD000, l.c000);
        fillArea(map, 0xD000, 0xE000, l.io);
        fillArea(map, 0xE000, 0x10000, l.kernal);
        if (l.idleMarks) {
            for (uint16_t a : IdleByteAddresses)
                map.tags[a] = uint8_t(map.tags[a] + TagIdleRam);
        }
    }
    for (int mode = 0; mode < memoryModeCount; mode++) {
        for (int port = 0; port < 256; port++) {
            uint8_t m = MapByPort[mode][port & 7];
            MapIndexTable[mode][port] = m;
            MemoryConfigTable[mode][port] = &tagMaps[m];
        }
    }
}

void C64::rebuildTagMaps(void (*retag)(C64& machine)) {
    // Inside a reset the breakpoints are out already and come back at its end.
    bool watched = breakpoints.count() > 0;
    if (watched)
        breakpoints.suspend(*this);
    buildTagMaps();
    if (retag)
        retag(*this);
    applyRomTrapTags();
    reu.installTags();
    if (watched)
        breakpoints.resume(*this);
}

void C64::setMemoryMode(int mode) {
    mmuBank = mode & 3;
    memory.currentMap = MemoryConfigTable[mmuBank][processorPort & 0xFF];
}

void C64::updateCassetteSense() {
    mos6510in = (mos6510in & ~0x10u) | (c2n.isPlayPressed() ? 0u : 0x10u);
    processorPort = (((processorPort & 0xC8) | mos6510in) & ~mos6510ddr & 0xFF) | (mos6510out & mos6510ddr);
    memory.currentMap = MemoryConfigTable[mmuBank][processorPort & 0xFF];
}

uint32_t C64::vicBusByte(uint32_t now) {
    // The line cycle must index the per-cycle fetch table inside the line,
    // even when the raster step of this cycle has not run yet.
    uint32_t lineCycle = (now - vic.vicRasterCycle) % cyclesLine;
    return vic.busByte(lineCycle) & 0xFF;
}

uint32_t C64::readPortDdr(C64& c64, uint32_t) {
    return c64.mos6510ddr;
}

uint32_t C64::readPortData(C64& c64, uint32_t) {
    return c64.processorPort;
}

// $0000 (DDR) and $0001 (data): the address is in the processor's writeAddress.
uint32_t C64::writePort(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t address = c64.cpu.writeAddress & 0xFFFF;
    uint32_t old = c64.processorPort;
    if (address == 0)
        c64.mos6510ddr = value & 0xFF;
    else
        c64.mos6510out = value & 0xFF;
    c64.processorPort = (((old & 0xC8) | c64.mos6510in) & ~c64.mos6510ddr & 0xFF) |
                 (c64.mos6510out & c64.mos6510ddr);
    c64.memory.currentMap = c64.MemoryConfigTable[c64.mmuBank][c64.processorPort];
    uint32_t now = c64.eventcy - countdown;
    uint32_t changed = old ^ c64.processorPort;
    if (changed & 0x20)
        c64.c2n.setMotor((c64.processorPort & 0x20) == 0);
    if (changed & 0x08)
        c64.c2n.recordEdge(int(c64.processorPort & 8), int(now), int(c64.frameCounter));
    c64.cpu.parkedCountdown = countdown;
    // The cell under the port gets what the VIC-II puts on the bus meanwhile.
    c64.ramCells[address] = c64.vicBusByte(now);
    return countdown;
}

uint32_t C64::readWrap(C64& c64, uint32_t address) {
    c64.cpu.requests |= RequestPcWrap;
    uint32_t a = address & 0xFFFF;
    if (a == 0)
        return c64.mos6510ddr;
    if (a == 1)
        return c64.processorPort;
    return c64.ramCells[a];
}

uint32_t C64::writeWrap(C64& c64, uint32_t value, uint32_t countdown) {
    c64.cpu.requests |= RequestPcWrap;
    uint32_t a = c64.cpu.writeAddress & 0xFFFF;
    c64.cpu.writeAddress = a;
    if (a < 2)
        return writePort(c64, value, countdown);
    c64.ramCells[a] = value & 0xFF;
    return countdown;
}

uint32_t C64::readColorRam(C64& c64, uint32_t address) {
    uint32_t now = c64.eventcy - c64.cpu.parkedCountdown;
    return (c64.vicBusByte(now) & 0xF0) | (c64.colorRamCells[(address - 0xD800) & 0x3FF] & 0x0F);
}

uint32_t C64::writeColorRam(C64& c64, uint32_t value, uint32_t countdown) {
    c64.colorRamCells[(c64.cpu.writeAddress - 0xD800) & 0x3FF] = value & 0x0F;
    return countdown;
}

uint32_t C64::readRomCell(C64& c64, uint32_t address) {
    return c64.romCells[address & 0xFFFF];
}

uint32_t C64::writeIdleByte(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t a = c64.cpu.writeAddress & 0xFFFF;
    c64.ramCells[a] = value & 0xFF;
    if (a == c64.vic.vicIdleGfxAddr)
        c64.vic.logChange(c64.eventcy - countdown + 1, changeIdleByte, value & 0xFF);
    return countdown;
}
