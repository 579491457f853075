// The host's side of sound: SDL2 audio output (a ring device read by SDL's
// audio callback, a queue device on SDL's queue) and the HardSID card
// library, loaded with dlopen when installed. startHostSound hands both to
// the shell's host services before the session builds the sound output.
#pragma once
#include "sound/audio_host.h"

// sound_sdl.cpp
void startHostSound();

// sound_cards.cpp
// Loads the card library by its plain name (the loader's own search path,
// never the current folder); an empty library when it is not installed.
CardLibrary loadCardLibrary(const char* name);
// The card list text from the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, file varno/hardsid.txt); "" when absent.
String readCardListText();
