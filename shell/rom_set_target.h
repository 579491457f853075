// Puts the images of a ROM set into a machine and its drives: the
// C64 ROMs at $E000, $A000 and $D000, the drive ROM at $10000 - size with its
// extra areas when they replace the drives' own.
#pragma once
#include "shell/rom_set.h"

class C64;

// session_run.cpp
void applyRomSet(const RomSetImages& images);   // into gC64
void applyRomSetTo(C64& machine, const RomSetImages& images);
