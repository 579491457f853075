// The one object between the SID and the host: once per emulated frame it
// forwards the SID's logged writes to a HardSID card, takes the frame's
// samples and hands them to the AVI recording, the WAV recording and the host
// audio device, and trims the SID's output rate by the device's fill level so
// the device neither runs dry nor fills up. It owns the device list, the WAV
// recording and the HardSID binding, and silences the output while the
// emulation stands still.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/log_sink.h"
#include "foundation/string.h"
#include "sound/audio_host.h"
#include "sound/hardsid_card.h"
#include "sound/sound_device.h"

class C64;

// The configuration keys the sound output reads (C64.CFG: SOUNDENABLE,
// SAMPLEFREQ, SAMPLEBITS, OVERSAMPLE, HARDSIDDEVICE, HARDSIDMODE).
struct SoundSettings {
    int enabled = 1;
    int sampleRate = 44100;
    int sampleBits = 16;
    int oversample = 1;
    int hardSidDevice = -1;   // -1: no card
    int hardSidMode = 0;      // 0, 1 burst; 2 buffered
};

// What the sound output reaches outside its layer, given by the shell.
struct SoundLinks {
    AudioHost* audio = nullptr;          // none: only "None" is listed
    CardLibrary cards;                   // empty: no cards
    int (*aviRecording)() = nullptr;     // 1 while an AVI file records
    void (*aviAudio)(const int16_t* samples, int byteCount) = nullptr;
    LogSink log;                         // the start-up log
};

class SoundOutput {
public:
    // sound_output.cpp
    SoundOutput(int deviceIndex, C64& machine, const SoundSettings& settings, SoundLinks links);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The index of the device actually chosen (SOUNDMODE is set to it).
    int chosenDevice() const { return deviceIndex; }
    void pumpFrame();
    void pause();
    // Applies changed settings (the fields below) with a device index.
    void reopen(int deviceIndex);
    void assignDeviceList(const std::vector<SoundDeviceEntry>& other) { deviceList = other; }
    // HARDSIDMODE 2: the card plays the writes that are due; the
    // milliseconds until the next (200 without a card).
    int replayHardSidWrites();

    // sound_wav.cpp
    // Finishes an open recording first; a file that cannot be created (or
    // whose header cannot be written) starts nothing.
    void startWav(const char* path);
    // Writes the final header and closes; 0 when that failed.
    int finishWav();
    int isRecordingWav() const { return wavFile != nullptr; }
    // 1 once after a recording was ended by a failed write.
    int takeWavFailure();
    const String& getWavFileName() const { return wavFileName; }
    int getWavSampleCount() const { return wavSampleCount; }

    // The settings, written directly by the Sound page before reopen().
    std::vector<SoundDeviceEntry> deviceList;
    int sampleRate = 44100;
    int sampleBits = 16;
    int oversample = 1;
    int outputEnabled = 0;
    int deviceIndex = 0;
    int hardSidDevice = -1;
    int hardSidMode = 0;
    std::unique_ptr<HardSidCard> hardSidCard;
    std::unique_ptr<SoundDevice> device;

    // Rate trimming, read by tests.
    int trimRate = 0;
    int trimMaxRate = 0, trimMinRate = 0;
    int trimStep = 0;
    int trimHighMark = 0, trimLowMark = 0;
    int getBufferSize() const { return bufferSize; }

private:
    // sound_output.cpp
    void chooseDevice(int index, int logIt);
    void openChosenDevice(int logIt);
    void setupRates();
    void applySidRate(int rate);
    void forwardToCard();
    void trim();

    // sound_wav.cpp
    void writeWav(const int16_t* samples, int count);

    C64& machine;
    SoundLinks links;
    int hostDevices = 0;
    int trimLastLevel = 0;
    int trimFalling = 0;
    int trimLastTrough = 0, trimPrevTrough = 0;
    int trimRaised = 0;
    int trimLastPeak = 0, trimPrevPeak = 0;
    int trimLowered = 0;
    std::vector<int16_t> sampleBuffer;
    int bufferPos = 0;
    int bufferSize = 0;
    String wavFileName;
    std::FILE* wavFile = nullptr;
    int wavSampleCount = 0;
    int wavFailed = 0;
    std::vector<uint8_t> wav8Buffer;
};

// sound_output.cpp
// Set by pause() when it muted the HardSID line; the next pump unmutes it.
extern int hardSidMuted;
