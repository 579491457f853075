// The two 6526 Complex Interface Adapters of the C64.
//
// CIA1 ($DC00) drives the processor's IRQ line; its ports carry the keyboard
// matrix, the control ports and the paddle select lines, its FLAG input the
// tape read line. CIA2 ($DD00) drives the NMI line; its port A carries the
// VIC-II bank and the serial bus, port B the user port (the parallel cable),
// FLAG the cable's handshake. Both have sixteen registers repeated through
// their page: two ports, two 16-bit timers with one-shot and continuous modes
// and outputs on PB6/PB7, a time-of-day clock with alarm, a serial register
// and the interrupt control register.
//
// Nothing is clocked per cycle: a running timer is the cycle of its next
// underflow in the scheduler, and its value is derived when read. Each chip
// owns eight event slots and keeps the minimum of its group, which the
// machine's event choice reads (groupCy, groupType).
//
// Not emulated: the CNT pin (counting CNT pulses never counts; no bits leave
// the serial register), the 8521's timer quirks.
#pragma once
#include <cstdint>

#include "machine/tag_map.h"

// Event types of the two chips (the machine's EventType numbers).
enum CiaEventType : uint32_t {
    Cia1TimerA = 15, Cia1TimerB = 16, Cia1Tod = 17, Cia1CheckIrq = 18,
    Cia1TimerAAction = 19, Cia1TimerBAction = 20, Cia1ClrPB6 = 21, Cia1ClrPB7 = 22,
    Cia2TimerA = 23, Cia2TimerB = 24, Cia2Tod = 25, Cia2CheckNmi = 26,
    Cia2TimerAAction = 27, Cia2TimerBAction = 28, Cia2ClrPB6 = 29, Cia2ClrPB7 = 30,
};

// 0 stopped, 1 counting system cycles, 2 (timer B) counting timer A underflows.
enum CiaTimerState : uint32_t { CiaTimerStopped = 0, CiaTimerCounting = 1, CiaTimerCountingA = 2 };

// Steps of a control-register write: 0, 1, 2 with force load; 3, 4 without.
enum CiaControlStep : uint32_t { CiaStepForce0 = 0, CiaStepForce1 = 1, CiaStepForce2 = 2,
                                 CiaStepPlain0 = 3, CiaStepPlain1 = 4 };

// Register block indexes.
enum CiaRegister : int {
    CiaPra = 0, CiaPrb = 1, CiaDdra = 2, CiaDdrb = 3, CiaTaLo = 4, CiaTaHi = 5,
    CiaTbLo = 6, CiaTbHi = 7, CiaTodTenths = 8, CiaTodSeconds = 9, CiaTodMinutes = 10,
    CiaTodHours = 11, CiaSdr = 12, CiaIcr = 13, CiaCra = 14, CiaCrb = 15,
    CiaMask = 13,     // stored interrupt mask
    CiaFlags = 29,    // stored interrupt flags (bit 7: the chip asserted its output)
};

// One timer of a chip: the reload value, the counter, the underflow slot and
// the control-write pipeline.
struct CiaTimer {
    uint32_t latch;         // 16 bit
    uint32_t counter;       // 16 bit: as loaded, or captured when stopped
    uint32_t irqL;          // event slot of the next underflow, 0xFFFFFFFF none
    uint32_t state;         // CiaTimerState
    uint32_t load;          // cycle of the last reload, 0xFFFF none this frame
    int32_t nullRun;        // A: 1, B: 2 while running with latch 0 and no event
    uint32_t actioncy;      // event slot of the next pipeline step, 0xFFFF idle
    uint32_t actiondata;    // the control value written
    uint32_t actionState;   // CiaControlStep
    uint32_t startControl;  // the control register as seen at step 0 or 3 (not saved)
};

class Cia6526 {
public:
    // cia.cpp: construction, reset, frame end, event group
    // chip 0 is CIA1 ($DC00, IRQ), chip 1 CIA2 ($DD00, NMI).
    Cia6526(C64& machine, int chip);
    Cia6526(const Cia6526&) = delete;
    Cia6526& operator=(const Cia6526&) = delete;
    void reset();                               // either chip, by its number
    void rebaseFrame(uint32_t cyclesFrame);     // pending times move back a frame; Load fields cleared
    void updateEvents();                        // recomputes groupCy / groupType

    // cia_timers.cpp: timer underflows, the control pipeline, latches, PB6/PB7
    uint32_t timerValue(int t, uint32_t now) const;   // live value, 16 bit
    void timerAUnderflow(uint32_t now);
    void timerBEvent(uint32_t now);
    void actionStep(int t, uint32_t now);
    void clearPB(int t);                         // end of a one-cycle pulse
    void writeControl(int t, uint32_t value, uint32_t now);
    void writeLatch(int t, int high, uint32_t value, uint32_t now);
    // A timer whose underflows somebody watches is never parked in null run.
    bool timerWatched(int t) const;

