// The emulated Commodore 64 as one object: the event scheduler (base), the
// memory map (cells and handler tables), the 6510, the 20 tag maps and the
// processor port, and the chips as members of their own classes: VIC-II,
// both CIAs, the input lines, SID (with its register glue), REU, the
// breakpoint list, the screen record, one to four 1541 drives, the tape deck
// and the cartridge port.
//
// Everything runs on the emulation thread. The machine changes behaviour by
// swapping entries of its handler tables (system mode, drive count, parallel
// cable, cartridge, REU), not by testing flags inside the handlers.
#pragma once
#include <cstdint>
#include <memory>

#include "drive/c1541.h"
#include "machine/breakpoints.h"
#include "drive/bus_lines.h"
#include "machine/chip_info.h"
#include "machine/cia/cia.h"
#include "machine/cpu/cpu6510.h"
#include "machine/event_scheduler.h"
#include "machine/input_lines.h"
#include "machine/reu/reu.h"
#include "machine/rom_trap.h"
#include "machine/system_mode.h"
#include "machine/tag_map.h"
#include "machine/vic/vic_ii.h"
#include "media/cartridge/cartridge.h"
#include "media/tape/c2n.h"
#include "sound/sid/sid.h"
#include "video/record/screen_record.h"

// The machine's own seedable random source (xorshift); the same seed gives
// the same sequence on every machine of a network game.
struct RandomSource {
    static constexpr uint32_t networkSeed = 0xBADC0DE;
    void seed(uint32_t value) { state = value ? value : 0x2545F491u; }
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t state = 0x2545F491u;
};

// The machine's own settings. The session sets them from the configuration
// and keeps them current; the machine reads them where they act.
struct MachineSettings {
    int tapeNoise = 0;  // C2NNOISEENABLE: each tape pulse clicks in the SID output
};

class C64 : public EventScheduler {
public:
    static constexpr int maxDrives = 4;

    // --- c64.cpp: construction, drives, small accessors ---
    C64();
    // The random start of the power-on reset (and of every reset after it)
    // follows the seed, so a run can be repeated exactly.
    explicit C64(uint32_t seed);
    ~C64();
    C64(const C64&) = delete;
    C64& operator=(const C64&) = delete;

    void setDriveEmulation(int on);
    void setParallelCable(int on);
    // Clamped to 1..4 (values come from C64.CFG and snapshots).
    void setDriveCount(int count);
    int getDriveEmulation() const { return enableC1541; }
    int getParallelCable() const { return enableParallelCable; }
    int getDriveCount() const { return c1541Nr; }
    int getSystemMode() const { return systemMode; }
    int getSystemFrequency() const { return int(systemFreq); }
    int getCyclesPerFrame() const { return int(cyclesFrame); }
    uint16_t getCurrentCycle() const { return uint16_t(cycle); }
    uint16_t getDriveCycle() const { return drive[0]->getCycle(); }
    uint8_t getProcessorPort() const { return uint8_t(processorPort); }
    CpuRegisters* getCpuRegisters(CpuRegisters* out) const;
    void setCpuRegisters(const CpuRegisters& in);
    int takeSoundSamples(int16_t* out) { return sid.takeSamples(out); }
    PixelByte* renderScreenLine() { return screenRecord.renderLine(); }

    // Host input and REU, forwarded to their chips.
    void setKey(uint32_t code) { input.setKey(code); }
    void setKeyMatrix(const uint8_t rows[8]) { input.setKeyMatrix(rows); }
    void pressRestore() { input.pressRestore(); }
    void setJoystick(int port, uint32_t bits) { input.setJoystick(port, bits); }
    void setPaddles(int port, uint32_t x, uint32_t y) { input.setPaddles(port, x, y); }
    void reuSetEnabled(int on) { reu.setEnabled(on); }
    int reuGetEnabled() const { return reu.getEnabled(); }
    void reuSetSize(int units) { reu.setSize(units); }
    int reuGetSize() const { return reu.getSize(); }
    void loadReuImage(FILE* file) { reu.loadImage(file); }
    void saveReuImage(FILE* file) { reu.saveImage(file); }
    int addBreakpoint(const Breakpoint& b) { return breakpoints.add(*this, b); }
    int removeBreakpoint(Breakpoint& item) { return breakpoints.remove(*this, item); }
    void removeAllBreakpoints() { breakpoints.removeAll(*this); }
    // Monitor views without side effects (chip_info.h).
    void peekMemory(uint32_t address, int count, uint8_t* out, int bank) {
        ::peekMemory(*this, address, count, out, bank);
    }
    void getVicInfo(VicInfo* out) { ::getVicInfo(*this, out); }
    void getCia1Info(CiaInfo* out) { ::getCia1Info(*this, out); }
    void getCia2Info(CiaInfo* out) { ::getCia2Info(*this, out); }

