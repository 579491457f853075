// The machine object: construction in its fixed order, the handler and event
// tables, the drive switches and the small accessors.
#include "machine/c64.h"

#include <ctime>

#include "machine/sid_glue.h"

// Builds the machine and decides which function serves each memory tag and each event. The seeded
// constructor creates drive 0, fills the handler tables, then selects the mode and ends with a
// hard reset. Fetch, read and write have separate tables, all indexed by tag. A few CIA2 entries
// depend on the drive setup: installDriveHandlers rewrites them from the current flags, so each
// drive switch changes its flag first and calls it afterwards.
C64::C64() : C64(uint32_t(std::time(nullptr))) {}

C64::C64(uint32_t seed) {
    random.seed(seed);

    // Drive 0 has to exist before the cable is switched on below, because setParallelCable calls
    // into drive[0] without a test.
    drive[0] = new C1541(0, &serialBus, &parallelCable);
    drive[0]->setCycleRatio(int(cyclesFrame), int(cycles1541));
    drive[0]->powerOn();
    c1541Nr = 1;

    // The full tables go in before the drive switches. Run later, this would put the no-drive CIA2
    // handlers back over the ones installDriveHandlers chose.
    installHandlerTables();
    c2n.eject();
    c2n.stateChanged = 0;

    enableC1541 = 1;
    enableParallelCable = 1;
    drive[0]->setParallelCable(1);
    setParallelCable(1);
    setDriveEmulation(1);

    EventHandler* e = eventHandlerTable;
    e[int(EventType::Dma)] = vicDmaEvent;
    e[int(EventType::Stop)] = stopEvent;
    e[int(EventType::Exception)] = exceptionEvent;
    e[int(EventType::Tape)] = tapeEvent;
    e[int(EventType::LightPen)] = lightPenEvent;
    e[int(EventType::Keyboard)] = keyboardEvent;
    e[int(EventType::Joystick)] = joystickEvent;
    e[int(EventType::Restore)] = restoreEvent;
    e[int(EventType::VicSpriteOn)] = spriteOnEvent;
    e[int(EventType::VicSpriteIndex)] = vicSpriteIndexEvent;
    e[int(EventType::VicChar)] = charEvent;
    e[int(EventType::VicBorder)] = borderEvent;
    e[int(EventType::VicDma)] = charDmaEvent;
    e[int(EventType::VicCharIndex)] = charIndexEvent;
    e[int(EventType::VicGfxRead)] = rasterLineEvent;
    // Each CIA needs eight consecutive event types in the order of its handler array; updateEvents
    // counts from timer A with the same offsets, 0 to 7.
    for (int i = 0; i < 8; i++) {
        e[int(EventType::Cia1TimerA) + i] = cia1EventHandlers[i];
        e[int(EventType::Cia2TimerA) + i] = cia2EventHandlers[i];
    }
    e[int(EventType::Reu)] = reuEvent;
    e[int(EventType::VicCollision)] = collisionEvent;

    setSystemMode(SystemModePal);
    cartridge = CartridgeState{};
    resetMemoryPattern = 0;
    trapCallBack = nullptr;
    hardReset();
}

C64::~C64() {
    // The reference lets the loop clear the slot itself. Slots without a drive hold null, which
    // delete accepts.
    for (C1541*& d : drive) {
        delete d;
        d = nullptr;
    }
}

void C64::installHandlerTables() {
    ReadHandler* fetch = memory.fetchHandlers;
    ReadHandler* read = memory.readHandlers;
    WriteHandler* write = memory.writeHandlers;
    auto set = [&](int tag, ReadHandler r, WriteHandler w) {
        fetch[tag] = r;
        read[tag] = r;
        write[tag] = w;
    };
    // Filling every tag first means no table entry stays null: a tag not assigned below reads
    // through readZero and drops its writes.
    for (int tag = 0; tag < 256; tag++)
        set(tag, readZero, ignoreWrite);
    for (int r = 0; r < 48; r++)
        set(TagVicRegister + r, vicReadHandlers[r], vicWriteHandlers[r]);
    for (int r = 0; r < sidGlueTagCount; r++)
        set(TagSidRegister + r, sidReadHandlers[r], sidWriteHandlers[r]);
    set(TagIo1, readOpenBus, ignoreWrite);
    set(TagIo2, readOpenBus, ignoreWrite);
    for (int r = 0; r < 16; r++) {
        set(TagCia1Register + r, cia1ReadHandlers[r], cia1WriteHandlers[r]);
        set(TagCia2Register + r, cia2ReadHandlers[r], cia2WriteHandlers[r]);
    }
    set(TagPortDdr, readPortDdr, writePort);
    set(TagPortData, readPortData, writePort);
    set(TagCartridgeRom, Cartridge::readBankByte, Cartridge::writeBankByte);
    set(TagIdleRam, Cartridge::readRamCell, writeIdleByte);
    set(TagIdleRom, readRomCell, writeIdleByte);
    set(TagTrap, readRomCell, Cartridge::writeRamCell);
    // Only an instruction fetch meets the trap. A data read of the same address keeps readRomCell
    // and gets the ROM byte.
    fetch[TagTrap] = fetchTrap;
    set(TagBreakpoint, breakpointRead, breakpointWrite);
    // A separate fetch entry lets a breakpoint tell execution from a data read of the same
    // address.
    fetch[TagBreakpoint] = breakpointFetch;
    set(TagCartridgeRam, Cartridge::readRamCell, Cartridge::writeRamCell);
    set(TagWrap, readWrap, writeWrap);
    set(TagColorRam, readColorRam, writeColorRam);
}

