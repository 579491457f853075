// The expansion-port cartridge as the machine sees it. The least the machine
// needs before cartridge images exist: no cartridge is ever present, the
// expansion port stays in memory mode 3 (no cartridge), I/O1 and I/O2 read
// the open bus. The 27 hardware types come with the cartridge's own work.
#pragma once
#include <cstdint>

class C64;

using CartridgeType = int;      // CRT hardware type 0..26

enum CartridgeSignal : int {
    CartridgeReset = 0,
    CartridgePowerOn = 1,
    CartridgeFreeze = 2,
    CartridgeNmi = 3,
};

// The cartridge fields inside the C64.
struct CartridgeState {
    int enabled = 0;
    int present = 0;
    CartridgeType hardwareType = 0;
    const uint8_t* bank[256] = {};
    int currentBank = 0;
    uint8_t* auxBuffer = nullptr;
};

struct Cartridge {
    static void handleSignal(C64& machine, CartridgeSignal signal);
    static int isEnabled(const C64& machine);
    static void setEnabled(C64& machine, int on);

    // Handlers of tags 0xF2 (cartridge ROM) and 0xF7/0xF3/0xF5 (RAM cells).
    static uint32_t readBankByte(C64& machine, uint32_t address);
    static uint32_t writeBankByte(C64& machine, uint32_t value, uint32_t countdown);
    static uint32_t readRamCell(C64& machine, uint32_t address);
    static uint32_t writeRamCell(C64& machine, uint32_t value, uint32_t countdown);

    // Side-effect-free views for the monitor.
    static uint32_t peekIo1(const C64& machine, uint32_t address);
    static uint32_t peekIo2(const C64& machine, uint32_t address);
    static uint32_t peekRom(const C64& machine, uint32_t address);

    // The VIC-II's view in Ultimax mode (memory mode 1).
    static void copyVicUltimax(const C64& machine, uint32_t* out, uint32_t address, uint32_t count);
    static const uint32_t* vicUltimaxPointer(C64& machine, uint32_t address, uint32_t count);
};
