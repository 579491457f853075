// Stand-in tape deck: empty, PLAY up.
#include "media/port/c2n.h"

void C2N::eject() {
    playPressed = 0;
    motorOn = 0;
    tapecy = 0xFFFF;
    triggIrq = 0;
    stateChanged = 1;
}

void C2N::setMotor(int on) {
    // Any nonzero value counts as on, so 2 after 1 changes nothing.
    on = on != 0;
    if (on == motorOn)
        return;
    motorOn = on;
    stateChanged = 1;
}

void C2N::recordEdge(int, int, int) {}

void C2N::nextPulse() {
    triggIrq = 0;
    tapecy = 0xFFFF;
}

void C2N::rebaseFrame(int cyclesFrame) {
    // 0xFFFF marks an idle deck and must survive; subtracting would make it a real due time.
    if (tapecy != 0xFFFF && tapecy >= uint32_t(cyclesFrame))
        tapecy -= uint32_t(cyclesFrame);
}
