// The host key codes the menu tests (a release is the press code + 0x80;
// extended keys carry 0xE0 in the high byte).
#pragma once

namespace MenuKey {
constexpr int Esc = 0x01, Enter = 0x1C, PadEnter = 0xE01C;
constexpr int Up = 0x48, PadUp = 0xE048, Down = 0x50, PadDown = 0xE050;
constexpr int Left = 0x4B, PadLeft = 0xE04B, Right = 0x4D, PadRight = 0xE04D;
constexpr int PageUp = 0xE049, PageDown = 0xE051, Home = 0xE047, End = 0xE04F;
constexpr int F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F9 = 0x43, F11 = 0x57, F12 = 0x58;
constexpr int Backspace = 0x0E, Insert = 0xE052, Delete = 0xE053;
constexpr int Release = 0x80;
// The digit keys 1, 8, 9, 0 and the one right of 0.
constexpr int Key1 = 0x02, Key8 = 0x09, Key9 = 0x0A, Key0 = 0x0B, KeyPlus = 0x0C;

inline bool isEnter(int code) { return code == Enter || code == PadEnter; }
inline bool isLeft(int code) { return code == Left || code == PadLeft; }
inline bool isRight(int code) { return code == Right || code == PadRight; }
inline bool isUp(int code) { return code == Up || code == PadUp; }
inline bool isDown(int code) { return code == Down || code == PadDown; }
// The drive a digit key stands for (with Alt): 8-11 for 8, 9, 0 and the key
// right of 0, else 0.
inline int driveNumber(int code) {
    return code == Key8 ? 8 : code == Key9 ? 9 : code == Key0 ? 10 : code == KeyPlus ? 11 : 0;
}
// F1 = 1 ... F5 = 5, else 0.
inline int functionNumber(int code) { return code >= F1 && code <= F5 ? code - F1 + 1 : 0; }
}  // namespace MenuKey
