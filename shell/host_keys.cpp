// Linux input codes to PC set-1 scan codes, and the held-key set with the
// keyboard's repeat.
#include "shell/host_keys.h"

namespace {

// The keys outside the main block, by Linux input code, as set-1 scan code
// with the extended flag (0xE000 + n), and the F-Lock keys.
struct ExtendedKey {
    int linuxCode;
    PcKeyCode code;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {96, 0xE01C},   // keypad Enter
    {97, 0xE01D},   // Right Ctrl
    {98, 0xE035},   // keypad /
    {99, 0xE037},   // Print Screen (SysRq)
    {100, 0xE038},  // Right Alt (AltGr)
    {102, 0xE047},  // Home
    {103, 0xE048},  // Cursor up
    {104, 0xE049},  // Page Up
    {105, 0xE04B},  // Cursor left
    {106, 0xE04D},  // Cursor right
    {107, 0xE04F},  // End
    {108, 0xE050},  // Cursor down
    {109, 0xE051},  // Page Down
    {110, 0xE052},  // Insert
    {111, 0xE053},  // Delete
    {119, 0xE045},  // Pause
    {125, 0xE05B},  // left Windows key
    {126, 0xE05C},  // right Windows key
    {127, 0xE05D},  // Menu key
    // With F-Lock off, keyboards that have it send office keys in place of
    // the function keys; they count as the function keys.
    {138, 0x3B},  // Help: F1
    {131, 0x3C},  // Undo: F2
    {182, 0x3D},  // Redo: F3
    {181, 0x3E},  // New: F4
    {134, 0x3F},  // Open: F5
    {206, 0x40},  // Close: F6
    {232, 0x41},  // Reply: F7
    {233, 0x42},  // Forward: F8
    {231, 0x43},  // Send: F9
    {234, 0x57},  // Save: F11
    {210, 0x58},  // Print: F12
};

}  // namespace

PcKeyCode pcKeyCodeFromLinux(int linuxCode) {
    // The main block and F11/F12: the Linux code is the scan code. 84 and 85
    // are not the set-1 keys of those numbers on Linux.
    if ((linuxCode >= 1 && linuxCode <= 83) || (linuxCode >= 86 && linuxCode <= 88))
        return PcKeyCode(linuxCode);
    for (const ExtendedKey& key : kExtendedKeys)
        if (key.linuxCode == linuxCode)
            return key.code;
    return 0;
}

PcKeyCode HeldKeys::press(int linuxCode, unsigned now) {
    PcKeyCode code = pcKeyCodeFromLinux(linuxCode);
    if (code == 0 || down[slot(code)])
        return 0;
    down[slot(code)] = 1;
    repeatDeadline = now + kRepeatDelayTicks;
    if (repeatDeadline == 0)
        repeatDeadline = 1;  // 0 means none
    return code;
}

PcKeyCode HeldKeys::release(int linuxCode, unsigned) {
    PcKeyCode code = pcKeyCodeFromLinux(linuxCode);
    if (code == 0 || !down[slot(code)])
        return 0;
    down[slot(code)] = 0;
    repeatDeadline = 0;
    return pcKeyRelease(code);
}

PcKeyCode HeldKeys::repeat(unsigned now) {
    if (repeatDeadline == 0 || int(now - repeatDeadline) < 0)
        return 0;
    // Key numbers above 218 (the Windows and Menu keys) never repeat.
    for (int i = 1; i <= 218; i++) {
        if (down[i]) {
            repeatDeadline = now + kRepeatRateTicks;
            if (repeatDeadline == 0)
                repeatDeadline = 1;
            return codeOfSlot(i);
        }
    }
    repeatDeadline = 0;
    return 0;
}

int HeldKeys::releaseAll(PcKeyCode* out, int max) {
    int count = 0;
    for (int i = 1; i < 256; i++) {
        if (down[i]) {
            down[i] = 0;
            if (count < max)
                out[count++] = pcKeyRelease(codeOfSlot(i));
        }
    }
    repeatDeadline = 0;
    return count;
}

int HeldKeys::isDown(PcKeyCode press) const { return press != 0 && down[slot(press)] != 0; }
