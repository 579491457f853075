// The 6526 pair: construction, reset, the register handler tables and the
// event handlers of both chips.
#include "machine/cia/cia.h"

#include "machine/handler_timing.h"

namespace {

// Keeps the state of the two 6526 chips and connects them to the machine's handler and event
// tables. A register write that can move an event works out its own cycle, passes the value to the
// chip and reschedules. A due event runs one chip step, after which updateEvents reduces the
// chip's pending times to one pair, groupCy and groupType. Those times are cycles of the current
// frame, so rebaseFrame has to shift them when the frame ends. The handlers are templates over the
// chip number, so both chips share one source.
constexpr uint32_t idle = 0xFFFF;
// irqL has its own, wider marker: a full count of 0xFFFF begun at cycle 1000 ends beyond 0xFFFF,
// so that value could not mean idle there. Both markers exceed any cycle within a frame, so an
// idle slot loses against a pending one.
constexpr uint32_t idleTimer = 0xFFFFFFFF;

// A timer as at power-on and reset: latch and counter full, stopped, nothing
// pending.
void stopTimer(CiaTimer& t) {
    t.latch = t.counter = 0xFFFF;
    t.irqL = idleTimer;
    t.state = CiaTimerStopped;
    t.load = idle;
    t.nullRun = 0;
    t.actioncy = idle;
    t.actiondata = 0;
    t.actionState = 0;
    t.startControl = 0;
}

}  // namespace

Cia6526::Cia6526(C64& c64, int which) : machine(c64), chip(which) {
    for (uint32_t& r : regs) r = 0;
    for (CiaTimer& t : timer) stopTimer(t);
    timerBAgain = 0;
    checkcy = idle;
    pbAnd = 0xFF;
    pbOr = pbToggle = 0;
    clrPBcy[0] = clrPBcy[1] = idle;
    shiftCounter = 0;
    todcy = idle;
    todCounter = 0x80;
    for (int i = 0; i < 4; i++) tod[i] = todLatch[i] = todAlarm[i] = 0;
    tod[3] = 1;
    todLatchOn = 0;
    interruptLine = 0;
    // A value far from any frame cycle, so that no ICR read seems to have just happened.
    lastIcrReadAt = 0x80000000u;
    lastIcrValue = 0;
    serialFlagAt = idle;
    assertUnflagged = 0;
    alarmEqual = 0;
    // The group is set directly, and nextEvent is left to reset: cia1 is constructed before cia2,
    // the input lines and the REU, so the machine cannot choose among its events yet.
    groupCy = idle;
    groupType = chip == 0 ? Cia1TimerAAction : Cia2TimerAAction;
}

void Cia6526::reset() {
    // The first time-of-day event falls due one whole frame after cycle 0; when the frame wraps,
    // rebaseFrame turns this time into cycle 0 of the next.
    todcy = machine.cyclesFrame;
    pbAnd = 0xFF;
    pbOr = 0;
    pbToggle = 0;
    todCounter = 0x80;
    for (CiaTimer& t : timer) stopTimer(t);
    checkcy = idle;
    clrPBcy[0] = clrPBcy[1] = idle;
    timerBAgain = 0;
    tod[0] = tod[1] = tod[2] = 0;
    tod[3] = 0x01;
    for (uint32_t& a : todAlarm) a = 0;
    todLatchOn = 0;             // the latched values themselves stay
    shiftCounter = 0;
    for (uint32_t& r : regs) r = 0;
    interruptLine = 0;
    lastIcrReadAt = 0x80000000u;
    lastIcrValue = 0;
    serialFlagAt = idle;
    assertUnflagged = 0;
    alarmEqual = 0;     // 1:00:00.0 against an alarm of 0:00:00.0
    // The chip's own earliest event is worked out first, so that the machine's choice does not
    // rest on times from before the reset.
    updateEvents();
    machine.nextEvent();
}

