// The expansion-port cartridge: at most one, of the 27 hardware types of the
// CRT numbering (0-26). It is not an object of its own: its operations act on
// the CartridgeState inside the machine and plug the cartridge in by
// replacing the handlers of four tags: I/O1 ($DE00-$DEFF), I/O2 ($DF00-$DFFF),
// the cartridge-mapped area (0xF2) and RAM written through the cartridge
// (0xF7); it drives the expansion-port memory mode (EXROM + 2 x GAME).
//
// Each type is one row of a table (cartridge_types.cpp): its banks, RAM,
// lines, its handler kinds and what reset, freeze and NMI do to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/string.h"
#include "machine/tag_map.h"

class C64;

using CartridgeType = int;      // CRT hardware type 0..26
constexpr int cartridgeTypeCount = 27;

enum CartridgeSignal : int {
    CartridgeReset = 0,
    CartridgePowerOn = 1,
    CartridgeFreeze = 2,
    CartridgeNmi = 3,
};

// Expansion-port memory modes (the machine's mmuBank).
enum CartridgeMemoryMode : int { Mode16K = 0, ModeUltimax = 1, Mode8K = 2, ModeOff = 3 };

// The cartridge fields inside the C64.
struct CartridgeState {
    int enabled = 0;                    // CARTENABLE: switched in
    int present = 0;                    // attached, banks allocated
    CartridgeType hardwareType = 0;
    int bankCount = 0;                  // banks that hold data (type 23: 1 until a bank-1 chip)
    int exrom = 1;                      // line levels from the file or the type: 0 = active
    int game = 1;
    uint8_t* bank[256] = {};            // into bankStorage; image types: bank[0] = the 64 KB image
    uint8_t* currentBank = nullptr;     // the bank the area reads use
    uint8_t* ramMap = nullptr;          // image types: one byte per address, non-zero = RAM
    uint8_t* ram = nullptr;             // banked types with RAM (1, 9, 14: 8 KB; 20: 32 KB)
    uint8_t bankRegister = 0;
    uint8_t secondRegister = 0;         // second bank, RAM page or ROML size, by type
    uint8_t ramSelect = 0;              // type 20: RAM at $8000-$9FFF
    uint8_t ioSwitchedOut = 0;          // types 1, 7, 9, 14: switched themselves out until reset
    uint8_t bankLoadHigh[64] = {};      // types 5 and 19: high byte of each bank's load address
    uint32_t timeoutFrame = 0;          // type 10: when it switches itself off
    uint32_t timeoutCycle = 0;
    int cartridgeMode = 0;              // type 6: 0 "Off", 1 "On", 2 "Program"
    // The VIC-II's Ultimax view of the ROMH block, as cells.
    uint32_t vicRomRow[64] = {};
    uint32_t vicRomCache[4096] = {};
    const uint8_t* vicRomCacheBank = nullptr;

    std::vector<uint8_t> bankStorage;   // every bank, the image and its map, the RAM
};

struct Cartridge {
    // cartridge.cpp: switching, signals, modes
    static int isEnabled(const C64& machine);
    static void setEnabled(C64& machine, int on);
    static void remove(C64& machine);
    static void handleSignal(C64& machine, CartridgeSignal signal);
    static int getMode(const C64& machine);
    static int getModeCount(const C64& machine);
    static const char* getModeName(const C64& machine);
    static void setMode(C64& machine, int mode);

    // The machine's default handlers of tags 0xF2 (cartridge ROM) and
    // 0xF7/0xF3/0xF5 (RAM cells).
    static uint32_t readBankByte(C64& machine, uint32_t address);
    static uint32_t writeBankByte(C64& machine, uint32_t value, uint32_t countdown);
    static uint32_t readRamCell(C64& machine, uint32_t address);
    static uint32_t writeRamCell(C64& machine, uint32_t value, uint32_t countdown);

    // crt_image.cpp: CRT files (outside input)
    // 1 when a cartridge is present afterwards (it is left switched out).
    static int attachCrt(C64& machine, const uint8_t* file, size_t length);
    // Type 6: copies the cartridge RAM into the file's writable chips;
    // 1 when a chip's bytes changed.
    static int writeBackCrt(const C64& machine, uint8_t* file, size_t length);
    // The same on a file: read, written back and renamed over the old one
    // only when something changed. 0 when the file could not be read or
    // written (with the reason in problem), else 1.
    static int saveBackToFile(const C64& machine, const String& path, String* problem = nullptr);

    // cartridge_views.cpp: side-effect-free views for the monitor
    static uint32_t peekIo1(C64& machine, uint32_t address);
    static uint32_t peekIo2(C64& machine, uint32_t address);
    static uint32_t peekRom(C64& machine, uint32_t address);

    // cartridge_views.cpp: the VIC-II's view in Ultimax mode (memory mode 1)
    static void copyVicUltimax(const C64& machine, uint32_t* out, uint32_t address, uint32_t count);
    // Valid for count cells up to 64 (the VIC-II asks for one), until the next call.
    static const uint32_t* vicUltimaxPointer(C64& machine, uint32_t address, uint32_t count);
};
