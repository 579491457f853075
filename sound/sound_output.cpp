#include "sound/sound_output.h"

#include "machine/c64.h"

SoundOutput::SoundOutput(int, C64& c64, LogSink log) : machine(c64) {
    log("         Sound: None\n");
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::pumpFrame() {
    // The SID's ring is emptied every frame, as a device would take it.
    int room = machine.sid.getTakeLimit() + 1;
    if (int(samples.size()) < room) samples.resize(size_t(room));
    machine.takeSoundSamples(samples.data());
}

void SoundOutput::pause() {}

void SoundOutput::startWav(const char*) {}

void SoundOutput::finishWav() {}
