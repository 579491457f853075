#include "sound/sound_output.h"

#include <algorithm>

#include "machine/c64.h"

int hardSidMuted = 0;

SoundOutput::SoundOutput(int index, C64& c64, const SoundSettings& settings, SoundLinks soundLinks)
    : machine(c64), links(soundLinks) {
    deviceList.push_back({String("None"), 0});
    if (links.audio) {
        hostDevices = links.audio->deviceCount();
        for (int i = 0; i < hostDevices; i++) deviceList.push_back({links.audio->deviceName(i), i + 1});
        deviceList.push_back({links.audio->queueDeviceName(), hostDevices + 1});
    }
    outputEnabled = settings.enabled ? 1 : 0;
    sampleRate = settings.sampleRate;
    sampleBits = settings.sampleBits;
    oversample = settings.oversample;
    hardSidMode = settings.hardSidMode;
    chooseDevice(index, 1);
    setupRates();

    hardSidCard.reset(new HardSidCard(links.cards));
    links.cards = CardLibrary();  // the card owns the library now
    hardSidCard->setWriteLog(&machine.sid.writeLog);
    hardSidDevice = settings.hardSidDevice;
    if (hardSidDevice < -1 || hardSidDevice >= hardSidCard->getCardCount()) hardSidDevice = -1;
    if (hardSidDevice == -1) {
        hardSidCard->muteLine(1);
        machine.sid.enableWriteLog(0);
    } else {
        machine.sid.enableWriteLog(1);
        hardSidCard->muteLine(0);
        if (hardSidMode == 0) machine.sid.setVolumeOnlyOutput(0);
        if (hardSidMode == 1) machine.sid.setVolumeOnlyOutput(1);
        if (hardSidMode == 2) hardSidCard->requestResync();
    }
}

SoundOutput::~SoundOutput() {
    hardSidCard.reset();
    finishWav();
    device.reset();
}

// The index rules: 0 with the output on means the first host device, an
// index past the list its last entry, and "None" switches the output off.
void SoundOutput::chooseDevice(int index, int logIt) {
    if (index == 0 && outputEnabled) index = 1;
    if (index >= int(deviceList.size())) index = int(deviceList.size()) - 1;
    if (index <= 0) {
        index = 0;
        outputEnabled = 0;
    }
    deviceIndex = index;
    device.reset();
    if (outputEnabled) openChosenDevice(logIt);
}

void SoundOutput::openChosenDevice(int logIt) {
    const SoundDeviceEntry& entry = deviceList[size_t(deviceIndex)];
    device.reset(new SoundDevice(links.audio, entry.deviceId, hostDevices, sampleRate, sampleBits));
    if (logIt) {
        links.log("         Sound: ");
        links.log(entry.name.c_str());
        links.log("\n");
    }
}

// The SID refuses a production rate at or above its clock: the factor then
// falls back to 1, and the buffers are sized from the factor it really uses.
void SoundOutput::applySidRate(int rate) {
    if (!machine.sid.setSampleRate(rate, oversample)) machine.sid.setSampleRate(rate, 1);
}

void SoundOutput::setupRates() {
    if (sampleBits != 8) sampleBits = 16;
    if (sampleRate < 1000) sampleRate = 1000;
    applySidRate(sampleRate);
    const int factor = machine.sid.oversampling;
    bufferSize = (factor + 10) * sampleRate / 50;
    // Room for two buffers, and at least two of the SID's largest takes.
    const int largestTake = machine.sid.getTakeLimit() / factor + 1;
    sampleBuffer.assign(size_t(std::max(2 * bufferSize, 4 * largestTake)), 0);
    bufferPos = 0;
    trimRate = sampleRate;
    trimMaxRate = sampleRate * 102 / 100;
    trimMinRate = sampleRate * 98 / 100;
    trimStep = sampleRate / 5000;
    trimHighMark = sampleRate * 9 / 100;
    trimLowMark = sampleRate * 5 / 100;
    trimLastLevel = trimFalling = trimLastTrough = trimPrevTrough = trimRaised = 0;
    trimLastPeak = trimPrevPeak = trimLowered = 0;
}

