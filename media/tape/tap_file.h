// TAP files: the raw tape format the deck plays and records. One reader for
// everyone who takes a TAP from outside (the headless tool, the image
// handler's autostart, the tape browser), so every one of them gets the same
// checks.
//
// Layout: "C64-TAPE-RAW", version byte (0 or 1), three zero bytes, the
// number of pulse bytes (u32, little-endian), the pulse bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/string.h"

class C2N;

constexpr int tapHeaderSize = 20;
constexpr int tapVersionOffset = 12;
constexpr int tapLengthOffset = 16;

struct TapLayout {
    int version = 1;            // 0 or 1: any other version byte plays as 1
    size_t payloadOffset = 0;   // where the pulse bytes start in the file
    size_t length = 0;          // pulse bytes: the length field, cut to what the file holds
};

// The 20-byte header of a new tape of `length` pulse bytes, version 1.
void writeTapHeader(uint8_t* header, uint32_t length);
// Reads the layout of a TAP image of `size` bytes: 1 when it has the
// signature and a whole header, else 0 (out untouched).
int readTapLayout(const uint8_t* image, size_t size, TapLayout* out);
// Reads a TAP file into pulses and version: 0 (with the reason in problem,
// when given) for a file that cannot be read, is not a plain file, is not
// a TAP or holds more than C2N::maxTapeBytes pulse bytes.
int loadTapFile(const String& path, std::vector<uint8_t>* pulses, int* version, String* problem = nullptr);
// loadTapFile, then the tape into the deck (PLAY pressed); 0 and the deck
// untouched when the file cannot be used.
int insertTapFile(C2N& deck, const String& path, String* problem = nullptr);
