#include "sound/sound_device.h"

#include <chrono>
#include <cstring>
#include <thread>

PlayRing::PlayRing(int bytes) : size(bytes), samples(new std::atomic<int16_t>[size_t(bytes / 2)]) {
    for (int i = 0; i < bytes / 2; i++) samples[i].store(0, std::memory_order_relaxed);
}

void PlayRing::play(int16_t* out, int count) {
    uint32_t p = playPosition();
    for (int i = 0; i < count; i++) {
        out[i] = at(p);
        p = (p + 2) % uint32_t(size);
    }
    setPlayPosition(p);
}

SoundDevice::SoundDevice(AudioHost* audio, int id, int hostDevices, int rate, int sampleBits)
    : host(audio), bits(sampleBits == 8 ? 8 : 16) {
    if (!host) return;
    if (id == hostDevices + 1) {
        deviceKind = QueueKind;
        convert.reset(new uint8_t[32768]);
        open = host->openQueue(rate, bits);
        return;
    }
    // The ring holds at least 16 blocks of the nominal frame (50 Hz): 32,768
    // bytes up to 48 kHz, more above.
    int size = 32768;
    while (size < 16 * 2 * (rate / 50)) size *= 2;
    ring.reset(new PlayRing(size));
    open = host->openRing(id >= 1 && id <= hostDevices ? id - 1 : -1, rate, ring.get());
    if (open) silence();
}

SoundDevice::~SoundDevice() {
    if (!host || !open) return;
    if (deviceKind == QueueKind) {
        // Let the queue play out, but never wait for a stalled device.
        for (int waited = 0; waited < closeWaitMs && host->queuedBytes() > 0; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host->close();
}

void SoundDevice::write(const int16_t* samples, int count) {
    if (!open || count <= 0) return;
    if (deviceKind == QueueKind)
        writeQueue(samples, count);
    else
        writeRing(samples, count);
}

void SoundDevice::noteFill(int bytes) {
    fills[fillNext] = bytes;
    fillNext = (fillNext + 1) % fillHistory;
}

int SoundDevice::fillLevel() const {
    int sum = 0;
    for (int f : fills) sum += f;
    return sum / 64;
}

int SoundDevice::ringBand(int* low, int* high) const {
    if (deviceKind != RingKind || !lastBlockBytes) return 0;
    *low = 3 * lastBlockBytes / 4;
    *high = 5 * lastBlockBytes / 4;
    return 1;
}

void SoundDevice::silence() {
    if (deviceKind != RingKind || !ring) return;
    for (int b = 0; b < ring->sizeBytes(); b += 2) ring->store(uint32_t(b), lastSample);
    resync = 1;
}

void SoundDevice::writeRing(const int16_t* samples, int count) {
    const int64_t size = ring->sizeBytes();
    // A block never takes more than a quarter of the ring.
    if (count * 2 > size / 4) count = int(size / 8);
    const int64_t block = 2 * int64_t(count);
    lastBlockBytes = int(block);
    const int64_t p = ring->playPosition();
    int64_t w = writeBytes;
    // Equal positions count as a full buffer.
    const int64_t fill = w > p ? w - p : size - p + w;
    noteFill(int(fill));
    if (fill < 2 * block) w += block;
    if (fill > 6 * block) w -= block;
    const int64_t room = w < p ? p - w : size - w + p;
    if (room < 2 * block) w -= block;
    if (resync) {
        w = p + 4 * block;
        resync = 0;
    }
    w = ((w % size) + size) % size;
    for (int i = 0; i < count; i++) ring->store(uint32_t(w + 2 * i), samples[i]);
    writeBytes = uint32_t((w + block) % size);
    lastSample = samples[count - 1];
}

// The host says how much is still queued; the blocks before that have played.
void SoundDevice::countPlayedBlocks() {
    const int queued = host->queuedBytes();
    while (queuedCount > 0 && queuedSum - blockBytes[blockFirst] >= queued) {
        queuedSum -= blockBytes[blockFirst];
        blockFirst = (blockFirst + 1) % queueLimit;
        queuedCount--;
    }
}

void SoundDevice::writeQueue(const int16_t* samples, int count) {
    countPlayedBlocks();
    if (dropping) {
        if (queuedCount >= queueResume) return;
        dropping = 0;
    }
    if (queuedCount + 1 >= queueLimit) {
        dropping = 1;
        return;
    }
    int bytes = bits == 8 ? count : 2 * count;
    if (bytes > 32768) bytes = 32768;
    const int samplesTaken = bits == 8 ? bytes : bytes / 2;
    if (queuedCount == 0) {
        // The queue ran dry (at the start, after a pause): it starts again
        // with a lead of silent blocks, as the ring device starts 4 blocks
        // ahead, so the next late frame does not break the sound.
        std::memset(convert.get(), bits == 8 ? 128 : 0, size_t(bytes));
        for (int i = 0; i < queueLead; i++) {
            host->queue(convert.get(), bytes);
            blockBytes[(blockFirst + queuedCount) % queueLimit] = bytes;
            queuedCount++;
            queuedSum += bytes;
        }
    }
    if (bits == 8) {
        for (int i = 0; i < samplesTaken; i++) convert[i] = toUnsigned8(samples[i]);
        host->queue(convert.get(), bytes);
    } else {
        host->queue(samples, bytes);
    }
    blockBytes[(blockFirst + queuedCount) % queueLimit] = bytes;
    queuedCount++;
    queuedSum += bytes;
    noteFill(queuedCount * 2 * samplesTaken);
}
