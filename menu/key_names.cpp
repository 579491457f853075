// The PC key and C64 key name tables.
#include "menu/key_names.h"

namespace {

// The number is an int because it goes past a byte (0x1C is Enter, 0x11C Keypad Enter) and the end
// mark is -1. Names are not unique: 0x12A and 0x137 are both Print Screen.
struct PcKeyName {
    int number;
    const char* name;
};

// Ascending by number; the last pair answers every number not found.
const PcKeyName pcKeyNames[] = {
    {0x01, "Esc"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"},
    {0x08, "7"}, {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "-"}, {0x0D, "="},
    {0x0E, "Backspace"}, {0x0F, "Tab"}, {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"},
    {0x14, "T"}, {0x15, "Y"}, {0x16, "U"}, {0x17, "I"}, {0x18, "O"}, {0x19, "P"}, {0x1A, "["},
    {0x1B, "]"}, {0x1C, "Enter"},
    {0x1D, "Left Control"}, {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"},
    {0x23, "H"}, {0x24, "J"}, {0x25, "K"}, {0x26, "L"}, {0x27, ";"}, {0x28, "'"}, {0x29, "Accent Grave"},
    {0x2A, "Left Shift"}, {0x2B, ">"}, {0x2C, "Z"}, {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"},
    {0x31, "N"}, {0x32, "M"}, {0x33, ","}, {0x34, "."}, {0x35, "/"}, {0x36, "Right Shift"},
    {0x37, "Keypad *"}, {0x38, "Left Alt"}, {0x39, "Spacebar"},
    {0x3A, "Capslock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"},
    {0x40, "F6"}, {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x45, "Num Lock"},
    {0x46, "Scroll Lock"},
    {0x47, "Keypad 7"}, {0x48, "Keypad 8"}, {0x49, "Keypad 9"}, {0x4A, "Keypad -"}, {0x4B, "Keypad 4"},
    {0x4C, "Keypad 5"}, {0x4D, "Keypad 6"}, {0x4E, "Keypad +"}, {0x4F, "Keypad 1"}, {0x50, "Keypad 2"},
    {0x51, "Keypad 3"}, {0x52, "Keypad 0"}, {0x53, "Keypad ."},
    {0x56, "<"}, {0x57, "F11"}, {0x58, "F12"},
    {0x11C, "Keypad Enter"}, {0x11D, "Right Control"}, {0x12A, "Print Screen"}, {0x135, "Keypad /"},
    {0x137, "Print Screen"}, {0x138, "Right Alt"}, {0x145, "Pause"}, {0x147, "Home"}, {0x148, "Crsr Up"},
    {0x149, "Page Up"}, {0x14B, "Crsr Left"}, {0x14D, "Crsr Right"}, {0x14F, "End"}, {0x150, "Crsr Down"},
    {0x151, "Page Down"}, {0x152, "Insert"}, {0x153, "Delete"}, {0x15B, "Left Windows"},
    {0x15C, "Right Windows"}, {0x16F, "Macro"},
    {-1, "Undefined"},
};

// By matrix row, columns 0-7 (codes with bit 3 set have no name).
const char* const c64KeyNames[8][8] = {
    {"INST/DEL", "RETURN", "CRSR RIGHT", "F7", "F1", "F3", "F5", "CRSR DOWN"},
    {"3", "W", "A", "4", "Z", "S", "E", "LEFT SHIFT"},
    {"5", "R", "D", "6", "C", "F", "T", "X"},
    {"7", "Y", "G", "8", "B", "H", "U", "V"},
    {"9", "I", "J", "0", "M", "K", "O", "N"},
    {"+", "P", "L", "-", ".", ":", "@", ","},
    {"POUND", "*", ";", "CLR/HOME", "RIGHT SHIFT", "=", "ARROW UP", "/"},
    {"1", "ARROW LEFT", "CTRL", "2", "SPACE", "COMMODORE", "Q", "RUN/STOP"},
};

}  // namespace

// Compares entry by entry from the start, so the result does not depend on the ascending order.
// The -1 entry is the loop's only bound and must stay last: 0x54 matches nothing, stops there and
// gives Undefined. The result points to a string literal, which the caller must not free.
const char* pcKeyName(int number) {
    const PcKeyName* entry = pcKeyNames;
    while (entry->number != -1 && entry->number != number) entry++;
    return entry->name;
}

// The row is in bits 4 to 6 and the column in bits 0 to 2: 0x27 is row 2, column 7, the X key. A
// code without a name gives an empty string, not null.
const char* c64KeyName(int code) {
    // Keeps both indexes within 0 to 7. Without the bit 3 test, 0x28 would lose that bit in the
    // mask below and come out as 0x20, the key 5.
    if (code < 0 || code > 0x7F || (code & 8)) return "";
    return c64KeyNames[code >> 4][code & 7];
}
