// The cartridge types as data: one row per CRT hardware type, built from a
// few handler kinds. Used only inside media/cartridge.
#pragma once
#include <cstdint>

#include "media/cartridge/cartridge.h"

// A read handler with its side-effect-free partner for the monitor (the
// same function when reading changes nothing).
struct CartridgeRead {
    ReadHandler read = nullptr;         // null: the machine's default (open bus, the REU at I/O2)
    ReadHandler peek = nullptr;
};

enum class CartridgeLayout : uint8_t { Image, Banks8K, Banks16K };

// Where one CHIP packet of a CRT file goes.
struct ChipPacket {
    uint16_t chipType;      // 0 ROM, 1 RAM, 2 writable ROM
    uint16_t bankNumber;
    uint16_t loadAddress;
    uint16_t size;          // as the packet says
    const uint8_t* data;
    uint32_t dataBytes;     // the bytes really there: size cut to the packet and the file
};

constexpr int lineFromHeader = -1;
constexpr int modeFromLines = -1;
constexpr int modeUnchanged = -2;
constexpr int noFreeze = -1;
constexpr int keep = -1;

struct CartridgeTypeInfo {
    const char* name;
    CartridgeLayout layout = CartridgeLayout::Image;
    int banks = 1;                      // banks allocated
    uint32_t ramBytes = 0;              // cartridge RAM of the banked types
    int exrom = lineFromHeader, game = lineFromHeader;
    bool keepsReu = false;              // false: switching in turns the REU off
    int modeOn = modeFromLines;         // memory mode when switched in
    int modeReset = modeFromLines;      // after reset and power-on
    int resetSecond = 0;                // secondRegister after reset (keep: unchanged)
    CartridgeRead io1Read = {}, io2Read = {}, area = {};
    WriteHandler io1Write = nullptr, io2Write = nullptr;    // null: default
    WriteHandler areaWrite = Cartridge::writeBankByte;
    WriteHandler ramCellWrite = Cartridge::writeRamCell;   // tag 0xF7
    // Banked types: the bank a ROM chip goes to, or -1 to skip it (null: b
    // AND (banks - 1)). May set registers (type 18, 23).
    int (*bankOfChip)(CartridgeState& cart, const ChipPacket& chip) = nullptr;
    bool chipFillsBanks = false;        // a chip larger than a bank goes on into the next ones
    // Freeze: the memory mode, the bank and RAM page it selects.
    int freezeMode = noFreeze, freezeBank = keep, freezeRamPage = keep;
    // Extra work, when the type needs it: after the reset defaults, before
    // a freeze (0 cancels it) and when an NMI is taken.
    void (*onReset)(C64& machine) = nullptr;
    int (*onFreeze)(C64& machine) = nullptr;
    void (*onNmi)(C64& machine) = nullptr;
};

// cartridge_types.cpp
const CartridgeTypeInfo& cartridgeTypeInfo(CartridgeType type);
// Points currentBank at bank n (kept inside the allocation).
void selectBank(CartridgeState& cart, int n);
// Mode from the EXROM and GAME levels.
int modeOfLines(const CartridgeState& cart);

// cartridge.cpp: what the handlers share
// The switched-in handler set of the type (I/O back in after a self switch-out).
void installTypeHandlers(C64& machine);
// I/O1 and I/O2 to the machine's defaults: open bus, the REU's registers at
// I/O2 while the REU is on.
void installDefaultIo(C64& machine);
// Rebuilds the tag maps through the machine (traps, REU and breakpoints
// kept) with $E000-$FFFF given to the cartridge where the KERNAL is when
// the type-14 cartridge holds that area.
void rebuildKernalArea(C64& machine);
