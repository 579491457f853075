// Autostart of every file kind the handler starts, through the real ROMs:
// the typed LOAD (one name character per frame after the 100-frame wait),
// the trap serving it (or the true drive), and RUN reaching the program's
// write to $D7FF. Also what is typed for names that cannot be typed, the
// $0330 rule, and an autostart saved halfway and resumed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/c1541.h"
#include "drive/disk/g64_image.h"
#include "foundation/state_file.h"
#include "tests/media/media_rig.h"

namespace {

using media_test::Rig;

constexpr int startFrames = 600;  // reset, wait, typing and the load, with room

// The keys the handler types, frame by frame, with the machine standing
// still: each frame's keys are taken out of the buffer as the KERNAL would.
struct TypedKeys {
    std::vector<std::pair<int, std::string>> perFrame;  // (call number, keys)
    std::string all() const {
        std::string s;
        for (const auto& f : perFrame) s += f.second;
        return s;
    }
};

TypedKeys typeWithoutRunning(ImageHandler& images, C64& m, int calls) {
    TypedKeys out;
    for (int call = 1; call <= calls; call++) {
        images.advanceFrame();
        uint8_t count = 0;
        m.readRam(0xC6, 1, &count);
        if (count) {
            std::string keys(count, ' ');
            m.readRam(0x0277, count, reinterpret_cast<uint8_t*>(keys.data()));
            out.perFrame.push_back({call, keys});
            const uint8_t none = 0;
            m.writeRam(0xC6, 1, &none);
        }
    }
    return out;
}

// GAME.PRG, three bytes at $0801, started from device 8 with fast loading.
void startGame(const TempFolder& folder, ImageHandler& images) {
    std::string path = folder / "game.prg";
    writeFileBytes(path, {0x01, 0x08, 0x00, 0x00, 0x00});
    images.autostartProgram(String(path.c_str()), 0, 8, 1, 1);
}

TEST(Autostart, TypesLoadAfterHundredFramesOneNameCharacterPerFrame) {
    TempFolder folder;
    auto m = std::make_unique<C64>();
    ImageHandler images(*m);
    startGame(folder, images);
    TypedKeys keys = typeWithoutRunning(images, *m, 120);
    ASSERT_GE(keys.perFrame.size(), 6u);
    EXPECT_EQ(keys.perFrame[0], (std::pair<int, std::string>{101, "LOAD\""}));
    // 101 waits, then G A M E on four calls in a row.
    EXPECT_EQ(keys.perFrame[1], (std::pair<int, std::string>{103, "G"}));
    EXPECT_EQ(keys.perFrame[4], (std::pair<int, std::string>{106, "E"}));
    EXPECT_EQ(keys.all(), "LOAD\"GAME\",8,1\rRUN\r");
    EXPECT_EQ(images.mode, 0);
}

struct TypedCase {
    const char* what;
    const char* file;
    int index;
    int device;
    bool disk;
    const char* typed;
};

TEST(Autostart, WhatIsTypedForEachKindOfStart) {
    TempFolder folder;
    // A T64 whose second name holds a quote and whose third a shifted byte.
    std::vector<uint8_t> prg = {0x01, 0x08, 0xEA};
    writeFileBytes(folder / "tape.t64", media_test::t64Archive({{"FIRST", prg}, {"SAY\"HI", prg}, {"AB\xC1Z", prg}}));
    writeFileBytes(folder / "x.tap", std::vector<uint8_t>(40, 0));
    writeFileBytes(folder / "low.prg", {0x00, 0x03, 0xEA});
    const TypedCase cases[] = {
        {"a T64 entry by its name, blanks and all", "tape.t64", 0, 8, false, "LOAD\"FIRST           \",8,1\rRUN\r"},
        {"a quote in the name ends it with *", "tape.t64", 1, 8, false, "LOAD\"SAY*\",8,1\rRUN\r"},
        {"a byte from $80 up ends it with *", "tape.t64", 2, 8, false, "LOAD\"AB*\",8,1\rRUN\r"},
        {"a disk start types *", "tape.t64", 0, 9, true, "LOAD\"*\",9,1\rRUN\r"},
        {"a tape types no name and RUN (a TAP has no load address)", "x.tap", 0, 1, false, "LOAD\"\",1\rRUN\r"},
        {"a program below $0330 is not RUN", "low.prg", 0, 8, false, "LOAD\"LOW\",8,1\r"},
        {"device 10 in two digits", "low.prg", 0, 10, false, "LOAD\"LOW\",10,1\r"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = std::make_unique<C64>();
        m->setDriveCount(4);
        ImageHandler images(*m);
        String path((folder / c.file).c_str());
        if (c.disk) images.autostartDisk(path, c.device, 1, 1);
        else images.autostartProgram(path, c.index, c.device, 0, 1);
        EXPECT_EQ(typeWithoutRunning(images, *m, 140).all(), c.typed);
    }
}

// Each start runs the program, which writes its own number to $D7FF.
struct StartCase {
    const char* what;
    const char* file;
    int index;       // 9999: a disk start (the first program)
    int expected;
};

TEST(Autostart, EveryFileKindLoadsAndRuns) {
    VRN_REQUIRE_ROMS();
    VRN_REQUIRE_TOOL("64tass");
    VRN_REQUIRE_TOOL("cc1541");
    TempFolder folder;
    std::vector<uint8_t> programs[3];
    for (int i = 0; i < 3; i++) {
        programs[i] = media_test::assemble(folder, media_test::printingProgram("program " + std::to_string(i), 10 + i),
                                           "p" + std::to_string(i));
        ASSERT_FALSE(programs[i].empty());
    }
    writeFileBytes(folder / "one.prg", programs[0]);
    writeFileBytes(folder / "one.p00", media_test::p00File("PCFILE", programs[1]));
    writeFileBytes(folder / "three.t64",
                   media_test::t64Archive({{"ALPHA", programs[0]}, {"BETA", programs[1]}, {"GAMMA", programs[2]}}));
    // A SEQ-less disk made by cc1541: the first program, then a second.
    ASSERT_TRUE(media_test::makeDisk(folder / "two.d64", {{"first", folder / "p1.prg"}, {"second", folder / "p2.prg"}}));
    {
        // The same disk as a G64, taken from a drive's surface.
        auto m = std::make_unique<C64>();
        ImageHandler images(*m);
        images.attachDiskImage(String((folder / "two.d64").c_str()), 8);
        G64Image g64;
        ASSERT_EQ(m->drive[0]->extractG64(g64), 1);
        ASSERT_EQ(g64.save((folder / "two.g64").c_str()), 1);
    }
    const StartCase cases[] = {
        {"G64 first program", "two.g64", 9999, 11},
        {"PRG", "one.prg", 9999, 10},      {"P00", "one.p00", 0, 11},
        {"T64 entry 0", "three.t64", 0, 10}, {"T64 entry 2", "three.t64", 2, 12},
        {"D64 first program", "two.d64", 9999, 11}, {"D64 entry 1", "two.d64", 1, 12},
    };
    for (const StartCase& c : cases) {
        for (uint32_t seed : {3u, 77u}) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            Rig rig;
            ASSERT_TRUE(rig.boot(seed));
            String path((folder / c.file).c_str());
            if (c.index == 9999) rig.images.autostartDisk(path, 8, 1, 1);
            else rig.images.autostartProgram(path, c.index, 8, 1, 1);
            headless::WriteWatch watch(*rig.machine, 0xD7FF);
            EXPECT_EQ(rig.runUntilWrite(watch, startFrames), c.expected);
        }
    }
}

TEST(Autostart, DiskLoadsThroughTheTrueDriveWithFastLoadingOff) {
    VRN_REQUIRE_ROMS();
    VRN_REQUIRE_TOOL("64tass");
    VRN_REQUIRE_TOOL("cc1541");
    TempFolder folder;
    ASSERT_FALSE(media_test::assemble(folder, media_test::printingProgram("true drive", 42), "p").empty());
    ASSERT_TRUE(media_test::makeDisk(folder / "disk.d64", {{"drive", folder / "p.prg"}}));
    Rig rig;
    ASSERT_TRUE(rig.boot(5, true));
    String path((folder / "disk.d64").c_str());
    rig.images.attachDiskImage(path, 8);
    rig.images.autostartDisk(path, 8, 0, 1);
    EXPECT_EQ(rig.images.emulMode[8], EmulationOff);
    headless::WriteWatch watch(*rig.machine, 0xD7FF);
    // The ROM's LOAD over the serial bus takes seconds of emulated time.
    EXPECT_EQ(rig.runUntilWrite(watch, 50 * 60), 42);
    EXPECT_TRUE(headless::screenShows(*rig.machine, "SEARCHING FOR *"));
}

TEST(Autostart, ProgramBelowTheSystemAreaLoadsButIsNotRun) {
    VRN_REQUIRE_ROMS();
    TempFolder folder;
    // At $0326 (the CHROUT vector's neighbourhood): bytes that leave it as it is.
    std::vector<uint8_t> low = {0x26, 0x03, 0xCA, 0xF1};
    writeFileBytes(folder / "low.prg", low);
    Rig rig;
    ASSERT_TRUE(rig.boot(9));
    rig.images.autostartProgram(String((folder / "low.prg").c_str()), 0, 8, 1, 1);
    EXPECT_EQ(rig.images.autoRun, 0);
    for (int f = 0; f < 300; f++) rig.frame();
    EXPECT_TRUE(headless::screenShows(*rig.machine, "LOAD\"LOW\",8,1"));
    EXPECT_FALSE(headless::screenShows(*rig.machine, "RUN"));
    EXPECT_EQ(rig.machine->ramCells[0xAE] | (rig.machine->ramCells[0xAF] << 8), 0x0328u);
}

TEST(Autostart, CompiledCProgramPrintsOnTheScreen) {
    VRN_REQUIRE_ROMS();
    VRN_REQUIRE_TOOL("cl65");
    TempFolder folder;
    FILE* f = std::fopen((folder / "hello.c").c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("#include <stdio.h>\nint main(void) { printf(\"hello from c, %d\\n\", 6 * 7); return 0; }\n", f);
    std::fclose(f);
    ASSERT_TRUE(media_test::run("cl65 -t c64 -o " + (folder / "hello.prg") + " " + (folder / "hello.c")));
    Rig rig;
    ASSERT_TRUE(rig.boot(21));
    rig.images.autostartDisk(String((folder / "hello.prg").c_str()), 8, 1, 1);
    EXPECT_TRUE(rig.runUntilScreen("HELLO FROM C, 42", startFrames));
}

TEST(Autostart, SavedAtStepFiftyResumesFiftyFramesAfterLoading) {
    TempFolder folder;
    auto first = std::make_unique<C64>();
    ImageHandler images(*first);
    startGame(folder, images);
    for (int f = 0; f < 50; f++) images.advanceFrame();
    ASSERT_EQ(images.step, 50);
    std::string snapshot = folder / "freeze.c64";
    {
        StateWriter writer{String(snapshot.c_str())};
        images.saveState(writer);
        ASSERT_EQ(writer.close(), 1);
    }
    auto second = std::make_unique<C64>();
    ImageHandler restored(*second);
    StateReader reader{String(snapshot.c_str())};
    ASSERT_EQ(restored.loadState(reader), 1);
    restored.afterSnapshotLoad();
    EXPECT_EQ(restored.mode, 1);
    EXPECT_EQ(restored.step, 50);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(restored.autostartEntry.name), 4), "GAME");
    TypedKeys keys = typeWithoutRunning(restored, *second, 70);
    ASSERT_FALSE(keys.perFrame.empty());
    EXPECT_EQ(keys.perFrame[0], (std::pair<int, std::string>{51, "LOAD\""}));
    EXPECT_EQ(keys.all(), "LOAD\"GAME\",8,1\rRUN\r");
}

}  // namespace
