// The real drive ROM in the machine: the C64 boots with drive 8 on the
// serial bus, and a LOAD"$",8 typed into the keyboard buffer reaches the
// drive, which answers through the bus (with no disk in, as an error), and
// BASIC comes back to READY.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

void typeKeys(C64& m, const std::string& keys) {
    std::vector<uint8_t> bytes(keys.begin(), keys.end());
    m.writeRam(0x0277, uint32_t(bytes.size()), bytes.data());
    const uint8_t count = uint8_t(bytes.size());
    m.writeRam(0xC6, 1, &count);
}

std::string screen(const C64& m) {
    std::string s;
    for (const std::string& l : headless::screenText(m))
        s += l + "\n";
    return s;
}

// With no disk in, the drive's ROM fails the directory read, and the
// KERNAL's LOAD ends with FILE NOT FOUND (a drive that did not answer would
// give DEVICE NOT PRESENT at once).
TEST(DriveRom, LoadDirectoryReachesTheDriveAndReturns) {
    VRN_REQUIRE_ROMS();
    std::vector<uint8_t> rom;
    ASSERT_TRUE(vrntest::readRom("c1541.rom", rom));
    auto m = std::make_unique<C64>();
    m->drive[0]->loadRom(0x10000 - int(rom.size()), int(rom.size()), rom.data());
    ASSERT_TRUE(headless::loadRoms(*m, vrntest::romFolder()));
    ASSERT_GT(headless::bootToReady(*m), 0);
    typeKeys(*m, "LOAD\"$\",8\r");
    const std::vector<std::string> expected = {"SEARCHING FOR $", "?FILE NOT FOUND  ERROR", "READY."};
    bool ledSeen = false;
    int frames = 0;
    auto ended = [&] {
        std::vector<std::string> lines = headless::screenText(*m);
        for (size_t i = 0; i + expected.size() <= lines.size(); i++)
            if (std::equal(expected.begin(), expected.end(), lines.begin() + long(i)))
                return true;
        return false;
    };
    for (; frames < 1500 && !ended(); frames++) {
        m->runUntil(0);
        ledSeen = ledSeen || m->drive[0]->isLedOn();
    }
    EXPECT_TRUE(ended()) << "after " << frames << " frames:\n" << screen(*m);
    EXPECT_TRUE(ledSeen) << "the drive worked on the command";
    EXPECT_EQ(m->drive[0]->cpu.mode & ModeJammed, 0u);
}

}  // namespace
