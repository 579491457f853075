/*
 * Turns key messages into PC key codes and hands them to the polling side through two rings under
 * one lock. An injection fills its own ring, empties the live one and counts each time codes were
 * lost there, because releases may have been among them. Polling drains the injected ring before
 * it touches the live one, so a replayed hotkey is not mixed with typing.
 */
#include "shell/key_event_queue.h"

#include <atomic>
#include <mutex>

namespace {

struct KeyRing {
    uint16_t codes[256];
    uint8_t write = 0, read = 0;

    bool empty() const { return write == read; }
    bool push(uint16_t code) {
        // The 8-bit indices wrap from 255 to 0 by themselves. One slot stays free so that full and
        // empty differ, which leaves room for 255 waiting codes.
        if (uint8_t(write + 1) == read) return false;  // full: drop the newest
        codes[write++] = code;
        return true;
    }
    uint16_t pop() { return empty() ? 0 : codes[read++]; }
};

std::mutex ringLock;
KeyRing liveRing, injectedRing;
std::atomic<unsigned> liveResets{0};

uint16_t codeOf(unsigned flags, bool release) {
    unsigned scan = flags & 0xFF;
    bool extended = (flags & 0x100) != 0;
    // Scan 0x48 with the extended flag gives 0xE048 pressed and 0xE0C8 released.
    if (extended) return uint16_t(release ? 0xE080 | (scan & 0x7F) : 0xE000 | (scan & 0x7F));
    return uint16_t(release ? (scan & 0x7F) | 0x80 : scan);
}

}  // namespace

int queueKeyDown(unsigned flags) {
    std::lock_guard<std::mutex> guard(ringLock);
    liveRing.push(codeOf(flags, false));
    return 0;
}

int queueKeyUp(unsigned flags) {
    std::lock_guard<std::mutex> guard(ringLock);
    liveRing.push(codeOf(flags, true));
    return 0;
}

int injectKeys(const uint16_t codes[], int count) {
    std::lock_guard<std::mutex> guard(ringLock);
    int stored = 0;
    for (int i = 0; i < count; i++) stored += injectedRing.push(codes[i]) ? 1 : 0;
    if (!liveRing.empty()) liveResets.fetch_add(1);
    liveRing.write = liveRing.read = 0;
    return stored;
}

PcKeyCode pollHostKeyCode() {
    std::lock_guard<std::mutex> guard(ringLock);
    if (!injectedRing.empty()) return injectedRing.pop();
    return liveRing.pop();
}

unsigned liveRingResetCount() { return liveResets.load(); }

void clearKeyRings() {
    std::lock_guard<std::mutex> guard(ringLock);
    liveRing.write = liveRing.read = 0;
    injectedRing.write = injectedRing.read = 0;
}

// Alt with key 0x3B gives 0x38, 0x3B, 0xB8, 0xBB; with both modifiers all six places are used.
int hotkeySequence(int key, int withAlt, int withShift, uint16_t out[6]) {
    int n = 0;
    if (withShift) out[n++] = 0x2A;
    if (withAlt) out[n++] = 0x38;
    out[n++] = uint16_t(key);
    if (withShift) out[n++] = 0xAA;
    if (withAlt) out[n++] = 0xB8;
    out[n++] = uint16_t(key + 0x80);
    return n;
}
