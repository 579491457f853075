// Reading a ROM set from the disk, apart from putting it into the machine, so
// the search rules can be tried without a machine.
//
// kernal.rom, basic.rom and char.rom are looked for in the set's folder
// (ROMPATH), then in the program folder followed by ROMPATH (a relative
// ROMPATH is taken from the program folder from then on), then in the program
// folder. c1541.rom is looked for in the set's folder, with its extra areas
// (a ROM record when it is not 16 KB, the RAM areas of c1541.ram), else in
// the program folder without records. File names are matched without regard
// to case.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/string.h"

struct RomArea {
    int kind;  // 0 RAM, 1 ROM
    int start;
    int length;
};

struct RomSetImages {
    std::vector<uint8_t> kernal, basic, chars;  // empty when not found
    std::vector<uint8_t> c1541;                 // empty when not found
    // c1541.rom came from the set's folder: the drives' areas are replaced by
    // `areas` (possibly none). Else they keep theirs.
    bool c1541AreasReplace = false;
    std::vector<RomArea> areas;
    // One text per missing file, naming every place searched.
    std::vector<String> missing;
};

// rom_set.cpp
RomSetImages readRomSetImages(const String& romPath, const String& programFolder);
// Opens folder + name for reading in binary, or the file of that folder whose
// name equals name without regard to case. NULL when neither exists.
FILE* openCaseInsensitive(const String& folder, const char* name, const char* mode);
// The extra areas of a c1541.ram text: "%x,%x" pairs, clipped to $0000-$FFFF,
// at most kMaxRamAreas of them.
constexpr int kMaxRamAreas = 16;
std::vector<RomArea> parseDriveRamAreas(const char* text);
