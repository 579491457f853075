// CIA2's ports and what they are wired to: port A bits 0-1 select the VIC-II's
// 16 KB bank (inverted), bits 3-5 drive ATN, CLK and DATA out to the serial
// bus and bits 6-7 read CLK and DATA in; port B is the user port, the
// parallel cable to drive 1 when that is on, whose handshake reaches FLAG.
// The machine installs the variant for drive emulation on or off and for the
// cable on or off; the bus variants serve every drive that exists.
#include "drive/c1541.h"
#include "machine/cia/cia.h"
#include "machine/handler_timing.h"

namespace {

uint32_t notDdr(uint32_t ddr) { return ~ddr & 0xFF; }

// The drive's handshake becomes FLAG in the interrupt flags; no check is
// scheduled (the bit takes part in the next check or mask write).
void pollCableFlag(C64& c64) {
    ParallelCable& cable = c64.parallelCable;
    if (cable.parC64InFlag) {
        cable.parC64InFlag = 0;
        c64.cia2.regs[CiaFlags] |= 0x10;
    }
}

// Bank bits of PRA or DDRA changed (even when the bank stays the same). The
// line's collisions are laid out again for the new bank and may come before
// the event the processor counts down to: the countdown is found anew then.
uint32_t bankStep(C64& c64, uint32_t now, uint32_t countdown) {
    const Cia6526& c = c64.cia2;
    uint32_t bank = (c.regs[CiaDdra] & ~c.regs[CiaPra]) & 3;
    c64.vic.setBank(bank * 0x4000, now);
    if (!c64.vic.collisionsPlanned) return countdown;
    c64.nextEvent();
    return c64.eventcy - now;
}

// drive[i] exists exactly for i < c1541Nr: the loops stop there.
void tellDrivesSerial(C64& c64, uint32_t now) {
    for (int i = 0; i < c64.c1541Nr; i++)
        c64.drive[i]->writeSerialBus(static_cast<int>(now), static_cast<int>(c64.frameCounter));
}

}  // namespace

uint32_t cia2ReadPortABus(C64& c64, uint32_t) {
    uint32_t now = readCycle(c64);
    int frame = static_cast<int>(c64.frameCounter);
    for (int i = 0; i < c64.c1541Nr; i++)
        c64.drive[i]->readSerialBus(static_cast<int>(now), frame);
    pollCableFlag(c64);
    const Cia6526& c = c64.cia2;
    return (notDdr(c.regs[CiaDdra]) | c.regs[CiaPra]) & c64.serialBus.serC64In & 0xFF;
}

uint32_t cia2ReadPortANoDrive(C64& c64, uint32_t) {
    return cia2PeekPortA(c64);
}

namespace {

// A port A or DDRA write (Reg): serial outputs first when bits 3-5 change
// (drives told in order), then the register, then the bank step when bits
// 0-1 change.
template <int Reg, bool Drives>
uint32_t writePortA(C64& c64, uint32_t value, uint32_t countdown) {
    Cia6526& c = c64.cia2;
    uint32_t now = accessCycle(c64, countdown);
    value &= 0xFF;
    uint32_t old = c.regs[Reg];
    if (Drives && ((value ^ old) & 0x38)) {
        uint32_t pra = Reg == CiaPra ? value : c.regs[CiaPra];
        uint32_t ddra = Reg == CiaDdra ? value : c.regs[CiaDdra];
        c64.serialBus.serC64Out = (notDdr(ddra) | pra) & 0xFF;
        tellDrivesSerial(c64, now);
    }
    c.regs[Reg] = value;
    if ((value ^ old) & 3) return bankStep(c64, now, countdown);
    return countdown;
}

}  // namespace

