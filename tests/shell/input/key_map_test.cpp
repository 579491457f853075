// The key map, its default and the KEYMAP rule; the key picker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "shell/configuration.h"
#include "shell/input_handler.h"
#include "shell/key_map.h"

namespace {
// Checks how host key codes turn into C64 keys and how the picker turns a choice into key actions.
// The map is one block of 512 bytes shared by the whole program, so the fixture puts the default
// back before and after each test that changes it; the picker tests do without the fixture. The
// low seven bits of a code select the entry, with 256 added for 0xE0 codes. Bit 7 of the code
// marks a release, and mapKeyEvent answers with the entry for a release, the entry plus 0x80 for a
// press, or -1 for no key.
struct KeyMapTest : ::testing::Test {
    void SetUp() override { setKeyMapBlock(DefaultKeyMap); }
    void TearDown() override { setKeyMapBlock(DefaultKeyMap); }
};
}  // namespace

TEST_F(KeyMapTest, DefaultMapsSeventyOneKeys) {
    int mapped = 0;
    for (int i = 0; i < 512; i++)
        mapped += DefaultKeyMap[i] != 0xFF;
    EXPECT_EQ(mapped, 71);
    // Every mapped byte names a real matrix key.
    for (int i = 0; i < 512; i++) {
        // 0xFF means unmapped. The mask 0x77 removes bit 3, which asks for SHIFT and is not part
        // of the key: F2 is stored as 0x0C, and 0x0C & 0x77 is 0x04, the key F1. Unmasked, 0x08
        // for example has an empty name.
        if (DefaultKeyMap[i] != 0xFF) {
            EXPECT_STRNE(C64KeyNames[DefaultKeyMap[i] & 0x77], "") << i;
        }
    }
}

