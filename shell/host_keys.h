// Host key codes: the PC set-1 scan-code values in which every key event of
// the program travels, made from the view's key events, and the keyboard's own
// repeat, which the view produces itself (the window system's repeat is
// dropped).
//
// A `PcKeyCode` is 0 for no event; 0x01-0x7F a main-block key went down and
// 0x81-0xFF it went up (number + 0x80); 0xE000 + n an extended key went down
// and 0xE080 + n it went up. The view gets Linux input codes (the X key code
// minus 8), which equal the set-1 scan codes for the main block (1-83, 86-88);
// the extended keys come from a table, and no other code passes through raw,
// since e.g. code 97 (Right Ctrl) would otherwise release as 0xE1, the quit
// code.
#pragma once
#include <cstdint>

using PcKeyCode = uint16_t;

// host_keys.cpp
// The press code of a Linux input code, 0 for keys the program does not know.
PcKeyCode pcKeyCodeFromLinux(int linuxCode);
// The release code that belongs to a press code (0 stays 0).
inline PcKeyCode pcKeyRelease(PcKeyCode press) { return press ? PcKeyCode(press | 0x80) : 0; }
inline int isPcKeyRelease(PcKeyCode code) { return (code & 0x80) != 0; }

// The keyboard as the emulation sees it: which keys are down and the one
// repeat of the whole keyboard. Any key going down restarts the 500 ms delay,
// any key going up stops repeating altogether; once the delay has run out the
// held key with the lowest code repeats every 60 ms, so only one key repeats
// at a time. Times are 20 ms ticks. Used by one thread (the GUI's).
class HeldKeys {
public:
    static constexpr unsigned kRepeatDelayTicks = 25;  // 500 ms
    static constexpr unsigned kRepeatRateTicks = 3;    // 60 ms

    // host_keys.cpp
    // A key event of the window. Returns the code to queue: the press or
    // release code, or 0 when the event is to be dropped (a press of a key
    // already down, i.e. the window system's own repeat, or a release of a key
    // not down, or an unknown key).
    PcKeyCode press(int linuxCode, unsigned now);
    PcKeyCode release(int linuxCode, unsigned now);
    // The repeat due at `now`: a press code, or 0. Call it often (every tick).
    PcKeyCode repeat(unsigned now);
    // Releases every held key (the window lost the focus): writes the release
    // codes into out (up to max) and returns their number; no repeat remains.
    int releaseAll(PcKeyCode* out, int max);
    int isDown(PcKeyCode press) const;

private:
    // Index of a press code in `down`: main keys 0-127, extended 128-255.
    static int slot(PcKeyCode press) { return (press & 0x7F) | ((press & 0xE000) ? 0x80 : 0); }
    static PcKeyCode codeOfSlot(int slot) { return slot < 0x80 ? PcKeyCode(slot) : PcKeyCode(0xE000 | (slot & 0x7F)); }

    uint8_t down[256] = {};
    unsigned repeatDeadline = 0;  // 0 = no repeat pending
};
