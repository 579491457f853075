// The input handler's links to the program's own objects (the machine, the
// display and its overlay screen, sound, menu, monitor, media and session).
#pragma once
#include <cstdint>

class C64;
class InputLinks;

// input_handler_links.cpp
// The one set of links; on first use it also makes the overlay screen (with
// the character set "char.rom") and hands it to the display together with the
// timed-message hook.
InputLinks& programInputLinks();
// When a key change sent to the machine now reaches its keyboard lines: the
// pending keyboard event's cycle, or the cycle the next one would get,
// counted on from frame to frame.
int64_t machineKeyEventTime(const C64& machine);
