// The VIC-II's registers as the processor sees them: what each read returns
// (unused bits read 1, the collision registers clear on read) and what each
// write does, from the cycle it happens in. Picture changes reach the
// renderer only as change-log entries or sprite items with their own time.
#include "machine/c64.h"

// The line counter as the processor reads it. The step to line 0 is made in
// frame cycle 1 (the wrap's sprite bookkeeping and the line-0 compare hang on
// it), but like every other line's change it reads from the line's first
// cycle on.
uint32_t VicII::rasterAsRead() const {
    if (vicRaster == c64.linesFrame - 1 && readCycle() == 0) return 0;
    return vicRaster;
}

uint32_t VicII::readCycle() const { return c64.eventcy - c64.cpu.parkedCountdown; }

uint32_t VicII::readRegister(uint32_t reg) {
    const uint32_t* r = regs;
    switch (reg) {
    case VicControl1: return ((rasterAsRead() >> 1) & 0x80) | (r[VicControl1] & 0x7F);
    case VicRasterLine: return rasterAsRead() & 0xFF;
    case VicControl2: return (r[VicControl2] | 0xC0) & 0xFF;
    case VicMemoryPointers: return (r[VicMemoryPointers] | 0x01) & 0xFF;
    case VicInterruptLatch:
        catchUpCollisions(readCycle());
        return (r[VicInterruptLatch] | 0x70) & 0xFF;
    case VicInterruptEnable: return (r[VicInterruptEnable] | 0xF0) & 0xFF;
    case VicSpriteCollision:
    case VicBackgroundCollision: {
        const uint32_t now = readCycle();
        catchUpCollisions(now);
        const uint32_t v = r[reg] & 0xFF;
        regs[reg] = 0;
        (reg == VicSpriteCollision ? spriteCollisionRaised : backgroundCollisionRaised) = 0;
        collisionRegisterRead(now);
        return v;
    }
    default:
        if (reg >= VicRegisterCount) return 0xFF;
        if (reg >= VicBorderColor) return (r[reg] | 0xF0) & 0xFF;
        return r[reg] & 0xFF;
    }
}

void VicII::setGfxMode(uint32_t mode) { gfxDmaMode = mode & 7; }

// A new compare value latches at once when it equals the current line. In
// the line's last cycle the write comes too late for the next line's
// comparison, which still uses the value from before it; the line step
// takes the registers' value afterwards.
int VicII::writeCompare(uint32_t compare, uint32_t now, uint32_t lc) {
    if (lc != c64.cyclesLine - 1) vicRasterCompare = compare;
    if (vicRaster != compare) return 0;
    regs[VicInterruptLatch] |= 1;
    if (!(regs[VicInterruptLatch] & regs[VicInterruptEnable])) return 0;
    raiseInterrupt(now);
    return 1;
}

void VicII::writeControl1(uint32_t v, uint32_t now, uint32_t lc) {
    const uint32_t old = regs[VicControl1];
    const uint32_t L = c64.cyclesLine;
    uint32_t* r = regs;

    if ((old ^ v) & 0x80) writeCompare((v & 0x80) * 2 + r[VicRasterLine], now, lc);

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
            noTakeoverPending = 1;
        } else if (vicRaster >= 0x30 && vicRaster <= 0xF7 && lc != L - 1) {
            if (lc < 11) {
                badLineCy = vicRasterCycle + 11;
            } else if (lc <= 56 && noTakeoverPending == 1) {
                if (lc < 53) {
                    // The takeover starts in the middle of the line.
                    c64.dmacy = now + 1;
                    rowFetchCy = now + 3;
                    noTakeoverPending = 0;
                    c64.cpu.requests |= RequestLatchOpcode;
                }
                if (lc >= 13 && !vicgfxenable) viccharindexadd = lc < 53 ? 53 - lc : 0;
            }
            beginDisplayState(now, vicRasterCycle + 57 + (lc >= 57 ? L : 0));
        }
    }

    if ((old ^ v) & 0x60) {
        // With BMM cleared the g-access of the next cycle still reads the bitmap.
        recordColumnsBefore((old & 0x20) && !(v & 0x20) ? now + 1 : now);
        setGfxMode(((regs[VicControl2] & 0x10) + (v & 0x60)) >> 4);
        logChange(now, changeModeBits, v & 0x60);
        if ((old ^ v) & 0x40) {
            vicIdleGfxAddr = vic16Kbase + ((v & 0x40) ? 0x39FF : 0x3FFF);
            logChange(now + 1, changeIdleByte, c64.ramCells[vicIdleGfxAddr] & 0xFF);
        }
    }
    r[VicControl1] = v;
}

// No enabled source is latched any more: the chip lets go of its line (CIA1
// may still hold it).
void VicII::releaseInterrupt() {
    regs[VicInterruptLatch] &= 0x0F;
    interruptLine = 0;
    c64.updateIrqLine();
}

void VicII::writeInterruptLatch(uint32_t v) {
    uint32_t* r = regs;
    r[VicInterruptLatch] &= ~(v & 0x7F);
    if (!(r[VicInterruptLatch] & r[VicInterruptEnable])) releaseInterrupt();
}

void VicII::writeInterruptEnable(uint32_t v, uint32_t now) {
    uint32_t* r = regs;
    r[VicInterruptEnable] = v & 0x0F;
    if (r[VicInterruptEnable] & r[VicInterruptLatch]) raiseInterrupt(now);
    else releaseInterrupt();
}

