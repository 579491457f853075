// The cartridge port: switching a cartridge in and out, the reset,
// power-on, freeze and NMI signals, the type-6 mode switch, and the
// machine's default handlers of the cartridge area.
//
// Lines: EXROM and GAME (the memory mode), I/O1 and I/O2, ROML/ROMH through
// the cartridge-area tag, NMI (freeze). Not emulated: the DMA line, the
// cartridge's own view of the bus timing, any cartridge not in the CRT
// numbering 0-26.
#include "media/cartridge/cartridge.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "machine/c64.h"
#include "machine/reu/reu.h"
#include "media/cartridge/cartridge_types.h"

namespace {

bool active(const CartridgeState& cart) { return cart.present && cart.enabled; }

const CartridgeTypeInfo& infoOf(const C64& c64) { return cartridgeTypeInfo(c64.cartridge.hardwareType); }

void setRead(MemoryMap& memory, int tag, ReadHandler h) {
    memory.fetchHandlers[tag] = h;
    memory.readHandlers[tag] = h;
}

void installIo(C64& c64, int tag, ReadHandler read, WriteHandler write) {
    MemoryMap& memory = c64.memory;
    bool reuHere = tag == TagIo2 && c64.reu.getEnabled();
    setRead(memory, tag, read ? read : reuHere ? reuRead : readOpenBus);
    memory.writeHandlers[tag] = write ? write : reuHere ? reuWrite : ignoreWrite;
}

void installSwitchedOut(C64& c64) {
    installDefaultIo(c64);
    MemoryMap& memory = c64.memory;
    setRead(memory, TagCartridgeRom, Cartridge::readBankByte);
    memory.writeHandlers[TagCartridgeRom] = Cartridge::writeBankByte;
    memory.writeHandlers[TagCartridgeRam] = Cartridge::writeRamCell;
}

// The freeze button's NMI: pending at once, the edge latch cleared.
void raiseNmi(C64& c64) {
    c64.cpu.nmi = 1;
    c64.cpu.nmiArmed = 0;
    c64.cpu.requests |= RequestInterrupt;
}

// Where the type-14 bank stands in for the KERNAL: the maps of memory mode 3
// with the KERNAL visible (port values 2, 3, 6 and 7).
void giveKernalAreaToCartridge(C64& c64) {
    for (int port : {2, 3, 6, 7})
        std::memset(c64.tagMaps[c64.MapIndexTable[ModeOff][port]].tags + 0xE000, TagCartridgeRom, 0x2000);
}

void resetRegisters(C64& c64) {
    CartridgeState& cart = c64.cartridge;
    const CartridgeTypeInfo& info = infoOf(c64);
    cart.ioSwitchedOut = 0;
    installTypeHandlers(c64);
    selectBank(cart, 0);
    if (info.resetSecond != keep) cart.secondRegister = uint8_t(info.resetSecond);
    cart.ramSelect = 0;
    c64.setMemoryMode(info.modeReset == modeFromLines ? modeOfLines(cart) : info.modeReset);
    if (info.onReset) info.onReset(c64);
}

void freeze(C64& c64) {
    CartridgeState& cart = c64.cartridge;
    const CartridgeTypeInfo& info = infoOf(c64);
    if (info.freezeMode == noFreeze) return;
    if (cart.hardwareType != 6) {
        cart.ioSwitchedOut = 0;
        installTypeHandlers(c64);
    }
    // Type 6 freezes only in its mode "On"; type 2 keeps the mode it had.
    if (info.onFreeze && !info.onFreeze(c64)) return;
    if (info.freezeBank != keep) selectBank(cart, info.freezeBank);
    if (info.freezeRamPage != keep) cart.secondRegister = uint8_t(info.freezeRamPage);
    c64.setMemoryMode(info.freezeMode);
    raiseNmi(c64);
}

}  // namespace

void installDefaultIo(C64& c64) {
    installIo(c64, TagIo1, nullptr, nullptr);
    installIo(c64, TagIo2, nullptr, nullptr);
}

void installTypeHandlers(C64& c64) {
    const CartridgeTypeInfo& info = infoOf(c64);
    installIo(c64, TagIo1, info.io1Read.read, info.io1Write);
    installIo(c64, TagIo2, info.io2Read.read, info.io2Write);
    MemoryMap& memory = c64.memory;
    setRead(memory, TagCartridgeRom, info.area.read);
    memory.writeHandlers[TagCartridgeRom] = info.areaWrite;
    memory.writeHandlers[TagCartridgeRam] = info.ramCellWrite;
}

void rebuildKernalArea(C64& c64) {
    const CartridgeState& cart = c64.cartridge;
    bool holdsKernal = active(cart) && cart.hardwareType == 14 && !cart.ioSwitchedOut;
    c64.rebuildTagMaps(holdsKernal ? giveKernalAreaToCartridge : nullptr);
}

