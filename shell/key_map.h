// The C64 keyboard as the host sees it: the `KeyMatrixCode` of each of the 64
// matrix keys, the one `KeyMap` of the program (PC key -> matrix key), its
// built-in default, and the pages of the "Insert Key Stroke" picker with
// which any C64 key, shifted, Commodore and CTRL characters included, can be
// typed through a menu.
//
// A `KeyMatrixCode` is row * 16 + column: the row is the CIA1 port A line that
// selects the key, the column the port B line it is read on. Bit 3 asks for
// SHIFT held with the key; 0xFF is no key. Handed to the machine, bit 7 set is
// a press and clear a release.
#pragma once
#include <cstdint>

#include "shell/host_keys.h"

using KeyMatrixCode = uint8_t;
constexpr KeyMatrixCode kNoMatrixKey = 0xFF;

// key_map.cpp
// The names of the matrix keys by code; columns 8-15 of every row are "".
extern const char* const C64KeyNames[128];
// The built-in map as its 512-byte block: bytes 0-255 normal keys by key
// number, 256-511 extended keys by the low 7 bits.
extern const uint8_t (&DefaultKeyMap)[512];

// The program's key map (one for the whole program). Only entries 0-127 of
// each table are reached by lookups.
struct KeyMap {
    uint8_t normal[256];
    uint8_t extended[256];
};
extern KeyMap gKeyMap;

void getKeyMapBlock(uint8_t out[512]);
// Replaces the map from a block. A byte 0x80-0xFE is stored as 0xFF
// (unmapped): with bit 7 set it would turn every release of that key into a
// press, leaving the C64 key stuck down.
void setKeyMapBlock(const uint8_t in[512]);
// The rule for one byte of the block (also for the configuration's KEYMAP
// lines): a matrix code 0x00-0x7F or 0xFF; anything else becomes 0xFF.
uint8_t keyMapEntryFromByte(int value);
// The machine's setKey argument for a host key event: the entry OR 0x80 for
// a press, the entry alone for a release; -1 when the key is not mapped.
int mapKeyEvent(unsigned code);

// One entry of a picker page: its label (in the text screen's encoding: "\n"
// breaks it into two rows, 0xFF makes the next byte a raw screen code), its
// matrix key and the key held with it (255 = none).
struct PickerEntry {
    const char* name;
    int code;
    int modifier;
};
constexpr int kPickerPages = 4;
constexpr int kPickerSlots = 70;
// Four pages: plain, SHIFT, COMMODORE, CTRL; each ends at the first entry
// whose name is empty.
extern const PickerEntry KeyPickerPages[kPickerPages][kPickerSlots];
int pickerPageCount(int page);
// Characters of a label up to its line break, one less when it starts with a
// raw screen code (the label's width on the screen).
int pickerLabelWidth(const char* name);

// Where the picker's labels go on row 13: the current entry centred at
// column 20, the ones before it to the left and the ones after it to the
// right, each a blank apart, as far as columns 1-39 take them.
struct PickerLabel {
    int entry;
    int column;
    int current;  // 1 for the selected entry
};
// Fills out (up to max) and returns the number of labels.
int pickerLayout(int page, int position, PickerLabel* out, int max);

// The picker's navigation, one key event at a time.
struct KeyPicker {
    enum Outcome { Continue, Cancelled, Selected };
    int page = 0;
    int position = 0;

    // key_map.cpp
    // Brings the remembered place into the page's range.
    void start();
    // Escape cancels; Enter, keypad Enter or a key whose character is a blank
    // selects; the cursor keys move (left/right through the page, up/down
    // through the pages, both wrapping).
    Outcome step(int code, int character);
    const PickerEntry& current() const { return KeyPickerPages[page][position]; }
    // The C64 key actions of the selected entry (modifier down, key down, key
    // up, modifier up; bit 7 set = press) into out[4]; returns their number.
    int actions(int out[4]) const;
};
