// A machine whose SID is clocked by hand, a fake host output and the sound
// output over them: frame() runs the SID for one PAL frame and pumps it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/c64.h"
#include "sound/sound_output.h"
#include "tests/sound/output/fake_audio.h"

struct SoundFixture : ::testing::Test {
    C64 machine;
    FakeAudio audio;
    SoundSettings settings;
    std::unique_ptr<SoundOutput> output;
    std::string log;
    int aviOpen = 0;
    std::vector<int16_t> aviSamples;

    static SoundFixture*& current() {
        static SoundFixture* f = nullptr;
        return f;
    }
    SoundLinks links(CardLibrary cards = CardLibrary()) {
        current() = this;
        SoundLinks l;
        l.audio = &audio;
        l.cards = cards;
        l.aviRecording = [] { return current()->aviOpen; };
        l.aviAudio = [](const int16_t* s, int bytes) {
            current()->aviSamples.insert(current()->aviSamples.end(), s, s + bytes / 2);
        };
        l.log.context = &log;
        l.log.write = [](void* context, const char* text) { *static_cast<std::string*>(context) += text; };
        return l;
    }
    void open(int deviceIndex, CardLibrary cards = CardLibrary()) {
        output.reset();
        output.reset(new SoundOutput(deviceIndex, machine, settings, links(cards)));
    }
    // A triangle on voice 1 at full volume: frequency register 7382, 433.5 Hz.
    void playTone() {
        const int writes[][2] = {{24, 15}, {5, 0}, {6, 240}, {0, 214}, {1, 28}, {4, 17}};
        for (auto& w : writes) machine.sid.writeRegister(w[0], w[1]);
    }
    void frame() {
        machine.sid.clock(machine.getCyclesPerFrame());
        output->pumpFrame();
    }
    ~SoundFixture() override {
        output.reset();
        current() = nullptr;
    }
};
