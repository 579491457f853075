// The drive's memory: the tag map (2 KB RAM with its mirror, both VIAs, the
// ROM, the area past $FFFF and the extra areas of the ROM set), loading the
// ROM, power-on and reset, and the monitor's side-effect-free access.
#include "drive/c1541.h"

#include <algorithm>
#include <cstring>

#include "drive/bus_lines.h"

namespace {

// Both ends are inclusive, so adjoining ranges are written as 0x07FF then 0x0800.
void setTags(uint8_t* map, uint32_t from, uint32_t to, uint32_t tag) {
    for (uint32_t a = from; a <= to; a++)
        map[a] = uint8_t(tag);
}

}  // namespace

// Works in 64 bits so that start + length cannot overflow. A start of -16 with length 32 gives 0
// to 15, both inclusive; on false the outputs are left unset.
bool C1541::clipMemoryArea(int start, int length, uint32_t* from, uint32_t* to) {
    int64_t first = start;
    int64_t last = int64_t(start) + length - 1;
    if (length <= 0 || last < 0 || first > 0xFFFF)
        return false;
    *from = uint32_t(std::max<int64_t>(first, 0));
    *to = uint32_t(std::min<int64_t>(last, 0xFFFF));
    return true;
}

// Order matters: the extra areas are tagged last and so override the standard layout, and where
// two overlap the later record wins. Only tags change, not the bytes in memory.
void C1541::buildMemoryMap() {
    uint8_t* map = tagMap;
    setTags(map, 0x0000, 0x07FF, DriveTagRam);
    setTags(map, 0x0800, 0x0FFF, DriveTagMirror);
    setTags(map, 0x1000, 0x17FF, DriveTagNone);
    // The low four address bits pick the register, so the sixteen registers repeat through the
    // block: $1810 gets the same tag as $1800.
    for (uint32_t a = 0x1800; a < 0x1C00; a++)
        map[a] = uint8_t(DriveTagVia1 + (a & 15));
    for (uint32_t a = 0x1C00; a < 0x2000; a++)
        map[a] = uint8_t(DriveTagVia2 + (a & 15));
    setTags(map, 0x2000, 0xBFFF, DriveTagNone);
    setTags(map, 0xC000, 0xFFFF, DriveTagRom);
    setTags(map, 0x10000, 0x100FF, DriveTagWrap);
    for (int i = 0; i < memoryExpansionSize; i++) {
        const MemoryExpansionRecord& r = memoryExpansion[i];
        uint32_t from, to;
        if ((r.kind == 0 || r.kind == 1) && clipMemoryArea(r.start, r.length, &from, &to))
            setTags(map, from, to, r.kind == 0 ? DriveTagRam : DriveTagRom);
    }
}

// Bytes past $FFFF are dropped: a ROM image of more than 64 KB keeps its
// last 64 KB when it is placed to end at $FFFF, and never writes further.
void C1541::loadRom(int address, int length, const uint8_t* bytes) {
    uint32_t from, to;
    if (!bytes || !clipMemoryArea(address, length, &from, &to))
        return;
    // The source skips what was clipped in front: 0x18000 bytes placed at -0x8000 copy 0x10000
    // bytes from offset 0x8000 to address 0.
    std::memcpy(cpu.memory + from, bytes + (int64_t(from) - address), to - from + 1);
}

// Areas reaching past $FFFF are clipped when the map is built.
void C1541::setMemoryExpansion(const MemoryExpansionRecord* records, int count) {
    // The old array is freed before the copy, so records must not point into it. The new areas
    // take effect at the next buildMemoryMap.
    delete[] memoryExpansion;
    memoryExpansion = nullptr;
    memoryExpansionSize = 0;
    if (!records || count <= 0)
        return;
    memoryExpansion = new MemoryExpansionRecord[size_t(count)];
    std::copy(records, records + count, memoryExpansion);
    memoryExpansionSize = count;
}

// RAM gets alternating runs of 64 bytes, $FF first. The ROM must already be loaded, since reset
// fetches the start vector from memory.
void C1541::powerOn() {
    frameCounter = 1;
    for (uint32_t a = 0; a < 0x800; a++)
        cpu.memory[a] = (a & 0x40) ? 0x00 : 0xFF;
    reset();
}

