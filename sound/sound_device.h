// The host audio device the sound output writes: one block of 16-bit samples
// per frame, a fill level for the rate trimming, and silence while the
// emulation stands still. Two kinds over the host's audio (audio_host.h):
//
// - the ring device: a looping buffer that the host's audio thread plays
//   from. The writer keeps its own position 2 to 6 blocks ahead of the play
//   position with single-block corrections instead of waiting, and starts 4
//   blocks ahead again after silence.
// - the queue device: blocks handed to the host's queue, at most 20 in
//   flight; at 20 the blocks are dropped until fewer than 10 are queued.
//   A queue that ran dry starts again behind 3 silent blocks.
//
// A device that fails to open plays nothing: writes and silence do nothing
// and the fill readings stay as they were.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/string.h"
#include "sound/audio_host.h"

// The unsigned 8-bit form of a 16-bit sample: its high byte plus 128.
inline uint8_t toUnsigned8(int16_t sample) { return uint8_t((uint16_t(sample) >> 8) + 128); }

// One entry of the device list: position 0 is "None" (id 0).
struct SoundDeviceEntry {
    String name;
    int deviceId;
};

class SoundDevice {
public:
    enum Kind : int { RingKind, QueueKind };
    static constexpr int queueLimit = 20;     // blocks in flight
    static constexpr int queueResume = 10;    // dropping ends below this
    static constexpr int fillHistory = 16;
    static constexpr int queueLead = 3;       // silent blocks after running dry

    // sound_device.cpp
    // Ids 1 to hostDevices open the host's devices as ring devices, id
    // hostDevices + 1 the queue device, any other id the default device.
    SoundDevice(AudioHost* host, int id, int hostDevices, int rate, int bits);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    void write(const int16_t* samples, int count);
    // A quarter of the average of the last 16 fill readings, in bytes of
    // 16-bit samples.
    int fillLevel() const;
    void silence();
    int isOpen() const { return open; }
    Kind kind() const { return deviceKind; }
    // The ring device's own band for the rate trimming, as fill levels (3 to
    // 5 blocks ahead: inside its 2-to-6-block corrections); 0 for the queue.
    int ringBand(int* low, int* high) const;

    // The ring device's state, read by tests.
    PlayRing* playRing() { return ring.get(); }
    uint32_t writePosition() const { return writeBytes; }
    int queuedBlocks() const { return queuedCount; }
    int isDropping() const { return dropping; }

    // Bounds the wait for a queue to play out at close.
    static constexpr int closeWaitMs = 1000;

private:
    void writeRing(const int16_t* samples, int count);
    void writeQueue(const int16_t* samples, int count);
    void noteFill(int bytes);
    void countPlayedBlocks();

    AudioHost* host;
    Kind deviceKind = RingKind;
    int open = 0;
    int bits = 16;
    // ring
    std::unique_ptr<PlayRing> ring;
    uint32_t writeBytes = 0;
    int16_t lastSample = 0;
    int resync = 0;
    int lastBlockBytes = 0;
    // queue: the sizes of the blocks in flight, oldest first
    int blockBytes[queueLimit] = {};
    int blockFirst = 0;
    int queuedCount = 0;
    int queuedSum = 0;
    int dropping = 0;
    std::unique_ptr<uint8_t[]> convert;
    // fill readings, bytes of 16-bit samples
    int fills[fillHistory] = {};
    int fillNext = 0;
};
