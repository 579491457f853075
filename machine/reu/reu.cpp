// The REU's switch, size, memory image, registers and reset.
#include "machine/reu/reu.h"

#include <cstring>
#include <new>

#include "machine/handler_timing.h"

namespace {

constexpr uint32_t idle = 0xFFFF;
constexpr uint32_t ff00 = 0xFF00;

// The largest size, 256 units, gives 16777216 bytes. The product less one is the mask: 2 units
// give 131072 bytes and mask 0x1FFFF.
size_t bytesFor(int units) { return static_cast<size_t>(units) * 65536u; }

// A tag change at an address a breakpoint may watch goes into its saved tags.
void setTag(C64& c64, int map, uint32_t address, uint8_t tag) {
    if (!c64.breakpoints.setSavedTag(address, map, tag)) c64.tagMaps[map].tags[address] = tag;
}

}  // namespace

Reu::Reu(C64& c64)
    : machine(c64), enabled(0), state(ReuIdle), size(2), mask(bytesFor(2) - 1), ram(nullptr),
      addrC64(0), addrREU(0), len(0), cy(idle) {
    std::memset(regs, 0, sizeof regs);
}

Reu::~Reu() {
    delete[] ram;
}

// $FF00 shares the tag of I/O2, so one set of handlers serves both and tells them apart by
// address. Without the tag, a write to $FF00 could not start a transfer.
void Reu::installTags() {
    if (!enabled) return;
    MemoryMap& memory = machine.memory;
    memory.fetchHandlers[TagIo2] = reuRead;
    memory.readHandlers[TagIo2] = reuRead;
    memory.writeHandlers[TagIo2] = reuWrite;
    for (int m = 0; m <= 8; m++) setTag(machine, m, ff00, TagIo2);
}

void Reu::setEnabled(int on) {
    on = on ? 1 : 0;
    const CartridgeState& cart = machine.cartridge;
    // A cartridge with a non-zero hardware type refuses the REU. The request then counts as off,
    // so a REU that is already on is switched off.
    if (on && cart.present && cart.enabled && cart.hardwareType != 0) on = 0;
    if (on == enabled) return;
    if (on) {
        uint8_t* memory = new (std::nothrow) uint8_t[bytesFor(size)];
        if (!memory) return;        // stays off without its memory
        delete[] ram;
        ram = memory;
        enabled = 1;
        installTags();
        return;
    }
    // State and memory both go, and reuEvent checks both, so an event already chosen ends without
    // a transfer step.
    enabled = 0;
    MemoryMap& memory = machine.memory;
    memory.fetchHandlers[TagIo2] = readOpenBus;
    memory.readHandlers[TagIo2] = readOpenBus;
    memory.writeHandlers[TagIo2] = ignoreWrite;
    static const uint8_t offTags[9] = {TagRam, TagRam, TagRom, TagRom, TagRam, TagRom, TagRom, TagRom, TagRom};
    for (int m = 0; m <= 8; m++) setTag(machine, m, ff00, offTags[m]);
    delete[] ram;
    ram = nullptr;
    state = ReuIdle;
    cy = idle;
}

void Reu::setSize(int units) {
    if (units < 2) units = 2;
    if (units > 256) units = 256;
    if (units == size) return;
    size = units;
    mask = static_cast<uint32_t>(bytesFor(size) - 1);
    // Status bit 4 follows the size: set from 8 units (512 KB) up, clear below.
    if (size >= 8)
        regs[0] |= 0x10;
    else
        regs[0] &= ~0x10;
    // A new size discards the contents. While off, the block is allocated only by setEnabled.
    delete[] ram;
    ram = nullptr;
    if (enabled) {
        ram = new (std::nothrow) uint8_t[bytesFor(size)];
        if (!ram) setEnabled(0);    // off again when the memory cannot be had
    }
}

void Reu::loadImage(FILE* file) {
    if (!file || !enabled || !ram) return;
    size_t got = std::fread(ram, 1, bytesFor(size), file);
    (void)got;              // a short file leaves the rest as it was
}

void Reu::saveImage(FILE* file) {
    if (!file || !enabled || !ram) return;
    std::fwrite(ram, 1, bytesFor(size), file);
}

void Reu::resetSignal() {
    if (!enabled) return;
    installTags();
    // Only the top three status bits are cleared; the size bit stays.
    regs[0] &= 0x1F;
    // Bit 7 clear and bit 4 set: a write to $FF00 starts nothing until register 1 is written
    // again.
    regs[1] = 0x10;
    regs[2] = regs[3] = 0;
    regs[4] = regs[5] = 0;
    regs[6] = 0xF8;
    regs[7] = regs[8] = 0xFF;
    regs[9] = 0x1F;
    regs[10] = 0x3F;
    // A reset ends a transfer in progress (its event is dropped with it).
    state = ReuIdle;
    cy = idle;
}

