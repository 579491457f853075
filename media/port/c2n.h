// The C2N tape deck as the machine sees it: the least the machine needs
// before tapes exist: an empty deck (no tape, PLAY up, motor off, no pulses).
// TAP playback and recording come with the deck's own work.
#pragma once
#include <cstdint>

class C2N {
public:
    C2N() = default;
    C2N(const C2N&) = delete;
    C2N& operator=(const C2N&) = delete;

    void eject();
    int isPlayPressed() const { return playPressed; }
    void setMotor(int on);
    void recordEdge(int level, int cycle, int frame);
    // The tape's next pulse; the empty deck has none.
    void nextPulse();
    void rebaseFrame(int cyclesFrame);
    int isMotorOn() const { return motorOn; }
    int getCounter() const { return 0; }

    uint32_t tapecy = 0xFFFF;   // the tape pulse event (input group), idle
    int triggIrq = 0;
    int stateChanged = 0;
    int playPressed = 0;
    int motorOn = 0;
};
