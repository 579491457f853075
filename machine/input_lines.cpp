// Host calls, the input events and the resets of the input lines.
#include "machine/input_lines.h"

#include <initializer_list>

#include "machine/handler_timing.h"

namespace {
constexpr uint32_t idle = 0xFFFF;
}

InputLines::InputLines(C64& c64) : machine(c64) {
    hardReset();
}

void InputLines::hardReset() {
    for (int i = 0; i < 8; i++) keyboardData1[i] = keyboardData2[i] = 0xFF;
    softReset();
}

void InputLines::softReset() {
    for (int i = 0; i < 8; i++) keymatrix1[i] = keymatrix2[i] = 0xFF;
    for (int32_t& s : keyStatus) s = 0;
    keylshift = 0;
    keyboardCy = joystickCy = restoreCy = idle;
    lightPency = idle;
    joystick1 = joystick2 = 0xFF;
    joystickData1 = joystickData2 = 0xFF;
    paddleX1 = paddleY1 = paddleX2 = paddleY2 = 0xFF;
    keyReadPortA = keyReadPortB = 0xFF;
    lightPenEnable = 1;
    nmirestore = 0;
}

// (f x f x 0x12345678) mod the frame length, 32-bit unsigned; in the next
// frame when that cycle is not after the current one. Every machine fed the
// same input in the same frame sees it at the same cycle.
uint32_t InputLines::inputEventCycle() const {
    uint32_t f = machine.frameCounter;
    uint32_t t = (f * f * 0x12345678u) % machine.cyclesFrame;
    if (t <= machine.cycle) t += machine.cyclesFrame;
    return t;
}

namespace {

void closeShift(InputLines& in) {
    in.keyboardData1[1] &= 0x7F;
    in.keyboardData2[7] &= 0xFD;
}
void openShift(InputLines& in) {
    in.keyboardData1[1] |= 0x80;
    in.keyboardData2[7] |= 0x02;
}

void scheduleInput(C64& c64, uint32_t& slot, uint32_t time) {
    slot = time;
    c64.updateInputEvents();
    c64.nextEvent();
}

}  // namespace

void InputLines::setKey(uint32_t k) {
    bool wasIdle = keyboardCy == idle;
    if (wasIdle) {
        for (int n = 0; n < 8; n++) {
            keyboardData1[n] = keymatrix1[n];
            keyboardData2[n] = keymatrix2[n];
        }
    }
    uint32_t i = (k >> 4) & 7;
    uint32_t j = k & 7;
    uint32_t s = k & 0x7F;
    if (k & 0x80) {
        // Every SHIFT count change belongs to the key's own transition, so a
        // repeated press (or a release of a key never pressed) changes nothing.
        if (keyStatus[s] == 0) {
            keyStatus[s] = 1;
            keyboardData1[i] &= ~(1u << j) & 0xFF;
            keyboardData2[j] &= ~(1u << i) & 0xFF;
            if (k == 0x97) keylshift++;
            if (k & 0x08) {
                keylshift++;
                closeShift(*this);
            }
        }
    } else if (keyStatus[s] == 1) {
        keyStatus[s] = 0;
        keyboardData1[i] |= 1u << j;
        keyboardData2[j] |= 1u << i;
        if (k == 0x17) {
            if (keylshift > 0) keylshift--;
            if (keylshift > 0) closeShift(*this);
        }
        if (k & 0x08) {
            if (keylshift > 0) keylshift--;
            if (keylshift == 0) openShift(*this);
        }
    }
    if (wasIdle) scheduleInput(machine, keyboardCy, inputEventCycle());
}

void InputLines::setKeyMatrix(const uint8_t rows[8]) {
    for (int i = 0; i < 8; i++) keyboardData1[i] = ~rows[i] & 0xFF;
    for (int j = 0; j < 8; j++) {
        uint32_t column = 0xFF;
        for (int i = 0; i < 8; i++)
            if (rows[i] & (1u << j)) column &= ~(1u << i);
        keyboardData2[j] = column & 0xFF;
    }
    if (keyboardCy == idle) scheduleInput(machine, keyboardCy, inputEventCycle());
}

void InputLines::pressRestore() {
    if (restoreCy == idle) scheduleInput(machine, restoreCy, inputEventCycle());
}

