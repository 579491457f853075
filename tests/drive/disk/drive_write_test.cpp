// Writing through the whole drive as its ROM does it: VIA2 in write mode
// (CB2 low), a byte put into output register A after every byte ready, then
// back to reading and the written block found again behind its sync mark.
// The head takes the bytes from the drive's own VIA2, so this catches a head
// that is not wired to it as much as a wrong byte-ready time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/drive/disk/disk_rig.h"
#include "tests/support/drive_clock.h"

namespace {

using drivetest::DriveClock;

constexpr uint32_t Via2 = 0x1C00;
constexpr uint32_t readPcr = 0xEE;      // CA2 high: head on; CB2 high: read
constexpr uint32_t writePcr = 0xCE;     // CB2 low: write
constexpr uint32_t halfTrack = 36;      // track 19, 28 cycles a byte

// A drive with a disk in, the disk change over, the motor running and the
// head reading a blank half-track 36.
struct WritingDrive {
    DriveClock c;
    uint32_t now = 0;

    WritingDrive() {
        c.d.insertD64(disk_test::randomD64(35, 7).data(), 35);
        c.d.disk.blankHalfTrack(halfTrack);
        now = 51 * c.d.cyclesFrame;
        c.write(Via2 + ViaDdrb, 0x6F, now);
        c.write(Via2 + ViaOrb, 0x04, ++now);   // motor on
        c.write(Via2 + ViaPcr, readPcr, ++now);
    }
    // The next head event run; true when it was a byte ready, which is then
    // taken back as the ROM's CLV does.
    bool nextHeadEvent() {
        now = c.frameStart + c.d.disk.headcy;
        c.advanceTo(now);
        const bool ready = c.d.cpu.flags.vw & 0x80;
        c.d.cpu.flags.vw &= ~0x80u;
        return ready;
    }
    void waitByteReady() {
        while (!nextHeadEvent()) {}
    }
};

TEST(DriveWrite, BytesPutIntoPortAAfterEachByteReadyLandOnTheTrackAndReadBack) {
    const std::vector<uint8_t> data = {0x52, 0x55, 0xD4, 0xA5, 0x29, 0x4A, 0x52, 0x94,
                                       0xB5, 0x6B, 0x5A, 0xD6, 0x77, 0xBA, 0xDD, 0x57};
    std::vector<uint8_t> block(5, 0xFF);    // the sync mark, then the data
    block.insert(block.end(), data.begin(), data.end());

    WritingDrive w;
    DriveClock& c = w.c;
    for (int k = 0; k < 40; ++k) w.waitByteReady();
    c.write(Via2 + ViaDdra, 0xFF, w.now + 2);
    c.write(Via2 + ViaOra, 0xFF, w.now + 3);
    c.write(Via2 + ViaPcr, writePcr, w.now + 4);
    EXPECT_EQ(c.d.getHeadMode(), 1);
    EXPECT_EQ(c.d.isDiskDirty(), 1);

    uint32_t last = 0;
    for (uint8_t b : block) {
        w.waitByteReady();
        if (last) {
            EXPECT_EQ(w.now - last, c.d.disk.headCycles) << "one byte ready per byte written";
        }
        last = w.now;
        c.write(Via2 + ViaOra, b, w.now + 3);
    }
    // The last byte goes out in the byte time after it was taken.
    w.waitByteReady();
    w.waitByteReady();
    c.write(Via2 + ViaPcr, readPcr, w.now + 3);
    c.write(Via2 + ViaDdra, 0x00, w.now + 4);
    EXPECT_EQ(c.d.getHeadMode(), 0);

    const uint8_t* track = c.d.disk.tracks[halfTrack];
    const uint8_t* end = track + c.d.disk.tracksLen[halfTrack];
    EXPECT_NE(std::search(track, end, block.begin(), block.end()), end)
        << "the bytes as the drive put them into port A";

    // One turn and a bit: SYNC while the mark passes, then the data bytes
    // with byte ready, as the ROM's sync wait and BVC loop see them.
    std::vector<uint8_t> afterSync;
    bool inSync = false, sawSync = false;
    const uint32_t turn = c.d.disk.tracksLen[halfTrack] * c.d.disk.headCycles;
    const uint32_t until = w.now + turn + turn / 4;
    while (w.now < until && afterSync.size() < data.size()) {
        const bool ready = w.nextHeadEvent();
        const bool sync = !(c.read(Via2 + ViaOrb, w.now) & 0x80);
        if (sync) {
            inSync = sawSync = true;
            afterSync.clear();
        } else if (inSync && ready) {
            afterSync.push_back(uint8_t(c.read(Via2 + ViaOra, w.now)));
        }
    }
    EXPECT_TRUE(sawSync);
    EXPECT_EQ(afterSync, data);
}

}  // namespace
