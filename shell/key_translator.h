// The one reader of the key rings: it keeps which modifier keys are held,
// gives each key event a character for the menu, the monitor and the hotkeys,
// and offers the 20 ms clock on which their loops time themselves.
//
// The characters follow the C64 key at the same place of the keyboard, not the
// PC keycap: the key right of 0 gives "+", the one right of P "*".
#pragma once
#include <cstdint>

#include "shell/host_keys.h"

#include "shell/key_event_queue.h"

// A key event and its character; {-1, -1} means no event.
struct KeyEvent {
    int code;
    int character;
};

// The two character tables: normal key codes 0x00-0x7F and extended key codes
// 0xE000-0xE07F (by their low 7 bits). ASCII, 0 where the key has none.
struct KeyCharTables {
    const int8_t* normal;
    const int8_t* extended;

    // key_translator.cpp
    // 0 for every release, the table entry for a press, 0 for other codes.
    int lookup(unsigned code) const;
};

class KeyTranslator {
public:
    // Where the codes come from: pollHostKeyCode in the program, a fake in tests.
    using Source = PcKeyCode (*)();

    // key_translator.cpp
    explicit KeyTranslator(Source source = pollHostKeyCode);
    ~KeyTranslator();
    KeyTranslator(const KeyTranslator&) = delete;
    KeyTranslator& operator=(const KeyTranslator&) = delete;

    // The next code (0 when none), after updating the modifier state. The
    // modifier codes are returned like any other code.
    PcKeyCode nextKeyCode();
    // The next code and its character, or {-1, -1} when there is none.
    void nextKeyEvent(KeyEvent* out);
    // The 20 ms tick.
    unsigned tick() const;
    // Drops every pending code, then waits (sleeping about 1 ms a turn) for the
    // first press while fewer than timeoutTicks have passed since startTick
    // (0 = now). Returns that press, or on time-out the last code read (0 or
    // a release).
    PcKeyCode waitForKeyPress(int timeoutTicks, unsigned startTick);
    // Forgets every held modifier (codes were dropped on their way here, e.g.
    // by an injection that emptied the live ring, or the window lost focus).
    void resetModifiers();

    KeyCharTables* tables;  // owned
    int alt = 0, ctrl = 0, shift = 0;  // either key of the pair held
    int leftAlt = 0, rightAlt = 0, leftCtrl = 0, rightCtrl = 0, leftShift = 0, rightShift = 0;

private:
    void trackModifier(PcKeyCode code);

    Source source;
    unsigned ringResetsSeen = 0;
};
