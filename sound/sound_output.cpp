#include "sound/sound_output.h"

#include "machine/c64.h"
#include "shell/globals.h"
#include "shell/startup_log.h"

SoundOutput::SoundOutput(int) {
    appendStartupLog("         Sound: None\n");
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::pumpFrame() {
    if (!gC64) return;
    // The SID's ring is emptied every frame, as a device would take it.
    int room = gC64->sid.getTakeLimit() + 1;
    if (int(samples.size()) < room) samples.resize(size_t(room));
    gC64->takeSoundSamples(samples.data());
}

void SoundOutput::pause() {}

void SoundOutput::startWav(const char*) {}

void SoundOutput::finishWav() {}
