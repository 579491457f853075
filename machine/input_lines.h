// The input lines a person moves: the 8 x 8 keyboard matrix between CIA1
// port A and port B (with ghost keys through closed-key rectangles), the two
// control ports (port 1 on CIA1 port B, port 2 on port A), the four paddle
// values behind the SID's POTX/POTY, the light pen (fire of control port 1,
// PB4) and RESTORE on the NMI line.
//
// Host calls never change what the program sees mid-work: they store the new
// keyboard, joystick or RESTORE state as pending and schedule one input event
// at a cycle that depends only on the frame counter, so every machine fed the
// same input at the same frame sees it at the same cycle. Paddles take effect
// at once.
#pragma once
#include <cstdint>

class C64;

// Event types of the input group (the machine's EventType numbers).
enum InputEventType : uint32_t { InputLightPen = 4, InputKeyboard = 5, InputJoystick = 6, InputRestore = 7 };

class InputLines {
public:
    // input_lines.cpp: host calls, events, resets
    explicit InputLines(C64& machine);
    void hardReset();                        // releases every key and line
    void softReset();                        // the same, pending keys kept

    // KeyMatrixCode: bits 4-6 port A line, bits 0-2 port B line, bit 3 press
    // with SHIFT, bit 7 pressed.
    void setKey(uint32_t code);
    // byte i bit j set = key (A i, B j) pressed.
    void setKeyMatrix(const uint8_t rows[8]);
    void pressRestore();
    // port 0 (control port 1) or 1 (control port 2); bits 0-4 up, down,
    // left, right, fire, 1 = pressed.
    void setJoystick(int port, uint32_t bits);
    void setPaddles(int port, uint32_t x, uint32_t y);

    // The cycle at which host input arrives (current frame or the next).
    uint32_t inputEventCycle() const;

    // keyboard.cpp: matrix settle and light pen, called by CIA1 writes
    // After a PRA or DDRA write (fromPortA) or a PRB or DDRB write.
    void settle(bool fromPortA);
    // The light-pen check after a settle: returns the countdown (new when the
    // latch asserted an interrupt).
    uint32_t lightPenCheck(bool fromPortA, uint32_t now, uint32_t countdown);
    // Latches the light-pen position at cycle t; true when it raised the IRQ.
    bool latchLightPen(uint32_t t);
    // Frame end: a held light-pen line schedules one latch per frame.
    void frameEnd(uint32_t cyclesFrame);
    void rebaseFrame(uint32_t cyclesFrame);

    // Paddle registers as the SID's POTX / POTY read them.
    uint32_t potX() const;
    uint32_t potY() const;

    C64& machine;

    uint8_t keymatrix1[8];      // live matrix by port A line: bit j clear = key (i, j) closed
    uint8_t keymatrix2[8];      // the same by port B line
    uint8_t keyboardData1[8];   // pending matrix, both forms
    uint8_t keyboardData2[8];
    int32_t keyStatus[128];     // per key code, 1 while the host holds it
    uint32_t keylshift;         // reasons to hold the left SHIFT key
    uint32_t keyboardCy;        // slot of the Keyboard event, 0xFFFF idle
    uint32_t keyReadPortA;      // lines pulled low through closed keys
    uint32_t keyReadPortB;
    uint32_t joystick1;         // live control port 1 (CIA1 port B), active low
    uint32_t joystick2;         // live control port 2 (CIA1 port A)
    uint32_t joystickData1;
    uint32_t joystickData2;
    uint32_t joystickCy;
    uint32_t restoreCy;
    uint32_t nmirestore;        // 1 while the RESTORE pulse holds the NMI line
    uint32_t paddleX1, paddleY1, paddleX2, paddleY2;
    uint32_t lightPenEnable;    // 1 until the light pen latched in this frame
    uint32_t lightPency;        // slot of the LightPen event
};

// Input event handlers (types 4-7).
uint32_t lightPenEvent(C64& c64);
uint32_t keyboardEvent(C64& c64);
uint32_t joystickEvent(C64& c64);
uint32_t restoreEvent(C64& c64);
