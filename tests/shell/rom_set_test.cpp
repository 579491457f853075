// ROM sets: the ROM.CFG list, the search for the ROM files and the drive
// ROM's extra areas.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "shell/configuration.h"
#include "shell/rom_set.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks how the configuration builds its list of ROM sets and how the ROM files are then looked
// up, all against real files in a temporary folder. Tests of the list write ROM.CFG and C64.CFG,
// load a Configuration and look at romSets and romSetIndex. Tests of the search call
// readRomSetImages with a set folder and the program folder, then look at the images, the drive
// areas and the messages in missing. ROM files are filled with one byte value that differs between
// places, so comparing an image tells which file was taken.
std::vector<uint8_t> filled(size_t size, uint8_t value) { return std::vector<uint8_t>(size, value); }

struct RomSetTest : ::testing::Test {
    TempFolder folder;
    String program;
    // The slash at the end is part of the value: the tests expect the "Original" entry's folder to
    // equal this string exactly, and search messages are matched against it with names appended
    // directly.
    void SetUp() override { program = String((folder.path + "/").c_str()); }
    std::string path(const std::string& name) { return folder / name; }
    void mkdir(const std::string& name) { std::filesystem::create_directories(path(name)); }
};

TEST_F(RomSetTest, ListWithoutRomCfgHoldsOnlyOriginal) {
    Configuration config;
    config.programFolder = program;
    config.load(String());
    ASSERT_EQ(config.romSets.count(), 1);
    EXPECT_STREQ(config.romSets.at(0)->name.c_str(), "Original");
    EXPECT_STREQ(config.romSets.at(0)->folder.c_str(), program.c_str());
    EXPECT_EQ(config.romSetIndex, 0);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // load reads it. No list entry has this folder, and the index must then be -1 rather than fall
    // back to entry 0.
    std::ofstream(path("C64.CFG")) << "$ROMPATH=/elsewhere/\n";
    config.load(String());
    EXPECT_EQ(config.romSetIndex, -1);
}

TEST_F(RomSetTest, ListPairsLastMatchWinsAndLastLineNeedsNoEnd) {
    // Each pair is a folder line, then a name line. Entry 0 is the built-in "Original", so three
    // pairs give four entries, and /a/ stands at 1 and at 3. ROMPATH /a/ must select 3. The first
    // line ends in CR LF, and the CR must not stay in the folder.
    std::ofstream(path("rom.cfg")) << "/a/\r\nFirst\n/b/\nSecond\n/a/\nThird";  // name case ignored
    std::ofstream(path("C64.CFG")) << "$ROMPATH=/a/\n";
    Configuration config;
    config.programFolder = program;
    config.load(String());
    ASSERT_EQ(config.romSets.count(), 4);
    EXPECT_STREQ(config.romSets.at(1)->folder.c_str(), "/a/");
    EXPECT_STREQ(config.romSets.at(1)->name.c_str(), "First");
    EXPECT_STREQ(config.romSets.at(3)->name.c_str(), "Third");
    EXPECT_EQ(config.romSetIndex, 3);
}

TEST_F(RomSetTest, RomsFromTheSetThenTheProgramFolder) {
    mkdir("set");
    writeFileBytes(path("set/KERNAL.ROM"), filled(8192, 1));  // case ignored
    // The set has no basic.rom, so this one is reached by falling back for that file alone, while
    // kernal and char still come from the set.
    writeFileBytes(path("basic.rom"), filled(8192, 2));
    writeFileBytes(path("set/char.rom"), filled(4096, 3));
    RomSetImages images = readRomSetImages(String((folder / "set/").c_str()), program);
    EXPECT_EQ(images.kernal, filled(8192, 1));
    EXPECT_EQ(images.basic, filled(8192, 2));
    EXPECT_EQ(images.chars, filled(4096, 3));
    EXPECT_TRUE(images.c1541.empty());
    ASSERT_EQ(images.missing.size(), 1u);
    EXPECT_NE(std::string(images.missing[0].c_str()).find("c1541.rom"), std::string::npos);
}

