// The VIC-II's registers as the processor sees them: what each read returns
// (unused bits read 1, the collision registers clear on read) and what each
// write does, from the cycle it happens in. Picture changes reach the
// renderer only as change-log entries or sprite items with their own time.
#include "machine/c64.h"

uint32_t VicII::readRegister(uint32_t reg) {
    const uint32_t* r = mos6566VIC;
    switch (reg) {
    case 0x11: return ((vicRaster >> 1) & 0x80) | (r[0x11] & 0x7F);
    case 0x12: return vicRaster & 0xFF;
    case 0x16: return (r[0x16] | 0xC0) & 0xFF;
    case 0x18: return (r[0x18] | 0x01) & 0xFF;
    case 0x19: return (r[0x19] | 0x70) & 0xFF;
    case 0x1A: return (r[0x1A] | 0xF0) & 0xFF;
    case 0x1E: {
        const uint32_t v = r[0x1E] & 0xFF;
        mos6566VIC[0x1E] = 0;
        spriteirq4trg = 0;
        return v;
    }
    case 0x1F: {
        const uint32_t v = r[0x1F] & 0xFF;
        mos6566VIC[0x1F] = 0;
        spriteirq2trg = 0;
        return v;
    }
    default:
        if (reg >= 0x2F) return 0xFF;
        if (reg >= 0x20) return (r[reg] | 0xF0) & 0xFF;
        return r[reg] & 0xFF;
    }
}

void VicII::setGfxMode(uint32_t mode) { gfxDmaMode = mode & 7; }

void VicII::writeRaster(uint32_t v) {
    vicRasterCompare = (mos6566VIC[0x11] & 0x80) * 2 + v;
    mos6566VIC[0x12] = v;
}

void VicII::writeControl1(uint32_t v, uint32_t now, uint32_t lc) {
    const uint32_t old = mos6566VIC[0x11];
    const uint32_t L = c64.cyclesLine;
    uint32_t* r = mos6566VIC;

    if ((old ^ v) & 0x80) {
        vicRasterCompare = (v & 0x80) * 2 + r[0x12];
        if (vicRaster == vicRasterCompare) {
            r[0x19] |= 1;
            if (r[0x19] & r[0x1A]) raiseInterrupt(now);
        }
    }

    // The border and display-window rules of the current line, with the new value.
    if (((old ^ v) & 0x18) && lc != L - 1) {
        switch (vicRaster) {
        case 0x30:
            if (v & 0x10) vicBlank = 0;
            break;
        case 0x33:
        case 0x37:
            if ((v & 0x18) == (vicRaster == 0x33 ? 0x18u : 0x10u)) {
                vicMiddleBorder = 0;
                logChange(now, changeVerticalBorder, 0);
            }
            break;
        case 0xF7:
        case 0xFB:
            if (((v & 8) != 0) == (vicRaster == 0xFB)) {
                vicMiddleBorder = 1;
                logChange(now, changeVerticalBorder, 1);
            }
            break;
        default: break;
        }
    }

    if (!vicBlank) {
        if ((vicRaster ^ v) & 7) {
            // The line is no bad line any more.
            rowFetchCy = badLineCy = idle;
            nochardma = 1;
        } else if (vicRaster >= 0x30 && vicRaster <= 0xF7 && lc != L - 1) {
            if (lc < 11) {
                badLineCy = vicRasterCycle + 11;
            } else if (lc <= 56 && nochardma == 1) {
                if (lc < 53) {
                    // The takeover starts in the middle of the line.
                    c64.dmacy = now + 1;
                    rowFetchCy = now + 3;
                    nochardma = 0;
                    c64.cpu.exception |= RequestLatchOpcode;
                }
                if (lc >= 13 && !vicgfxenable) viccharindexadd = lc < 53 ? 53 - lc : 0;
            }
            beginDisplayState(now, vicRasterCycle + 57 + (lc >= 57 ? L : 0));
        }
    }

    if ((old ^ v) & 0x60) {
        recordColumnsBefore(now);
        setGfxMode(((mos6566VIC[0x16] & 0x10) + (v & 0x60)) >> 4);
        logChange(now, changeModeBits, v & 0x60);
        if ((old ^ v) & 0x40) {
            vicIdleGfxAddr = vic16Kbase + ((v & 0x40) ? 0x39FF : 0x3FFF);
            logChange(now + 1, changeIdleByte, c64.ramCells[vicIdleGfxAddr] & 0xFF);
        }
    }
    r[0x11] = v;
}

// No enabled source is latched any more: the chip lets go of its line (CIA1
// may still hold it).
void VicII::releaseInterrupt() {
    mos6566VIC[0x19] &= 0x0F;
    interruptLine = 0;
    c64.updateIrqLine();
}

