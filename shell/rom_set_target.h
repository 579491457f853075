// Puts the images of a ROM set into the machine (gC64) and its drives: the
// C64 ROMs at $E000, $A000 and $D000, the drive ROM at $10000 - size with its
// extra areas when they replace the drives' own.
#pragma once
#include "shell/rom_set.h"

// session_run.cpp
void applyRomSet(const RomSetImages& images);
