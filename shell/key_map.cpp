// The key map, its default, the matrix key names and the key picker's pages.
#include "shell/key_map.h"

#include <cstring>

#include "shell/configuration.h"

// Indexed directly by matrix code: 0x11 is row 1, column 1, "W". The eight empty names closing
// each row keep the next row at a multiple of 16, so they must stay.
const char* const C64KeyNames[128] = {
    "INST/DEL", "RETURN", "CRSR RIGHT", "F7", "F1", "F3", "F5", "CRSR DOWN", "", "", "", "", "", "", "", "",
    "3", "W", "A", "4", "Z", "S", "E", "LEFT SHIFT", "", "", "", "", "", "", "", "",
    "5", "R", "D", "6", "C", "F", "T", "X", "", "", "", "", "", "", "", "",
    "7", "Y", "G", "8", "B", "H", "U", "V", "", "", "", "", "", "", "", "",
    "9", "I", "J", "0", "M", "K", "O", "N", "", "", "", "", "", "", "", "",
    "+", "P", "L", "-", ".", ":", "@", ",", "", "", "", "", "", "", "", "",
    "POUND", "*", ";", "CLR/HOME", "RIGHT SHIFT", "=", "ARROW UP", "/", "", "", "", "", "", "", "", "",
    "1", "ARROW LEFT", "CTRL", "2", "SPACE", "COMMODORE", "Q", "RUN/STOP", "", "", "", "", "", "", "", "",
};

namespace {

// The key is always given as its press code (bit 7 clear); an 0xE0 high byte sends the pair to the
// extended half of the block.
struct DefaultEntry {
    PcKeyCode key;
    KeyMatrixCode matrix;
};
// The 71 PC keys of the built-in map, placed by position: the key right of P
// is the C64's "*", Crsr Up is CRSR DOWN with SHIFT, F2 is F1 with SHIFT.
constexpr DefaultEntry kDefaultEntries[] = {
    {0x01, 0x77}, {0x02, 0x70}, {0x03, 0x73}, {0x04, 0x10}, {0x05, 0x13}, {0x06, 0x20},
    {0x07, 0x23}, {0x08, 0x30}, {0x09, 0x33}, {0x0A, 0x40}, {0x0B, 0x43}, {0x0C, 0x50},
    {0x0D, 0x53}, {0x0E, 0x00}, {0x0F, 0x72}, {0x10, 0x76}, {0x11, 0x11}, {0x12, 0x16},
    {0x13, 0x21}, {0x14, 0x26}, {0x15, 0x31}, {0x16, 0x36}, {0x17, 0x41}, {0x18, 0x46},
    {0x19, 0x51}, {0x1A, 0x56}, {0x1B, 0x61}, {0x1C, 0x01}, {0x1D, 0x75}, {0x1E, 0x12},
    {0x1F, 0x15}, {0x20, 0x22}, {0x21, 0x25}, {0x22, 0x32}, {0x23, 0x35}, {0x24, 0x42},
    {0x25, 0x45}, {0x26, 0x52}, {0x27, 0x55}, {0x28, 0x62}, {0x29, 0x71}, {0x2A, 0x17},
    {0x2B, 0x65}, {0x2C, 0x14}, {0x2D, 0x27}, {0x2E, 0x24}, {0x2F, 0x37}, {0x30, 0x34},
    {0x31, 0x47}, {0x32, 0x44}, {0x33, 0x57}, {0x34, 0x54}, {0x35, 0x67}, {0x36, 0x64},
    {0x39, 0x74}, {0x3B, 0x04}, {0x3C, 0x0C}, {0x3D, 0x05}, {0x3E, 0x0D}, {0x3F, 0x06},
    {0x40, 0x0E}, {0x41, 0x03}, {0x42, 0x0B},
    {0xE047, 0x63}, {0xE048, 0x0F}, {0xE04B, 0x0A}, {0xE04D, 0x02}, {0xE04F, 0x61},
    {0xE050, 0x07}, {0xE052, 0x60}, {0xE053, 0x66},
};
// Stops the build when a pair is lost or added by accident; change the number together with the
// table.
static_assert(sizeof kDefaultEntries / sizeof kDefaultEntries[0] == 71);

// A function cannot return a bare array, so the block travels inside a struct.
struct DefaultBlock {
    uint8_t bytes[512];
};
// Fills everything with "no key" first. Zero would not do as the blank value, since 0x00 is the
// matrix code of INST/DEL and each unmapped key would then type it.
constexpr DefaultBlock makeDefaultBlock() {
    DefaultBlock block{};
    for (uint8_t& b : block.bytes)
        b = kNoMatrixKey;
    // The pair {0xE048, 0x0F} lands at 256 + 0x48 = 328; its value is CRSR DOWN (0x07) with the
    // SHIFT bit 0x08 added.
    for (const DefaultEntry& e : kDefaultEntries)
        block.bytes[((e.key & 0xFF00) == 0xE000 ? 256 : 0) + (e.key & 0x7F)] = e.matrix;
    return block;
}
// Computed at compile time, so it is already filled when the initialiser of gKeyMap copies from it
// at start-up.
constexpr DefaultBlock kDefaultBlock = makeDefaultBlock();

KeyMap makeDefaultMap() {
    KeyMap map;
    std::memcpy(map.normal, kDefaultBlock.bytes, 256);
    std::memcpy(map.extended, kDefaultBlock.bytes + 256, 256);
    return map;
}

// The configuration loads and saves the map through these hooks.
struct InstallConfigHooks {
    // Runs during static initialisation, when the object declared with this struct is constructed;
    // no explicit set-up call is needed.
    InstallConfigHooks() {
        ConfigTables::getKeyMapBlock = getKeyMapBlock;
        ConfigTables::setKeyMapBlock = setKeyMapBlock;
    }
} installConfigHooks;

}  // namespace

