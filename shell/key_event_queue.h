// The two key rings through which key events reach the emulation thread:
// the live ring, filled by the view's key events, and the injected ring,
// filled by the menu-bar commands that replay their hotkey. The reader takes
// the injected ring first. Each ring holds 256 codes; a full ring drops the
// newest code rather than overwriting unread ones. The window thread writes,
// the emulation thread reads; a small lock keeps the two apart.
#pragma once
#include <cstdint>

#include "shell/host_keys.h"

// key_event_queue.cpp
// The view's key events, with the flags word of a key message: bits 0-7 the
// scan code, bit 8 the extended-key flag. Always 0.
int queueKeyDown(unsigned flags);
int queueKeyUp(unsigned flags);
// Appends the codes to the injected ring and discards the live ring's
// waiting codes. Returns the number of codes stored.
int injectKeys(const uint16_t codes[], int count);
// The next code: injected ring first, then the live ring; 0 when empty.
PcKeyCode pollHostKeyCode();
// How many times an injection emptied the live ring.
unsigned liveRingResetCount();
// Empties both rings (tests, and a new session).
void clearKeyRings();

// The key sequence a menu command replays for its hotkey: Alt (0x38) and
// Shift (0x2A) pressed around key, released before it. Returns the length.
int hotkeySequence(int key, int withAlt, int withShift, uint16_t out[6]);
