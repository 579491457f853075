// What the sound subsystem needs of the host's audio and of a HardSID card
// library: the platform layer (host/) provides both, tests provide fakes. No
// platform header is seen from here.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/string.h"

// The looping buffer a ring device plays from. The host's audio thread reads
// it at its own pace from the play position on, wrapping at the end, and
// plays whatever is there (what is not rewritten plays again); the writer
// keeps its own position ahead of the play position. Samples and position
// are atomic, so the two threads share them without a lock.
class PlayRing {
public:
    // size in bytes of 16-bit samples, a multiple of 2
    explicit PlayRing(int bytes);
    int sizeBytes() const { return size; }
    // Host audio thread: the next `count` samples, advancing the play position.
    void play(int16_t* out, int count);
    uint32_t playPosition() const { return playBytes.load(std::memory_order_acquire); }
    void setPlayPosition(uint32_t bytes) { playBytes.store(bytes % uint32_t(size), std::memory_order_release); }
    void store(uint32_t byteOffset, int16_t sample) {
        samples[(byteOffset % uint32_t(size)) / 2].store(sample, std::memory_order_relaxed);
    }
    int16_t at(uint32_t byteOffset) const {
        return samples[(byteOffset % uint32_t(size)) / 2].load(std::memory_order_relaxed);
    }

private:
    int size;
    std::unique_ptr<std::atomic<int16_t>[]> samples;
    std::atomic<uint32_t> playBytes{0};
};

// The host's audio output. Device 0 of the list is the system's default
// output; opening any index outside the list opens the default too.
class AudioHost {
public:
    virtual ~AudioHost() = default;
    virtual int deviceCount() = 0;
    virtual String deviceName(int index) = 0;
    // The name of the queue device, listed after the others.
    virtual String queueDeviceName() = 0;
    // Starts playing `ring` (16-bit mono at `rate`) on a device; 1 when it
    // plays. The ring stays in use until close().
    virtual int openRing(int index, int rate, PlayRing* ring) = 0;
    // Opens the default output in queue mode, 8-bit unsigned or 16-bit
    // signed mono samples; 1 when it plays.
    virtual int openQueue(int rate, int bits) = 0;
    virtual void queue(const void* bytes, int count) = 0;
    // Bytes queued and not yet played.
    virtual int queuedBytes() = 0;
    // Closes what is open (nothing when nothing is).
    virtual void close() = 0;
};

// The entry points of a HardSID card library; any of them may be absent
// (null). The unload call releases the library (null when none was loaded).
struct CardLibrary {
    void* handle = nullptr;
    void (*initMapper)() = nullptr;
    uint8_t (*cardCount)() = nullptr;
    void (*muteLine)(int mute) = nullptr;
    void (*write)(uint8_t card, uint8_t reg, uint8_t value) = nullptr;
    uint8_t (*read)(uint8_t card, uint8_t reg) = nullptr;
    void (*setDebug)(int on) = nullptr;
    void (*unload)(void* handle) = nullptr;
    // The text of the card list ("Device%d.Port=..." lines), "" when none.
    String cardListText;
};
