// The two VIAs of the drive: the timers as absolute underflow times, the
// interrupt flags with the IRQ line, and the register handlers of both
// chips. VIA1's ports are the serial bus (B) and the parallel cable (A);
// VIA2's port B and PCR reach the disk mechanics.
#include "drive/via6522.h"

#include <array>

#include "drive/bus_lines.h"
#include "drive/c1541.h"

void VIA6522::recomputeEarliest() {
    if (timer2Underflow < timer1Underflow) {
        earliestUnderflow = timer2Underflow;
        earliestTimer = 1;
    } else {
        earliestUnderflow = timer1Underflow;
        earliestTimer = 0;
    }
}

// A counter reads the cycles left to its underflow. Free-running, the
// cycle after an underflow reads $FFFF before the latch is reloaded, so a
// period lasts latch + 2 cycles as on the chip.
uint32_t VIA6522::timer1Value(uint32_t now) const {
    uint32_t left = timer1Underflow - now;
    if ((regs[ViaAcr] & 0x40) && left == timer1Latch + 1)
        return 0xFFFF;
    return left & 0xFFFF;
}

uint32_t VIA6522::timer2Value(uint32_t now) const {
    if (regs[ViaAcr] & 0x20)
        return timer2Counter & 0xFFFF;
    return (timer2Underflow - now) & 0xFFFF;
}

void VIA6522::powerOn(uint32_t portBPins, uint32_t portAPins) {
    for (uint32_t& r : regs)
        r = 0;
    pinsB = portBPins;
    pinsA = portAPins;
    timer1Underflow = timer2Underflow = 65536;
    timer1Mode = timer2Mode = 1;
    timer1Latch = 0xFFFF;
    timer2Latch = 0xFF;
    timer2Counter = 0;
    irqOut = 0;
    recomputeEarliest();
}

// The flag is set; when it is enabled the VIA's output and the processor's
// IRQ line go high, and an unmasked processor checks in the next cycle.
// The caller selects the next event.
void C1541::raiseViaFlag(int v, uint32_t bits, uint32_t now) {
    VIA6522& via = vias[v];
    via.regs[ViaIfr] |= bits;
    if (via.regs[ViaIfr] & via.regs[ViaIer] & 0x7F) {
        via.regs[ViaIfr] |= ViaFlagIrq;
        via.irqOut = 1;
        cpu.irq = 1;
        if (cpu.irqUnmasked)
            exceptioncy = now + 1;
    }
}

void C1541::clearViaFlags(int v, uint32_t bits) {
    VIA6522& via = vias[v];
    if (!(via.regs[ViaIfr] & bits))
        return;
    via.regs[ViaIfr] &= ~bits;
    dropViaIrqWhenIdle(v);
}

// No enabled flag left: the VIA's output drops, the processor's line
// follows the other VIA.
void C1541::dropViaIrqWhenIdle(int v) {
    VIA6522& via = vias[v];
    if (!(via.regs[ViaIfr] & via.regs[ViaIer] & 0x7F)) {
        via.regs[ViaIfr] &= ~uint32_t(ViaFlagIrq);
        via.irqOut = 0;
        cpu.irq = vias[v ^ 1].irqOut;
    }
}

// Timer 1 free-running reloads for latch + 2 cycles and flags every period;
// one-shot (and timer 2) rolls on for 65,536 cycles without a new flag.
template <int V, int T>
uint32_t C1541::viaTimerEvent(C1541& d) {
    uint32_t now = d.eventcy;
    VIA6522& via = d.vias[V];
    if constexpr (T == 1) {
        if (via.timer1Mode == 0)
            d.raiseViaFlag(V, ViaFlagTimer1, now);
        if (via.regs[ViaAcr] & 0x40) {
            via.timer1Underflow = now + via.timer1Latch + 2;
            via.timer1Mode = 0;
        } else {
            via.timer1Underflow = now + 65536;
            via.timer1Mode = 1;
        }
    } else {
        if (via.timer2Mode == 0)
            d.raiseViaFlag(V, ViaFlagTimer2, now);
        via.timer2Underflow = now + 65536;
        via.timer2Mode = 1;
    }
    via.recomputeEarliest();
    d.selectNextEvent();
    return now;
}

