// What the disk tests share: a head wired to lines of the test's own, a
// small scheduler that runs its events and records what the drive would
// see (bytes with byte ready, SYNC edges) at their exact times, and D64
// images made by the project's own encoder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drive/disk/disk_head.h"

namespace disk_test {

constexpr uint32_t cyclesFrame = 19950;
constexpr uint32_t readMode = 0xEE;     // VIA2 PCR: CA2 high (head on), CB2 high (read)
constexpr uint32_t motorOn = 0x04;      // VIA2 ORB bit 2

struct Delivered {
    uint64_t time;      // in 1/32,768 cycle since the rig started
    uint32_t value;
};
struct SyncEdge {
    uint64_t time;
    bool active;        // SYNC went low (a mark under the head)
};

struct HeadRig {
    std::unique_ptr<DiskHead> head = std::make_unique<DiskHead>();
    uint32_t portA = 0xFF, portB = 0xFF, ready = 0, ora = 0xFF;
    uint64_t frameBase = 0;     // cycles of the frames the head has been rebased over
    uint32_t frameCounter = 1;
    std::vector<Delivered> bytes;
    std::vector<SyncEdge> edges;

    HeadRig() {
        head->portAPins = &portA;
        head->portBPins = &portB;
        head->byteReady = &ready;
        head->portAOutput = &ora;
        head->powerOn();
    }
    DiskHead& operator*() { return *head; }
    DiskHead* operator->() { return head.get(); }

    // The head's next event in 1/32,768 cycle since the rig started.
    uint64_t nextTime() const { return (frameBase + head->headcy) * 32768 + uint64_t(head->headFraction); }

    // Stands the head on a half-track at a byte, as a finished step would.
    void place(uint32_t halfTrack, uint32_t index) {
        head->track = halfTrack;
        head->trackBuffer = head->tracks[halfTrack];
        head->trackLen = head->tracksLen[halfTrack];
        head->headCycles = head->tracksCyclesData[halfTrack];
        head->trackIndex = index;
    }

    // The disk change run to its end with the motor off.
    void settleDisk() {
        for (int wrap = 0; wrap < 50; ++wrap) head->diskChangeStep(0);
    }

    // Head on in read mode and the motor started at time 0 of the frame.
    void startReading() {
        head->writePcr(readMode, 0, ora);
        head->writePortB(motorOn, 0, 0);
    }

    // Runs the head's events up to the given cycle since the start, wrapping
    // frames as the drive does; records bytes and SYNC edges.
    void runUntil(uint64_t cycle) {
        while (head->headcy != DiskHead::idleTime && frameBase + head->headcy <= cycle) {
            const uint64_t at = nextTime();
            const uint32_t syncBefore = portB & 0x80;
            head->headEvent(head->headcy, frameCounter);
            if (ready) {
                bytes.push_back({at, portA});
                ready = 0;
            }
            if ((portB & 0x80) != syncBefore) edges.push_back({at, (portB & 0x80) == 0});
            if (head->headcy != DiskHead::idleTime && head->headcy >= cyclesFrame) {
                head->rebaseFrame(cyclesFrame);
                frameBase += cyclesFrame;
                ++frameCounter;
            }
        }
    }
};

// A D64 image of the kind with bytes from a seeded generator, and the disk
// ID "12" at its place in the BAM.
inline std::vector<uint8_t> randomD64(int kind, uint32_t seed) {
    std::vector<uint8_t> image(size_t(DiskHead::d64ImageSize(kind)));
    std::mt19937 random(seed);
    for (uint8_t& b : image) b = uint8_t(random());
    image[91554] = '1';
    image[91555] = '2';
    if (kind & D64ErrorBlock) {
        const int sectors = DiskHead::d64SectorCount(kind & 0xFFFF);
        for (int n = 0; n < sectors; ++n) image[size_t(sectors) * 256 + size_t(n)] = 1;
    }
    return image;
}

// The image's byte offset of a sector (track index 0-based).
inline size_t sectorOffset(int trackIndex, int sector) {
    return size_t(DiskHead::d64SectorCount(trackIndex) + sector) * 256;
}

// Names each case of a table by its name field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace disk_test
