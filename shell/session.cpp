/*
 * Keeps frameCycles in step with speedPercent, and passes a session destroyed while still started
 * to leftoverTeardown.
 */
#include "shell/session.h"

#include "shell/session_frame.h"

const char* const kBannerLines = "Varno V3.2\nCommodore 64 Emulator\n";

void (*EmulatorSession::leftoverTeardown)(EmulatorSession&) = nullptr;

EmulatorSession::EmulatorSession() = default;

EmulatorSession::~EmulatorSession() {
    if (started && leftoverTeardown) leftoverTeardown(*this);
}

void EmulatorSession::setSpeedPercent(int percent, int cyclesPerFrame) {
    // Stored first, since updateFrameCycles reads it back: 19656 cycles at 50 percent give 9828.
    speedPercent.store(percent);
    updateFrameCycles(cyclesPerFrame);
}

void EmulatorSession::updateFrameCycles(int cyclesPerFrame) {
    frameCycles.store(frameCyclesFor(cyclesPerFrame, speedPercent.load()));
}