// A reference to the array inside the block, not a copy; its type keeps the length, so sizeof
// gives 512.
const uint8_t (&DefaultKeyMap)[512] = kDefaultBlock.bytes;

KeyMap gKeyMap = makeDefaultMap();

// Takes an int so that values outside a byte are caught too: -1, 0x80 and 300 all become 0xFF.
// 0xFF itself also takes the second return and so is preserved.
uint8_t keyMapEntryFromByte(int value) {
    if (value >= 0 && value <= 0x7F)
        return uint8_t(value);
    return kNoMatrixKey;
}

// Writes the layout that setKeyMapBlock reads, normal half first. After a block with invalid bytes
// was set, this returns the cleaned values, not the original ones.
void getKeyMapBlock(uint8_t out[512]) {
    std::memcpy(out, gKeyMap.normal, 256);
    std::memcpy(out + 256, gKeyMap.extended, 256);
}

// Each byte passes through keyMapEntryFromByte, so mapKeyEvent can rely on entries being 0x00-0x7F
// or 0xFF. Entries 128-255 of each half are kept as well, though lookups mask the index to 0x7F.
void setKeyMapBlock(const uint8_t in[512]) {
    for (int i = 0; i < 256; i++) {
        gKeyMap.normal[i] = keyMapEntryFromByte(in[i]);
        gKeyMap.extended[i] = keyMapEntryFromByte(in[256 + i]);
    }
}

// Masking with 0x7F drops the release bit, so a press and its release find the same entry. In the
// default map, 0x1E (press) finds 0x12 and returns 0x92, and 0x9E (release) returns 0x12. Unmapped
// keys must be sorted out before the OR, because 0xFF would pass through it unchanged.
int mapKeyEvent(unsigned code) {
    uint8_t entry = (code & 0xFF00) == 0xE000 ? gKeyMap.extended[code & 0x7F] : gKeyMap.normal[code & 0x7F];
    if (entry == kNoMatrixKey)
        return -1;
    // The two sides use bit 7 in opposite senses: set means release in a PC code but press for the
    // machine.
    return (code & 0x80) ? entry : (entry | 0x80);
}