int Cartridge::isEnabled(const C64& c64) {
    return c64.cartridge.enabled;
}

void Cartridge::setEnabled(C64& c64, int on) {
    CartridgeState& cart = c64.cartridge;
    on = on ? 1 : 0;
    if (!cart.present || on == cart.enabled) return;
    const CartridgeTypeInfo& info = infoOf(c64);
    if (on) {
        if (!info.keepsReu) c64.reuSetEnabled(0);
        cart.enabled = 1;
        cart.ioSwitchedOut = 0;
        installTypeHandlers(c64);
        if (info.modeOn != modeUnchanged)
            c64.setMemoryMode(info.modeOn == modeFromLines ? modeOfLines(cart) : info.modeOn);
        if (cart.hardwareType == 6 && cart.cartridgeMode == 2) c64.setMemoryMode(Mode8K);
    } else {
        cart.enabled = 0;
        installSwitchedOut(c64);
        c64.setMemoryMode(ModeOff);
    }
    if (cart.hardwareType == 14) rebuildKernalArea(c64);
}

void Cartridge::remove(C64& c64) {
    CartridgeState& cart = c64.cartridge;
    setEnabled(c64, 0);
    cart.present = 0;
    std::fill(std::begin(cart.bank), std::end(cart.bank), nullptr);
    cart.currentBank = cart.ramMap = cart.ram = nullptr;
    cart.vicRomCacheBank = nullptr;
    cart.bankCount = 0;
    std::vector<uint8_t>().swap(cart.bankStorage);
}

void Cartridge::handleSignal(C64& c64, CartridgeSignal signal) {
    bool reset = signal == CartridgeReset || signal == CartridgePowerOn;
    // The REU is reset before the cartridge, so that a type sharing I/O2
    // with it finds its handlers in place.
    if (reset && c64.reu.getEnabled()) c64.reu.resetSignal();
    CartridgeState& cart = c64.cartridge;
    if (!active(cart)) return;
    const CartridgeTypeInfo& info = infoOf(c64);
    switch (signal) {
    case CartridgePowerOn:
        if (cart.ram) std::memset(cart.ram, 0, info.ramBytes);
        if (cart.hardwareType == 2) std::memset(cart.ramMap, 0, 256);
        resetRegisters(c64);
        break;
    case CartridgeReset:
        resetRegisters(c64);
        break;
    case CartridgeFreeze:
        freeze(c64);
        break;
    case CartridgeNmi:
        if (info.onNmi) info.onNmi(c64);
        break;
    }
}

int Cartridge::getMode(const C64& c64) {
    return c64.cartridge.cartridgeMode;
}

int Cartridge::getModeCount(const C64& c64) {
    return c64.cartridge.hardwareType == 6 ? 3 : 1;
}

const char* Cartridge::getModeName(const C64& c64) {
    static const char* const expertModes[3] = {"Off", "On", "Program"};
    if (c64.cartridge.hardwareType != 6) return "Normal";
    return expertModes[std::clamp(c64.cartridge.cartridgeMode, 0, 2)];
}

void Cartridge::setMode(C64& c64, int mode) {
    CartridgeState& cart = c64.cartridge;
    cart.cartridgeMode = std::clamp(mode, 0, getModeCount(c64) - 1);
    if (cart.hardwareType != 6 || !active(cart)) return;
    // "On" waits for the next reset, freeze or NMI.
    if (cart.cartridgeMode == 0) c64.setMemoryMode(ModeOff);
    if (cart.cartridgeMode == 2) c64.setMemoryMode(Mode8K);
}

// Without an image (no cartridge, or a banked type switched out) the area
// shows the RAM beneath.
uint32_t Cartridge::readBankByte(C64& c64, uint32_t address) {
    const CartridgeState& cart = c64.cartridge;
    address &= 0xFFFF;
    return cart.ramMap ? cart.bank[0][address] : c64.ramCells[address] & 0xFF;
}

uint32_t Cartridge::writeBankByte(C64& c64, uint32_t value, uint32_t countdown) {
    CartridgeState& cart = c64.cartridge;
    uint32_t address = c64.cpu.writeAddress & 0xFFFF;
    if (cart.ramMap && cart.ramMap[address]) cart.bank[0][address] = uint8_t(value);
    if (c64.mmuBank != ModeUltimax) c64.ramCells[address] = value & 0xFF;
    return countdown;
}

uint32_t Cartridge::readRamCell(C64& c64, uint32_t address) {
    return c64.ramCells[address & 0xFFFF];
}

uint32_t Cartridge::writeRamCell(C64& c64, uint32_t value, uint32_t countdown) {
    c64.ramCells[c64.cpu.writeAddress & 0xFFFF] = value & 0xFF;
    return countdown;
}
