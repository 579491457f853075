// The two interval timers of a 6526: underflows, the 2/3-cycle control
// register pipeline, latch writes and the PB6/PB7 outputs.
//
// A running timer is only the cycle of its next underflow. A continuous timer
// with latch 0 that nobody watches would underflow every cycle; it is parked
// in "null run" instead (no events, reads 0, its flag comes back after every
// ICR read) until a latch write or timer B counting it needs events again.
#include "machine/cia/cia.h"

#include "machine/handler_timing.h"

namespace {

constexpr uint32_t idle = 0xFFFF;
constexpr uint32_t idleTimer = 0xFFFFFFFF;

}  // namespace

uint32_t Cia6526::timerValue(int t, uint32_t now) const {
    const CiaTimer& tm = timer[t];
    if (tm.nullRun) return 0;
    uint32_t control = regs[CiaCra + t];
    uint32_t countsCycles = t == 0 ? (control & 0x21) == 0x01 : (control & 0x61) == 0x01;
    if (countsCycles && tm.irqL != idleTimer) {
        uint32_t v = tm.irqL - now;
        if (v == tm.counter + 1) v = tm.counter;      // the reload cycle itself
        return v & 0xFFFF;
    }
    return tm.counter & 0xFFFF;
}

// Interrupt enabled, PB output on, timer B counting it, or (timer A) the
// serial register shifting: then every underflow needs its event.
bool Cia6526::timerWatched(int t) const {
    uint32_t control = regs[CiaCra + t];
    if (control & 0x06) return true;
    if (regs[CiaMask] & (1u << t)) return true;
    if (t == 0) return timer[1].state == CiaTimerCountingA || (shiftCounter & 0x80);
    return false;
}

namespace {

// A timer output forced high or low over the port, whatever the port says.
void forcePin(Cia6526& c, uint32_t bit, bool high) {
    if (high) {
        c.pbAnd |= bit;
        c.pbOr |= bit;
    } else {
        c.pbAnd &= ~bit & 0xFF;
        c.pbOr &= ~bit & 0xFF;
    }
}

// PB6 (t 0) or PB7 (t 1) after an underflow.
void underflowOutput(Cia6526& c, int t, uint32_t now) {
    uint32_t bit = t == 0 ? 0x40 : 0x80;
    uint32_t control = c.regs[CiaCra + t];
    c.pbToggle ^= bit;
    if (!(control & 0x02)) return;
    if (control & 0x04) {
        forcePin(c, bit, c.pbToggle & bit);
    } else {
        forcePin(c, bit, true);
        c.clrPBcy[t] = now + 1;
    }
}

// The pin after a control write: toggle state, low for a pulse, or the port.
void controlOutput(Cia6526& c, int t) {
    uint32_t bit = t == 0 ? 0x40 : 0x80;
    uint32_t control = c.regs[CiaCra + t];
    if (control & 0x02) {
        if (control & 0x04) {
            c.clrPBcy[t] = idle;
            forcePin(c, bit, c.pbToggle & bit);
        } else {
            forcePin(c, bit, false);
        }
    } else {
        c.pbAnd |= bit;
        c.pbOr &= ~bit & 0xFF;
        c.clrPBcy[t] = idle;
    }
}

void startDecision(Cia6526& c, int t, uint32_t now) {
    CiaTimer& tm = c.timer[t];
    if (t == 0) {
        if ((c.regs[CiaCra] & 0x21) == 0x01) {
            tm.state = CiaTimerCounting;
            tm.irqL = tm.counter + now;
        } else {
            tm.state = CiaTimerStopped;
            tm.irqL = idleTimer;
        }
        return;
    }
    uint32_t crb = c.regs[CiaCrb];
    if ((crb & 0x61) == 0x01) {
        tm.state = CiaTimerCounting;
        tm.irqL = tm.counter + now;
        return;
    }
    tm.irqL = idleTimer;
    if ((crb & 0x41) == 0x41) {
        // Counting timer A underflows (bit 5, "while CNT high", makes no
        // difference: CNT is always high).
        tm.state = CiaTimerCountingA;
        CiaTimer& a = c.timer[0];
        if (a.nullRun) {
            a.nullRun = 0;
            a.irqL = now;
        }
    } else {
        tm.state = CiaTimerStopped;
    }
}

// A timer counting cycles underflowed: flag, reload, then the one-shot stop,
// the next underflow, or null run when nobody watches a latch of 0.
void reloadAfterUnderflow(Cia6526& c, int t, uint32_t now) {
    CiaTimer& tm = c.timer[t];
    uint32_t& control = c.regs[CiaCra + t];
    if (t == 0)
        c.raiseFlag(0x01, now);
    else
        c.raiseTimerBFlag(now);
    tm.counter = tm.latch;
    tm.load = now;
    if (control & 0x08) {
        control &= ~0x01u;
        tm.state = CiaTimerStopped;
        tm.irqL = idleTimer;
    } else if (tm.latch != 0 || c.timerWatched(t)) {
        tm.irqL = now + tm.latch + 1;
    } else {
        tm.irqL = idleTimer;
        tm.nullRun = t + 1;
    }
}

}  // namespace

