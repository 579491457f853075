// The key translator: modifier state, characters and the 20 ms clock.
#include "shell/key_translator.h"

#include "foundation/frame_timer.h"

namespace {

struct CharTable {
    int8_t entries[128] = {};
};

// Places the characters at consecutive scan codes: "1234567890" from 0x02 puts "1" at 0x02 and "0"
// at 0x0B.
constexpr void putRow(CharTable& table, int first, const char* chars) {
    for (int i = 0; chars[i]; i++)
        table.entries[first + i] = int8_t(chars[i]);
}

// The rows both tables share: digits, the three letter rows and the blank.
constexpr void putCommonRows(CharTable& table) {
    putRow(table, 0x02, "1234567890");
    putRow(table, 0x10, "QWERTYUIOP");
    putRow(table, 0x1E, "ASDFGHJKL");
    putRow(table, 0x2C, "ZXCVBNM");
    table.entries[0x39] = ' ';
}

constexpr CharTable makeNormalTable() {
    CharTable table;
    putCommonRows(table);
    putRow(table, 0x0C, "+-");
    putRow(table, 0x1A, "@*");
    putRow(table, 0x27, ":;=");
    table.entries[0x2B] = '=';
    putRow(table, 0x33, ",./");
    return table;
}

// Without the punctuation of the normal table, 0xE035 has no character while 0x35 gives "/".
constexpr CharTable makeExtendedTable() {
    CharTable table;
    putCommonRows(table);
    return table;
}

constexpr CharTable kNormalChars = makeNormalTable();
constexpr CharTable kExtendedChars = makeExtendedTable();

}  // namespace

// The release test comes first and covers both ranges, since bit 7 marks a release in normal and
// extended codes alike.
int KeyCharTables::lookup(unsigned code) const {
    if (code & 0x80)
        return 0;
    if (code <= 0x7F)
        return normal[code];
    if (code >= 0xE000 && code <= 0xE07F)
        return extended[code & 0x7F];
    return 0;
}

// Starting from the present reset count keeps injections made before this object existed from
// causing a reset. The two tables are static; only the struct pointing to them is allocated and
// later deleted.
KeyTranslator::KeyTranslator(Source source)
    : tables(new KeyCharTables{kNormalChars.entries, kExtendedChars.entries}),
      source(source),
      ringResetsSeen(liveRingResetCount()) {}

KeyTranslator::~KeyTranslator() { delete tables; }

// The mask removes the release bit but keeps the 0xE0 prefix: 0xB8 clears left Alt, 0xE0B8 right
// Alt. Sides are kept apart so that releasing one key leaves the pair held while the other is
// down.
void KeyTranslator::trackModifier(PcKeyCode code) {
    int pressed = (code & 0x80) == 0;
    switch (code & 0xFF7F) {
    case 0x38: leftAlt = pressed; break;
    case 0xE038: rightAlt = pressed; break;
    case 0x1D: leftCtrl = pressed; break;
    case 0xE01D: rightCtrl = pressed; break;
    case 0x2A: leftShift = pressed; break;
    case 0x36: rightShift = pressed; break;
    default: return;
    }
    alt = leftAlt | rightAlt;
    ctrl = leftCtrl | rightCtrl;
    shift = leftShift | rightShift;
}

void KeyTranslator::resetModifiers() {
    alt = ctrl = shift = 0;
    leftAlt = rightAlt = leftCtrl = rightCtrl = leftShift = rightShift = 0;
}

PcKeyCode KeyTranslator::nextKeyCode() {
    // Codes emptied out of the live ring by an injection may have held the
    // releases of modifiers: forget them rather than run hotkeys on a stale Alt.
    unsigned resets = liveRingResetCount();
    if (resets != ringResetsSeen) {
        ringResetsSeen = resets;
        resetModifiers();
    }
    PcKeyCode code = source ? source() : PcKeyCode(0);
    if (code)
        trackModifier(code);
    return code;
}

void KeyTranslator::nextKeyEvent(KeyEvent* out) {
    PcKeyCode code = nextKeyCode();
    if (code == 0) {
        out->code = -1;
        out->character = -1;
        return;
    }
    out->code = code;
    out->character = tables->lookup(code);
}

unsigned KeyTranslator::tick() const { return FrameTimer::tick20ms(); }

// The start is taken before the draining, so that time counts towards the time-out. Draining goes
// through nextKeyCode to keep the modifier state current.
PcKeyCode KeyTranslator::waitForKeyPress(int timeoutTicks, unsigned startTick) {
    if (startTick == 0)
        startTick = tick();
    while (nextKeyCode() != 0) {
    }
    PcKeyCode last = 0;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 3 is 5
    // ticks.
    while (int(tick() - startTick) < timeoutTicks) {
        last = nextKeyCode();
        if (last != 0 && (last & 0x80) == 0)
            return last;
        if (last == 0)
            sleepMilliseconds(1);  // wait, don't spin a core
    }
    return last;
}
