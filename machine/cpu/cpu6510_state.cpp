// The "CPU6510" state section: the memory map's cells as bytes, registers,
// request, mode and line words.
#include <vector>

#include "foundation/state_file.h"
#include "machine/cpu/cpu6510.h"

namespace {

// Writes and reads the processor's state as tagged values, with one table of tags and members
// driving both directions so that the two loops cannot drift apart. Memory cells are wider than a
// byte and are narrowed on saving, then widened again on loading.
struct WordField {
    const char* tag;
    uint32_t CPU6510::*field;
};

const WordField WordFields[] = {
    {"exception", &CPU6510::requests},
    {"mode", &CPU6510::mode},
    {"irq", &CPU6510::irq},
    {"nmi", &CPU6510::nmi},
    {"irqenable", &CPU6510::irqUnmasked},
    {"nmienable", &CPU6510::nmiArmed},
    {"reg", &CPU6510::reservedStateWord},
    {"addr", &CPU6510::writeAddress},
    {"cyleft", &CPU6510::parkedCountdown},
    {"lastReadData", &CPU6510::lastReadData},
    // Optional: a file without them loads with nothing deferred and the IRQ
    // line let go long before.
    {"interruptDeferred", &CPU6510::interruptDeferred},
    {"irqReleasedAt", &CPU6510::irqReleasedAt},
};

}  // namespace

int CPU6510::saveState(StateWriter& w) {
    w.writeInt("CPU6510", 1);
    std::vector<uint8_t> bytes(MemoryMap::ramSize + MemoryMap::colorRamSize);
    // The index runs on past ramSize, so the last colorRamSize bytes are the cells that follow the
    // RAM; loadState splits the block at the same point.
    for (size_t n = 0; n < bytes.size(); n++)
        bytes[n] = uint8_t(memory.ram[n]);
    w.writeBytes("c64Ram", bytes.data(), int(bytes.size()));
    bytes.resize(MemoryMap::romSize);
    for (size_t n = 0; n < bytes.size(); n++)
        bytes[n] = uint8_t(memory.rom[n]);
    w.writeBytes("c64Rom", bytes.data(), int(bytes.size()));
    w.writeUShort("PC", registers.PC);
    w.writeUChar("A", registers.A);
    w.writeUChar("X", registers.X);
    w.writeUChar("Y", registers.Y);
    w.writeUChar("SP", registers.SP);
    w.writeUChar("SR", registers.SR);
    for (const WordField& f : WordFields)
        w.writeUInt(f.tag, this->*f.field);
    return 1;
}

int CPU6510::loadState(StateReader& r) {
    int32_t version = 0;
    r.readInt("CPU6510", &version, 1);
    constexpr int ramSize = MemoryMap::ramSize;
    std::vector<uint8_t> bytes(ramSize + MemoryMap::colorRamSize);
    // Cells are overwritten only when the block was read, otherwise memory keeps its contents.
    if (r.readBytes("c64Ram", bytes.data(), int(bytes.size()))) {
        for (int n = 0; n < ramSize; n++)
            memory.ram[n] = bytes[n];
        // Colour cells hold four bits: a stored $F5 loads as $05.
        for (int n = 0; n < MemoryMap::colorRamSize; n++)
            memory.colorRam[n] = bytes[ramSize + n] & 0x0F;
    }
    bytes.resize(MemoryMap::romSize);
    if (r.readBytes("c64Rom", bytes.data(), int(bytes.size()))) {
        for (int n = 0; n < MemoryMap::romSize; n++)
            memory.rom[n] = bytes[n];
    }
    r.readUShort("PC", &registers.PC);
    r.readUChar("A", &registers.A);
    r.readUChar("X", &registers.X);
    r.readUChar("Y", &registers.Y);
    r.readUChar("SP", &registers.SP);
    r.readUChar("SR", &registers.SR);
    // Set ahead of the table loop, so that a file without these two tags does not inherit the
    // values of the machine that was running.
    interruptDeferred = 0;
    irqReleasedAt = longAgo;
    for (const WordField& f : WordFields)
        r.readUInt(f.tag, &(this->*f.field));
    // Keeps bit 0 alone, since run() tests for any nonzero value: 3 loads as 1, 2 as 0.
    interruptDeferred &= 1;
    return 1;
}