// The held keys are 0x17 (LEFT SHIFT), 0x75 (COMMODORE) and 0x72 (CTRL). Each page must keep its
// closing entry with the empty name: the slots after it are zero-filled, and pickerPageCount would
// follow their null name pointers. The pages leave out different keys, so the same position on two
// pages need not be the same key.
const PickerEntry KeyPickerPages[kPickerPages][kPickerSlots] = {
    {
        {"\xFF" "\x1F", 0x71, 255},
        {"1", 0x70, 255},
        {"2", 0x73, 255},
        {"3", 0x10, 255},
        {"4", 0x13, 255},
        {"5", 0x20, 255},
        {"6", 0x23, 255},
        {"7", 0x30, 255},
        {"8", 0x33, 255},
        {"9", 0x40, 255},
        {"0", 0x43, 255},
        {"+", 0x50, 255},
        {"-", 0x53, 255},
        {"\xFF" "\x1C", 0x60, 255},
        {"HOME", 0x63, 255},
        {"DEL", 0x00, 255},
        {"f1", 0x04, 255},
        {"CTRL", 0x72, 255},
        {"Q", 0x76, 255},
        {"W", 0x11, 255},
        {"E", 0x16, 255},
        {"R", 0x21, 255},
        {"T", 0x26, 255},
        {"Y", 0x31, 255},
        {"U", 0x36, 255},
        {"I", 0x41, 255},
        {"O", 0x46, 255},
        {"P", 0x51, 255},
        {"@", 0x56, 255},
        {"*", 0x61, 255},
        {"\xFF" "\x1E", 0x66, 255},
        {"f3", 0x05, 255},
        {"STOP", 0x77, 255},
        {"A", 0x12, 255},
        {"S", 0x15, 255},
        {"D", 0x22, 255},
        {"F", 0x25, 255},
        {"G", 0x32, 255},
        {"H", 0x35, 255},
        {"J", 0x42, 255},
        {"K", 0x45, 255},
        {"L", 0x52, 255},
        {":", 0x55, 255},
        {";", 0x62, 255},
        {"=", 0x65, 255},
        {"RETURN", 0x01, 255},
        {"f5", 0x06, 255},
        {"C=", 0x75, 255},
        {"SHIFT", 0x17, 255},
        {"Z", 0x14, 255},
        {"X", 0x27, 255},
        {"C", 0x24, 255},
        {"V", 0x37, 255},
        {"B", 0x34, 255},
        {"N", 0x47, 255},
        {"M", 0x44, 255},
        {",", 0x57, 255},
        {".", 0x54, 255},
        {"/", 0x67, 255},
        {"SHIFT", 0x64, 255},
        {"CRSR\nDOWN", 0x07, 255},
        {"CRSR \nRIGHT", 0x02, 255},
        {"f7", 0x03, 255},
        {"SPACE", 0x74, 255},
        {"", 0, 0},
    },
    {
        {"!", 0x70, 0x17},
        {"\"", 0x73, 0x17},
        {"#", 0x10, 0x17},
        {"$", 0x13, 0x17},
        {"%", 0x20, 0x17},
        {"&", 0x23, 0x17},
        {"'", 0x30, 0x17},
        {"(", 0x33, 0x17},
        {")", 0x40, 0x17},
        {"\xFF" "\x5B", 0x50, 0x17},
        {"\xFF" "\x5D", 0x53, 0x17},
        {"\xFF" "\x69", 0x60, 0x17},
        {"CLR", 0x63, 0x17},
        {"INST", 0x00, 0x17},
        {"f2", 0x04, 0x17},
        {"\xFF" "\x51", 0x76, 0x17},
        {"\xFF" "\x57", 0x11, 0x17},
        {"\xFF" "\x45", 0x16, 0x17},
        {"\xFF" "\x52", 0x21, 0x17},
        {"\xFF" "\x54", 0x26, 0x17},
        {"\xFF" "\x59", 0x31, 0x17},
        {"\xFF" "\x55", 0x36, 0x17},
        {"\xFF" "\x49", 0x41, 0x17},
        {"\xFF" "\x4F", 0x46, 0x17},
        {"\xFF" "\x50", 0x51, 0x17},
        {"\xFF" "\x7A", 0x56, 0x17},
        {"\xFF" "\x40", 0x61, 0x17},
        {"\xFF" "\x5E", 0x66, 0x17},
        {"f4", 0x05, 0x17},
        {"RUN", 0x77, 0x17},
        {"\xFF" "\x41", 0x12, 0x17},
        {"\xFF" "\x53", 0x15, 0x17},
        {"\xFF" "\x44", 0x22, 0x17},
        {"\xFF" "\x46", 0x25, 0x17},
        {"\xFF" "\x47", 0x32, 0x17},
        {"\xFF" "\x48", 0x35, 0x17},
        {"\xFF" "\x4A", 0x42, 0x17},
        {"\xFF" "\x4B", 0x45, 0x17},
        {"\xFF" "\x4C", 0x52, 0x17},
        {"\xFF" "\x1B", 0x55, 0x17},
        {"\xFF" "\x1D", 0x62, 0x17},
        {"f6", 0x06, 0x17},
        {"\xFF" "\x5A", 0x14, 0x17},
        {"\xFF" "\x58", 0x27, 0x17},
        {"\xFF" "\x43", 0x24, 0x17},
        {"\xFF" "\x56", 0x37, 0x17},
        {"\xFF" "\x42", 0x34, 0x17},
        {"\xFF" "\x4E", 0x47, 0x17},
        {"\xFF" "\x4D", 0x44, 0x17},
        {"\xFF" "\x3C", 0x57, 0x17},
        {"\xFF" "\x3E", 0x54, 0x17},
        {"\xFF" "\x3F", 0x67, 0x17},
        {"CRSR\nUP", 0x07, 0x17},
        {"CRSR\nLEFT", 0x02, 0x17},
        {"f8", 0x03, 0x17},
        {"", 0, 0},
    },
    {
        {"ORA", 0x70, 0x75},
        {"BWN", 0x73, 0x75},
        {"LT \nRED", 0x10, 0x75},
        {"GRA\n1", 0x13, 0x75},
        {"GRA\n2", 0x20, 0x75},
        {"LT \nGRN", 0x23, 0x75},
        {"LT \nBLU", 0x30, 0x75},
        {"GRA\n3", 0x33, 0x75},
        {"\xFF" "\x66", 0x50, 0x75},
        {"\xFF" "\x5C", 0x53, 0x75},
        {"\xFF" "\x68", 0x60, 0x75},
        {"\xFF" "\x6B", 0x76, 0x75},
        {"\xFF" "\x73", 0x11, 0x75},
        {"\xFF" "\x71", 0x16, 0x75},
        {"\xFF" "\x72", 0x21, 0x75},
        {"\xFF" "\x63", 0x26, 0x75},
        {"\xFF" "\x77", 0x31, 0x75},
        {"\xFF" "\x78", 0x36, 0x75},
        {"\xFF" "\x62", 0x41, 0x75},
        {"\xFF" "\x79", 0x46, 0x75},
        {"\xFF" "\x6F", 0x51, 0x75},
        {"\xFF" "\x64", 0x56, 0x75},
        {"\xFF" "\x5F", 0x61, 0x75},
        {"\xFF" "\x70", 0x12, 0x75},
        {"\xFF" "\x6E", 0x15, 0x75},
        {"\xFF" "\x6C", 0x22, 0x75},
        {"\xFF" "\x7B", 0x25, 0x75},
        {"\xFF" "\x65", 0x32, 0x75},
        {"\xFF" "\x74", 0x35, 0x75},
        {"\xFF" "\x75", 0x42, 0x75},
        {"\xFF" "\x61", 0x45, 0x75},
        {"\xFF" "\x76", 0x52, 0x75},
        {"\xFF" "\x1B", 0x55, 0x75},
        {"\xFF" "\x1D", 0x62, 0x75},
        {"\xFF" "\x6D", 0x14, 0x75},
        {"\xFF" "\x7D", 0x27, 0x75},
        {"\xFF" "\x7C", 0x24, 0x75},
        {"\xFF" "\x7E", 0x37, 0x75},
        {"\xFF" "\x7F", 0x34, 0x75},
        {"\xFF" "\x6A", 0x47, 0x75},
        {"\xFF" "\x67", 0x44, 0x75},
        {"\xFF" "\x3C", 0x57, 0x75},
        {"\xFF" "\x3E", 0x54, 0x75},
        {"\xFF" "\x3F", 0x67, 0x75},
        {"", 0, 0},
    },
    {
        {"BLK", 0x70, 0x72},
        {"WHT", 0x73, 0x72},
        {"RED", 0x10, 0x72},
        {"CYN", 0x13, 0x72},
        {"PUR", 0x20, 0x72},
        {"GRN", 0x23, 0x72},
        {"BLU", 0x30, 0x72},
        {"YEL", 0x33, 0x72},
        {"RVS\nON", 0x40, 0x72},
        {"RVS\nOFF", 0x43, 0x72},
        {"", 0, 0},
    },
};

