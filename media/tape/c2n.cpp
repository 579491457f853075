// The deck's playing side: insert and eject, PLAY and the motor line, the
// pulse step for TAP tapes and turbo streams with the spin model, the frame
// rebase and the counter.
#include "media/tape/c2n.h"

#include <algorithm>
#include <cstring>

namespace {

// A motor step above this changes nothing more: the speed runs from 0 to 1000.
constexpr int maxMotorStep = 1024;
// Where a stopped or idle tape picks up again.
constexpr uint32_t restartTime = 20000;
// Version 0's gap for a zero byte.
constexpr uint32_t version0Gap = 20000;
// A motor stopped or PLAY up: the deck looks again this much later.
constexpr uint32_t retryTime = 1000;

int doubled(int step) { return std::min(step * 2, maxMotorStep); }

}  // namespace

C2N::C2N() = default;

C2N::~C2N() {
    stopRecording();
}

void C2N::idle() {
    pulseDue = 0;
    tapecy = idleTime;
}

// The next step `cycles` after this one. Never in the same cycle: the
// machine's event handlers must not hand back a zero wait, and a tape of
// zero-length gaps would run them all in one cycle.
void C2N::schedule(uint32_t cycles) {
    tapecy += std::max(cycles, 1u);
}

void C2N::startIfIdle() {
    if (!pulseDue) {
        pulseDue = 1;
        tapecy = restartTime;
    }
}

void C2N::freeTape() {
    tapeData.reset();
    tapeLen = 0;
    tapeCounter = 0;
}

void C2N::insertTap(const uint8_t* pulseBytes, int length, int version) {
    stopRecording();
    freeTape();
    length = pulseBytes ? std::clamp(length, 0, maxTapeBytes) : 0;
    if (length) {
        tapeData = std::make_unique<uint8_t[]>(size_t(length));
        std::memcpy(tapeData.get(), pulseBytes, size_t(length));
    }
    tapeLen = length;
    tapeBit = 8;
    tapeMode = TapeTap;
    tapeVersion = version == 0 ? 0 : 1;
    playPressed = 1;
    motorAcc = 20;
    motorSpeed = 999;
    stateChanged = 1;
    startIfIdle();
}

void C2N::eject() {
    stopRecording();
    playPressed = 0;
    motorOn = 0;
    motorSpeed = 999;
    motorAcc = 20;
    triggIrq = 0;
    freeTape();
    tapeMode = TapeEmpty;
    idle();
}

void C2N::setPlay(int pressed) {
    pressed = pressed != 0;
    if (pressed == playPressed)
        return;
    playPressed = pressed;
    stateChanged = 1;
    motorAcc = 20;
    motorSpeed = pressed ? 999 : 1000;
    // A tape played to its end went idle: PLAY again starts it where it is.
    if (pressed && (tapeMode == TapeTap || tapeMode == TapeTurbo))
        startIfIdle();
}

void C2N::setMotor(int on) {
    on = on != 0;
    if (on == motorOn)
        return;
    motorOn = on;
    stateChanged = 1;
    motorAcc = 10;
    if (on) {
        motorSpeed = std::min(motorSpeed, 999);
        startIfIdle();
    } else if (motorSpeed <= 0) {
        motorSpeed = 1;     // the slowing down starts
    }
}

void C2N::nextPulse() {
    switch (tapeMode) {
    case TapeTap: tapPulse(); break;
    case TapeTurbo: turboPulse(); break;
    default:
        idle();
        triggIrq = 0;
        break;
    }
}

// A TAP byte: b times 8 cycles to the next pulse; 0 a long gap (version 1:
// the next three bytes in cycles, version 0: 20,000 cycles).
void C2N::tapPulse() {
    if (motorSpeed >= 1000 || !playPressed) {
        tapecy += retryTime;
        triggIrq = 0;
        return;
    }
    triggIrq = 1;
    if (tapeCounter >= tapeLen) {
        idle();
        setPlay(0);
        triggIrq = 0;
    } else {
        const uint8_t b = tapeData[size_t(tapeCounter++)];
        if (b) {
            schedule(8u * b);
        } else {
            uint32_t gap = version0Gap;
            if (tapeVersion) {
                // Bytes cut off by the tape's end count as 0.
                gap = 0;
                for (int k = 0; k < 3 && tapeCounter < tapeLen; k++)
                    gap |= uint32_t(tapeData[size_t(tapeCounter++)]) << (8 * k);
            }
            schedule(gap);
            // A long gap lets the motor catch up.
            if (motorSpeed && motorOn)
                motorSpeed = std::max(motorSpeed - 300, 0);
        }
    }
    spinTap();
}

void C2N::spinTap() {
    if (motorSpeed == 0)
        return;
    if (motorOn)
        motorSpeed = std::max(motorSpeed - motorAcc - 50, 0);
    else
        motorSpeed = std::min(motorSpeed + motorAcc + 50, 1000);
    motorAcc = doubled(motorAcc);
    if (pulseDue)
        tapecy += uint32_t(motorSpeed);
}

// One bit per pulse, most significant first: 341 cycles to the next pulse
// for a 1, 201 for a 0; one last pulse closes the last bit.
void C2N::turboPulse() {
    if (motorSpeed >= 1000 || !playPressed) {
        tapecy += retryTime;
        triggIrq = 0;
        return;
    }
    triggIrq = 1;
    if (--tapeBit < 0) {
        tapeCounter++;
        tapeBit = 7;
    }
    if (tapeCounter < tapeLen) {
        tapecy += (tapeData[size_t(tapeCounter)] >> tapeBit) & 1 ? 341u : 201u;
    } else {
        idle();
        freeTape();
        tapeMode = TapeEmpty;
        playPressed = 0;
        stateChanged = 1;
    }
    if (motorSpeed == 0)
        return;
    if (pulseDue)
        tapecy += uint32_t(motorSpeed);
    if (motorOn)
        motorSpeed = std::max(motorSpeed - motorAcc, 0);
    else
        motorSpeed = std::min(motorSpeed + motorAcc, 1000);
    motorAcc = doubled(motorAcc);
}

void C2N::rebaseFrame(int cyclesFrame) {
    cyclesPerFrame = cyclesFrame;
    if (pulseDue && tapecy >= uint32_t(cyclesFrame))
        tapecy -= uint32_t(cyclesFrame);
}

int C2N::getCounter() const {
    switch (tapeMode) {
    case TapeTurbo:
    case TapeTap: return tapeCounter;
    case TapeRecording: return int(std::min<int64_t>(bytesWritten - 20, INT32_MAX));
    default: return 0;
    }
}

void C2N::windCounter(int deltaBytes) {
    if (tapeMode != TapeTap)
        return;
    tapeCounter = int(std::clamp<int64_t>(int64_t(tapeCounter) + deltaBytes, 0, tapeLen));
}