void Cia6526::rebaseFrame(uint32_t f) {
    auto rebase = [f](uint32_t& slot, uint32_t idleValue) {
        // With a frame of 19656 cycles, 20000 becomes 344, while 19000 stays as it is. The idle
        // test is needed because 0xFFFF less 19656 would be 45879, which looks like a real time.
        if (slot != idleValue && slot >= f) slot -= f;
    };
    for (CiaTimer& t : timer) {
        rebase(t.irqL, idleTimer);
        rebase(t.actioncy, idle);
        t.load = idle;
    }
    rebase(todcy, idle);
    rebase(checkcy, idle);
    rebase(serialFlagAt, idle);
    // Shifted without a test, as unsigned wrap-around keeps distances right: a read at 19650
    // becomes 0xFFFFFFFA, and cycle 2 of the next frame minus that is still 8.
    lastIcrReadAt -= f;
    rebase(clrPBcy[0], idle);
    rebase(clrPBcy[1], idle);
}

// Tie order 22, 21, 18 (check), 19, 20 (actions), 16, 15 (timers), 17 (TOD).
void Cia6526::updateEvents() {
    uint32_t base = chip == 0 ? Cia1TimerA : Cia2TimerA;
    uint32_t t = timer[0].actioncy;
    uint32_t k = base + 4;
    // On equal times the candidate already held stays. With both timers due at cycle 100, timer B
    // is tested first and wins over timer A.
    auto earlier = [&](uint32_t time, uint32_t type) {
        if (time < t) { t = time; k = type; }
    };
    // On equal times the newcomer wins. If an action, the check and both port B clears are all due
    // at cycle 100, the last line leaves base + 7. The order of the calls below is therefore part
    // of the timing.
    auto notLater = [&](uint32_t time, uint32_t type) {
        if (time <= t) { t = time; k = type; }
    };
    earlier(timer[1].actioncy, base + 5);
    earlier(timer[1].irqL, base + 1);
    earlier(timer[0].irqL, base + 0);
    earlier(todcy, base + 2);
    notLater(checkcy, base + 3);
    notLater(clrPBcy[0], base + 6);
    notLater(clrPBcy[1], base + 7);
    groupCy = t;
    groupType = k;
}

// ---- register handlers -------------------------------------------------------

