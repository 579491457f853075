// The Display's link to a machine: its screen record, one frame of machine
// time for the blended grab, and the timing the speedometer reads.
#include "machine/c64.h"
#include "machine/system_mode.h"
#include "video/display.h"

Display::Display(int screenMode, C64& c64, const VideoSettings& settings, LogSink log)
    : Display(screenMode, machineDisplayLink(c64), settings, log) {}

DisplayMachine machineDisplayLink(C64& c64) {
    C64* m = &c64;
    DisplayMachine link;
    link.record = &c64.screenRecord;
    link.runFrame = [m] { m->runUntil(0); };
    link.clockRate = [m] { return double(systemTiming(m->getSystemMode()).systemFreq); };
    link.cyclesPerFrame = [m] { return m->getCyclesPerFrame(); };
    link.currentCycle = [m] { return int(m->getCurrentCycle()); };
    link.frameCount = [m] { return unsigned(m->frameCounter); };
    return link;
}