TEST_F(KeyMapTest, PressesAndReleases) {
    struct Case { unsigned code; int setKey; };
    // Two host keys may share one C64 key, as 0x1B and 0xE04F do. The last row includes codes the
    // handler uses itself, such as 0x38 for Alt, 0x58 for the quick save and 0xE049 for RESTORE.
    const Case cases[] = {
        {0xE048, 0x8F}, {0xE0C8, 0x0F},  // Crsr Up: CRSR DOWN with SHIFT, and its release
        {0x3C, 0x8C}, {0xBC, 0x0C},      // F2: F1 with SHIFT
        {0x01, 0xF7}, {0x81, 0x77},      // Esc: RUN/STOP
        {0x1B, 0xE1}, {0xE04F, 0xE1},    // the key right of P and End: "*"
        {0x1D, 0xF5}, {0x9D, 0x75},      // Left Ctrl: COMMODORE
        {0x0F, 0xF2}, {0x39, 0xF4}, {0x1C, 0x81}, {0x0E, 0x80},
        {0xE04B, 0x8A}, {0xE04D, 0x82}, {0xE050, 0x87}, {0xE052, 0xE0}, {0xE053, 0xE6}, {0xE047, 0xE3},
        {0x38, -1}, {0xB8, -1}, {0xE038, -1}, {0x58, -1}, {0xE049, -1}, {0x37, -1}, {0x00, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapKeyEvent(c.code), c.setKey) << std::hex << c.code;
    EXPECT_STREQ(C64KeyNames[0x61], "*");
    EXPECT_STREQ(C64KeyNames[0x75], "COMMODORE");
    EXPECT_STREQ(C64KeyNames[0x08], "");
}

TEST_F(KeyMapTest, BytesWithBitSevenAreStoredUnmapped) {
    uint8_t block[512];
    std::memset(block, 0xFF, sizeof block);
    block[0x10] = 0x76;
    block[0x11] = 0x91;  // would turn the release of W into a press
    block[0x12] = 0xFE;
    block[0x13] = 0x80;
    // The highest entry allowed. Its press is 0xFF, which here is a real key event and not the
    // mark for an unmapped byte.
    block[256 + 0x48] = 0x7F;
    setKeyMapBlock(block);
    EXPECT_EQ(mapKeyEvent(0x10), 0xF6);
    for (unsigned code : {0x11u, 0x91u, 0x12u, 0x92u, 0x13u, 0x93u})
        EXPECT_EQ(mapKeyEvent(code), -1) << std::hex << code;
    EXPECT_EQ(mapKeyEvent(0xE048), 0xFF);
    EXPECT_EQ(mapKeyEvent(0xE0C8), 0x7F);
    uint8_t back[512];
    getKeyMapBlock(back);
    // The refused 0x91 reads back as 0xFF: bytes are checked when they are stored, so a saved map
    // does not carry them on.
    EXPECT_EQ(back[0x11], 0xFF);
    EXPECT_EQ(back[0x10], 0x76);
    EXPECT_EQ(keyMapEntryFromByte(0x7F), 0x7F);
    EXPECT_EQ(keyMapEntryFromByte(0x80), 0xFF);
    EXPECT_EQ(keyMapEntryFromByte(-1), 0xFF);
    // The argument is checked before it is narrowed; cut to a byte, 0x1234 would become the valid
    // entry 0x34.
    EXPECT_EQ(keyMapEntryFromByte(0x1234), 0xFF);
}

TEST_F(KeyMapTest, ConfigurationLoadsAndSavesThroughTheMap) {
    uint8_t block[512];
    std::memset(block, 0xFF, sizeof block);
    block[0x10] = 0x91;
    // Works on the same map that mapKeyEvent reads, and refuses bit 7 in the same way.
    ConfigTables::setKeyMapBlock(block);
    EXPECT_EQ(mapKeyEvent(0x10), -1);
    EXPECT_EQ(mapKeyEvent(0x90), -1);
    block[0x10] = 0x22;
    ConfigTables::setKeyMapBlock(block);
    uint8_t back[512];
    ConfigTables::getKeyMapBlock(back);
    EXPECT_EQ(back[0x10], 0x22);
    EXPECT_EQ(mapKeyEvent(0x10), 0xA2);
}

TEST(KeyPicker, PagesAndLabels) {
    EXPECT_EQ(pickerPageCount(0), 64);
    EXPECT_EQ(pickerPageCount(1), 55);
    EXPECT_EQ(pickerPageCount(2), 44);
    EXPECT_EQ(pickerPageCount(3), 10);
    // 255 stands for no modifier; the other values are the C64 key held down around the chosen
    // one.
    const int modifiers[4] = {255, 0x17, 0x75, 0x72};
    for (int p = 0; p < 4; p++)
        for (int i = 0; i < pickerPageCount(p); i++)
            EXPECT_EQ(KeyPickerPages[p][i].modifier, modifiers[p]);
    // The width is that of the longest line, trailing blanks included. A raw screen code takes two
    // bytes in the name but one column.
    EXPECT_EQ(pickerLabelWidth("CRSR\nDOWN"), 4);
    EXPECT_EQ(pickerLabelWidth("CRSR \nRIGHT"), 5);
    EXPECT_EQ(pickerLabelWidth(KeyPickerPages[0][0].name), 1);  // raw screen code
    EXPECT_EQ(pickerLabelWidth("RETURN"), 6);
}

TEST(KeyPicker, PickingExclamationMarkGivesShiftedOne) {
    KeyPicker picker;
    picker.start();
    EXPECT_EQ(picker.step(0xE050, 0), KeyPicker::Continue);  // page 1
    // Code 0 means no key has come, and the choice must stay where it is.
    EXPECT_EQ(picker.step(0, 0), KeyPicker::Continue);
    EXPECT_STREQ(picker.current().name, "!");
    EXPECT_EQ(picker.step(0x39, ' '), KeyPicker::Selected);
    int actions[4];
    ASSERT_EQ(picker.actions(actions), 4);
    // The modifier 0x17 goes down as 0x97 and the key 0x70 as 0xF0, then both come up in reverse
    // order, so the key is not seen without SHIFT.
    EXPECT_EQ(actions[0], 0x97);
    EXPECT_EQ(actions[1], 0xF0);
    EXPECT_EQ(actions[2], 0x70);
    EXPECT_EQ(actions[3], 0x17);
}

TEST(KeyPicker, NavigationWraps) {
    KeyPicker picker;
    picker.position = 60;
    picker.start();
    EXPECT_EQ(picker.step(0x48, 0), KeyPicker::Continue);  // up from page 0: page 3
    EXPECT_EQ(picker.page, 3);
    EXPECT_EQ(picker.position, 0);  // 60 modulo 10
    // Left from 0 wraps to 9 and right from 9 to 0 on this page of ten. Cursor codes work with and
    // without the 0xE0 prefix.
    picker.step(0xE04B, 0);
    EXPECT_EQ(picker.position, 9);
    picker.step(0x4D, 0);
    EXPECT_EQ(picker.position, 0);
    picker.step(0xE050, 0);
    EXPECT_EQ(picker.page, 0);
    EXPECT_EQ(picker.step(0x01, 0), KeyPicker::Cancelled);
    EXPECT_EQ(picker.step(0xE01C, 0), KeyPicker::Selected);
    int actions[4];
    EXPECT_EQ(picker.actions(actions), 2);  // no modifier
    // A remembered place past a page's end is brought back into range.
    KeyPicker again;
    // The page has to be settled before the position, since the position's range is the length of
    // that page.
    again.page = 7;
    again.position = 200;
    again.start();
    EXPECT_EQ(again.page, 3);
    EXPECT_EQ(again.position, 0);
}

TEST(KeyPicker, LayoutStaysInsideTheFrame) {
    for (int p = 0; p < 4; p++) {
        for (int pos = 0; pos < pickerPageCount(p); pos++) {
            PickerLabel labels[40];
            int n = pickerLayout(p, pos, labels, 40);
            ASSERT_GE(n, 3);
            EXPECT_EQ(labels[0].entry, pos);
            EXPECT_EQ(labels[0].current, 1);
            // The current label is centred on column 20: one 6 wide, such as RETURN, starts at 20
            // - 3 = 17.
            EXPECT_EQ(labels[0].column, 20 - pickerLabelWidth(KeyPickerPages[p][pos].name) / 2);
            for (int i = 0; i < n; i++) {
                EXPECT_GE(labels[i].column, 1);
                // The last column used is start + width - 1, so a label 6 wide may start at 34 at
                // the latest.
                EXPECT_LE(labels[i].column + pickerLabelWidth(KeyPickerPages[p][labels[i].entry].name) - 1, 39);
            }
        }
    }
    // Page 0 at "1" (position 1): "\xFF\x1F" to its left at column 18, "2" right at 22.
    PickerLabel labels[40];
    int n = pickerLayout(0, 1, labels, 40);
    ASSERT_GE(n, 3);
    EXPECT_EQ(labels[0].column, 20);
    EXPECT_EQ(labels[1].entry, 0);
    EXPECT_EQ(labels[1].column, 18);
}

TEST_F(KeyMapTest, KeymapLinesOfTheConfigurationReplaceTheMapAndResetRestoresIt) {
    // Must be a writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/vrn_keymap_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The four digits are the entry's index in hexadecimal: 0148 is 256 + 0x48, the code 0xE048.
    // The value 22 is sent as 0x22 + 0x80 = 0xA2 for a press.
    const char text[] = "$KEYMAP0010=22\n$KEYMAP0011=91\n$KEYMAP0148=17\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
    close(fd);
    Configuration config;
    config.load(String(path));
    unlink(path);
    EXPECT_EQ(mapKeyEvent(0x10), 0xA2);    // Q now types D
    EXPECT_EQ(mapKeyEvent(0x11), -1);      // 0x91 refused: no stuck key
    EXPECT_EQ(mapKeyEvent(0x91), -1);
    EXPECT_EQ(mapKeyEvent(0xE048), 0x97);  // Crsr Up now LEFT SHIFT
    EXPECT_EQ(mapKeyEvent(0x1E), -1);      // keys without a line are unmapped
    // Called without a handler, since the map belongs to the program and not to one handler.
    InputHandler::resetKeyMap();
    EXPECT_EQ(mapKeyEvent(0x10), 0xF6);
    EXPECT_EQ(mapKeyEvent(0x1E), 0x92);
}
