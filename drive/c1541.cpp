// The drive object: construction and destruction, the C64-to-drive cycle
// table, the register access for the monitor, and the disk calls, which the
// disk mechanics serve (disk/disk_head.h) while the drive keeps its
// scheduler and its sleep in step.
#include "drive/c1541.h"

#include "drive/bus_lines.h"

uint16_t C1541::cycleTable[C1541::cycleTableSize];

C1541::C1541(int driveIndex, SerialBus* bus, ParallelCable* cable)
    : serialBus(bus), parallelCable(cable), driveId(driveIndex & 3), cpu(this) {
    serialBus->drivesPresent |= 1u << driveId;
    eventHandlers[EventStop] = stopEvent;
    eventHandlers[EventException] = exceptionEvent;
    eventHandlers[EventVia1Timer1] = viaTimerEvent<0, 1>;
    eventHandlers[EventVia1Timer2] = viaTimerEvent<0, 2>;
    eventHandlers[EventVia2Timer1] = viaTimerEvent<1, 1>;
    eventHandlers[EventVia2Timer2] = viaTimerEvent<1, 2>;
    eventHandlers[EventFrameWrap] = frameWrapEvent;
    eventHandlers[EventHead] = headEvent;
    eventHandlers[EventBusQueue] = busQueueEvent;
    eventHandlers[EventStepper] = stepperEvent;
    eventHandler = stopEvent;
    // The head drives VIA2's pins and the processor's byte-ready (V) word,
    // and writes the bytes the drive puts in VIA2's output register A.
    disk.portAPins = &vias[1].pinsA;
    disk.portBPins = &vias[1].pinsB;
    disk.byteReady = &cpu.flags.vw;
    disk.portAOutput = &vias[1].regs[ViaOra];
    setCycleRatio(19656, 19950);
    buildBusOutputTable();
    for (uint8_t& t : tagMap)
        t = DriveTagNone;
}

C1541::~C1541() {
    delete[] memoryExpansion;
    serialBus->serC1541Out[driveId] = 0xFF;
    serialBus->drivesPresent &= ~(1u << driveId);
}

// Entries below the C64's frame length are i * D / C; the 256 after it are
// the first 256 a frame later.
void C1541::setCycleRatio(int c64CyclesPerFrame, int driveCyclesPerFrame) {
    if (c64CyclesPerFrame < 1 || c64CyclesPerFrame > 19656 || driveCyclesPerFrame < 1 ||
        driveCyclesPerFrame > 19950)
        return;
    cyclesFrame = uint32_t(driveCyclesPerFrame);
    c64CyclesFrame = uint32_t(c64CyclesPerFrame);
    wrapcy = cyclesFrame;
    for (uint32_t i = 0; i < c64CyclesFrame; i++)
        cycleTable[i] = uint16_t(uint64_t(i) * cyclesFrame / c64CyclesFrame);
    for (uint32_t k = 0; k < 256; k++)
        cycleTable[c64CyclesFrame + k] = uint16_t(cycleTable[k] + cyclesFrame);
    for (uint32_t i = c64CyclesFrame + 256; i < uint32_t(cycleTableSize); i++)
        cycleTable[i] = cycleTable[c64CyclesFrame + 255];
}

// A seek job for track 18, sector 0 in the drive ROM's job queue.
void C1541::seekDirectoryTrack() {
    cpu.memory[0x0004] = 0xB0;
    cpu.memory[0x000E] = 18;
    cpu.memory[0x000F] = 0;
    inactiveTimer = 0;
}

void C1541::setRegisters(const CpuRegisters& in) {
    cpu.setRegisters(in.A, in.X, in.Y, in.SR, in.SP, in.PC);
}

CpuRegisters* C1541::getRegisters(CpuRegisters* out) {
    cpu.getRegisters(&out->A, &out->X, &out->Y, &out->SR, &out->SP, &out->PC);
    return out;
}

void C1541::insertD64(const uint8_t* image, int kind) {
    disk.insertD64(image, kind);
    inactiveTimer = 0;
    selectNextEvent();
}

void C1541::extractD64(uint8_t* out, int kind) {
    disk.extractD64(out, kind);
    inactiveTimer = 0;
    selectNextEvent();
}

int C1541::insertG64(const G64Image& image) {
    int ok = disk.insertG64(image);
    inactiveTimer = 0;
    selectNextEvent();
    return ok;
}

int C1541::extractG64(G64Image& image) {
    int ok = disk.extractG64(image);
    inactiveTimer = 0;
    selectNextEvent();
    return ok;
}