// CIA2 port A (with DDRA) carries the serial bus: with drive emulation the
// bus variants, which serve every drive that exists. Port B (with DDRB and
// the FLAG in the ICR) carries the parallel cable to drive 8, which only an
// emulated drive can answer: without drive emulation the drive is not kept
// in step, and a cable access would make it catch up on all the time since.
void C64::installDriveHandlers() {
    ReadHandler readA = enableC1541 ? cia2ReadPortABus : cia2ReadPortANoDrive;
    memory.fetchHandlers[TagCia2Register + 0] = readA;
    memory.readHandlers[TagCia2Register + 0] = readA;
    memory.writeHandlers[TagCia2Register + 0] = enableC1541 ? cia2WritePortABus : cia2WritePortANoDrive;
    // Only the DDRA write is swapped; its read just returns the stored register, with or without a
    // drive.
    memory.writeHandlers[TagCia2Register + 2] = enableC1541 ? cia2WriteDdrABus : cia2WriteDdrANoDrive;

    // Both flags count, but neither is changed here. With the cable at 1 and emulation at 0 the
    // plain port B handlers go in; switching emulation on again brings the cable ones back.
    const bool cable = enableParallelCable && enableC1541;
    ReadHandler readB = cable ? cia2ReadPortBCable : cia2ReadPortB;
    ReadHandler readIcr = cable ? cia2ReadIcrCable : cia2ReadIcr;
    memory.fetchHandlers[TagCia2Register + 1] = readB;
    memory.readHandlers[TagCia2Register + 1] = readB;
    memory.fetchHandlers[TagCia2Register + 13] = readIcr;
    memory.readHandlers[TagCia2Register + 13] = readIcr;
    memory.writeHandlers[TagCia2Register + 1] = cable ? cia2WritePortBCable : cia2WritePortB;
    memory.writeHandlers[TagCia2Register + 3] = cable ? cia2WriteDdrBCable : cia2WriteDdrB;
}

void C64::setDriveEmulation(int on) {
    enableC1541 = on;
    installDriveHandlers();
}

void C64::setParallelCable(int on) {
    enableParallelCable = on;
    installDriveHandlers();
    drive[0]->setParallelCable(on);
}

void C64::setDriveCount(int count) {
    // A count of 0 becomes 1 and 9 becomes 4. The lower limit also keeps drive[0] alive, which
    // setParallelCable and getDriveCycle use unchecked.
    if (count < 1)
        count = 1;
    if (count > maxDrives)
        count = maxDrives;
    c1541Nr = count;
    // Drives that stay in range are not touched and keep their state. Going from 1 to 3 creates
    // slots 1 and 2; going on to 2 deletes slot 2 alone.
    for (int i = 0; i < maxDrives; i++) {
        if (i < count && !drive[i]) {
            drive[i] = new C1541(i, &serialBus, &parallelCable);
            drive[i]->setCycleRatio(int(cyclesFrame), int(cycles1541));
        } else if (i >= count && drive[i]) {
            delete drive[i];
            drive[i] = nullptr;
        }
    }
    installDriveHandlers();
}

CpuRegisters* C64::getCpuRegisters(CpuRegisters* out) const {
    cpu.getRegisters(&out->A, &out->X, &out->Y, &out->SR, &out->SP, &out->PC);
    return out;
}

void C64::setCpuRegisters(const CpuRegisters& in) {
    cpu.setRegisters(in.A, in.X, in.Y, in.SR, in.SP, in.PC);
}
