// A host audio output whose play position and queue the test moves by hand,
// and a card library of plain functions that logs what the card receives.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/audio_host.h"

class FakeAudio : public AudioHost {
public:
    int devices = 2;          // the default output and one more
    int refuseOpen = 0;
    int neverDrains = 0;
    // What was opened: -2 nothing, -1 default, else the index; the queue.
    int openedRing = -2, openedQueue = 0, queueBits = 0, closes = 0;
    PlayRing* ring = nullptr;
    std::vector<uint8_t> queued;  // not yet played, oldest first
    std::vector<int> blockSizes;

    int deviceCount() override { return devices; }
    String deviceName(int index) override {
        return String(index == 0 ? "Default Audio Device" : ("Card " + std::to_string(index)).c_str());
    }
    String queueDeviceName() override { return String("SDL Audio Queue"); }
    int openRing(int index, int, PlayRing* r) override {
        if (refuseOpen) return 0;
        openedRing = index;
        ring = r;
        return 1;
    }
    int openQueue(int, int bits) override {
        if (refuseOpen) return 0;
        openedQueue = 1;
        queueBits = bits;
        return 1;
    }
    void queue(const void* bytes, int count) override {
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        queued.insert(queued.end(), b, b + count);
        blockSizes.push_back(count);
    }
    int queuedBytes() override { return int(queued.size()); }
    void close() override {
        closes++;
        ring = nullptr;
    }
    // The device plays `bytes` of its queue.
    void playQueue(size_t bytes) {
        if (neverDrains) return;
        if (bytes > queued.size()) bytes = queued.size();
        queued.erase(queued.begin(), queued.begin() + long(bytes));
    }
};

// The card library: one process-wide log of the calls it received.
struct CardCalls {
    std::vector<std::vector<int>> writes;  // {card, register, value}
    std::vector<int> mutes;
    int cards = 2;
};
inline CardCalls& cardCalls() {
    static CardCalls calls;
    return calls;
}
inline CardLibrary fakeCardLibrary(int withWrite = 1) {
    cardCalls() = CardCalls();
    CardLibrary lib;
    static int handle;
    lib.handle = &handle;
    lib.cardCount = [] { return uint8_t(cardCalls().cards); };
    lib.muteLine = [](int mute) { cardCalls().mutes.push_back(mute); };
    if (withWrite)
        lib.write = [](uint8_t card, uint8_t reg, uint8_t value) {
            cardCalls().writes.push_back({card, reg, value});
        };
    lib.cardListText = String("Device0.Port=0x220\nDevice0.SIDVer=6581\nDevice1.SIDVer=8580\n");
    return lib;
}
