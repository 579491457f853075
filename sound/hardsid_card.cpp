/*
 * Copies a card library's entry points, lists its cards and feeds logged SID writes to a card
 * against the host's counter. The replay moves one log entry at a time into the pending fields,
 * which keep it across calls until its cycle is due. Zero is a marker in two of them: replayNow 0
 * means the replay clock is stopped, pendingCycle 0 that no write is held.
 */
#include "sound/hardsid_card.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/frame_timer.h"
#include "sound/sid/sid.h"

HardSidCard::HardSidCard(const CardLibrary& library) : lib(library) {
    if (!lib.handle) return;
    if (lib.muteLine) lib.muteLine(0);
    if (lib.cardCount) {
        cardCount = lib.cardCount() & 0xFF;
        // cardNames has room for maxCards entries, so a larger count would overrun it below.
        if (cardCount > maxCards) cardCount = maxCards;
    }
    for (int i = 0; i < cardCount; i++) cardNames[i] = cardNameFromList(lib.cardListText.c_str(), i);
}

HardSidCard::~HardSidCard() {
    if (!lib.handle) return;
    // Register 24 holds the master volume. Unloading comes last because the other entry points
    // belong to the library.
    if (lib.write) lib.write(0, 24, 0);
    if (lib.muteLine) lib.muteLine(1);
    if (lib.unload) lib.unload(lib.handle);
}

void HardSidCard::muteLine(int mute) {
    if (lib.muteLine) lib.muteLine(mute);
}

void HardSidCard::write(int card, int reg, int value) {
    if (lib.write) lib.write(uint8_t(card), uint8_t(reg), uint8_t(value));
}

int HardSidCard::replayWrites(int card) {
    if (resyncRequested) {
        resyncRequested = 0;
        // Drops a held write too, so the next log entry starts a fresh time base.
        replayNow = replayBase = pendingCycle = 0;
    }
    // No card, no write entry or no log: nothing to pace.
    if (card < 0 || !lib.write || !sidLog || !sidLog->entries) return 200;
    const int64_t frequency = FrameTimer::counterFrequency();
    for (;;) {
        const int64_t t = FrameTimer::counter();
        if (replayNow != 0) {
            // Computed from the start count, not accumulated, so rounding errors do not add up:
            // one second after the start gives replayBase + 985248.
            replayNow = uint32_t(uint64_t(t - replayStartCount) * replayClockHz / uint64_t(frequency) + replayBase);
        } else if (pendingCycle != 0) {
            // The replay runs 10,000 cycles (about 10 ms) behind the first write.
            replayBase = replayNow = pendingCycle - 10000;
            replayStartCount = t;
        }
        if (pendingCycle != 0) {
            if (pendingCycle > replayNow) {
                const uint32_t ahead = pendingCycle - replayNow;
                // Under 100 cycles, about 0.1 ms, is too short for a millisecond wait, so the loop
                // spins.
                if (ahead < 100) continue;
                // A gap of about 203 ms or more restarts the clock 10,000 cycles before this
                // write.
                if (ahead >= 200000) {
                    replayNow = 0;
                    continue;
                }
                // Rounds down: 10,000 cycles give 10 ms, 985 or fewer give 0.
                return int(uint64_t(ahead) * 1000 / replayClockHz);
            }
            lib.write(uint8_t(card), uint8_t(pendingRegister), uint8_t(pendingValue));
            pendingCycle = 0;
        }
        SidWriteLog& log = *sidLog;
        if (log.readIndex == log.writeIndex) {
            replayNow = 0;
            return 200;
        }
        const SidWriteLogEntry& e = log.entries[log.readIndex];
        // The mask wraps the index only for a power-of-two size: with 16384, 16383 is followed by
        // 0.
        log.readIndex = (log.readIndex + 1) & (log.size - 1);
        // A write logged at cycle 0 counts as none.
        pendingCycle = e.cycle;
        pendingRegister = e.reg;
        pendingValue = e.value;
    }
}

String HardSidCard::cardNameFromList(const char* text, int index) {
    char version[201] = "";
    unsigned long port = 0;
    char prefix[32];
    int prefixLength = std::snprintf(prefix, sizeof prefix, "Device%d.", index);
    for (const char* line = text ? text : ""; *line;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        // The dot ending the prefix keeps "Device1." from matching "Device10.".
        if (length > size_t(prefixLength) && std::strncmp(line, prefix, size_t(prefixLength)) == 0) {
            const char* key = line + prefixLength;
            size_t rest = length - size_t(prefixLength);
            if (rest >= 5 && std::strncmp(key, "Port=", 5) == 0) {
                char number[24] = "";
                size_t n = rest - 5 < sizeof number - 1 ? rest - 5 : sizeof number - 1;
                std::memcpy(number, key + 5, n);
                // Base 0 accepts hexadecimal and decimal: "0x300" and "768" both print as $300.
                port = std::strtoul(number, nullptr, 0) & 0xFFFFFFFFul;
            } else if (rest >= 7 && std::strncmp(key, "SIDVer=", 7) == 0) {
                size_t n = rest - 7 < sizeof version - 1 ? rest - 7 : sizeof version - 1;
                std::memcpy(version, key + 7, n);
                version[n] = 0;
                if (n && version[n - 1] == '\r') version[n - 1] = 0;
            }
        }
        line += length + (end ? 1 : 0);
    }
    char name[260];
    std::snprintf(name, sizeof name, "HardSID #%s at $%lx", version, port);
    return String(name);
}
