// Views of the cartridge that change nothing: the monitor's peeks of I/O1,
// I/O2 and the cartridge area, and what the VIC-II sees in Ultimax mode.
#include <algorithm>

#include "machine/c64.h"
#include "machine/reu/reu.h"
#include "media/cartridge/cartridge_types.h"

namespace {

// A handler called from outside the processor loop, as at the current cycle.
uint32_t readNow(C64& c64, ReadHandler h, uint32_t address) {
    uint32_t saved = c64.cpu.parkedCountdown;
    c64.cpu.parkedCountdown = c64.eventcy - c64.cycle;
    uint32_t v = h(c64, address) & 0xFF;
    c64.cpu.parkedCountdown = saved;
    return v;
}

// The installed handler's side-effect-free partner: the type's peek for its
// own read, the REU's peek for the REU's, else the handler itself (open bus).
uint32_t peekThrough(C64& c64, int tag, const CartridgeRead& own, uint32_t address) {
    ReadHandler installed = c64.memory.readHandlers[tag];
    if (c64.cartridge.present && own.read && installed == own.read) return readNow(c64, own.peek, address);
    if (installed == reuRead) return reuPeek(c64, address) & 0xFF;
    return readNow(c64, installed, address);
}

bool isImageType(const CartridgeState& cart) { return cartridgeTypeInfo(cart.hardwareType).layout == CartridgeLayout::Image; }

// The last 4 KB of ROMH: the image's $F000-$FFFF, or the top 4 KB of the
// current bank (8 KB banks: $1000-$1FFF; 16 KB banks: $3000-$3FFF).
const uint8_t* romhBlock(const CartridgeState& cart) {
    if (isImageType(cart)) return cart.bank[0] + 0xF000;
    bool big = cartridgeTypeInfo(cart.hardwareType).layout == CartridgeLayout::Banks16K;
    return cart.currentBank + (big ? 0x3000 : 0x1000);
}

bool inRomhBlock(uint32_t address) { return (address & 0x3FFF) >= 0x3000; }
bool inCharBlock(uint32_t address) { return ((address >> 12) & 7) == 1; }

uint32_t ultimaxCell(const C64& c64, uint32_t address) {
    const CartridgeState& cart = c64.cartridge;
    address &= 0xFFFF;
    if (cart.hardwareType == 6)
        return inCharBlock(address) ? c64.romCells[0xD000 + (address & 0x0FFF)] : c64.ramCells[address];
    if (cart.present && inRomhBlock(address)) return romhBlock(cart)[address & 0x0FFF];
    return c64.ramCells[address];
}

}  // namespace

uint32_t Cartridge::peekIo1(C64& c64, uint32_t address) {
    return peekThrough(c64, TagIo1, cartridgeTypeInfo(c64.cartridge.hardwareType).io1Read, address);
}

uint32_t Cartridge::peekIo2(C64& c64, uint32_t address) {
    return peekThrough(c64, TagIo2, cartridgeTypeInfo(c64.cartridge.hardwareType).io2Read, address);
}

uint32_t Cartridge::peekRom(C64& c64, uint32_t address) {
    const CartridgeState& cart = c64.cartridge;
    if (!cart.present || !cart.enabled) return c64.ramCells[address & 0xFFFF] & 0xFF;
    return peekThrough(c64, TagCartridgeRom, cartridgeTypeInfo(cart.hardwareType).area, address & 0xFFFF);
}

void Cartridge::copyVicUltimax(const C64& c64, uint32_t* out, uint32_t address, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) out[i] = ultimaxCell(c64, address + i);
}

// The banked types' ROMH block comes from a cache refilled only when the
// bank changes; anything else straddling or outside it goes through a row.
const uint32_t* Cartridge::vicUltimaxPointer(C64& c64, uint32_t address, uint32_t count) {
    CartridgeState& cart = c64.cartridge;
    address &= 0xFFFF;
    const bool oneBlock = (address & 0x0FFF) + count <= 0x1000;
    if (cart.present && cart.hardwareType != 6 && oneBlock) {
        if (!inRomhBlock(address)) return c64.ramCells + address;
        if (!isImageType(cart)) {
            const uint8_t* block = romhBlock(cart);
            if (cart.vicRomCacheBank != block) {
                std::copy(block, block + 0x1000, cart.vicRomCache);
                cart.vicRomCacheBank = block;
            }
            return cart.vicRomCache + (address & 0x0FFF);
        }
    }
    count = std::min<uint32_t>(count, sizeof cart.vicRomRow / sizeof cart.vicRomRow[0]);
    copyVicUltimax(c64, cart.vicRomRow, address, count);
    return cart.vicRomRow;
}
