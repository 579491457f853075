// C64.CFG: defaults, the reader's rules, ranges, the -cfg reload, saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "shell/configuration.h"
#include "tests/support/temp_folder.h"
#include "video/palettes.h"

namespace {

// A file that cannot be opened reads as an empty string, which lets a caller compare contents
// without checking for the file first.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The temporary stream is closed at the end of the statement, so the text is on disk before a test
// loads it. Text already in the file is replaced.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The key sets, special buttons, key map and palette live outside the Configuration object, so a
// fresh fixture for each test does not reset them. SetUp and TearDown do that by hand, or one
// test's tables would show up in the next.
struct ConfigTest : ::testing::Test {
    TempFolder folder;
    Configuration config;
    // The key map as it stands after the reset, put back by TearDown so that the blank map used
    // here does not reach other tests in the same process.
    uint8_t savedKeyMap[512];
    // The order matters: reset the tables, copy the key map, and only then blank it. Copying after
    // the blanking would save the 0xFF bytes and TearDown would restore those.
    void SetUp() override {
        ConfigTables::resetToDefaults();
        ConfigTables::getKeyMapBlock(savedKeyMap);
        uint8_t unmapped[512];
        memset(unmapped, 0xFF, sizeof unmapped);
        ConfigTables::setKeyMapBlock(unmapped);
        // The slash belongs to the value: the default load and ROM paths are compared with this
        // very string.
        config.programFolder = String((folder.path + "/").c_str());
    }
    void TearDown() override {
        ConfigTables::resetToDefaults();
        ConfigTables::setKeyMapBlock(savedKeyMap);
    }
    // Loading without a name picks C64.CFG in programFolder, the file written just before. Each
    // call replaces the previous text, so a test can call it repeatedly.
    void loadText(const std::string& text) {
        writeText(folder / "C64.CFG", text);
        config.load(String());
    }
};

// The temporary folder holds no C64.CFG, so each value checked here has to come from the defaults.
TEST_F(ConfigTest, MissingFileGivesEveryDefault) {
    config.load(String());
    EXPECT_EQ(config.SAMPLEFREQ, 44100);
    EXPECT_EQ(config.SOUNDMODE, 99);
    EXPECT_EQ(config.SOUNDENABLE, 1);
    EXPECT_EQ(config.OVERSAMPLE, 1);
    EXPECT_EQ(config.CONTROLPORT1MODE, 1);
    EXPECT_EQ(config.CONTROLPORT2MODE, 0);
    EXPECT_EQ(config.REFRESHCUSTOM, 50);
    // -1 means the axis has no calibration yet. Saving relies on it to leave out the lines of an
    // uncalibrated joystick.
    EXPECT_EQ(config.JOYSTICK1MINX, -1);
    EXPECT_EQ(config.JOYSTICK2UPY, 20);
    EXPECT_EQ(config.JOYSTICK1DOWNX, 80);
    EXPECT_EQ(config.DISKSAVEMODE, 1);
    EXPECT_EQ(config.NR1541DRIVES, 1);
    EXPECT_EQ(config.KEYLED1541ENABLE, 1);
    EXPECT_EQ(config.HARDSIDDEVICE, -1);
    EXPECT_EQ(config.PALGAMMA, 1136);
    EXPECT_EQ(config.PALSATURATION, 1000);
    EXPECT_EQ(config.C2NNOISEENABLE, 1);
    EXPECT_EQ(config.CARTENABLE, 0);
    int menu[6] = {6, 14, 12, 1, 10, 11};
    for (int i = 0; i < 6; i++) EXPECT_EQ(config.menuColor(i), menu[i]);
    EXPECT_STREQ(config.LOADPATH.c_str(), config.programFolder.c_str());
    EXPECT_STREQ(config.ROMPATH.c_str(), config.programFolder.c_str());
    EXPECT_STREQ(config.CARTLOAD.c_str(), "");
    EXPECT_EQ(config.romSetIndex, 0);
    // The name is set although the file does not exist, so a later save without a name has a
    // target.
    EXPECT_STREQ(config.fileName.c_str(), (folder / "C64.CFG").c_str());
}

// A VideoSettings of its own (tests, benchmarks, text screens without a
// display) reads as a configuration that was loaded from no file.
TEST_F(ConfigTest, VideoSettingsOfTheirOwnHoldTheConfigurationDefaults) {
    config.load(String());
    using V = VideoSettings;
    // Pointers to members let a single loop compare the same field in two objects.
    const int V::*fields[] = {&V::SCREENROTATE,     &V::SCREENFILTER,     &V::REFRESHRATE,     &V::REFRESHCUSTOM,
                              &V::HARDSIDMODE,      &V::PALETTEMODE,      &V::COLORSATURATION, &V::PALSATURATION,
                              &V::PALBRIGHTNESS,    &V::PALCONTRAST,      &V::PALGAMMA,        &V::SCREENSHOTSTARTX,
                              &V::SCREENSHOTSTOPX,  &V::SCREENSHOTSTARTY, &V::SCREENSHOTSTOPY, &V::MENUCOLOR0,
                              &V::MENUCOLOR1,       &V::MENUCOLOR2,       &V::MENUCOLOR3,      &V::MENUCOLOR4,
                              &V::MENUCOLOR5};
    // The size check works because the fields are all ints: 21 entries of 4 bytes make 84. A new
    // int field that is not added to the list makes the sizes differ and stops the build.
    static_assert(sizeof(V) == sizeof fields / sizeof fields[0] * sizeof(int), "every field is in the list");
    const V own;
    const V& loaded = config;
    for (const int V::*field : fields) EXPECT_EQ(own.*field, loaded.*field);
}

TEST_F(ConfigTest, ReaderRules) {
    loadText(
        "$SAMPLEFREQ=\n"             // empty value: default
        "$SCREENMODE=2\r\n"          // CR LF accepted
        "$SCREENMODE=5\n"            // the first of two wins
        "$SOUNDENABLE=yes\n"         // only "YES" is on
        "$SIDFILTERENABLE=YES\n"
        "SKIPFRAMES=3\n"             // no "$": never matches
        "$SYNCRATE =2\n"             // blank before "=" belongs to the key
        "=junk\n"
        "no equals sign\n"
        "$REFRESHCUSTOM=12abc\n"     // "%d" stops at the first non-digit
        "$COLORSATURATION=abc\n"     // not a number: default
        "$LOADPATH=/games/with = sign/\n"
        "$CARTLOAD=/x/My,Cart.crt");  // last line without an end
    EXPECT_EQ(config.SAMPLEFREQ, 44100);
    EXPECT_EQ(config.SCREENMODE, 2);
    // The default is 1, so the 0 shows that an unrecognised word switches the option off and does
    // not fall back to the default.
    EXPECT_EQ(config.SOUNDENABLE, 0);
    EXPECT_EQ(config.SIDFILTERENABLE, 1);
    EXPECT_EQ(config.SKIPFRAMES, 0);
    EXPECT_EQ(config.SYNCRATE, 0);
    EXPECT_EQ(config.REFRESHCUSTOM, 12);
    EXPECT_EQ(config.COLORSATURATION, 100);
    // Only the first equals sign splits the line. Later ones, and the blanks around them, stay in
    // the value.
    EXPECT_STREQ(config.LOADPATH.c_str(), "/games/with = sign/");
    EXPECT_STREQ(config.CARTLOAD.c_str(), "/x/My,Cart.crt");
    // Thirteen lines go in and eleven entries come out, so lines can be dropped without disturbing
    // the ones that follow.
    EXPECT_EQ(config.entries.count(), 11);
}

// Most values move to the nearest limit, as 99999999 becomes 192000. Fields with a fixed set of
// values go to a permitted one instead: OVERSAMPLE 3 becomes 2, and SAMPLEBITS 12 becomes 16.
TEST_F(ConfigTest, HostileValuesAreBroughtIntoRange) {
    struct Case {
        const char* line;
        int Configuration::*field;
        int expected;
    } cases[] = {
        {"$SAMPLEFREQ=0", &Configuration::SAMPLEFREQ, 8000},
        {"$SAMPLEFREQ=-5", &Configuration::SAMPLEFREQ, 8000},
        {"$SAMPLEFREQ=99999999", &Configuration::SAMPLEFREQ, 192000},
        {"$OVERSAMPLE=0", &Configuration::OVERSAMPLE, 1},
        {"$OVERSAMPLE=3", &Configuration::OVERSAMPLE, 2},
        {"$OVERSAMPLE=8", &Configuration::OVERSAMPLE, 8},
        {"$OVERSAMPLE=1000", &Configuration::OVERSAMPLE, 16},
        {"$SAMPLEBITS=12", &Configuration::SAMPLEBITS, 16},
        {"$SAMPLEBITS=8", &Configuration::SAMPLEBITS, 8},
        {"$SKIPFRAMES=-9", &Configuration::SKIPFRAMES, -3},
        {"$SKIPFRAMES=6", &Configuration::SKIPFRAMES, 5},
        {"$MENUCOLOR3=16", &Configuration::MENUCOLOR3, 15},
        {"$MENUCOLOR0=-1", &Configuration::MENUCOLOR0, 0},
        {"$NR1541DRIVES=0", &Configuration::NR1541DRIVES, 1},
        {"$NR1541DRIVES=9", &Configuration::NR1541DRIVES, 4},
        {"$REUSIZE=0", &Configuration::REUSIZE, 2},
        {"$REUSIZE=100000", &Configuration::REUSIZE, 256},
        {"$SYSTEMMODE=7", &Configuration::SYSTEMMODE, 2},
        {"$SCREENROTATE=-2", &Configuration::SCREENROTATE, 0},
        {"$SCREENFILTER=4", &Configuration::SCREENFILTER, 3},
        {"$CONTROLPORT2=99", &Configuration::CONTROLPORT2, 3},
        {"$DISKSAVEMODE=5", &Configuration::DISKSAVEMODE, 2},
        {"$HARDSIDMODE=-1", &Configuration::HARDSIDMODE, 0},
        {"$SIDVERSION=2", &Configuration::SIDVERSION, 1},
        {"$SOUNDMODE=-4", &Configuration::SOUNDMODE, 0},
        {"$JOYSTICK1UPX=250", &Configuration::JOYSTICK1UPX, 100},
        {"$SCREENMODE=12345", &Configuration::SCREENMODE, 12345},  // the display checks it
    };
    // One Configuration serves all the cases. Each load starts again from the defaults, so a value
    // from one line does not carry over into the next.
    for (const Case& c : cases) {
        loadText(std::string(c.line) + "\n");
        EXPECT_EQ(config.*c.field, c.expected) << c.line;
    }
}

// A file of a megabyte (hand-edited, or grown by a tool) once took minutes:
// every lookup walked the whole list. Matching stays the same: the first line
// of a key in file order wins, keys match byte for byte.
TEST_F(ConfigTest, MegabyteFileKeepsFirstMatchAndLoads) {
    std::string text = "$SAMPLEFREQ=22050\n";
    // Adds about 31,000 filler lines, each with its own key, until the text reaches 1,048,576
    // bytes.
    for (int i = 0; text.size() < (1u << 20); i++)
        text += "$UNUSED" + std::to_string(i) + "=" + std::string(20, 'x') + "\n";
    // The repeated key must lose to the first line, the lower-case key must count as a different
    // one, and SIDVERSION at the very end shows that the file is read to its last line.
    text += "$SAMPLEFREQ=11025\n$samplefreq=8000\n$SIDVERSION=1\n";
    loadText(text);
    EXPECT_EQ(config.SAMPLEFREQ, 22050);
    EXPECT_EQ(config.SIDVERSION, 1);
    // findValue gives back the text as it was read, also for keys that are no setting.
    EXPECT_STREQ(config.findValue("$samplefreq").c_str(), "8000");
    EXPECT_STREQ(config.findValue("$UNUSED7").c_str(), std::string(20, 'x').c_str());
}

TEST_F(ConfigTest, CfgFileResetsScalarsButKeepsTables) {
    // Sets one scalar and one entry in each table: palette, key set, special button and key map.
    // The second file names none of them, so what survives was kept by the reload.
    loadText("$SAMPLEFREQ=22050\n$RGBCOLOR1=123456\n$JOYKEY0_0=17\n$JOYSPECIAL1_7=4\n$KEYMAP0010=21\n");
    ASSERT_EQ(config.SAMPLEFREQ, 22050);
    writeText(folder / "my.cfg", "$SCREENMODE=1\n");
    config.load(String((folder / "my.cfg").c_str()));
    EXPECT_EQ(config.SCREENMODE, 1);
    EXPECT_EQ(config.SAMPLEFREQ, 44100);
    // Palette values are read as hexadecimal, while the JOYKEY value 17 below is decimal.
    EXPECT_EQ(basePalette[1], 0x123456u);
    EXPECT_EQ(ConfigTables::keySets[0][0], 17);
    EXPECT_EQ(ConfigTables::specialButtons[1][7], 4);
    uint8_t block[512];
    ConfigTables::getKeyMapBlock(block);
    // Both parts of a key map line are hexadecimal: KEYMAP0010=21 puts 0x21 at offset 0x10, which
    // is 16.
    EXPECT_EQ(block[0x10], 0x21);
    // Saving goes to the file read last.
    ASSERT_EQ(config.save(String()), 1);
    EXPECT_NE(readText(folder / "my.cfg").find("$SAMPLEFREQ=44100\n"), std::string::npos);
    // The first file must not have been touched by the save, so the new screen mode cannot be in
    // it.
    EXPECT_EQ(readText(folder / "C64.CFG").find("$SCREENMODE=1"), std::string::npos);
}

TEST_F(ConfigTest, KeyMapLines) {
    uint8_t before[512], after[512];
    // The pattern stays within 0 to 0x7F and so holds no 0xFF, which makes a replaced map easy to
    // tell from a kept one.
    for (int i = 0; i < 512; i++) before[i] = uint8_t(i & 0x7F);
    ConfigTables::setKeyMapBlock(before);
    loadText("$KEYMAP0001=ff\n");  // only 0xFF: the map stays
    ConfigTables::getKeyMapBlock(after);
    EXPECT_EQ(0, memcmp(before, after, 512));
    loadText("$KEYMAP01ff=3c\n");  // any other value: the whole map replaced
    ConfigTables::getKeyMapBlock(after);
    EXPECT_EQ(after[0x1ff], 0x3c);
    // This byte was 5 before the load. Positions the file does not name become 0xFF once the map
    // is replaced; they do not keep their old value.
    EXPECT_EQ(after[5], 0xFF);
}

TEST_F(ConfigTest, SaveWritesEveryKeyInOrderAndRoundTrips) {
    config.load(String());
    config.SAMPLEFREQ = 22050;
    config.CARTENABLE = 1;
    config.LOADPATH = String("/home/u/My,Games/");
    config.MAX1541SPEED = 1;
    // Saving takes the colours from the global palette, not from the Configuration. The value is
    // written as six digits, so 0xab becomes 0000ab.
    basePalette[15] = 0x0000ab;
    ASSERT_EQ(config.save(String()), 1);
    std::string text = readText(folder / "C64.CFG");
    EXPECT_EQ(text.find("$SYSTEMMODE=0\n"), 0u);
    EXPECT_NE(text.find("$SOUNDENABLE=YES\n"), std::string::npos);
    EXPECT_NE(text.find("$CARTENABLE=YES\n"), std::string::npos);
    EXPECT_NE(text.find("$MAX1541SPEED=1\n"), std::string::npos);
    EXPECT_NE(text.find("$RGBCOLOR15=0000ab\n"), std::string::npos);
    EXPECT_NE(text.find("$JOYSPECIAL1_7=0\n"), std::string::npos);
    EXPECT_NE(text.find("$JOYKEY2_10=-1\n"), std::string::npos);
    EXPECT_EQ(text.find("JOYSTICK1"), std::string::npos);  // uncalibrated: no lines
    EXPECT_EQ(text.find("KEYMAP"), std::string::npos);     // map all 0xFF here
    EXPECT_LT(text.find("$SYNCRATE="), text.find("$SOUNDENABLE="));
    EXPECT_LT(text.find("$CONTROLPORT2MODE="), text.find("$RGBCOLOR0="));
    // find returns the largest size_t when the text is missing, so this comparison also fails if
    // the key was not written.
    EXPECT_LT(text.find("$C2NNOISEENABLE="), text.size());
    // No temporary file may remain next to the configuration after a successful save.
    EXPECT_FALSE(std::ifstream(folder / "C64.CFG.tmp").good());

    // A second object has to get its values from the disk, so nothing left in memory can make the
    // round trip pass. Its folder must be set before it loads.
    Configuration again;
    again.programFolder = config.programFolder;
    again.load(String());
    EXPECT_EQ(again.SAMPLEFREQ, 22050);
    EXPECT_EQ(again.CARTENABLE, 1);
    EXPECT_STREQ(again.LOADPATH.c_str(), "/home/u/My,Games/");
}

TEST_F(ConfigTest, CalibratedJoystickLinesInFileOrder) {
    config.load(String());
    // Two calibrated values out of eight are enough for the whole joystick to be written. The
    // untouched ones appear as -1 or with their 20 and 80 thresholds.
    config.JOYSTICK2MINX = 3;
    config.JOYSTICK2MAXY = 900;
    ASSERT_EQ(config.save(String()), 1);
    std::string text = readText(folder / "C64.CFG");
    EXPECT_EQ(text.find("JOYSTICK1"), std::string::npos);
    // Searching for the eight lines as one string checks their order and that nothing stands
    // between them.
    size_t at = text.find("$JOYSTICK2MINX=3\n$JOYSTICK2MINY=-1\n$JOYSTICK2MAXX=-1\n$JOYSTICK2MAXY=900\n"
                          "$JOYSTICK2UPX=20\n$JOYSTICK2UPY=20\n$JOYSTICK2DOWNX=80\n$JOYSTICK2DOWNY=80\n");
    EXPECT_NE(at, std::string::npos);
}

TEST_F(ConfigTest, UnknownKeysAreDroppedAndFailedSaveKeepsTheFile) {
    loadText("$NOSUCHKEY=1\n$SAMPLEFREQ=11025\n");
    ASSERT_EQ(config.save(String()), 1);
    // The file is written from the known settings and not from the lines that were read, so an
    // unknown key does not survive a save.
    EXPECT_EQ(readText(folder / "C64.CFG").find("NOSUCHKEY"), std::string::npos);
    // A file that cannot be written leaves nothing behind and reports 0.
    EXPECT_EQ(config.save(String((folder / "no-such-folder/C64.CFG").c_str())), 0);
    EXPECT_NE(readText(folder / "C64.CFG").find("$SAMPLEFREQ=11025"), std::string::npos);
}

// The file written at exit once replaced whatever -cfg named (a program
// became settings text), a read-only file, a link and a folder alike, and a
// failure was never told. Each case: what was read, what the save says, and
// what is left on the disk.
TEST_F(ConfigTest, SaveBackOnlyOverAConfigurationTheUserCanWrite) {
    namespace fs = std::filesystem;
    const std::string program = folder / "game.prg";
    const std::string readOnly = folder / "locked.cfg";
    const std::string real = folder / "real.cfg";
    const std::string link = folder / "link.cfg";
    const std::string dir = folder / "dir.cfg";
    struct Case {
        const char* name;
        // Runs just before its own case. The program case gives its length of 7 because the bytes
        // include a zero, which would otherwise end the string early.
        std::function<void()> prepare;
        std::string path;
        int saved;
        const char* problem;
    } cases[] = {
        {"program", [&] { writeText(program, std::string("\x01\x08\x0b\x08\n\x00\x9e", 7)); }, program, 0,
         "holds no settings"},
        {"read-only", [&] {
             writeText(readOnly, "$SAMPLEFREQ=22050\n");
             // The text is written first, since the permission would block writing it afterwards.
             fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
         }, readOnly, 0, "read-only"},
        {"folder", [&] { fs::create_directories(dir); }, dir, 0, "folder"},
        {"link", [&] {
             writeText(real, "$SAMPLEFREQ=22050\n");
             fs::create_symlink(real, link);
         }, link, 1, ""},
        {"missing", [] {}, folder / "new.cfg", 1, ""},
    };
    for (const Case& c : cases) {
        c.prepare();
        // A folder or a missing path counts as empty here. is_regular_file follows links, so the
        // link case reads its target.
        const std::string before = fs::is_regular_file(c.path) ? readText(c.path) : "";
        config.load(String(c.path.c_str()));
        // Changes a value so that a save that went through can be told from the text prepared
        // above.
        config.SAMPLEFREQ = 11025;
        EXPECT_EQ(config.save(String()), c.saved) << c.name;
        EXPECT_NE(std::string(config.saveProblem.c_str()).find(c.problem), std::string::npos)
            << c.name << ": " << config.saveProblem.c_str();
        // A refused save must leave the file exactly as it was. The folder has no text to compare
        // and is skipped.
        if (!c.saved && fs::is_regular_file(c.path)) EXPECT_EQ(readText(c.path), before) << c.name;
        if (c.saved) EXPECT_NE(readText(c.path).find("$SAMPLEFREQ=11025"), std::string::npos) << c.name;
    }
    // The link is still a link and its target has the new value, so the save wrote through it and
    // did not put a plain file in its place.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(readText(real).find("$SAMPLEFREQ=11025"), std::string::npos);
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_FALSE(fs::exists(readOnly + ".tmp"));
}

TEST_F(ConfigTest, RandomFilesNeverCrash) {
    // The fixed seed produces the same 200 files on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; round++) {
        std::string text;
        int n = random() % 3000;
        for (int i = 0; i < n; i++) {
            int pick = random() % 10;
            // Out of ten characters about two are "$", two are "=" and one is a line end. The rest
            // are arbitrary bytes, so many lines get far enough to be split into key and value.
            text += pick < 2 ? '$' : pick < 4 ? '=' : pick < 5 ? '\n' : char(random() % 256);
        }
        // Each third round starts with a number of 5000 digits, far beyond an int, and makes the
        // random text the value of a key map line.
        if (round % 3 == 0) text = "$SAMPLEFREQ=" + std::string(5000, '9') + "\n$KEYMAP0000=" + text;
        loadText(text);
        // Whatever the text holds, the lower limits must be kept.
        EXPECT_GE(config.SAMPLEFREQ, 8000);
        EXPECT_GE(config.OVERSAMPLE, 1);
        EXPECT_GE(config.NR1541DRIVES, 1);
    }
}

}  // namespace
