// The drive's processor object: its handler tables, its registers and the
// run of the shared core on the drive's bus.
#include "drive/cpu1541.h"

#include "drive/cpu1541_bus.h"

// Row = high digit.
const uint8_t OpcodeCycleTable[256] = {
    7, 6, 7, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
    6, 6, 7, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
    6, 6, 7, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
    6, 6, 7, 8, 3, 3, 5, 5, 4, 2, 2, 2, 6, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
    2, 6, 2, 8, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    4, 6, 7, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    4, 6, 7, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    4, 6, 7, 8, 4, 4, 6, 6, 2, 5, 2, 7, 5, 5, 7, 7,
};

uint32_t driveReadZero(C1541&, uint32_t) { return 0; }
uint32_t driveIgnoreWrite(C1541&, uint32_t, uint32_t countdown) { return countdown; }

CPU1541::CPU1541(C1541* owner) : drive(owner) {
    for (int t = 0; t < 256; t++) {
        fetchHandlers[t] = driveReadZero;
        readHandlers[t] = driveReadZero;
        writeHandlers[t] = driveIgnoreWrite;
    }
    for (int r = 0; r < 16; r++) {
        readHandlers[DriveTagVia1 + r] = viaReadHandlers[0][r];
        readHandlers[DriveTagVia2 + r] = viaReadHandlers[1][r];
        writeHandlers[DriveTagVia1 + r] = viaWriteHandlers[0][r];
        writeHandlers[DriveTagVia2 + r] = viaWriteHandlers[1][r];
    }
    readHandlers[DriveTagMirror] = driveReadMirror;
    writeHandlers[DriveTagMirror] = driveWriteMirror;
    readHandlers[DriveTagWrap] = driveReadWrap;
    writeHandlers[DriveTagWrap] = driveWriteWrap;
    for (int t = 0; t < 256; t++)
        fetchHandlers[t] = readHandlers[t];
    setRegisters(0, 0, 0, 0x34, 0xFF, 0);
}

void CPU1541::setRegisters(int a, int x, int y, int sr, int sp, int pc) {
    registers.A = uint8_t(a);
    registers.X = uint8_t(x);
    registers.Y = uint8_t(y);
    registers.SP = uint8_t(sp);
    registers.PC = uint16_t(pc);
    registers.SR = uint8_t(sr);
    statusWords[0] = nmos6502::nzWordOf(uint32_t(sr) & 0xFF);
    statusWords[1] = nmos6502::carryWordOf(uint32_t(sr) & 0xFF);
    flags.vw = uint32_t(sr & 0xFF) << 1;
    flags.d = uint32_t(sr) & 8;
    flags.i = uint32_t(sr) & 4;
    irqUnmasked = flags.i ? 0 : 1;
}

void CPU1541::getRegisters(uint8_t* a, uint8_t* x, uint8_t* y, uint8_t* sr, uint8_t* sp,
                           uint16_t* pc) {
    registers.SR = uint8_t(nmos6502::packStatus(statusWords[0], statusWords[1], flags, 0x10));
    *a = registers.A;
    *x = registers.X;
    *y = registers.Y;
    *sr = registers.SR;
    *sp = registers.SP;
    *pc = registers.PC;
}

// Everything the core calls is inlined here (flatten), so the core object
// stays local to this function and its registers and countdown can live in
// host registers; only the handler tables and the scheduler stay calls.
[[gnu::flatten]] uint32_t CPU1541::run(uint32_t countdown) {
    nmos6502::Core<DriveBus> core(*this, countdown);
    return core.runInstructions();
}