// A ROM file of the wrong size once was taken (a black machine, no word why),
// and an unusable one was reported as not found. Each is passed over for the
// next place and named with what is wrong with it.
TEST_F(RomSetTest, UnusableRomFilesAreNamedWithTheirFault) {
    // SET in the text is a placeholder for the set folder's path, which is known only at run time.
    struct Case {
        const char* name;
        long size;          // -1: a folder of that name
        const char* text;
    } cases[] = {
        {"kernal.rom", 1, "kernal.rom in SET is 1 byte, must be 8,192"},
        {"kernal.rom", 8191, "kernal.rom in SET is 8,191 bytes, must be 8,192"},
        {"basic.rom", 0, "basic.rom in SET is 0 bytes, must be 8,192"},
        {"char.rom", 5000, "char.rom in SET is 5,000 bytes, must be 4,096"},
        {"c1541.rom", 40000, "c1541.rom in SET is 40,000 bytes, must be 16,384 to 32,768"},
        {"kernal.rom", -1, "kernal.rom in SET is a folder, not a file"},
    };
    const std::string set = (folder / "set/");
    for (const Case& c : cases) {
        // Starts each case with an empty set folder, so a bad file from the case before cannot add
        // its own message.
        std::filesystem::remove_all(path("set"));
        mkdir("set");
        if (c.size < 0) mkdir(std::string("set/") + c.name);
        else writeFileBytes(path(std::string("set/") + c.name), filled(size_t(c.size), 5));
        RomSetImages images = readRomSetImages(String(set.c_str()), program);
        std::string expected = std::string("ROM file ") + c.text;
        expected.replace(expected.find("SET"), 3, set);
        bool named = false;
        // The other ROMs are absent too and have messages of their own, so the whole list is
        // searched instead of a fixed position.
        for (const String& text : images.missing) named = named || expected == text.c_str();
        EXPECT_TRUE(named) << c.name << " " << c.size << ": " << images.missing[0].c_str();
    }
    // The next place's good file is taken: the set's short kernal is passed over.
    writeFileBytes(path("set/kernal.rom"), filled(100, 1));
    writeFileBytes(path("kernal.rom"), filled(8192, 2));
    RomSetImages images = readRomSetImages(String(set.c_str()), program);
    EXPECT_EQ(images.kernal, filled(8192, 2));
}

TEST_F(RomSetTest, RelativeRomPathIsFoundUnderTheProgramFolder) {
    mkdir("roms/pal");
    writeFileBytes(path("roms/pal/kernal.rom"), filled(8192, 4));
    writeFileBytes(path("roms/pal/basic.rom"), filled(8192, 5));
    // A decoy: the program folder's own basic.rom must lose to the one in roms/pal, which is
    // searched earlier.
    writeFileBytes(path("basic.rom"), filled(8192, 6));
    RomSetImages images = readRomSetImages(String("roms/pal/"), program);
    EXPECT_EQ(images.kernal, filled(8192, 4));
    EXPECT_EQ(images.basic, filled(8192, 5));  // the same folder as the kernal
}

TEST_F(RomSetTest, MissingKernalNamesEveryPlaceSearched) {
    RomSetImages images = readRomSetImages(String("roms/"), program);
    // No ROM exists anywhere here, so kernal, basic, char and c1541 give one message each, the
    // kernal's first.
    ASSERT_EQ(images.missing.size(), 4u);
    std::string text = images.missing[0].c_str();
    EXPECT_NE(text.find("kernal.rom"), std::string::npos);
    // The leading space matters: it matches the relative folder as given, not the tail of the
    // joined path, where a slash stands before "roms/".
    EXPECT_NE(text.find(" roms/"), std::string::npos);
    EXPECT_NE(text.find(program.c_str() + std::string("roms/")), std::string::npos);
    EXPECT_NE(text.find(", " + std::string(program.c_str())), std::string::npos);
}