namespace {

template <int Chip>
Cia6526& ciaOf(C64& c64) {
    if constexpr (Chip == 0)
        return c64.cia1;
    else
        return c64.cia2;
}

// CIA1's ports: the keyboard matrix and the control ports.
uint32_t cia1ReadPra(C64& c64, uint32_t) {
    const Cia6526& c = c64.cia1;
    // Input bits (0 in DDRA) float high, output bits follow PRA, and the matrix and joystick can
    // only pull lines low. With DDRA 0xFF, PRA 0xFE, no key effect and joystick2 0xEF, the result
    // is 0xEE.
    return ((~c.regs[CiaDdra] & 0xFF) | c.regs[CiaPra]) & c64.input.keyReadPortA & c64.input.joystick2 & 0xFF;
}
uint32_t cia1ReadPrb(C64& c64, uint32_t) {
    const Cia6526& c = c64.cia1;
    uint32_t pins = ((~c.regs[CiaDdrb] & 0xFF) | c.regs[CiaPrb]) & c64.input.keyReadPortB & c64.input.joystick1;
    // The port B masks are applied last, on top of what the keyboard and joystick leave on the
    // pins.
    return c.portBMasks(pins) & 0xFF;
}
template <int Reg>
uint32_t cia1WritePort(C64& c64, uint32_t value, uint32_t countdown) {
    // Data and direction registers share this handler, since either changes which lines the port
    // drives. The new value is stored before the input lines settle.
    c64.cia1.regs[Reg] = value & 0xFF;
    constexpr bool fromA = Reg == CiaPra || Reg == CiaDdra;
    c64.input.settle(fromA);
    return c64.input.lightPenCheck(fromA, accessCycle(c64, countdown), countdown);
}

template <int Chip>
uint32_t readDdr(C64& c64, uint32_t address) {
    // One handler serves both direction registers: the lowest address bit is 0 for $DC02 and 1 for
    // $DC03, which needs DDRB to follow DDRA in regs.
    return ciaOf<Chip>(c64).regs[CiaDdra + (address & 1)];
}

template <int Chip, int T>
uint32_t readTimerLo(C64& c64, uint32_t) {
    // Each half is computed for the cycle of its own read, with no latching between them. If the
    // high byte is read at 0x0100 and the low byte at 0x00FC, the program sees 0x01FC.
    return ciaOf<Chip>(c64).timerValue(T, readCycle(c64)) & 0xFF;
}
template <int Chip, int T>
uint32_t readTimerHi(C64& c64, uint32_t) {
    return ciaOf<Chip>(c64).timerValue(T, readCycle(c64)) >> 8;
}
template <int Chip, int T, int High>
uint32_t writeTimer(C64& c64, uint32_t value, uint32_t countdown) {
    // The cycle of the write itself, which can differ from that of the next event. The same value
    // dates the change in the chip and the rescheduling after it.
    uint32_t now = accessCycle(c64, countdown);
    ciaOf<Chip>(c64).writeLatch(T, High, value & 0xFF, now);
    return rescheduleAfterWrite(c64, now);
}

template <int Chip, int Reg>
uint32_t readTod(C64& c64, uint32_t) {
    return ciaOf<Chip>(c64).readTod(Reg);
}
template <int Chip, int Reg>
uint32_t writeTod(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t now = accessCycle(c64, countdown);
    ciaOf<Chip>(c64).writeTod(Reg, value & 0xFF, now);
    return rescheduleAfterWrite(c64, now);
}

template <int Chip>
uint32_t readSdr(C64& c64, uint32_t) {
    return ciaOf<Chip>(c64).regs[CiaSdr];
}
template <int Chip>
uint32_t writeSdr(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t now = accessCycle(c64, countdown);
    ciaOf<Chip>(c64).writeSdr(value & 0xFF, now);
    return rescheduleAfterWrite(c64, now);
}

template <int Chip>
uint32_t readIcr(C64& c64, uint32_t) {
    // This read changes the chip, as reading the ICR of a 6526 clears its flags; code that only
    // wants to look has to use the peek.
    return ciaOf<Chip>(c64).readIcr();
}
template <int Chip>
uint32_t writeIcr(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t now = accessCycle(c64, countdown);
    ciaOf<Chip>(c64).writeIcr(value & 0xFF, now);
    return rescheduleAfterWrite(c64, now);
}

template <int Chip, int T>
uint32_t readControl(C64& c64, uint32_t) {
    return ciaOf<Chip>(c64).regs[CiaCra + T];
}
template <int Chip, int T>
uint32_t writeControl(C64& c64, uint32_t value, uint32_t countdown) {
    uint32_t now = accessCycle(c64, countdown);
    ciaOf<Chip>(c64).writeControl(T, value & 0xFF, now);
    return rescheduleAfterWrite(c64, now);
}

// ---- events ----

// Every CIA event: the chip's step at the event's cycle, then the group
// minimum and the handler tail.
template <int Chip, typename Step>
uint32_t runEvent(C64& c64, Step step) {
    Cia6526& c = ciaOf<Chip>(c64);
    step(c, c64.eventcy);
    // The step has used up or moved its own time, so the minimum must be taken again before
    // finishEvent; otherwise the event just handled could be chosen once more.
    c.updateEvents();
    return finishEvent(c64);
}

template <int Chip>
uint32_t timerAEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t now) { c.timerAUnderflow(now); });
}
template <int Chip>
uint32_t timerBEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t now) { c.timerBEvent(now); });
}
template <int Chip>
uint32_t todEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t) { c.todTick(); });
}
template <int Chip>
uint32_t checkEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t now) { c.checkInterrupt(now); });
}
template <int Chip, int T>
uint32_t actionEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t now) { c.actionStep(T, now); });
}
template <int Chip, int T>
uint32_t clearPBEvent(C64& c64) {
    return runEvent<Chip>(c64, [](Cia6526& c, uint32_t) { c.clearPB(T); });
}

}  // namespace