// Moves the event slot into the new frame: with f = 19656, slot 19700 becomes 44. The idle value
// must not be reduced, or it would look like a real event.
void Reu::rebaseFrame(uint32_t f) {
    if (cy != idle && cy >= f) cy -= f;
}

int Reu::restoreState(int on, int storedSize, int32_t storedState, const uint8_t storedRegs[32],
                      uint32_t storedAddrC64, uint32_t storedAddrREU, uint32_t storedLen,
                      uint32_t storedCy, const uint8_t* image, size_t imageBytes) {
    bool valid = storedSize >= 2 && storedSize <= 256 && storedState >= ReuIdle &&
                 storedState <= ReuVerify && storedRegs != nullptr;
    if (valid && on && image && imageBytes != bytesFor(storedSize)) valid = false;
    // An active transfer without an event slot would never take its next step.
    if (valid && storedState != ReuIdle && storedCy == idle) valid = false;
    // Off first, even for invalid input; setSize then allocates nothing.
    setEnabled(0);
    if (!valid) return 0;
    setSize(storedSize);
    // Copied after setSize, which alters status bit 4, so that the stored registers have the last
    // word.
    std::memcpy(regs, storedRegs, sizeof regs);
    if (on) {
        setEnabled(1);
        if (!enabled) return 0;
        if (image) std::memcpy(ram, image, imageBytes);
    }
    state = enabled ? storedState : ReuIdle;
    addrC64 = storedAddrC64 & 0xFFFF;
    addrREU = storedAddrREU;
    len = storedLen & 0xFFFF;
    cy = enabled ? storedCy : idle;
    return 1;
}

uint32_t reuRead(C64& c64, uint32_t address) {
    Reu& reu = c64.reu;
    address &= 0xFFFF;
    // The REU's tag hides whether $FF00 is RAM or ROM here, so processor port bit 1 decides.
    if (address == ff00) return (c64.processorPort & 2) ? c64.romCells[ff00] & 0xFF : c64.ramCells[ff00] & 0xFF;
    if (reu.state != ReuIdle) return c64.vicBusByte(readCycle(c64));
    uint32_t r = address & 0x1F;
    if (r == 0) {
        uint32_t v = reu.regs[0];
        // Reading clears bits 5-7: after a finished transfer at 512 KB, the first read gives 0x50
        // and the next 0x10.
        reu.regs[0] &= 0x1F;
        return v;
    }
    return reuPeek(c64, address);
}

uint32_t reuPeek(const C64& c64, uint32_t address) {
    const Reu& reu = c64.reu;
    address &= 0xFFFF;
    if (address == ff00) return (c64.processorPort & 2) ? c64.romCells[ff00] & 0xFF : c64.ramCells[ff00] & 0xFF;
    if (reu.state != ReuIdle) return const_cast<C64&>(c64).vicBusByte(c64.cycle);
    uint32_t r = address & 0x1F;
    switch (r) {
    case 0: return reu.regs[0];
    case 1: return reu.regs[1] & 0xB3;
    case 9: return reu.regs[9] | 0x1F;
    case 10: return reu.regs[10] | 0x3F;
    // Registers 11-31 read 0xFF, which hides the autoload copies and the swap byte.
    default: return r <= 8 ? reu.regs[r] : 0xFF;
    }
}

uint32_t reuWrite(C64& c64, uint32_t value, uint32_t countdown) {
    Reu& reu = c64.reu;
    uint32_t address = c64.cpu.writeAddress & 0xFFFF;
    value &= 0xFF;
    if (address == ff00) {
        if (reu.state != ReuIdle) {
            if (reu.addrC64 == ff00) c64.ramCells[ff00] = value;    // the DMA's own write
            return countdown;
        }
        c64.ramCells[ff00] = value;
        // Bit 7 asks for a transfer and bit 4 skips the wait for $FF00: 0x91 in register 1 starts
        // a fetch at once, 0x81 waits for this write.
        if ((reu.regs[1] & 0x90) == 0x80) {
            uint32_t now = accessCycle(c64, countdown);
            reu.startTransfer(now);
            return rescheduleAfterWrite(c64, now);
        }
        return countdown;
    }
    if (reu.state != ReuIdle) return countdown;
    uint32_t r = address & 0x1F;
    if (r == 1) {
        reu.regs[1] = static_cast<uint8_t>(value);
        if ((value & 0x90) == 0x90) {
            uint32_t now = accessCycle(c64, countdown);
            reu.startTransfer(now);
            return rescheduleAfterWrite(c64, now);
        }
    } else if (r >= 2 && r <= 8) {
        // The copy keeps the programmed value while a transfer changes the register; with bit 5 of
        // register 1 set, it is loaded back.
        reu.regs[r] = reu.regs[r + 16] = static_cast<uint8_t>(value);
    } else if (r == 9 || r == 10) {
        reu.regs[r] = static_cast<uint8_t>(value);
    }
    return countdown;
}