    // --- event_scheduler.cpp: event choice, frame run, frame end ---
    // Runs to the target cycle (one not after the current cycle means the
    // same cycle of the next frame); returns the current cycle.
    uint32_t runUntil(uint32_t target);
    void nextEvent();
    void updateInputEvents();
    void updateVicEvents();
    void updateCia1Events();
    void updateCia2Events();
    void scheduleInterruptCheck(uint32_t countdown) { exceptioncy = eventcy - countdown + 1; }
    uint32_t resyncFromCpu(uint32_t countdown);
    // The tail of every event handler: next event chosen; when another is due
    // in the same cycle it runs at once; else the cycles to it.
    uint32_t chainNextEvent(uint32_t handledAt);
    // The frame end at cycle a, asked for by the raster-line event: the frame
    // is counted, the scheduler wraps and the drives catch up to the new
    // frame; returns the same instant as a cycle of the new frame.
    uint32_t endOfFrame(uint32_t a);
    // The scheduler's part of the frame end: every pending time, the SID and
    // the VIC-II's record move to the new frame (a itself when a is not past
    // the frame yet).
    uint32_t wrapFrame(uint32_t a);
    static uint32_t dispatchEventInWriteCycle(C64& machine);
    static uint32_t stopEvent(C64& machine);
    static uint32_t exceptionEvent(C64& machine);
    static uint32_t tapeEvent(C64& machine);

    // --- memory_map.cpp: tag maps, processor port, colour RAM ---
    void buildTagMaps();
    // The maps rebuilt while the machine runs: `retag` (may be null) changes
    // the fresh maps, then the ROM traps, the REU's $FF00 and the
    // breakpoints are put back.
    void rebuildTagMaps(void (*retag)(C64& machine));
    void setMemoryMode(int mode);
    void updateCassetteSense();
    // The byte the VIC-II reads in the current cycle (now within the frame).
    uint32_t vicBusByte(uint32_t now);
    static uint32_t readPortDdr(C64& machine, uint32_t address);
    static uint32_t readPortData(C64& machine, uint32_t address);
    static uint32_t writePort(C64& machine, uint32_t value, uint32_t countdown);
    static uint32_t readWrap(C64& machine, uint32_t address);
    static uint32_t writeWrap(C64& machine, uint32_t value, uint32_t countdown);
    static uint32_t readColorRam(C64& machine, uint32_t address);
    static uint32_t writeColorRam(C64& machine, uint32_t value, uint32_t countdown);
    static uint32_t readRomCell(C64& machine, uint32_t address);
    static uint32_t writeIdleByte(C64& machine, uint32_t value, uint32_t countdown);

    // --- system_mode.cpp: modes and resets ---
    // 0..2; any other value is taken as PAL. Neither resets nor moves events.
    void setSystemMode(SystemMode mode);
    void hardReset();
    void softReset();
    void setResetMemoryPattern(int pattern) { resetMemoryPattern = pattern; }
    int getResetMemoryPattern() const { return resetMemoryPattern; }
    // The random source of the reset's start cycle (0xBADC0DE before every
    // network game).
    void seedRandom(uint32_t seed) { random.seed(seed); }

    // --- rom_trap.cpp ---
    void installRomTraps(TrapCallBack* callBack);
    void removeRomTraps();
    // The registered traps tagged again where their address is ROM.
    void applyRomTrapTags();
    static uint32_t fetchTrap(C64& machine, uint32_t address);
    void handleTrap(CpuRegisters* registers);

    // --- memory_services.cpp: host access to memory ---
    // loadRom, writeRam and readRam clip to the 65,536 RAM/ROM cells.
    void loadRom(uint32_t address, uint32_t count, const uint8_t* bytes);
    void writeRam(uint32_t address, uint32_t count, const uint8_t* bytes);
    void readRam(uint32_t address, uint32_t count, uint8_t* out) const;
    uint32_t writeVicRegisters(uint32_t address, uint32_t count, const uint8_t* bytes);
    void writeThroughTag(uint32_t tag, uint32_t address, uint32_t value);
    void pokeMemory(uint32_t address, uint32_t count, const uint8_t* bytes, int bank);
    void copyVicView(uint32_t* out, uint32_t address, uint32_t count);
    const uint32_t* vicViewPointer(uint32_t address, uint32_t count);

