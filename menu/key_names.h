// The names the input pages show for PC keys and C64 keys.
#pragma once

// key_names.cpp
// A PC key number (the host key code, an extended key 0x100 + its low seven
// bits): its name, "Undefined" for -1 and any number without one.
const char* pcKeyName(int number);
// A C64 key matrix code (row x 16 + column): its name; "" for the codes
// with bit 3 set and for those outside 0x00-0x7F.
const char* c64KeyName(int code);
// A host key code as a PC key number.
inline int pcKeyNumber(int code) { return code >= 0x100 ? 0x100 + (code & 0x7F) : code & 0xFF; }
