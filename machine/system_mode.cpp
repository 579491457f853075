// System modes (PAL and the two NTSC timings) and the two resets: power-on
// (RAM filled with a pattern) and the reset button (RAM kept). Both leave the
// machine at a random cycle of a frame with the processor's reset pending, so
// the phase between the processor and the VIC-II differs from run to run.
#include <cstring>

#include "machine/c64.h"

const SystemTiming SystemTimingTable[3] = {
    {"PAL (63x312)", 63, 312, 19656, 985248, 19950, 54},
    {"NTSC (65x263)", 65, 263, 17095, 1022727, 16715, 55},
    {"NTSC (64x262)", 64, 262, 16768, 1022727, 16395, 55},
};

const SystemTiming& systemTiming(SystemMode mode) {
    return SystemTimingTable[mode == 1 || mode == 2 ? mode : 0];
}

void C64::setSystemMode(SystemMode mode) {
    // A value from a damaged configuration or snapshot becomes PAL, so that
    // the mode stored, shown and saved is the one the machine runs.
    if (mode != SystemModeNtsc && mode != SystemModeNtscOld)
        mode = SystemModePal;
    systemMode = mode;
    const SystemTiming& t = systemTiming(mode);
    cyclesLine = t.cyclesLine;
    linesFrame = t.linesFrame;
    cyclesFrame = t.cyclesFrame;
    cycles1541 = t.cycles1541;
    systemFreq = t.systemFreq;
    spriteLastOnX = t.spriteLastOnX;
    vic.setSystemMode();
    for (C1541* d : drive) {
        if (d)
            d->setCycleRatio(int(cyclesFrame), int(cycles1541));
    }
    screenRecord.setVideoStandard(mode);
    sid.setClock(int(systemFreq));
    sid.setCyclesPerFrame(int(cyclesFrame));
}

// Colour RAM is 4 bits wide: its cells take the low nibble of the pattern.
void C64::fillResetPattern() {
    constexpr uint32_t cells = MemoryMap::ramSize + MemoryMap::colorRamSize;
    uint32_t* ram = ramCells;
    switch (resetMemoryPattern) {
    case 0:
        for (uint32_t n = 0; n < cells; n++)
            ram[n] = (n & 127) < 64 ? 0xFF : 0x00;
        break;
    case 1:
        for (uint32_t n = 0; n < cells; n++)
            ram[n] = (n & 1) ? 0xFF : 0x00;
        break;
    case 2:
        for (uint32_t n = 0; n < cells; n++) {
            uint32_t pair = (n & 1) ? 0xFF : 0x00;      // 0x00/0xFF pairs
            bool firstHalf = (n & 31) < 16;
            if ((n & 511) >= 256)
                firstHalf = !firstHalf;
            ram[n] = firstHalf ? pair : (pair ^ 0xFF);
        }
        break;
    case 3:
        std::memset(ram, 0, cells * sizeof(uint32_t));
        break;
    default:
        return;
    }
    for (uint32_t n = 0; n < MemoryMap::colorRamSize; n++)
        colorRamCells[n] &= 0x0F;
}

void C64::hardReset() {
    reset(true);
}

void C64::softReset() {
    reset(false);
}

void C64::reset(bool hard) {
    if (hard)
        fillResetPattern();
    breakpoints.suspend(*this);
    buildTagMaps();

    frameCounter = 1;
    stopcy = idleEvent;
    cycle = 0;
    waitDma = 0;
    rastercy = 0;
    dmacy = 11;
    exceptioncy = idleEvent;
    reu.cy = idleEvent;
    incy = idleEvent;
    input.lightPency = idleEvent;
    c2n.eject();
    if (!hard) {
        cia1.timer[0].irqL = cia1.timer[1].irqL = idleTimerEvent;
        cia2.timer[0].irqL = cia2.timer[1].irqL = idleTimerEvent;
    }
    cia1.reset();
    cia2.reset();
    vic.reset();

    mmuBank = 3;
    processorPort = 0x17;
    memory.currentMap = MemoryConfigTable[3][0x17];
    ramCells[0] = ramCells[1] = 0;
    mos6510ddr = 0;
    mos6510out = 7;
    mos6510in = 0x17;

    if (hard)
        input.hardReset();
    else
        input.softReset();

    cpu.requests = RequestReset;
    cpu.mode = 0;
    updateIrqLine();
    cpu.nmi = 0;
    cpu.irqUnmasked = 0;
    cpu.nmiArmed = 1;

    std::memset(mos6581SID, 0, sizeof mos6581SID);
    sidCy = 0;
    sid.reset();

    for (PendingTrap& p : pendingTraps)
        p = PendingTrap{};
    for (C1541* d : drive) {
        if (d) {
            if (hard)
                d->powerOn();
            else
                d->reset();
        }
    }

    updateInputEvents();
    updateVicEvents();
    updateCia1Events();
    updateCia2Events();
    nextEvent();
    Cartridge::handleSignal(*this, CartridgeReset);

    // Random start: run the events of a random part of a frame without the
    // processor.
    uint32_t r = random.next() % cyclesFrame;
    uint32_t countdown = eventcy - cycle;
    while (cycle < r) {
        if (--countdown == 0)
            countdown = currentEventHandler(*this);
        cycle = eventcy - countdown;
    }

    cia1.reset();
    cia2.reset();
    updateCia1Events();
    updateCia2Events();
    nextEvent();
    // A hard reset is the machine's power-on: the cartridge's RAM is cleared.
    Cartridge::handleSignal(*this, hard ? CartridgePowerOn : CartridgeReset);
    breakpoints.resume(*this);
}
