// The 6522 VIA as the 1541 has two of them: VIA1 ($1800) the serial bus on
// port B and the parallel cable on port A, VIA2 ($1C00) the disk controller
// (stepper, motor, LED, SYNC and write protect on port B, the byte under the
// head on port A, the head mode in the PCR). 16 registers each, repeated every
// 16 bytes; two 16-bit timers kept as absolute underflow times (a counter
// reads as its underflow time minus now), the interrupt flags and the IRQ
// output to the drive's processor.
//
// Not emulated: the shift register's shifting (SR only holds its value),
// timer 2 pulse counting (the counter holds still: nothing pulses PB6),
// the CA2/CB2 handshake lines beyond the parallel cable's CA2 pulse, PB7
// output of timer 1.
#pragma once
#include <array>
#include <cstdint>

class C1541;

enum ViaRegister : uint32_t {
    ViaOrb = 0, ViaOra, ViaDdrb, ViaDdra, ViaT1CL, ViaT1CH, ViaT1LL, ViaT1LH,
    ViaT2CL, ViaT2CH, ViaSr, ViaAcr, ViaPcr, ViaIfr, ViaIer, ViaOraNoHandshake,
};

// Bits of IFR and IER.
enum ViaFlag : uint32_t {
    ViaFlagCa2 = 0x01, ViaFlagCa1 = 0x02, ViaFlagSr = 0x04, ViaFlagCb2 = 0x08,
    ViaFlagCb1 = 0x10, ViaFlagTimer2 = 0x20, ViaFlagTimer1 = 0x40, ViaFlagIrq = 0x80,
};

constexpr uint32_t viaNever = 0xFFFFFFFF;   // an underflow that does not come

struct VIA6522 {
    // The register block as the drive keeps it (32 values): 0-15 the
    // registers (only ORB, ORA, DDRB, DDRA, SR, ACR, PCR, IFR and IER hold
    // values; the timers are below), then the input pins of both ports.
    uint32_t regs[16] = {};
    uint32_t pinsB = 0xFF;
    uint32_t pinsA = 0xFF;
    uint32_t spare[14] = {};

    // Timers: the absolute drive time of each timer's next underflow; mode 0
    // while that underflow is to set the flag, 1 once a one-shot has fired.
    uint32_t timer1Underflow = 65536, timer2Underflow = 65536;
    uint32_t timer1Mode = 1, timer2Mode = 1;
    uint32_t timer1Latch = 0xFFFF;      // 16 bits
    uint32_t timer2Latch = 0xFF;        // the low byte written to timer 2
    uint32_t timer2Counter = 0;         // timer 2's value while ACR bit 5 is set
    // The earlier of the two underflows (timer 1 on a tie) and which timer it is.
    uint32_t earliestUnderflow = 65536;
    uint32_t earliestTimer = 0;         // 0 timer 1, 1 timer 2
    uint32_t irqOut = 0;                // 1 while IFR bit 7 is set

    // via6522.cpp
    void recomputeEarliest();
    uint32_t timer1Value(uint32_t now) const;
    uint32_t timer2Value(uint32_t now) const;
    void powerOn(uint32_t portBPins, uint32_t portAPins);
};

using DriveReadHandler = uint32_t (*)(C1541& drive, uint32_t address);
using DriveWriteHandler = uint32_t (*)(C1541& drive, uint32_t value, uint32_t countdown);

// via6522.cpp: the register handlers of VIA1 and VIA2, in register order,
// and the parallel-cable versions of VIA1's port A registers.
extern const std::array<DriveReadHandler, 16> viaReadHandlers[2];
extern const std::array<DriveWriteHandler, 16> viaWriteHandlers[2];
extern const DriveReadHandler via1ReadOraCable;
extern const DriveReadHandler via1ReadOraNoHandshakeCable;
extern const DriveWriteHandler via1WriteOraCable;
extern const DriveWriteHandler via1WriteDdraCable;
extern const DriveWriteHandler via1WriteOraNoHandshakeCable;
