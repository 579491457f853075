// Stand-in cartridge port: nothing is ever attached. The signals put the
// open-bus handlers of I/O1 and I/O2 back (the REU's when it is on) and keep
// memory mode 3.
#include "media/port/cartridge.h"

#include <initializer_list>

#include "machine/c64.h"

void Cartridge::handleSignal(C64& c64, CartridgeSignal signal) {
    // Freeze and NMI fall through here without effect; only reset and power-on rebuild the
    // handlers.
    if (signal != CartridgeReset && signal != CartridgePowerOn)
        return;
    MemoryMap& memory = c64.memory;
    for (int tag : {TagIo1, TagIo2}) {
        memory.fetchHandlers[tag] = readOpenBus;
        memory.readHandlers[tag] = readOpenBus;
        memory.writeHandlers[tag] = ignoreWrite;
    }
    memory.fetchHandlers[TagCartridgeRom] = readBankByte;
    memory.readHandlers[TagCartridgeRom] = readBankByte;
    memory.writeHandlers[TagCartridgeRom] = writeBankByte;
    // Must follow the loop above, which would otherwise overwrite the I/O handlers the REU puts
    // in.
    if (c64.reu.getEnabled())
        c64.reu.resetSignal();
    c64.cartridge.currentBank = 0;
    c64.setMemoryMode(3);
}

int Cartridge::isEnabled(const C64& c64) {
    return c64.cartridge.enabled;
}

void Cartridge::setEnabled(C64& c64, int on) {
    // Both sides are reduced to 0 or 1, so 5 over a stored 1 is no change.
    if (!c64.cartridge.present || (on != 0) == (c64.cartridge.enabled != 0))
        return;
    c64.cartridge.enabled = on != 0;
}

// Without a cartridge nothing answers the cartridge areas: the RAM beneath.
uint32_t Cartridge::readBankByte(C64& c64, uint32_t address) {
    return c64.ramCells[address & 0xFFFF];
}

uint32_t Cartridge::writeBankByte(C64& c64, uint32_t value, uint32_t countdown) {
    // The address comes from the CPU's pending write, not a parameter. Only the low byte is kept:
    // 0x1FF stores 0xFF. The countdown goes back unchanged.
    c64.ramCells[c64.cpu.writeAddress & 0xFFFF] = value & 0xFF;
    return countdown;
}

uint32_t Cartridge::readRamCell(C64& c64, uint32_t address) {
    return c64.ramCells[address & 0xFFFF];
}

uint32_t Cartridge::writeRamCell(C64& c64, uint32_t value, uint32_t countdown) {
    c64.ramCells[c64.cpu.writeAddress & 0xFFFF] = value & 0xFF;
    return countdown;
}

uint32_t Cartridge::peekIo1(const C64&, uint32_t) {
    // A constant, so peeking never runs the live open-bus handler.
    return 0xFF;
}

uint32_t Cartridge::peekIo2(const C64&, uint32_t) {
    return 0xFF;
}

uint32_t Cartridge::peekRom(const C64& c64, uint32_t address) {
    return c64.ramCells[address & 0xFFFF];
}

void Cartridge::copyVicUltimax(const C64& c64, uint32_t* out, uint32_t address, uint32_t count) {
    // Each address wraps by itself: four cells from 0xFFFE come from 0xFFFE, 0xFFFF, 0x0000 and
    // 0x0001.
    for (uint32_t i = 0; i < count; i++)
        out[i] = c64.ramCells[(address + i) & 0xFFFF];
}

const uint32_t* Cartridge::vicUltimaxPointer(C64& c64, uint32_t address, uint32_t) {
    // Points into live RAM, so later writes show through. Only the start is wrapped; a run past
    // 0xFFFF does not continue at 0x0000 as in the copy.
    return c64.ramCells + (address & 0xFFFF);
}
