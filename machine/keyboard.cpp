// The keyboard matrix as a network: a low line pulls low every line it is
// joined to through a closed key, transitively, so three closed corners of a
// rectangle close the fourth (ghost keys). Settled after every CIA1 port or
// data-direction write. Also the light pen, the fire line of control port 1.
#include "machine/handler_timing.h"
#include "machine/input_lines.h"

namespace {

// AND of the matrix bytes of the low lines.
uint32_t pulledLow(const uint8_t matrix[8], uint32_t lowLines) {
    uint32_t r = 0xFF;
    for (int n = 0; n < 8; n++)
        if (lowLines & (1u << n)) r &= matrix[n];
    return r;
}

}  // namespace

void InputLines::settle(bool fromPortA) {
    const Cia6526& c = machine.cia1;
    uint32_t drivenA = c.regs[CiaDdra] & ~c.regs[CiaPra] & 0xFF;
    uint32_t drivenB = ~((~c.regs[CiaDdrb] | c.regs[CiaPrb] | c.pbOr) & c.pbAnd) & 0xFF;
    uint32_t a, b;
    // Each pass can only add low lines, so this ends within 16 passes.
    if (fromPortA) {
        b = pulledLow(keymatrix1, drivenA);
        for (;;) {
            a = pulledLow(keymatrix2, (~b & 0xFF) | drivenB);
            uint32_t b2 = pulledLow(keymatrix1, (~a & 0xFF) | drivenA);
            if (b2 == b) break;
            b = b2;
        }
    } else {
        a = pulledLow(keymatrix2, drivenB);
        for (;;) {
            b = pulledLow(keymatrix1, (~a & 0xFF) | drivenA);
            uint32_t a2 = pulledLow(keymatrix2, (~b & 0xFF) | drivenB);
            if (a2 == a) break;
            a = a2;
        }
    }
    keyReadPortA = a;
    keyReadPortB = b;
}

uint32_t InputLines::lightPenCheck(bool fromPortA, uint32_t now, uint32_t countdown) {
    if (!lightPenEnable) return countdown;
    uint32_t line;
    if (fromPortA) {
        line = joystick1 & keyReadPortB;
    } else {
        const Cia6526& c = machine.cia1;
        line = ((~c.regs[CiaDdrb] & 0xFF) | c.regs[CiaPrb]) & keyReadPortB & joystick1;
    }
    if (line & 0x10) return countdown;
    if (latchLightPen(now)) return rescheduleAfterWrite(machine, now);
    return countdown;
}

bool InputLines::latchLightPen(uint32_t t) {
    VicII& vic = machine.vic;
    int32_t line = static_cast<int32_t>(machine.cyclesLine);
    int32_t c = static_cast<int32_t>(t - vic.vicRasterCycle);
    if (c < 12) c += line;
    vic.regs[VicLightPenX] = static_cast<uint32_t>(((c - 12) % line) * 4) & 0xFF;
    vic.regs[VicLightPenY] = vic.vicRaster & 0xFF;
    vic.regs[VicInterruptLatch] |= 0x08;
    lightPenEnable = 0;         // one latch per frame
    if (!(vic.regs[VicInterruptLatch] & vic.regs[VicInterruptEnable])) return false;
    vic.raiseInterrupt(t);
    return true;
}

// A held fire button on control port 1 gives one latch per frame, at a
// position that wanders with the previous one.
void InputLines::frameEnd(uint32_t cyclesFrame) {
    if (!((keyReadPortB & joystick1) & 0x10)) {
        const uint32_t* r = machine.vic.regs;
        lightPency = (r[VicLightPenX] * 1234 + r[VicLightPenY] * 56) % cyclesFrame;
    }
    lightPenEnable = 1;
}
