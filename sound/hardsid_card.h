// The binding to HardSID cards (PC cards carrying real SID chips) through the
// card vendor's library, loaded by the host when it is installed. The SID
// logs its register writes with their cycles; the binding lists the cards
// and, in the buffered mode, replays the logged writes paced by the host's
// counter so that each reaches the card at its emulated time. Without the
// library there are no cards and nothing is called; an entry point the
// library lacks is not called either.
#pragma once
#include <cstdint>

#include "foundation/string.h"
#include "sound/audio_host.h"

struct SidWriteLog;

class HardSidCard {
public:
    static constexpr int maxCards = 16;
    static constexpr uint32_t replayClockHz = 985248;  // PAL, in every system mode

    // hardsid_card.cpp
    // Takes over the library (an empty one for none).
    explicit HardSidCard(const CardLibrary& library);
    ~HardSidCard();
    HardSidCard(const HardSidCard&) = delete;
    HardSidCard& operator=(const HardSidCard&) = delete;

    int getCardCount() const { return cardCount; }
    const String& cardName(int index) const { return cardNames[index]; }
    void setWriteLog(SidWriteLog* log) { sidLog = log; }
    void requestResync() { resyncRequested = 1; }
    void cancelResync() { resyncRequested = 0; }
    // Buffered mode: plays the writes that are due on `card`; the
    // milliseconds until the next one (200 with nothing to play, no card or
    // no write entry point).
    int replayWrites(int card);

    // The calls the sound output makes; each does nothing without its entry.
    int canMute() const { return lib.muteLine != nullptr; }
    void muteLine(int mute);
    void write(int card, int reg, int value);

    // "HardSID #<SIDVer> at $<Port>" for card `index` of a card list text
    // (lines "Device<n>.Port=<number>" and "Device<n>.SIDVer=<text>"); an
    // absent value gives an empty version or port 0.
    static String cardNameFromList(const char* text, int index);

private:
    CardLibrary lib;
    int resyncRequested = 0;
    int cardCount = 0;
    String cardNames[maxCards];
    SidWriteLog* sidLog = nullptr;
    uint32_t replayNow = 0;
    uint32_t replayBase = 0;
    uint32_t pendingCycle = 0;
    uint32_t pendingRegister = 0;
    uint32_t pendingValue = 0;
    int64_t replayStartCount = 0;
};
