// The turbo stream's sizes, and a program on the host made into one.
#pragma once
#include "foundation/string.h"

class C2N;

// The block the deck takes: a 192-byte header (start address, end address,
// file type 3, 16 name bytes, spaces) and the program bytes.
constexpr int turboHeaderSize = 192;
constexpr int turboMaxProgram = 65536;
// The stream is the block and this much more: two pilots (390 and 389),
// two countdowns, two type bytes, two checksums.
constexpr int turboStreamExtra = 801;

// program_tape.cpp
// Reads a program (a PRG or P00 file, entry `entryIndex` of a T64 archive,
// file `entryIndex` of a D64 image; the kind by the path's extension) and
// inserts it into the deck as a turbo stream with PLAY pressed. 0 when the
// file cannot be opened; 1 otherwise, also when nothing could be inserted
// (no such entry, an unknown extension, a broken file).
int programToTape(C2N& deck, const String& path, int entryIndex);