void Cia6526::timerAUnderflow(uint32_t now) {
    CiaTimer& a = timer[0];
    CiaTimer& b = timer[1];
    if (a.state == CiaTimerStopped) {
        a.irqL = idleTimer;
        return;
    }
    reloadAfterUnderflow(*this, 0, now);
    if (b.state == CiaTimerCountingA) {
        if (b.counter == 0) {
            b.irqL = now + 1;
            if (a.latch == 0) timerBAgain = 1;
        } else if (b.irqL == now + 1) {
            timerBAgain = 1;
        } else {
            b.irqL = now + 2;
        }
    }
    if (shiftCounter & 0x80) {
        shiftCounter++;
        if ((shiftCounter & 0x0F) == 0) {
            shiftCounter = shiftCounter == 0xA0 ? 0x80 : 0;
            // Every byte's flag shows 4 cycles after its last underflow.
            serialFlagAt = now + 4;
            armCheck(checkcy != idle && checkcy < serialFlagAt ? checkcy : serialFlagAt);
        }
    }
    underflowOutput(*this, 0, now);
}

void Cia6526::timerBEvent(uint32_t now) {
    CiaTimer& b = timer[1];
    switch (b.state) {
    case CiaTimerStopped:
        b.irqL = idleTimer;
        return;
    case CiaTimerCounting:
        reloadAfterUnderflow(*this, 1, now);
        underflowOutput(*this, 1, now);
        return;
    default:  // counting timer A underflows
        if (timerBAgain) {
            b.irqL = now + 1;
            timerBAgain = 0;
        } else {
            b.irqL = idleTimer;
        }
        if (b.counter != 0) {
            b.counter--;
            return;
        }
        raiseTimerBFlag(now);
        b.counter = b.latch;
        b.load = now;
        if (regs[CiaCrb] & 0x08) {
            regs[CiaCrb] &= ~0x01u;
            b.state = CiaTimerStopped;
        }
        underflowOutput(*this, 1, now);
        return;
    }
}

void Cia6526::clearPB(int t) {
    forcePin(*this, t == 0 ? 0x40 : 0x80, false);
    clrPBcy[t] = idle;
}

void Cia6526::writeControl(int t, uint32_t value, uint32_t now) {
    CiaTimer& tm = timer[t];
    uint32_t mask = t == 0 ? 0x2F : 0x6F;
    if (value & 0x10) {
        tm.actiondata = value;
        tm.actioncy = now + 1;
        tm.actionState = CiaStepForce0;
    } else if ((value ^ regs[CiaCra + t]) & mask) {
        tm.actiondata = value;
        tm.actioncy = now + 1;
        tm.actionState = CiaStepPlain0;
    } else {
        regs[CiaCra + t] = value;
    }
    if (t == 0 && !(value & 0x40)) shiftCounter &= ~0x80u;
    updateEvents();
}

void Cia6526::actionStep(int t, uint32_t now) {
    CiaTimer& tm = timer[t];
    uint32_t& control = regs[CiaCra + t];
    switch (tm.actionState) {
    case CiaStepForce0:
    case CiaStepPlain0:
        control |= tm.actiondata & 0x08;    // a new one-shot bit counts at once
        tm.startControl = control;
        tm.actionState++;
        tm.actioncy = now + 1;
        return;
    case CiaStepForce1:
    case CiaStepPlain1: {
        // The timer stopped itself by a one-shot underflow in between: the
        // START of the written value is lost.
        if ((tm.startControl & 0x01) && !(control & 0x01) && (control & 0x08)) tm.actiondata &= ~0x01u;
        if ((tm.actiondata & 0x01) && !(control & 0x01)) pbToggle |= t == 0 ? 0x40 : 0x80;
        if (tm.actionState == CiaStepForce1) {
            if (tm.actiondata & 0x01) {
                bool underflowNow;
                if (t == 1 && tm.state == CiaTimerCountingA)
                    underflowNow = tm.irqL == now && tm.counter == 0;
                else
                    underflowNow = tm.irqL == now || tm.counter == 0;
                if (underflowNow) {
                    raiseFlag(t == 0 ? 0x01 : 0x02, now);
                    if (tm.actiondata & 0x08) tm.actiondata &= ~0x01u;
                }
            }
            tm.actiondata &= ~0x10u;
            tm.nullRun = 0;
            tm.counter = tm.latch;
            tm.irqL = idleTimer;
            tm.state = CiaTimerStopped;
            control = tm.actiondata & 0xEE;
            tm.actionState = CiaStepForce2;
            tm.actioncy = now + 1;
            return;
        }
        control = tm.actiondata;
        controlOutput(*this, t);
        if (tm.state == CiaTimerCounting) {
            if (tm.nullRun || tm.irqL == idleTimer)
                tm.counter = 0;
            else
                tm.counter = (tm.irqL - now) & 0xFFFF;
            tm.nullRun = 0;
        }
        startDecision(*this, t, now);
        tm.actioncy = idle;
        return;
    }
    default:  // CiaStepForce2
        control = tm.actiondata;
        controlOutput(*this, t);
        startDecision(*this, t, now);
        tm.actioncy = idle;
        return;
    }
}

void Cia6526::writeLatch(int t, int high, uint32_t value, uint32_t now) {
    CiaTimer& tm = timer[t];
    if (!high) {
        tm.latch = (tm.latch & 0xFF00) | value;
    } else {
        tm.latch = (value << 8) | (tm.latch & 0xFF);
        if (!(regs[CiaCra + t] & 0x01)) tm.counter = tm.latch;
    }
    if (tm.nullRun) {
        tm.counter = tm.latch;
        tm.irqL = now + tm.latch + 1;
        tm.nullRun = 0;
    }
    if (tm.load == now) {   // reloaded in this very cycle
        tm.counter = tm.latch;
        if (tm.state == CiaTimerCounting) tm.irqL = now + tm.latch + 1;
    }
    updateEvents();
}