    // cia_interrupts.cpp: ICR, check event, serial register
    uint32_t readIcr();
    void writeIcr(uint32_t value, uint32_t now);
    void checkInterrupt(uint32_t now);            // the CheckIrq / CheckNmi event
    void raiseFlag(uint32_t bit, uint32_t now);   // sets a flag, check at now + 1 when enabled
    void armCheck(uint32_t at);                   // the check at `at`, a pending serial flag kept
    // Timer B's underflow: as raiseFlag, but right after an ICR read the
    // flag stays clear while the interrupt is still asserted.
    void raiseTimerBFlag(uint32_t now);
    // The tape read line on CIA1's FLAG input: the flag, and when enabled the
    // interrupt output at once (no check event in between).
    void raiseFlagNow(uint32_t bit, uint32_t now);
    void writeSdr(uint32_t value, uint32_t now);
    void assertOutput(uint32_t now);              // IRQ (CIA1) or NMI edge (CIA2)

    // cia_tod.cpp: time-of-day clock
    void todTick();
    uint32_t readTod(int reg);
    uint32_t peekTod(int reg) const;
    void writeTod(int reg, uint32_t value, uint32_t now);
    void compareAlarm(uint32_t now);    // the alarm flag on a change to equal

    // Port B as read: pins OR pbOr, AND pbAnd.
    uint32_t portBMasks(uint32_t pins) const { return (pins | pbOr) & pbAnd; }

    C64& machine;
    int chip;

    uint32_t regs[32];      // the register block (CiaRegister)
    CiaTimer timer[2];      // A, B
    int32_t timerBAgain;    // timer B's event runs once more one cycle later
    uint32_t checkcy;       // slot of CheckIrq / CheckNmi, 0xFFFF idle
    uint32_t pbAnd, pbOr;   // masks on every port B read (timer outputs on PB6/PB7)
    uint32_t pbToggle;      // toggle flip-flops: bit 6 timer A, bit 7 timer B
    uint32_t clrPBcy[2];    // end of a PB6 / PB7 pulse, 0xFFFF idle
    uint32_t shiftCounter;  // bit 7 shifting, bit 4 a byte waits, bits 0-3 underflows
    uint32_t todcy;         // slot of the next TOD tick
    uint32_t todCounter;    // prescaler: frames since the last tenth; bit 7 halted
    uint32_t tod[4];        // tenths, seconds, minutes, hours (BCD, bit 7 PM)
    uint32_t todLatch[4];
    uint32_t todAlarm[4];
    uint32_t todLatchOn;
    uint32_t interruptLine; // irqcia1 / nmicia2: 1 while the chip holds its line
    // Not in snapshots (derived on load: no read lately, nothing delayed).
    uint32_t lastIcrReadAt; // cycle of the last ICR read (moved back each frame)
    uint32_t lastIcrValue;  // what it returned
    uint32_t serialFlagAt;  // cycle the serial register's flag shows, 0xFFFF none
    uint32_t assertUnflagged; // 1: the next check asserts without a flag (timer B after a read)
    uint32_t alarmEqual;    // 1 while the time equals the alarm

    uint32_t groupCy;       // earliest slot of the chip's group
    uint32_t groupType;     // its CiaEventType
};

// Register handlers, by register number (tag AND 15). CIA2's port A, DDRA,
// port B, DDRB and ICR entries are the plain (no drive, no cable) variants;
// the machine swaps in the others below.
using CiaEventHandler = uint32_t (*)(C64&);
extern const ReadHandler cia1ReadHandlers[16];
extern const WriteHandler cia1WriteHandlers[16];
extern const ReadHandler cia2ReadHandlers[16];
extern const WriteHandler cia2WriteHandlers[16];
// Event handlers of types 15-22 (CIA1) and 23-30 (CIA2), in type order.
extern const CiaEventHandler cia1EventHandlers[8];
extern const CiaEventHandler cia2EventHandlers[8];

// cia2_ports.cpp: CIA2 port wiring (VIC bank, serial bus, parallel cable).
// The bus variants serve every drive that exists, in drive order.
uint32_t cia2ReadPortABus(C64& c64, uint32_t address);
uint32_t cia2ReadPortANoDrive(C64& c64, uint32_t address);
uint32_t cia2WritePortABus(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WritePortANoDrive(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WriteDdrABus(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WriteDdrANoDrive(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2ReadPortB(C64& c64, uint32_t address);
uint32_t cia2ReadPortBCable(C64& c64, uint32_t address);
uint32_t cia2WritePortB(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WritePortBCable(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WriteDdrB(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2WriteDdrBCable(C64& c64, uint32_t value, uint32_t countdown);
uint32_t cia2ReadIcr(C64& c64, uint32_t address);
uint32_t cia2ReadIcrCable(C64& c64, uint32_t address);
// Side-effect-free port values for the peek.
uint32_t cia2PeekPortA(const C64& c64);
uint32_t cia2PeekPortB(const C64& c64);