TEST_F(RomSetTest, DriveRomSizesAndAreas) {
    mkdir("set");
    // 24,576 bytes is $6000, so a ROM ending at $FFFF starts at $A000. The first area expected
    // below, $A000 with length $2000, is the 8 KB that lies under the top 16 KB.
    writeFileBytes(path("set/c1541.rom"), filled(24576, 7));
    // Start and length are hexadecimal. FFF0,100 would end at $100F0, so only $10000 - $FFF0 = $10
    // bytes remain. The last three lines give no area: 10000 lies past the 64 KB space, zz is no
    // number, and even the well-formed 4000,10 after them is not expected.
    std::ofstream(path("set/c1541.ram")) << "8000,2000\n2000,2000\nFFF0,100\n10000,10\nzz\n4000,10\n";
    RomSetImages images = readRomSetImages(String((folder / "set/").c_str()), program);
    ASSERT_EQ(images.c1541.size(), 24576u);
    EXPECT_TRUE(images.c1541AreasReplace);
    ASSERT_EQ(images.areas.size(), 4u);
    EXPECT_EQ(images.areas[0].kind, 1);
    EXPECT_EQ(images.areas[0].start, 0xA000);
    EXPECT_EQ(images.areas[0].length, 0x2000);
    EXPECT_EQ(images.areas[1].start, 0x8000);
    EXPECT_EQ(images.areas[2].start, 0x2000);
    EXPECT_EQ(images.areas[3].start, 0xFFF0);  // clipped at $FFFF
    EXPECT_EQ(images.areas[3].length, 0x10);
}

TEST_F(RomSetTest, DriveRomOutsideSixteenToThirtyTwoKilobytesIsMissing) {
    mkdir("set");
    writeFileBytes(path("c1541.rom"), filled(16384, 9));
    // 16,383 and 32,769 are one byte outside the limits on either side, while the fallback file of
    // 16,384 bytes sits exactly on the lower limit and is accepted.
    for (size_t bad : {size_t(100), size_t(16383), size_t(32769), size_t(70000)}) {
        writeFileBytes(path("set/c1541.rom"), filled(bad, 8));
        RomSetImages images = readRomSetImages(String((folder / "set/").c_str()), program);
        EXPECT_EQ(images.c1541, filled(16384, 9)) << bad;  // the program folder's
        EXPECT_FALSE(images.c1541AreasReplace);
        EXPECT_TRUE(images.areas.empty());
    }
    // The set still holds the 70,000-byte file from the last round, so now both places have an
    // unusable drive ROM and the image stays empty.
    writeFileBytes(path("c1541.rom"), filled(40000, 9));
    RomSetImages none = readRomSetImages(String((folder / "set/").c_str()), program);
    EXPECT_TRUE(none.c1541.empty());
}

TEST_F(RomSetTest, RamAreaTextEndsInsteadOfRepeating) {
    EXPECT_TRUE(parseDriveRamAreas("").empty());
    EXPECT_TRUE(parseDriveRamAreas("8000").empty());
    EXPECT_TRUE(parseDriveRamAreas("8000,0").empty());
    std::string many;
    // The same line a hundred times: repeats are not merged, and the list stops at kMaxRamAreas.
    for (int i = 0; i < 100; i++) many += "1000,10\n";
    EXPECT_EQ(int(parseDriveRamAreas(many.c_str()).size()), kMaxRamAreas);
}

TEST_F(RomSetTest, RandomListsAndAreaTextsNeverCrash) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 100; round++) {
        std::string text;
        int n = random() % 2000;
        for (int i = 0; i < n; i++) {
            int pick = random() % 8;
            // Extra newlines and commas make lines and pairs likely enough to get past the first
            // checks. A zero byte can occur too: the area parser, given a C string, sees the text
            // only up to it, while ROM.CFG receives all of it.
            text += pick == 0 ? '\n' : pick == 1 ? ',' : char(random() % 256);
        }
        for (const RomArea& area : parseDriveRamAreas(text.c_str())) {
            EXPECT_GE(area.start, 0);
            EXPECT_GT(area.length, 0);
            // The end is exclusive, so $10000 is allowed: an area may reach the last byte, $FFFF.
            EXPECT_LE(area.start + area.length, 0x10000);
        }
        std::ofstream(path("ROM.CFG"), std::ios::binary) << text;
        Configuration config;
        config.programFolder = program;
        config.load(String());
        EXPECT_GE(config.romSets.count(), 1);
        // Only the upper bound is checked, because -1 is a valid result meaning that no entry
        // matches.
        EXPECT_LT(config.romSetIndex, config.romSets.count());
    }
}

}  // namespace