void SoundOutput::reopen(int index) {
    finishWav();
    device.reset();
    chooseDevice(index, 0);
    setupRates();
}

void SoundOutput::pause() {
    if (hardSidCard && hardSidCard->canMute()) {
        hardSidMuted = 1;
        hardSidCard->muteLine(1);
    }
    if (device) device->silence();
}

int SoundOutput::replayHardSidWrites() { return hardSidCard ? hardSidCard->replayWrites(hardSidDevice) : 200; }

void SoundOutput::forwardToCard() {
    if (hardSidMuted) {
        hardSidMuted = 0;
        hardSidCard->muteLine(0);
    }
    if (hardSidMode == 2) return;
    SidWriteLog& log = machine.sid.writeLog;
    if (!log.entries) return;
    int volumeSum = 0, volumeCount = 0, volumeHigh = 0;
    while (log.readIndex != log.writeIndex) {
        const SidWriteLogEntry& e = log.entries[log.readIndex];
        log.readIndex = (log.readIndex + 1) & (log.size - 1);
        if (hardSidMode == 1 && e.reg == 24) {
            // The emulation plays the volume register's samples; the card
            // gets one averaged volume per frame.
            volumeSum += int(e.value & 15);
            volumeHigh = int(e.value & 0xF0);
            volumeCount++;
            continue;
        }
        hardSidCard->write(hardSidDevice, int(e.reg), int(e.value));
    }
    if (volumeCount) hardSidCard->write(hardSidDevice, 24, (volumeSum / volumeCount) | volumeHigh);
}

void SoundOutput::pumpFrame() {
    if (hardSidDevice >= 0) forwardToCard();
    if (!outputEnabled && !wavFile) return;
    // The largest block the SID can hand over must fit behind bufferPos.
    const int largestTake = machine.sid.getTakeLimit() / machine.sid.oversampling + 1;
    if (bufferPos + largestTake > int(sampleBuffer.size())) bufferPos = 0;
    if (largestTake > int(sampleBuffer.size())) sampleBuffer.resize(size_t(largestTake));
    int16_t* block = sampleBuffer.data() + bufferPos;
    const int count = machine.takeSoundSamples(block);
    const int aviOpen = links.aviRecording && links.aviRecording();
    if (aviOpen && links.aviAudio && count > 0) links.aviAudio(block, 2 * count);
    if (wavFile && count > 0) writeWav(block, count);
    if (!outputEnabled) return;
    if (hardSidDevice >= 0 && hardSidMode != 1) return;
    // Output switched on with no device opened: open the chosen one now.
    if (!device) openChosenDevice(0);
    device->write(block, count);
    bufferPos += count;
    if (bufferPos > bufferSize - 2 * count) bufferPos = 0;
    // A recording keeps the SID at the declared rate, or its sound would
    // drift from the rate in its header (and, in an AVI, from the picture).
    if (wavFile || aviOpen || !device->isOpen()) return;
    trim();
}

void SoundOutput::trim() {
    const int level = device->fillLevel();
    int low = trimLowMark, high = trimHighMark;
    device->ringBand(&low, &high);
    if (!trimFalling && level < trimLastLevel) {
        trimFalling = 1;
        trimPrevPeak = trimLastPeak;
        trimLastPeak = trimLastLevel;
        trimLowered = 0;
    } else if (trimFalling && level > trimLastLevel) {
        trimFalling = 0;
        trimPrevTrough = trimLastTrough;
        trimLastTrough = trimLastLevel;
        trimRaised = 0;
    }
    trimLastLevel = level;
    if (level < low && trimLastTrough <= trimPrevTrough && !trimRaised) {
        trimRate = std::min(trimRate + trimStep, trimMaxRate);
        trimRaised = 1;
        applySidRate(trimRate);
    } else if (level > high && trimLastPeak >= trimPrevPeak && !trimLowered) {
        trimRate = std::max(trimRate - trimStep, trimMinRate);
        trimLowered = 1;
        applySidRate(trimRate);
    }
}
