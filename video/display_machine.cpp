// The Display's link to the one machine (gC64): its screen record, one frame
// of machine time for the blended grab, and the timing the speedometer reads.
#include "machine/c64.h"
#include "machine/system_mode.h"
#include "shell/globals.h"
#include "video/display.h"

namespace {
void runOneFrame() {
    if (gC64) gC64->runUntil(0);
}
double clockRate() { return gC64 ? double(systemTiming(gC64->getSystemMode()).systemFreq) : 985248.0; }
int cyclesPerFrame() { return gC64 ? gC64->getCyclesPerFrame() : 19656; }
int currentCycle() { return gC64 ? int(gC64->getCurrentCycle()) : 0; }
unsigned frameCount() { return gC64 ? unsigned(gC64->frameCounter) : 0; }
}  // namespace

Display::Display(int screenMode) : machine(machineDisplayLink()) { construct(screenMode); }

DisplayMachine machineDisplayLink() {
    DisplayMachine link;
    link.record = gC64 ? &gC64->screenRecord : nullptr;
    link.runFrame = runOneFrame;
    link.clockRate = clockRate;
    link.cyclesPerFrame = cyclesPerFrame;
    link.currentCycle = currentCycle;
    link.frameCount = frameCount;
    return link;
}
