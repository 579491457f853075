// The RAM expansion unit: 128 KB to 16 MB of memory and a DMA controller that
// copies blocks between it and the C64's address space, through eleven
// registers in I/O2 ($DF00-$DF0A, repeated every 32 bytes) and an optional
// start by a write to $FF00. While a transfer runs the processor stands
// still; bytes move one per cycle (two for a swap) and every other event
// keeps its time. Its interrupt is stored but never raised.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

class C64;

// 0 idle, 1 stash (C64 to REU), 2 fetch (REU to C64), 3 swap first half,
// 4 swap second half, 5 verify.
enum ReuTransferState : int32_t { ReuIdle = 0, ReuStash = 1, ReuFetch = 2, ReuSwapRead = 3,
                                  ReuSwapWrite = 4, ReuVerify = 5 };

// Event type of the REU (the machine's EventType number).
constexpr uint32_t ReuEventType = 31;

class Reu {
public:
    // reu.cpp
    explicit Reu(C64& machine);
    ~Reu();
    Reu(const Reu&) = delete;
    Reu& operator=(const Reu&) = delete;

    void setEnabled(int on);            // C64::reuSetEnabled
    int getEnabled() const { return enabled; }
    void setSize(int units);            // units of 64 KB, clamped to 2..256
    int getSize() const { return size; }
    void loadImage(FILE* file);         // REU.RAM: size x 64 KB raw bytes
    void saveImage(FILE* file);
    // The cartridge's reset and power-on signal: handlers and $FF00 tags back
    // in place, registers to their start values (autoload copies kept).
    void resetSignal();
    // Re-tags $FF00 and the I/O2 handlers after a tag-map rebuild while on.
    void installTags();
    // Restores a stored state, checking it: size 2..256, transfer state 0-5,
    // memory of that size; 0 and the REU left off when anything is out of range.
    int restoreState(int on, int storedSize, int32_t state, const uint8_t storedRegs[32],
                     uint32_t addrC64, uint32_t addrREU, uint32_t len, uint32_t cy,
                     const uint8_t* image, size_t imageBytes);
    void rebaseFrame(uint32_t cyclesFrame);

    // reu_dma.cpp
    void startTransfer(uint32_t now);
    // One transfer step with the given countdown; returns the countdown the
    // C64 handlers left.
    uint32_t doDma(uint32_t countdown);

    C64& machine;
    int enabled;
    int32_t state;           // ReuTransferState
    uint8_t regs[32];        // register file, autoload copies at 18-24, swap byte at 31
    int size;                // units of 64 KB
    uint32_t mask;           // size x 65536 - 1
    uint8_t* ram;            // size x 65536 bytes, null while off
    uint32_t addrC64;
    uint32_t addrREU;        // not masked
    uint32_t len;            // 0 means 65536
    uint32_t cy;             // slot of the Reu event, 0xFFFF idle
};

// Handlers of tag 0xCF while the REU is on (I/O2 and $FF00), and its event.
uint32_t reuRead(C64& c64, uint32_t address);
uint32_t reuWrite(C64& c64, uint32_t value, uint32_t countdown);
uint32_t reuEvent(C64& c64);
// The REU register as the peek shows it (no status clear).
uint32_t reuPeek(const C64& c64, uint32_t address);