void VicII::writeInterruptLatch(uint32_t v) {
    uint32_t* r = mos6566VIC;
    r[0x19] &= ~(v & 0x7F);
    if (!(r[0x19] & r[0x1A])) releaseInterrupt();
}

void VicII::writeInterruptEnable(uint32_t v, uint32_t now) {
    uint32_t* r = mos6566VIC;
    r[0x1A] = v & 0x0F;
    if (r[0x1A] & r[0x19]) raiseInterrupt(now);
    else releaseInterrupt();
}

uint32_t VicII::writeRegister(uint32_t reg, uint32_t value, uint32_t left) {
    const uint32_t v = value & 0xFF;
    const uint32_t now = c64.eventcy - left;
    const uint32_t lc = now - vicRasterCycle;
    const uint32_t L = c64.cyclesLine;
    const uint32_t B0 = sprite_b(0);
    uint32_t* r = mos6566VIC;
    // Sprite attributes and colours show from a pixel inside the write's cycle,
    // from its end in the cycle 8 before the line end.
    const uint32_t attributeAt = lc == L - 8 ? now * 8 + 8 : now * 8 + 6;
    const uint32_t colourAt = lc == L - 8 ? now * 8 + 8 : now * 8 + 1;
    auto reschedule = [&]() {
        c64.nextEvent();
        return c64.eventcy - now;
    };

    if (reg < 0x10) {
        const int n = int(reg >> 1);
        r[reg] = v;
        if (!(reg & 1)) {
            addSpriteItem(n, now * 8 + 8, spriteChangeXLow + uint32_t(n), v);
            spriteValid &= ~(1u << n);
            return left;
        }
        updateSpriteStart(vicRaster + (lc >= B0 ? 1 : 0), 1u << n, v);
        scheduleEvent(spriteOnCy, EventType::VicSpriteOn);
        return reschedule();
    }
    switch (reg) {
    case 0x10:
        r[reg] = v;
        addSpriteItem(8, now * 8 + 8, spriteChangeXHigh, v);
        spriteValid = 0;
        return left;
    case 0x11:
        writeControl1(v, now, lc);
        updateEvents();
        return reschedule();
    case 0x12:
        if (v == r[0x12]) return left;
        writeRaster(v);
        if (vicRaster == vicRasterCompare) {
            r[0x19] |= 1;
            if (r[0x19] & r[0x1A]) {
                raiseInterrupt(now);
                if (c64.cpu.irqenable) return reschedule();
            }
        }
        return left;
    case 0x15:
        r[reg] = v;
        findNextSpriteStart(vicRaster + (lc >= B0 ? 1 : 0));
        updateEvents();
        return reschedule();
    case 0x16:
        logChange(now, changeControl2, v);
        if ((r[0x16] ^ v) & 0x10) {
            recordColumnsBefore(now);
            setGfxMode(((r[0x11] & 0x60) + (v & 0x10)) >> 4);
        }
        r[0x16] = v;
        vicGfxScrollOffset = int32_t(v & 7);
        return left;
    case 0x17:
        updateSpriteCounters(int32_t(lc));
        r[0x17] = v;
        spriteIndexNext |= ~v & 0xFF;
        return left;
    case 0x18:
        if ((r[0x18] ^ v) & 0x0E) {
            recordColumnsBefore(now);
            charBase = (v & 0x0E) << 10;
        }
        r[0x18] = v;
        matrixBase = (v & 0xF0) << 6;
        return left;
    case 0x19:
        writeInterruptLatch(v);
        return left;
    case 0x1A:
        writeInterruptEnable(v, now);
        if ((r[0x1A] & r[0x19]) && c64.cpu.irqenable) return reschedule();
        return left;
    case 0x1B:
    case 0x1C:
    case 0x1D:
        r[reg] = v;
        addSpriteItem(8, attributeAt, spriteChangePriority + (reg - 0x1B), v);
        return left;
    case 0x20:
    case 0x21:
        if (v != r[reg]) {
            r[reg] = v;
            logChange(now, reg == 0x20 ? changeBorderColor : changeBackground0, v & 15);
        }
        return left;
    case 0x22:
    case 0x23:
    case 0x24:
        r[reg] = v;
        logChange(now, changeBackground1 + (reg - 0x22), v & 15);
        return left;
    case 0x25:
    case 0x26:
        r[reg] = v;
        addSpriteItem(8, colourAt, spriteChangeMulti0 + (reg - 0x25), v & 15);
        return left;
    default:
        if (reg >= 0x27 && reg <= 0x2E) {
            r[reg] = v;
            addSpriteItem(int(reg - 0x27), colourAt, spriteChangeColor + (reg - 0x27), v & 15);
        }
        // $D013/$D014 (light pen), $D01E/$D01F and $D02F-$D03F ignore writes.
        return left;
    }
}