// The slot limit is tested before the name is read, so a page filling all its slots would not be
// read past its end.
int pickerPageCount(int page) {
    int count = 0;
    while (count < kPickerSlots && KeyPickerPages[page][count].name[0])
        count++;
    return count;
}

// "CRSR\nDOWN" gives 4, and a raw screen code such as "\xFF" "\x1F" gives 2 - 1 = 1. Only the
// first row is measured, which is why "CRSR \nRIGHT" has a blank before its break: it makes the
// first row as wide as "RIGHT".
int pickerLabelWidth(const char* name) {
    int width = 0;
    while (name[width] && name[width] != '\n')
        width++;
    // The cast matters where char is signed: the byte 0xFF would then compare as -1.
    if (uint8_t(name[0]) == 0xFF)
        width--;
    return width;
}

// The selected label is placed first, then the left side, then the right, so out is not sorted by
// column. On the CTRL page at position 0 each label is 3 wide: "BLK" starts at 20 - 1 = 19, the
// left ones at 15, 11, 7 and 3, the right ones at 23, 27, 31 and 35, nine in all. The position
// must be valid for the page. Both directions wrap round the page without checking for entries
// already placed, so a much shorter page would show some twice.
int pickerLayout(int page, int position, PickerLabel* out, int max) {
    const int count = pickerPageCount(page);
    const PickerEntry* entries = KeyPickerPages[page];
    int n = 0;
    const int width = pickerLabelWidth(entries[position].name);
    const int start = 20 - width / 2;
    if (n < max)
        out[n++] = {position, start, 1};
    // Backwards: each label ends one blank before the one to its right.
    int leftStart = start;
    // Adding count - 1 instead of subtracting 1 keeps the remainder from going negative: position
    // 0 of 10 steps to 9.
    for (int e = (position + count - 1) % count; n < max; e = (e + count - 1) % count) {
        int s = leftStart - 1 - pickerLabelWidth(entries[e].name);
        if (s < 1)
            break;
        out[n++] = {e, s, 0};
        leftStart = s;
    }
    // Forwards: each label starts one blank after the one to its left.
    int rightEnd = start + width - 1;
    for (int e = (position + 1) % count; n < max; e = (e + 1) % count) {
        int w = pickerLabelWidth(entries[e].name);
        // The right end is the last column in use, so adding 2 leaves one blank between labels.
        int s = rightEnd + 2;
        if (s + w - 1 > 39)
            break;
        out[n++] = {e, s, 0};
        rightEnd = s + w - 1;
    }
    return n;
}