uint32_t cia2WritePortABus(C64& c64, uint32_t value, uint32_t countdown) {
    return writePortA<CiaPra, true>(c64, value, countdown);
}
uint32_t cia2WritePortANoDrive(C64& c64, uint32_t value, uint32_t countdown) {
    return writePortA<CiaPra, false>(c64, value, countdown);
}
uint32_t cia2WriteDdrABus(C64& c64, uint32_t value, uint32_t countdown) {
    return writePortA<CiaDdra, true>(c64, value, countdown);
}
uint32_t cia2WriteDdrANoDrive(C64& c64, uint32_t value, uint32_t countdown) {
    return writePortA<CiaDdra, false>(c64, value, countdown);
}

uint32_t cia2ReadPortB(C64& c64, uint32_t) {
    return cia2PeekPortB(c64);
}

uint32_t cia2ReadPortBCable(C64& c64, uint32_t) {
    ParallelCable& cable = c64.parallelCable;
    cable.parC64OutFlag = 0x10;
    if (c64.drive[0])
        c64.drive[0]->readParallel(static_cast<int>(readCycle(c64)),
                                   static_cast<int>(c64.frameCounter));
    pollCableFlag(c64);
    const Cia6526& c = c64.cia2;
    uint32_t pins = (notDdr(c.regs[CiaDdrb]) | c.regs[CiaPrb]) & cable.parC64In;
    return c.portBMasks(pins) & 0xFF;
}

uint32_t cia2WritePortB(C64& c64, uint32_t value, uint32_t countdown) {
    c64.cia2.regs[CiaPrb] = value & 0xFF;
    return countdown;
}

uint32_t cia2WritePortBCable(C64& c64, uint32_t value, uint32_t countdown) {
    Cia6526& c = c64.cia2;
    ParallelCable& cable = c64.parallelCable;
    c.regs[CiaPrb] = value & 0xFF;
    cable.parC64OutFlag = 0x10;
    cable.parC64Out = notDdr(c.regs[CiaDdrb]) | c.regs[CiaPrb];
    if (c64.drive[0])
        c64.drive[0]->writeParallel(static_cast<int>(accessCycle(c64, countdown)),
                                    static_cast<int>(c64.frameCounter));
    return countdown;
}

uint32_t cia2WriteDdrB(C64& c64, uint32_t value, uint32_t countdown) {
    c64.cia2.regs[CiaDdrb] = value & 0xFF;
    return countdown;
}

uint32_t cia2WriteDdrBCable(C64& c64, uint32_t value, uint32_t countdown) {
    Cia6526& c = c64.cia2;
    c.regs[CiaDdrb] = value & 0xFF;
    c64.parallelCable.parC64Out = notDdr(c.regs[CiaDdrb]) | c.regs[CiaPrb];
    if (c64.drive[0])
        c64.drive[0]->writeParallel(static_cast<int>(accessCycle(c64, countdown)),
                                    static_cast<int>(c64.frameCounter));
    return countdown;
}

uint32_t cia2ReadIcrCable(C64& c64, uint32_t) {
    if (c64.drive[0])
        c64.drive[0]->readParallel(static_cast<int>(readCycle(c64)),
                                   static_cast<int>(c64.frameCounter));
    pollCableFlag(c64);
    return c64.cia2.readIcr();
}

uint32_t cia2PeekPortA(const C64& c64) {
    const Cia6526& c = c64.cia2;
    uint32_t pra = c.regs[CiaPra];
    uint32_t pins = notDdr(c.regs[CiaDdra]) | pra;
    if (c64.enableC1541) return pins & c64.serialBus.serC64In & 0xFF;
    // Without drives CLK IN and DATA IN read the inverse of our own outputs.
    return pins & ~((pra & 0x30) << 2) & 0xFF;
}

uint32_t cia2PeekPortB(const C64& c64) {
    const Cia6526& c = c64.cia2;
    uint32_t pins = notDdr(c.regs[CiaDdrb]) | c.regs[CiaPrb];
    if (c64.enableParallelCable && c64.enableC1541) pins &= c64.parallelCable.parC64In;
    return c.portBMasks(pins) & 0xFF;
}
