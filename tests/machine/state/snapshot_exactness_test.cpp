// A snapshot is exact: a machine saved at the end of frame N and loaded into
// a fresh machine runs on as the original does, frame picture by frame
// picture and sound sample by sound sample, for 500 frames. Three workloads,
// each from more than one power-on seed and at several N: the busy program
// (sprites, raster interrupts, SID voices with the filter, REU transfers),
// the true drive loading from a D64 (saved in the middle of the transfer)
// and a tape playing into the KERNAL's tape loader. At the end both
// machines' states are saved again and must be the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/state_file.h"
#include "tests/support/headless_disk.h"
#include "tests/support/headless_machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_roms.h"
#include "tests/machine/state/state_records.h"

namespace {

using staterecords::firstDifferentRecord;

constexpr int framesCompared = 500;

// What the machine is given before the run; the same for the original and
// for the fresh machine the snapshot goes into, as the program's settings
// would be (the settings are not part of a snapshot).
struct MachineSetup {
    bool trueDrive = false;
    bool reu = false;
    bool filter = true;
    int tapeNoise = 0;
};

std::unique_ptr<C64> newMachine(uint32_t seed, const MachineSetup& setup) {
    auto m = std::make_unique<C64>(seed);
    m->sid.setFilterEnabled(setup.filter ? 1 : 0);
    m->settings.tapeNoise = setup.tapeNoise;
    m->setDriveEmulation(setup.trueDrive ? 1 : 0);
    if (setup.reu) {
        m->reuSetSize(4);
        m->reuSetEnabled(1);
    }
    if (setup.trueDrive && !headless::loadDriveRom(*m, vrntest::romFolder())) return nullptr;
    if (!headless::loadRoms(*m, vrntest::romFolder())) return nullptr;
    return m;
}

// One frame as the program runs it: the machine's frame, every line
// rendered, the sound taken.
struct Frame {
    std::vector<uint8_t> picture;
    std::vector<int16_t> sound;
};

Frame runFrame(C64& m) {
    Frame f;
    m.runUntil(0);
    const int width = int(m.cyclesLine) * 8;
    for (uint32_t y = 0; y < m.linesFrame; y++) {
        const PixelByte* line = m.renderScreenLine();
        f.picture.insert(f.picture.end(), line, line + width);
    }
    f.sound.resize(size_t(m.sid.getTakeLimit()) + 16);
    f.sound.resize(size_t(m.takeSoundSamples(f.sound.data())));
    return f;
}

// Runs the original to the end of frame N (counted from the start of the
// workload), saves it, loads the file into a fresh machine with another
// seed, and runs both on side by side.
void expectExactAfter(C64& original, const MachineSetup& setup, int n, const std::function<void(C64&, int)>& step,
                      const std::string& what) {
    for (int f = 0; f < n; f++) {
        step(original, f);
        runFrame(original);
    }
    TempFolder tmp;
    const std::string path = tmp / "frame.c64";
    {
        StateWriter w{String(path.c_str())};
        ASSERT_EQ(original.saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    auto copy = newMachine(0x5EED + uint32_t(n), setup);
    ASSERT_TRUE(copy);
    {
        StateReader r{String(path.c_str())};
        ASSERT_EQ(copy->loadState(r), 1) << what << ": " << (copy->stateLoadFault ? copy->stateLoadFault : "");
    }
    for (int f = 0; f < framesCompared; f++) {
        const Frame a = runFrame(original);
        const Frame b = runFrame(*copy);
        ASSERT_EQ(a.picture.size(), b.picture.size()) << what << ", frame N+" << f + 1;
        if (a.picture != b.picture) {
            size_t at = 0;
            while (a.picture[at] == b.picture[at]) at++;
            const size_t width = original.cyclesLine * 8;
            FAIL() << what << ": the pictures differ in frame N+" << f + 1 << " at line " << at / width
                   << ", pixel " << at % width;
        }
        ASSERT_EQ(a.sound, b.sound) << what << ": the sound differs in frame N+" << f + 1;
    }
    // And what cannot be seen or heard yet: both machines' whole state.
    const std::string after[2] = {tmp / "original.c64", tmp / "copy.c64"};
    C64* const machines[2] = {&original, copy.get()};
    for (int k = 0; k < 2; k++) {
        StateWriter w{String(after[k].c_str())};
        machines[k]->saveState(w);
        ASSERT_EQ(w.close(), 1);
    }
    const std::vector<uint8_t> files[2] = {fileBytes(after[0]), fileBytes(after[1])};
    EXPECT_TRUE(files[0] == files[1]) << what << ": the states differ after N+500 frames, first in "
                                      << firstDifferentRecord(files[0], files[1]);
}

std::string seedText(uint32_t seed, int n) { return "seed " + std::to_string(seed) + ", N " + std::to_string(n); }

TEST(SnapshotExactness, BusyProgramWithSpritesRasterIrqSidAndReu) {
    VRN_REQUIRE_ROMS();
    std::vector<uint8_t> prg;
    if (!headless::readFileBytes(std::string(VRN_STATE_PROGRAMS) + "/busy.prg", prg))
        GTEST_SKIP() << "64tass was not found: busy.prg was not built";
    const MachineSetup setup{false, true, true};
    for (uint32_t seed : {7u, 1234567u}) {
        for (int n : {1, 57, 190}) {
            auto m = newMachine(seed, setup);
            ASSERT_TRUE(m);
            ASSERT_GE(headless::bootToReady(*m), 0);
            ASSERT_TRUE(headless::injectAndRun(*m, prg));
            expectExactAfter(*m, setup, n, [](C64&, int) {}, "busy, " + seedText(seed, n));
            if (HasFatalFailure()) return;
            EXPECT_EQ(m->reu.enabled, 1);
        }
    }
}

TEST(SnapshotExactness, TrueDriveLoadingFromD64IsSavedMidTransfer) {
    VRN_REQUIRE_ROMS();
    std::vector<uint8_t> d64;
    VRN_REQUIRE_TESTDATA("lorenz-2.15/Disk1.d64", d64);
    const MachineSetup setup{true, false, true};
    for (uint32_t seed : {3u, 99u}) {
        for (int n : {90, 300}) {
            auto m = newMachine(seed, setup);
            ASSERT_TRUE(m);
            m->drive[0]->insertD64(d64.data(), headless::d64KindOfSize(d64.size()));
            ASSERT_GE(headless::bootToReady(*m, 600), 0);
            headless::KeyboardTyper typer;
            headless::keysForText("LOAD\"*\",8\n", typer.keys);
            expectExactAfter(
                *m, setup, n,
                [&](C64& c, int f) {
                    typer.step(c);
                    // The transfer runs at the save: the drive awake, its LED on.
                    if (f == n - 1) {
                        EXPECT_TRUE(c.drive[0]->isLedOn()) << "the drive is not loading at N";
                        EXPECT_FALSE(c.drive[0]->isInactive());
                    }
                },
                "drive, " + seedText(seed, n));
            if (HasFatalFailure()) return;
        }
    }
}

TEST(SnapshotExactness, TapePlayingIntoTheKernalLoader) {
    VRN_REQUIRE_ROMS();
    // Pulses of the three lengths the KERNAL tells apart, in a mixed run,
    // so that its loader takes FLAG interrupts and times them all along.
    std::vector<uint8_t> tape;
    uint32_t x = 12345;
    for (int i = 0; i < 60000; i++) {
        x = x * 1103515245u + 12345u;
        tape.push_back(uint8_t(0x30 + 0x12 * ((x >> 16) % 3)));
    }
    const MachineSetup setup{false, false, false, 1};
    for (uint32_t seed : {11u, 4242u}) {
        for (int n : {30, 120}) {
            auto m = newMachine(seed, setup);
            ASSERT_TRUE(m);
            ASSERT_GE(headless::bootToReady(*m), 0);
            m->c2n.insertTap(tape.data(), int(tape.size()), 1);
            headless::KeyboardTyper typer;
            headless::keysForText("LOAD\n", typer.keys);
            expectExactAfter(
                *m, setup, n,
                [&](C64& c, int f) {
                    typer.step(c);
                    if (f == n - 1) {
                        EXPECT_TRUE(c.c2n.isMotorOn()) << "the tape is not playing at N";
                    }
                },
                "tape, " + seedText(seed, n));
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