template uint32_t C1541::viaTimerEvent<0, 1>(C1541&);
template uint32_t C1541::viaTimerEvent<0, 2>(C1541&);
template uint32_t C1541::viaTimerEvent<1, 1>(C1541&);
template uint32_t C1541::viaTimerEvent<1, 2>(C1541&);

namespace {

// The time of a read (the processor parked its countdown) and of a write.
uint32_t readNow(const C1541& d) { return d.eventcy - d.cpu.parkedCountdown; }
uint32_t writeNow(const C1541& d, uint32_t countdown) { return d.eventcy - countdown; }

// A write that moved an event time: the processor's new countdown.
uint32_t reselect(C1541& d, uint32_t now) {
    d.selectNextEvent();
    return d.eventcy - now;
}

// The CA2 handshake or pulse output (PCR bits 3-2 = 10) signals the C64.
void cableHandshake(C1541& d) {
    if ((d.vias[0].regs[ViaPcr] & 0x0C) == 0x08)
        d.parallelCable->parC64InFlag = 0x10;
}

// VIA1 port B drives the serial lines: a pin set to input counts as 1.
void updateSerialOut(C1541& d, uint32_t now) {
    const uint32_t* regs = d.vias[0].regs;
    d.logChange(d.serialChanges, now, d.c1541BusOut);
    d.c1541BusOut = d.busOutputTable[(~regs[ViaDdrb] | regs[ViaOrb]) & 0x1A];
    d.updateBusIn();
}

void updateParallelOut(C1541& d, uint32_t now) {
    const uint32_t* regs = d.vias[0].regs;
    d.logChange(d.parallelChanges, now, d.c1541ParOut);
    d.c1541ParOut = (~regs[ViaDdra] | regs[ViaOra]) & 0xFF;
}

// --- reads ---

template <int V>
uint32_t readOrb(C1541& d, uint32_t) {
    d.clearViaFlags(V, ViaFlagCb1 | ViaFlagCb2);
    const VIA6522& via = d.vias[V];
    uint32_t ddr = via.regs[ViaDdrb];
    if constexpr (V == 0) {
        d.inactiveTimer = 0;
        return (via.pinsB & d.c1541BusIn & ~ddr) | (via.regs[ViaOrb] & ddr);
    } else {
        uint32_t v = (via.pinsB & ~ddr) | (via.regs[ViaOrb] & ddr);
        const DiskHead& h = d.disk;
        if (!h.headEnable && h.motorEnable && !h.diskInserted)
            v &= 0x7F;
        return v;
    }
}

template <int V, bool Handshake>
uint32_t readOra(C1541& d, uint32_t) {
    d.clearViaFlags(V, ViaFlagCa1 | ViaFlagCa2);
    const VIA6522& via = d.vias[V];
    if constexpr (V == 1 && Handshake)
        d.inactiveTimer = 0;
    return (~via.regs[ViaDdra] | via.regs[ViaOra]) & via.pinsA;
}

template <bool Handshake>
uint32_t readOraCable(C1541& d, uint32_t) {
    d.clearViaFlags(0, ViaFlagCa1 | ViaFlagCa2);
    const VIA6522& via = d.vias[0];
    if constexpr (Handshake)
        cableHandshake(d);
    return (~via.regs[ViaDdra] | via.regs[ViaOra]) & d.c64ParOut;
}

template <int V, uint32_t R>
uint32_t readRegister(C1541& d, uint32_t) {
    return d.vias[V].regs[R];
}

template <int V>
uint32_t readIer(C1541& d, uint32_t) {
    return d.vias[V].regs[ViaIer] & 0x7F;
}

template <int V, int Byte>
uint32_t readTimer1(C1541& d, uint32_t) {
    if constexpr (Byte == 0)
        d.clearViaFlags(V, ViaFlagTimer1);
    return (d.vias[V].timer1Value(readNow(d)) >> (8 * Byte)) & 0xFF;
}

template <int V, int Byte>
uint32_t readTimer1Latch(C1541& d, uint32_t) {
    return (d.vias[V].timer1Latch >> (8 * Byte)) & 0xFF;
}

template <int V, int Byte>
uint32_t readTimer2(C1541& d, uint32_t) {
    if constexpr (Byte == 0)
        d.clearViaFlags(V, ViaFlagTimer2);
    return (d.vias[V].timer2Value(readNow(d)) >> (8 * Byte)) & 0xFF;
}

template <int V>
uint32_t readSr(C1541& d, uint32_t) {
    d.clearViaFlags(V, ViaFlagSr);
    return d.vias[V].regs[ViaSr];
}

// --- writes ---

template <int V>
uint32_t writeOrb(C1541& d, uint32_t value, uint32_t countdown) {
    uint32_t now = writeNow(d, countdown);
    VIA6522& via = d.vias[V];
    uint32_t old = via.regs[ViaOrb];
    via.regs[ViaOrb] = value;
    d.clearViaFlags(V, ViaFlagCb1 | ViaFlagCb2);
    if constexpr (V == 0) {
        updateSerialOut(d, now);
        return countdown;
    } else {
        d.disk.writePortB(value, old, now);
        return reselect(d, now);
    }
}

template <int V, bool Handshake>
uint32_t writeOra(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[V].regs[ViaOra] = value;
    d.clearViaFlags(V, ViaFlagCa1 | ViaFlagCa2);
    if constexpr (V == 1 && Handshake)
        d.inactiveTimer = 0;
    return countdown;
}

template <bool Handshake>
uint32_t writeOraCable(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[0].regs[ViaOra] = value;
    d.clearViaFlags(0, ViaFlagCa1 | ViaFlagCa2);
    updateParallelOut(d, writeNow(d, countdown));
    if constexpr (Handshake)
        cableHandshake(d);
    return countdown;
}

template <int V>
uint32_t writeDdrb(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[V].regs[ViaDdrb] = value;
    if constexpr (V == 0)
        updateSerialOut(d, writeNow(d, countdown));
    return countdown;
}

template <int V>
uint32_t writeDdra(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[V].regs[ViaDdra] = value;
    return countdown;
}

uint32_t writeDdraCable(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[0].regs[ViaDdra] = value;
    updateParallelOut(d, writeNow(d, countdown));
    return countdown;
}

template <int V, int Byte>
uint32_t writeTimer1Latch(C1541& d, uint32_t value, uint32_t countdown) {
    VIA6522& via = d.vias[V];
    via.timer1Latch = Byte == 0 ? (via.timer1Latch & 0xFF00) | value
                                : (via.timer1Latch & 0x00FF) | (value << 8);
    if constexpr (Byte == 1)
        d.clearViaFlags(V, ViaFlagTimer1);
    return countdown;
}

// T1C-L only sets the latch's low byte; T1C-H loads and starts the timer.
template <int V>
uint32_t writeTimer1CounterHigh(C1541& d, uint32_t value, uint32_t countdown) {
    uint32_t now = writeNow(d, countdown);
    VIA6522& via = d.vias[V];
    via.timer1Latch = (via.timer1Latch & 0x00FF) | (value << 8);
    via.timer1Mode = 0;
    via.timer1Underflow = via.timer1Latch + now + 1;
    d.clearViaFlags(V, ViaFlagTimer1);
    via.recomputeEarliest();
    return reselect(d, now);
}

template <int V>
uint32_t writeTimer2Low(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[V].timer2Latch = value;
    return countdown;
}

template <int V>
uint32_t writeTimer2High(C1541& d, uint32_t value, uint32_t countdown) {
    uint32_t now = writeNow(d, countdown);
    VIA6522& via = d.vias[V];
    via.timer2Mode = 0;
    uint32_t start = (value << 8) | via.timer2Latch;
    if (via.regs[ViaAcr] & 0x20)
        via.timer2Counter = start;
    else
        via.timer2Underflow = start + now + 1;
    d.clearViaFlags(V, ViaFlagTimer2);
    via.recomputeEarliest();
    return reselect(d, now);
}

template <int V>
uint32_t writeSr(C1541& d, uint32_t value, uint32_t countdown) {
    d.vias[V].regs[ViaSr] = value;
    d.clearViaFlags(V, ViaFlagSr);
    return countdown;
}

// Counting pulses on PB6 stops timer 2 where it is (nothing pulses);
// switching back restarts it from that count.
template <int V>
uint32_t writeAcr(C1541& d, uint32_t value, uint32_t countdown) {
    uint32_t now = writeNow(d, countdown);
    VIA6522& via = d.vias[V];
    uint32_t changed = via.regs[ViaAcr] ^ value;
    if (changed & 0x20) {
        if (value & 0x20) {
            via.timer2Counter = (via.timer2Underflow - now) & 0xFFFF;
            via.timer2Underflow = viaNever;
        } else {
            via.timer2Underflow = via.timer2Counter + now + 1;
        }
    }
    via.regs[ViaAcr] = value;
    via.recomputeEarliest();
    return reselect(d, now);
}

template <int V>
uint32_t writePcr(C1541& d, uint32_t value, uint32_t countdown) {
    VIA6522& via = d.vias[V];
    uint32_t old = via.regs[ViaPcr];
    via.regs[ViaPcr] = value;
    if constexpr (V == 1) {
        d.disk.writePcr(value, old, via.regs[ViaOra]);
        return reselect(d, writeNow(d, countdown));
    }
    return countdown;
}

template <int V>
uint32_t writeIfr(C1541& d, uint32_t value, uint32_t countdown) {
    VIA6522& via = d.vias[V];
    via.regs[ViaIfr] &= ~(value & 0x7F);
    d.dropViaIrqWhenIdle(V);
    return countdown;
}

template <int V>
uint32_t writeIer(C1541& d, uint32_t value, uint32_t countdown) {
    uint32_t now = writeNow(d, countdown);
    VIA6522& via = d.vias[V];
    if (value & 0x80) {
        via.regs[ViaIer] |= value & 0x7F;
        if (via.regs[ViaIer] & via.regs[ViaIfr] & 0x7F) {
            via.regs[ViaIfr] |= ViaFlagIrq;
            via.irqOut = 1;
            d.cpu.irq = 1;
            if (d.cpu.irqUnmasked)
                d.exceptioncy = now + 1;
            return reselect(d, now);
        }
    } else {
        via.regs[ViaIer] &= ~value & 0x7F;
        d.dropViaIrqWhenIdle(V);
    }
    return countdown;
}

template <int V>
constexpr std::array<DriveReadHandler, 16> readHandlersOf() {
    return {readOrb<V>, readOra<V, true>, readRegister<V, ViaDdrb>, readRegister<V, ViaDdra>,
            readTimer1<V, 0>, readTimer1<V, 1>, readTimer1Latch<V, 0>, readTimer1Latch<V, 1>,
            readTimer2<V, 0>, readTimer2<V, 1>, readSr<V>, readRegister<V, ViaAcr>,
            readRegister<V, ViaPcr>, readRegister<V, ViaIfr>, readIer<V>, readOra<V, false>};
}

// T1C-L and T1L-L both write the latch's low byte.
template <int V>
constexpr std::array<DriveWriteHandler, 16> writeHandlersOf() {
    return {writeOrb<V>, writeOra<V, true>, writeDdrb<V>, writeDdra<V>,
            writeTimer1Latch<V, 0>, writeTimer1CounterHigh<V>, writeTimer1Latch<V, 0>,
            writeTimer1Latch<V, 1>, writeTimer2Low<V>, writeTimer2High<V>, writeSr<V>, writeAcr<V>,
            writePcr<V>, writeIfr<V>, writeIer<V>, writeOra<V, false>};
}

}  // namespace

const std::array<DriveReadHandler, 16> viaReadHandlers[2] = {readHandlersOf<0>(), readHandlersOf<1>()};
const std::array<DriveWriteHandler, 16> viaWriteHandlers[2] = {writeHandlersOf<0>(), writeHandlersOf<1>()};
const DriveReadHandler via1ReadOraCable = readOraCable<true>;
const DriveReadHandler via1ReadOraNoHandshakeCable = readOraCable<false>;
const DriveWriteHandler via1WriteOraCable = writeOraCable<true>;
const DriveWriteHandler via1WriteDdraCable = writeDdraCable;
const DriveWriteHandler via1WriteOraNoHandshakeCable = writeOraCable<false>;
