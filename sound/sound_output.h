// The per-frame sound object as the session, the hotkeys and the display see
// it.
//
// Stand-in until the sound output is built: there is no host audio device
// (the device list is "None" alone), the frame's samples are taken from the
// SID and dropped, and no WAV recording can be started (isRecordingWav stays
// 0, so the caller reports the failure). It is not the sound output.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/log_sink.h"

class C64;

class SoundOutput {
public:
    // sound_output.cpp
    // Takes the samples of machine's SID; the chosen device goes into log.
    SoundOutput(int deviceIndex, C64& machine, LogSink log = {});
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The index of the device actually opened (0, "None").
    int chosenDevice() const { return device; }
    void pumpFrame();
    void pause();
    void startWav(const char* path);
    void finishWav();
    int isRecordingWav() const { return 0; }

private:
    C64& machine;
    int device = 0;
    std::vector<int16_t> samples;
};
