// The time-of-day clock of a 6526: tenths, BCD seconds and minutes, BCD
// hours 1-12 with the PM flag, an alarm, and the read latch that freezes the
// time from an hours read until the tenths are read. The 50/60 Hz input is
// taken from the frame rate: the prescaler counts frames and a tenth passes
// every 5 (CRA bit 7 set) or 6 of them. The test is for equality, so a count
// already past the value (the switch moved) runs on until bit 7 halts it.
#include "machine/cia/cia.h"

#include "machine/handler_timing.h"

namespace {

// One BCD digit pair up by one, wrapping to 0 at `limit` (0x60); true on wrap.
bool advanceBcd(uint32_t& v, uint32_t limit) {
    uint32_t low = (v + 1) & 0x0F;
    if (low != 10) {
        v = (v & 0x70) | low;
        return false;
    }
    v = (v + 0x10) & 0x70;
    if (v != limit) return false;
    v = 0;
    return true;
}

void advanceHours(uint32_t& h) {
    uint32_t low = (h + 1) & 0x0F;
    if (low == 10)
        h = (h + 0x10) & 0x90;
    else
        h = (h & 0x90) | low;
    switch (h) {
    case 0x12: h = 0x92; break;     // the PM flag flips on reaching 12
    case 0x92: h = 0x12; break;
    case 0x13: h = 0x01; break;
    case 0x93: h = 0x81; break;
    default: break;
    }
}

}  // namespace

void Cia6526::todTick() {
    C64& s = machine;
    uint32_t now = todcy;
    todcy += s.cyclesFrame;
    if (todCounter & 0x80) return;
    todCounter++;
    bool fifty = regs[CiaCra] & 0x80;
    if (!((fifty && todCounter == 5) || (!fifty && todCounter == 6))) return;
    todCounter = 0;
    tod[0] = (tod[0] + 1) & 0x0F;
    if (tod[0] == 10) {
        tod[0] = 0;
        if (advanceBcd(tod[1], 0x60) && advanceBcd(tod[2], 0x60)) advanceHours(tod[3]);
    }
    compareAlarm(now);
}

// The alarm flag is set on the change to equal only, whatever made it.
void Cia6526::compareAlarm(uint32_t now) {
    const uint32_t equal =
        tod[0] == todAlarm[0] && tod[1] == todAlarm[1] && tod[2] == todAlarm[2] && tod[3] == todAlarm[3];
    if (equal && !alarmEqual) raiseFlag(0x04, now);
    alarmEqual = equal;
}

uint32_t Cia6526::readTod(int reg) {
    int i = reg - CiaTodTenths;
    switch (i) {
    case 3:
        for (int k = 0; k < 4; k++) todLatch[k] = tod[k];
        todLatchOn = 1;
        return tod[3];
    case 0: {
        uint32_t v = todLatchOn ? todLatch[0] : tod[0];
        todLatchOn = 0;
        return v;
    }
    default:
        return todLatchOn ? todLatch[i] : tod[i];
    }
}

uint32_t Cia6526::peekTod(int reg) const {
    int i = reg - CiaTodTenths;
    if (i == 3) return tod[3];
    return todLatchOn ? todLatch[i] : tod[i];
}

void Cia6526::writeTod(int reg, uint32_t value, uint32_t now) {
    static const uint32_t masks[4] = {0x0F, 0x7F, 0x7F, 0x9F};
    int i = reg - CiaTodTenths;
    value &= masks[i];
    bool alarm = regs[CiaCrb] & 0x80;
    if (alarm) {
        todAlarm[i] = value;
    } else {
        // The chip's hour write flips the PM flag of 12 as its count does
        // on reaching 12: $12 is stored as $92 and $92 as $12.
        if (i == 3 && (value & 0x1F) == 0x12) value ^= 0x80;
        tod[i] = value;
        if (i == 0) todCounter = 0;         // restarts a halted clock
        if (i == 3) todCounter = 0x80;      // halted until the tenths are written
    }
    compareAlarm(now);
    updateEvents();
}