// The page is settled first, because the range of the position depends on it. C++ remainders keep
// the sign, so page -1 stays -1 and becomes 3 by adding 4, while a negative remainder of the
// position goes back to the first entry.
void KeyPicker::start() {
    page %= kPickerPages;
    if (page < 0)
        page += kPickerPages;
    position %= pickerPageCount(page);
    if (position < 0)
        position = 0;
}

// Expects page and position in range, as start() leaves them. Releases match no case and, having
// the character 0, return Continue; so does the "no event" code -1.
KeyPicker::Outcome KeyPicker::step(int code, int character) {
    const int count = pickerPageCount(page);
    switch (code) {
    case 0x01:
        return Cancelled;
    case 0x1C:
    case 0xE01C:
        return Selected;
    case 0x4B:
    case 0xE04B:
        position = (position + count - 1) % count;
        return Continue;
    case 0x4D:
    case 0xE04D:
        position = (position + 1) % count;
        return Continue;
    case 0x48:
    case 0xE048:
        page = (page + kPickerPages - 1) % kPickerPages;
        // Pages differ in length, so the position is folded into the new one: from entry 63 of the
        // plain page, up wraps to the CTRL page with its 10 entries and lands on 63 % 10 = 3.
        position %= pickerPageCount(page);
        return Continue;
    case 0x50:
    case 0xE050:
        page = (page + 1) % kPickerPages;
        position %= pickerPageCount(page);
        return Continue;
    default:
        break;
    }
    return character == ' ' ? Selected : Continue;
}

// "!" (0x70 with 0x17) gives 0x97, 0xF0, 0x70, 0x17, so the modifier is down for the whole
// keystroke; an entry without one gives two actions. Go by the returned number and not by a zero,
// since 0x00 is a real action: the release of DEL.
int KeyPicker::actions(int out[4]) const {
    const PickerEntry& e = current();
    int n = 0;
    if (e.modifier != 255)
        out[n++] = e.modifier | 0x80;
    out[n++] = e.code | 0x80;
    out[n++] = e.code;
    if (e.modifier != 255)
        out[n++] = e.modifier;
    return n;
}