// Everything of power-on but the RAM fill: map, processor, VIAs, lines,
// queues, head and slots.
void C1541::reset() {
    frameCounter = 1;
    buildMemoryMap();
    cycle = 0;
    // The vector is stored low byte first: $34 at $FFFC and $12 at $FFFD give $1234.
    cpu.setRegisters(0, 0, 0, 0x34, 0xFF, cpu.memory[0xFFFC] | (cpu.memory[0xFFFD] << 8));
    exceptioncy = driveIdle;
    cpu.requests = 0;
    cpu.mode = 0;
    cpu.irq = 0;
    cpu.nmi = 0;
    cpu.irqUnmasked = 0;
    cpu.nmiArmed = 1;
    nmiRestore = 0;
    // The drive number sits in port B bits 5 and 6: drive 2 gives 0x40 | 0x9F = 0xDF.
    vias[0].powerOn(uint32_t(driveId) * 32 | 0x9F, 0xFE);
    vias[1].powerOn(0xFF, 0xFF);
    // Must follow powerOn, which zeroes the registers.
    vias[0].regs[ViaOra] = 0xFF;
    c64BusOut = 7;
    periBusOut = 7;
    serialChanges.count = 0;
    parallelChanges.count = 0;
    busQueue.writeIndex = 0;
    busQueue.readIndex = 0;
    // Equal indexes mean an empty queue, and its free slot must hold driveIdle so that no stale
    // time looks due.
    busQueue.times[0] = driveIdle;
    inactiveTimer = 0;
    disk.powerOn();
    stopcy = driveIdle;
    // Entry 0 releases DATA and CLK and clears only this drive's acknowledge bit, 0xF7 for drive
    // 0. The table must have been built before.
    c1541BusOut = busOutputTable[0];
    c1541BusIn = 0xFF;
    c64ParOut = 0xFF;
    c1541ParOut = 0xFF;
    wrapcy = cyclesFrame;
    // Comes last because it chooses among the event times set above.
    selectNextEvent();
}

// Computes what a register read would return but leaves the interrupt flags alone, where the read
// handlers clear them.
uint8_t C1541::peekVia(int v, uint32_t r) const {
    const VIA6522& via = vias[v];
    const uint32_t* regs = via.regs;
    switch (r) {
    case ViaOrb: {
        uint32_t pins = v == 0 ? via.pinsB & c1541BusIn : via.pinsB;
        return uint8_t((pins & ~regs[ViaDdrb]) | (regs[ViaOrb] & regs[ViaDdrb]));
    }
    case ViaOra:
    case ViaOraNoHandshake:
        return uint8_t((~regs[ViaDdra] | regs[ViaOra]) & via.pinsA);
    case ViaT1CL: return uint8_t(via.timer1Value(cycle));
    case ViaT1CH: return uint8_t(via.timer1Value(cycle) >> 8);
    case ViaT1LL: return uint8_t(via.timer1Latch);
    case ViaT1LH: return uint8_t(via.timer1Latch >> 8);
    case ViaT2CL: return uint8_t(via.timer2Value(cycle));
    case ViaT2CH: return uint8_t(via.timer2Value(cycle) >> 8);
    default: return uint8_t(regs[r & 15]);
    }
}

void C1541::peekMemory(int address, int count, uint8_t* out) const {
    for (int k = 0; k < count; k++) {
        uint32_t a = uint32_t(address + k) & 0xFFFF;
        uint32_t t = tagMap[a];
        if (t == DriveTagRam || t == DriveTagRom)
            out[k] = cpu.memory[a];
        else if (t == DriveTagMirror)
            out[k] = cpu.memory[a & 0x7FF];
        else if (t >= DriveTagVia1 && t < DriveTagVia1 + 32)
            out[k] = peekVia(int((t - DriveTagVia1) >> 4), t & 15);
        else
            out[k] = 0;
    }
}

// Bytes aimed at the mirror, the VIAs, ROM or untagged space are skipped silently.
void C1541::pokeMemory(int address, int count, const uint8_t* bytes) {
    for (int k = 0; k < count; k++) {
        uint32_t a = uint32_t(address + k) & 0xFFFF;
        if (tagMap[a] == DriveTagRam)
            cpu.memory[a] = bytes[k];
    }
}

uint32_t driveReadMirror(C1541& d, uint32_t address) {
    return d.cpu.memory[address & 0x7FF];
}

// The countdown goes back unchanged because a RAM write moves no event time.
uint32_t driveWriteMirror(C1541& d, uint32_t value, uint32_t countdown) {
    d.cpu.memory[d.cpu.writeAddress & 0x7FF] = uint8_t(value);
    return countdown;
}

// Address $10005 reads the byte at $0005, and the request bit tells the processor that it ran past
// $FFFF.
uint32_t driveReadWrap(C1541& d, uint32_t address) {
    d.cpu.requests |= RequestPcWrap;
    return d.cpu.memory[address & 0xFFFF];
}

uint32_t driveWriteWrap(C1541& d, uint32_t value, uint32_t countdown) {
    d.cpu.requests |= RequestPcWrap;
    d.cpu.memory[d.cpu.writeAddress & 0xFFFF] = uint8_t(value);
    return countdown;
}
