// Two drives on one bus, each with its own disk: the C64 lists either
// disk by its device number, and a drive taken off the bus no longer
// answers (its lines are released, so the bus reads as no device).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drive/disk/disk_head.h"
#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

// A blank formatted 35-track disk: the BAM sector (18/0) with the disk's
// name and ID, and an empty directory sector (18/1).
std::vector<uint8_t> blankDisk(const std::string& name, const char id[2]) {
    std::vector<uint8_t> image(683 * 256, 0);
    const size_t bam = 357 * 256;   // sectors of tracks 1-17
    image[bam] = 18;
    image[bam + 1] = 1;
    image[bam + 2] = 'A';
    for (size_t i = 0; i < 16; i++) image[bam + 0x90 + i] = i < name.size() ? uint8_t(name[i]) : 0xA0;
    image[bam + 0xA0] = image[bam + 0xA1] = 0xA0;
    image[bam + 0xA2] = uint8_t(id[0]);
    image[bam + 0xA3] = uint8_t(id[1]);
    image[bam + 0xA4] = 0xA0;
    image[bam + 0xA5] = '2';
    image[bam + 0xA6] = 'A';
    image[bam + 256 + 1] = 0xFF;    // directory: last sector, nothing in it
    return image;
}

class TwoDrives : public ::testing::Test {
protected:
    void SetUp() override {
        VRN_REQUIRE_ROMS();
        m = std::make_unique<C64>();
        m->setDriveCount(2);
        ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
        ASSERT_TRUE(headless::loadDriveRom(*m, vrntest::romFolder()));
        m->hardReset();
        const std::vector<uint8_t> eight = blankDisk("DISK EIGHT", "E8");
        const std::vector<uint8_t> nine = blankDisk("DISK NINE", "N9");
        m->drive[0]->insertD64(eight.data(), 35);
        m->drive[1]->insertD64(nine.data(), 35);
        ASSERT_GT(headless::bootToReady(*m), 0);
    }

    // Types the text and runs until the screen shows expected (or 3,000 frames).
    bool typeAndWait(const std::string& text, const std::string& expected) {
        headless::KeyboardTyper typer;
        headless::keysForText(text, typer.keys);
        for (int f = 0; f < 3000; f++) {
            typer.step(*m);
            m->runUntil(0);
            if (typer.done() && headless::screenShows(*m, expected)) return true;
        }
        return false;
    }

    std::string screen() const { return headless::visibleScreen(*m); }

    std::unique_ptr<C64> m;
};

TEST_F(TwoDrives, EachListsItsOwnDisk) {
    ASSERT_TRUE(typeAndWait("LOAD\"$\",9\nLIST\n", "\"DISK NINE       \" N9 2A")) << screen();
    m->writeRam(0x0400, 1000, std::vector<uint8_t>(1000, 0x20).data());
    ASSERT_TRUE(typeAndWait("LOAD\"$\",8\nLIST\n", "\"DISK EIGHT      \" E8 2A")) << screen();
    EXPECT_FALSE(headless::screenShows(*m, "DISK NINE"));
}

TEST_F(TwoDrives, ADriveTakenOffTheBusNoLongerAnswers) {
    ASSERT_TRUE(typeAndWait("LOAD\"$\",9\nLIST\n", "\"DISK NINE       \" N9 2A")) << screen();
    m->setDriveCount(1);
    EXPECT_EQ(m->serialBus.serC1541Out[1], 0xFFu);
    ASSERT_TRUE(typeAndWait("LOAD\"$\",9\n", "?DEVICE NOT PRESENT  ERROR")) << screen();
    // Drive 8 still works beside the gap.
    ASSERT_TRUE(typeAndWait("LOAD\"$\",8\nLIST\n", "\"DISK EIGHT      \" E8 2A")) << screen();
}

}  // namespace
