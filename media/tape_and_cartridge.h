// Where the image handler meets the tape deck and the cartridge port: a TAP
// goes into the deck through the deck's own TAP reader (media/tape/tap_file.h,
// the one reader for every TAP from outside), a CRT into the port through
// its parser.
#pragma once

#include "foundation/string.h"

class C64;

// tape_and_cartridge.cpp
// Reads the TAP and puts it into the deck with PLAY pressed; false (and the
// reason in the status bar's text, when given) when nothing was inserted.
bool insertTapeFile(C64& machine, const String& path, String* problem = nullptr);
