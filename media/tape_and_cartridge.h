// Where the image handler meets the tape deck and the cartridge port: the
// one TAP header reader, and the hand-over of TAP pulses and CRT bytes. The
// deck (C2N::insertTap) and the cartridge (Cartridge::attachCrt,
// Cartridge::writeBackCrt) are called when they offer those operations;
// until then a TAP or CRT attach reads and checks the file and stops there.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/string.h"

class C64;

struct TapPulses {
    int version = 0;              // header byte 12
    std::vector<uint8_t> bytes;   // the pulse data
};

// tape_and_cartridge.cpp
// The pulses of a TAP file: the length field (bytes 16-19) bounded by the
// bytes the file really holds after its 20-byte header. False when the file
// is no plain file or shorter than the header.
bool readTapFile(const String& path, TapPulses& out);
// Reads the TAP and puts it into the deck; false when nothing was inserted.
bool insertTapeFile(C64& machine, const String& path);