    // --- machine_state.cpp: the "C64" state section ---
    int saveState(StateWriter& writer);
    // 1 when the whole section was valid and is now the machine's state; 0
    // (stateLoadFault says why) with the machine untouched otherwise. The
    // section is read and checked in a staging machine first.
    int loadState(StateReader& reader);
    const char* stateLoadFault = nullptr;

    // --- components (construction order) ---
    SerialBus serialBus;
    ParallelCable parallelCable;
    C1541* drive[maxDrives] = {};       // drive[i] exists exactly for i < c1541Nr
    int c1541Nr = 1;
    ScreenRecord screenRecord;
    SID sid;
    MemoryMap memory;
    CPU6510 cpu{this, memory};
    C2N c2n;
    VicII vic{*this};
    Cia6526 cia1{*this, 0};
    Cia6526 cia2{*this, 1};
    InputLines input{*this};
    Reu reu{*this};
    BreakpointList breakpoints;

    // --- views into the memory map's cells ---
    uint32_t* const ramCells = memory.ram;          // 65,536 RAM cells, then colour RAM
    uint32_t* const colorRamCells = memory.colorRam;
    uint32_t* const romCells = memory.rom;

    // --- IRQ line, SID time ---
    // The processor's IRQ input is the OR of its sources, the VIC-II and
    // CIA1; whoever changes one of their lines recomputes it here.
    // Called by the sources after an access of theirs (or a reset): a release
    // is dated by the access's cycle, the processor's input is a level.
    void updateIrqLine() {
        const uint32_t line = vic.interruptLine | cia1.interruptLine;
        if (cpu.irq && !line) cpu.irqReleasedAt = eventcy - cpu.parkedCountdown;
        cpu.irq = line;
    }
    uint32_t sidCy = 0;                 // cycle up to which the SID has run
    uint32_t mos6581SID[32] = {};

    // --- processor port ---
    // The port as read at $0001, and the map index ("mmuind").
    uint32_t processorPort = 0x17;
    int32_t mmuBank = 3;                // memory mode: EXROM + 2 x GAME
    uint32_t mos6510ddr = 0;
    uint32_t mos6510in = 0x17;
    uint32_t mos6510out = 7;

    // --- drive link switches ---
    int32_t enableC1541 = 1;
    int32_t enableParallelCable = 1;    // "enableParallell"

    // --- ROM traps ---
    // A trap whose handler has run waits for the re-fetch of its own address:
    // state 1 makes that fetch an RTS, 2 the ROM byte. Kept per address, so an
    // interrupt taken in between (even one that meets another trap) cannot
    // take it.
    static constexpr int maxPendingTraps = 4;
    struct PendingTrap {
        uint32_t address;
        uint32_t trapState;             // 0 free, 1 RTS, 2 ROM byte
    };
    PendingTrap pendingTraps[maxPendingTraps] = {};
    TrapCallBack* trapCallBack = nullptr;

    // --- timing ---
    SystemMode systemMode = SystemModePal;
    uint32_t spriteLastOnX = 54;
    uint32_t systemFreq = 985248;
    uint32_t cycles1541 = 19950;

    // --- tag maps ---
    TagMap tagMaps[tagMapCount];
    const TagMap* MemoryConfigTable[memoryModeCount][256] = {};
    uint8_t MapIndexTable[memoryModeCount][256] = {};

    // --- cartridge port ---
    CartridgeState cartridge;

    // --- reset ---
    int32_t resetMemoryPattern = 0;
    RandomSource random;

    // --- settings ---
    MachineSettings settings;

private:
    // event_scheduler.cpp
    // With drive emulation on, every drive runs up to the machine's cycle.
    void catchUpDrives(uint32_t toCycle);
    // system_mode.cpp
    void reset(bool hard);
    void fillResetPattern();
    // machine_state.cpp
    // Hard-resets the machine and reads the section into it; null when every
    // value was in range, else why not (the machine then half-loaded).
    const char* readSection(StateReader& reader, SystemMode modeFirst);
    std::unique_ptr<C64> staging;       // the machine a load is checked in
    // c64.cpp
    void installDriveHandlers();
    void installHandlerTables();
};