void InputLines::setJoystick(int port, uint32_t b) {
    if (port != 0 && port != 1) return;
    bool wasIdle = joystickCy == idle;
    if (wasIdle) {
        joystickData1 = joystick1;
        joystickData2 = joystick2;
    }
    uint32_t& pending = port == 0 ? joystickData1 : joystickData2;
    // Opposite directions together: the one not already held wins.
    if ((b & 0x03) == 0x03) b &= (pending & 0x01) ? ~0x02u : ~0x01u;
    if ((b & 0x0C) == 0x0C) b &= (pending & 0x04) ? ~0x08u : ~0x04u;
    pending = (~b & 0xFF) | 0xE0;
    if (wasIdle) scheduleInput(machine, joystickCy, inputEventCycle());
}

void InputLines::setPaddles(int port, uint32_t x, uint32_t y) {
    if (port == 0) {
        paddleX1 = x & 0xFF;
        paddleY1 = y & 0xFF;
    } else if (port == 1) {
        paddleX2 = x & 0xFF;
        paddleY2 = y & 0xFF;
    }
}

void InputLines::rebaseFrame(uint32_t f) {
    for (uint32_t* slot : {&keyboardCy, &joystickCy, &restoreCy})
        if (*slot != idle && *slot >= f) *slot -= f;
}

uint32_t InputLines::potX() const {
    switch (machine.cia1.regs[CiaPra] & 0xC0) {
    case 0x40: return paddleX1;
    case 0x80: return paddleX2;
    case 0xC0: return (paddleX1 + paddleX2) >> 1;
    default: return 0xFF;
    }
}

uint32_t InputLines::potY() const {
    switch (machine.cia1.regs[CiaPra] & 0xC0) {
    case 0x40: return paddleY1;
    case 0x80: return paddleY2;
    case 0xC0: return (paddleY1 + paddleY2) >> 1;
    default: return 0xFF;
    }
}

// ---- events ----

uint32_t keyboardEvent(C64& c64) {
    InputLines& in = c64.input;
    for (int n = 0; n < 8; n++) {
        in.keymatrix1[n] = in.keyboardData1[n];
        in.keymatrix2[n] = in.keyboardData2[n];
    }
    // One pass without settling: ghost keys appear after the next port write.
    const Cia6526& c = c64.cia1;
    uint32_t lowA = c.regs[CiaDdra] & ~c.regs[CiaPra] & 0xFF;
    uint32_t lowB = ~((~c.regs[CiaDdrb] | c.regs[CiaPrb] | c.pbOr) & c.pbAnd) & 0xFF;
    uint32_t b = 0xFF, a = 0xFF;
    for (int n = 0; n < 8; n++) {
        if (lowA & (1u << n)) b &= in.keymatrix1[n];
        if (lowB & (1u << n)) a &= in.keymatrix2[n];
    }
    in.keyReadPortB = b;
    in.keyReadPortA = a;
    in.keyboardCy = idle;
    c64.updateInputEvents();
    return finishEvent(c64);
}

uint32_t joystickEvent(C64& c64) {
    InputLines& in = c64.input;
    in.joystick1 = in.joystickData1;
    in.joystick2 = in.joystickData2;
    in.joystickCy = idle;
    c64.updateInputEvents();
    return finishEvent(c64);
}

// RESTORE is a 10-cycle low pulse on the NMI line; an NMI is taken only on an
// armed edge, and the line is armed again only when CIA2 does not hold it.
uint32_t restoreEvent(C64& c64) {
    InputLines& in = c64.input;
    uint32_t now = c64.eventcy;
    if (!in.nmirestore) {
        in.nmirestore = 1;
        if (c64.cpu.nmiArmed) {
            c64.cpu.nmiArmed = 0;
            c64.cpu.nmi = 1;
            Cartridge::handleSignal(c64, CartridgeNmi);
            c64.exceptioncy = now + 1;
        }
        in.restoreCy = now + 10;
    } else {
        in.nmirestore = 0;
        in.restoreCy = idle;
        if (!c64.cia2.interruptLine) c64.cpu.nmiArmed = 1;
    }
    c64.updateInputEvents();
    return finishEvent(c64);
}

uint32_t lightPenEvent(C64& c64) {
    InputLines& in = c64.input;
    in.lightPency = idle;
    if (in.lightPenEnable) in.latchLightPen(c64.eventcy);
    c64.updateInputEvents();
    return finishEvent(c64);
}