// Indexed by register number 0 to 15, as installHandlerTables adds the same index to the chip's
// first tag. The entries must stay in register order.
const ReadHandler cia1ReadHandlers[16] = {
    cia1ReadPra, cia1ReadPrb, readDdr<0>, readDdr<0>,
    readTimerLo<0, 0>, readTimerHi<0, 0>, readTimerLo<0, 1>, readTimerHi<0, 1>,
    readTod<0, 8>, readTod<0, 9>, readTod<0, 10>, readTod<0, 11>,
    readSdr<0>, readIcr<0>, readControl<0, 0>, readControl<0, 1>,
};
const WriteHandler cia1WriteHandlers[16] = {
    cia1WritePort<CiaPra>, cia1WritePort<CiaPrb>, cia1WritePort<CiaDdra>, cia1WritePort<CiaDdrb>,
    writeTimer<0, 0, 0>, writeTimer<0, 0, 1>, writeTimer<0, 1, 0>, writeTimer<0, 1, 1>,
    writeTod<0, 8>, writeTod<0, 9>, writeTod<0, 10>, writeTod<0, 11>,
    writeSdr<0>, writeIcr<0>, writeControl<0, 0>, writeControl<0, 1>,
};
// Entries 0, 1 and 13 are the versions without drive and cable; installDriveHandlers replaces them
// in the live tables, not here.
const ReadHandler cia2ReadHandlers[16] = {
    cia2ReadPortANoDrive, cia2ReadPortB, readDdr<1>, readDdr<1>,
    readTimerLo<1, 0>, readTimerHi<1, 0>, readTimerLo<1, 1>, readTimerHi<1, 1>,
    readTod<1, 8>, readTod<1, 9>, readTod<1, 10>, readTod<1, 11>,
    readSdr<1>, cia2ReadIcr, readControl<1, 0>, readControl<1, 1>,
};
// Entries 0 to 3 are likewise starting values, because port and direction writes can both change
// the lines to a drive.
const WriteHandler cia2WriteHandlers[16] = {
    cia2WritePortANoDrive, cia2WritePortB, cia2WriteDdrANoDrive, cia2WriteDdrB,
    writeTimer<1, 0, 0>, writeTimer<1, 0, 1>, writeTimer<1, 1, 0>, writeTimer<1, 1, 1>,
    writeTod<1, 8>, writeTod<1, 9>, writeTod<1, 10>, writeTod<1, 11>,
    writeSdr<1>, writeIcr<1>, writeControl<1, 0>, writeControl<1, 1>,
};

// The order is fixed by the offsets in updateEvents: timer A, timer B, time of day, check, the two
// actions, the two port B clears.
const CiaEventHandler cia1EventHandlers[8] = {
    timerAEvent<0>, timerBEvent<0>, todEvent<0>, checkEvent<0>,
    actionEvent<0, 0>, actionEvent<0, 1>, clearPBEvent<0, 0>, clearPBEvent<0, 1>,
};
const CiaEventHandler cia2EventHandlers[8] = {
    timerAEvent<1>, timerBEvent<1>, todEvent<1>, checkEvent<1>,
    actionEvent<1, 0>, actionEvent<1, 1>, clearPBEvent<1, 0>, clearPBEvent<1, 1>,
};

// A named function outside the unnamed namespace, so that installDriveHandlers can choose between
// it and the cable version; readIcr<1> cannot be named from there.
uint32_t cia2ReadIcr(C64& c64, uint32_t) { return c64.cia2.readIcr(); }