bool VicII::inWrapStep() const { return vicRasterCycle == 0 && vicRaster == c64.linesFrame - 1; }

// The first line whose sprite start a write in line cycle lc can still
// reach. Right after the frame wrap the raster step has not yet left the
// last line, yet that line's start is past: the new frame's lines count
// from 0.
uint32_t VicII::spriteStartLine(uint32_t lc) const {
    if (inWrapStep()) return 0;
    return vicRaster + (lc >= sprite_b(0) ? 1 : 0);
}

uint32_t VicII::writeRegister(uint32_t reg, uint32_t value, uint32_t left) {
    const uint32_t v = value & 0xFF;
    const uint32_t now = c64.eventcy - left;
    const uint32_t lc = now - vicRasterCycle;
    const uint32_t L = c64.cyclesLine;
    uint32_t* r = regs;
    // Sprite attributes and colours show from a pixel inside the write's cycle,
    // from its end in the cycle 8 before the line end.
    const uint32_t attributeAt = lc == L - 8 ? now * 8 + 8 : now * 8 + 6;
    const uint32_t colourAt = lc == L - 8 ? now * 8 + 8 : now * 8 + 1;
    auto reschedule = [&]() {
        c64.nextEvent();
        return c64.eventcy - now;
    };
    // The write changes what the sprite or graphics sequencers put out from
    // the next cycle on: the rest of the line's collisions are found anew.
    auto replan = [&]() {
        if (!collisionsPlanned) return left;
        replanCollisions(now);
        return reschedule();
    };

    if (reg < VicSpriteXHigh) {
        const int n = int(reg >> 1);
        r[reg] = v;
        if (!(reg & 1)) {
            addSpriteItem(n, now * 8 + 8, spriteChangeXLow + uint32_t(n), v);
            return replan();
        }
        updateSpriteStart(spriteStartLine(lc), 1u << n, v);
        scheduleEvent(spriteOnCy, EventType::VicSpriteOn);
        return reschedule();
    }
    switch (reg) {
    case VicSpriteXHigh:
        r[reg] = v;
        addSpriteItem(8, now * 8 + 8, spriteChangeXHigh, v);
        return replan();
    case VicControl1:
        writeControl1(v, now, lc);
        replanCollisions(now);
        updateEvents();
        return reschedule();
    case VicRasterLine:
        if (v == r[VicRasterLine]) return left;
        r[VicRasterLine] = v;
        if (writeCompare((r[VicControl1] & 0x80) * 2 + v, now, lc) && c64.cpu.irqUnmasked) return reschedule();
        return left;
    case VicSpriteEnable:
        r[reg] = v;
        findNextSpriteStart(spriteStartLine(lc));
        updateEvents();
        return reschedule();
    case VicControl2:
        logChange(now, changeControl2, v);
        if ((r[VicControl2] ^ v) & 0x10) {
            recordColumnsBefore(now);
            setGfxMode(((r[VicControl1] & 0x60) + (v & 0x10)) >> 4);
        }
        r[VicControl2] = v;
        vicGfxScrollOffset = int32_t(v & 7);
        return replan();
    case VicSpriteExpandY:
        updateSpriteCounters(int32_t(lc));
        r[VicSpriteExpandY] = v;
        spriteIndexNext |= ~v & 0xFF;
        return left;
    case VicMemoryPointers:
        if ((r[VicMemoryPointers] ^ v) & 0x0E) {
            recordColumnsBefore(now);
            charBase = (v & 0x0E) << 10;
        }
        r[VicMemoryPointers] = v;
        matrixBase = (v & 0xF0) << 6;
        return replan();
    case VicInterruptLatch:
        writeInterruptLatch(v);
        return left;
    case VicInterruptEnable:
        writeInterruptEnable(v, now);
        if ((r[VicInterruptEnable] & r[VicInterruptLatch]) && c64.cpu.irqUnmasked) return reschedule();
        return left;
    case VicSpritePriority:
        r[reg] = v;
        addSpriteItem(8, attributeAt, spriteChangePriority, v);
        return left;
    case VicSpriteMulticolor:
    case VicSpriteExpandX:
        r[reg] = v;
        addSpriteItem(8, attributeAt, spriteChangePriority + (reg - VicSpritePriority), v);
        return replan();
    case VicBorderColor:
    case VicBackground0:
        if (v != r[reg]) {
            r[reg] = v;
            logChange(now, reg == VicBorderColor ? changeBorderColor : changeBackground0, v & 15);
        }
        return left;
    case VicBackground1:
    case VicBackground2:
    case VicBackground3:
        r[reg] = v;
        logChange(now, changeBackground1 + (reg - VicBackground1), v & 15);
        return left;
    case VicSpriteMulti0:
    case VicSpriteMulti1:
        r[reg] = v;
        addSpriteItem(8, colourAt, spriteChangeMulti0 + (reg - VicSpriteMulti0), v & 15);
        return left;
    default:
        if (reg >= VicSprite0Color && reg <= VicSprite7Color) {
            r[reg] = v;
            addSpriteItem(int(reg - VicSprite0Color), colourAt, spriteChangeColor + (reg - VicSprite0Color), v & 15);
        }
        // $D013/$D014 (light pen), $D01E/$D01F and $D02F-$D03F ignore writes.
        return left;
    }
}
