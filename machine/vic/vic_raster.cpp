// The VIC-II's time base: the raster line step, the display window and the
// vertical border, the bad-line takeover and the bus requests of the
// character and sprite fetches. A takeover runs the events of the stolen
// cycles and hands the processor the cycles from its resume cycle on.
#include "machine/c64.h"

uint32_t VicII::rasterLineEvent() {
    uint32_t E = c64.eventcy;
    const uint32_t L = c64.cyclesLine;
    ScreenRecord& rec = record();
    uint32_t* r = regs;

    gfxCharIndex = viccharindex;
    vicSpriteIndexX = 0;
    finishLineCollisions(E);
    gfxLineFetched = 0;

    if (E == 1) {
        // The step after the frame wrap: line 0 begins one cycle late.
        rasterLineCy += L - 1;
        vicRaster = 0;
    } else {
        vicRaster++;
        vicRasterCycle += L;
        rasterLineCy += L;
        if (gfxDmaDataLine + 80 <= uint32_t(ScreenRecord::gfxValues)) gfxDmaDataLine += 40;
        if (spriteDmaDataLine + 16 <= uint32_t(ScreenRecord::spriteWords)) spriteDmaDataLine += 8;
        if (vicRaster >= c64.linesFrame) {
            rasterLineCy = E + 1;
            vicRaster = c64.linesFrame - 1;
            vicRasterCycle = 0;
            E = c64.endOfFrame(E);
        }

        if (!vicBlank && !((vicRaster ^ r[VicControl1]) & 7) && vicRaster >= 0x30 && vicRaster <= 0xF7) {
            badLineCy = E + 11;
            beginDisplayState(E, E + 57);
        }
        rec.half[recordingHalf].lineSprites[vicRaster] = spritedma;
        if (spritedma) fetchSpriteData();
    }

    startLineCollisions();
    if (E != 0) {
        if (vicRaster == vicRasterCompare) {
            r[VicInterruptLatch] |= 1;
            if (r[VicInterruptLatch] & r[VicInterruptEnable]) raiseInterrupt(E);
        }
        // A compare written in the last cycle counts from here on.
        vicRasterCompare = (r[VicControl1] & 0x80) * 2 + r[VicRasterLine];
    }
    updateEvents();
    return c64.chainNextEvent(E);
}

uint32_t VicII::borderEvent() {
    const uint32_t E = c64.eventcy;
    const uint32_t d011 = regs[VicControl1];
    uint32_t next;
    switch (vicRaster) {
    case 0x30:
        if (d011 & 0x10) {
            vicBlank = 0;
            if (!(d011 & 7)) {
                badLineCy = E + 11;
                beginDisplayState(E, E + 57);
            }
        }
        next = 0x33;
        break;
    case 0x33:
    case 0x37:
        if ((d011 & 0x18) == (vicRaster == 0x33 ? 0x18u : 0x10u)) {
            vicMiddleBorder = 0;
            logChange(E, changeVerticalBorder, 0);
        }
        next = vicRaster == 0x33 ? 0x37 : 0xF7;
        break;
    case 0xF7:
    case 0xFB:
        if (((d011 & 8) != 0) == (vicRaster == 0xFB)) {
            vicMiddleBorder = 1;
            logChange(E, changeVerticalBorder, 1);
        }
        next = vicRaster == 0xF7 ? 0xFB : 0x100;
        break;
    default:
        vicBlank = 1;
        badLineCy = idle;
        borderCy = c64.cyclesFrame + lineStart[0x30];
        updateEvents();
        return c64.chainNextEvent(E);
    }
    borderCy = vicRasterCycle + (next - vicRaster) * c64.cyclesLine;
    updateEvents();
    return c64.chainNextEvent(E);
}

uint32_t VicII::charEvent() {
    const uint32_t E = c64.eventcy;
    badLineCy = idle;
    if (c64.waitDma) {
        // A write cycle cannot be stopped: the takeover waits for the next read.
        rowFetchCy = E + 2;
        noTakeoverPending = 0;
        c64.dmacy = E;
        updateEvents();
        return c64.chainNextEvent(E);
    }
    updateEvents();
    uint32_t fetchAt = E + 2;
    const uint32_t shift = runEventsBefore(fetchAt);
    charDma(fetchAt - vicRasterCycle - 2);
    uint32_t resume = E - shift + 43;
    return stallUntil(resume);
}

uint32_t VicII::charDmaEvent() {
    const uint32_t E = c64.eventcy;
    charDma(E - vicRasterCycle - 2);
    rowFetchCy = idle;
    updateEvents();
    return c64.chainNextEvent(E);
}

uint32_t VicII::nextSpriteRequest(uint32_t chainLine, int from) const {
    const uint32_t L = c64.cyclesLine;
    if (from > 7) return chainLine + L + sprite_b(0);
    const uint32_t v = spriteDmaTable[from][spritedma & 0xFF];
    if (v == idle) return idle;
    return (from <= 4 ? chainLine : chainLine + L) + v;
}

uint32_t VicII::vicDmaEvent() {
    const uint32_t E = c64.eventcy;
    if (c64.waitDma) {
        c64.dmacy++;
        return c64.chainNextEvent(E);
    }
    const uint32_t L = c64.cyclesLine;
    const uint32_t B0 = sprite_b(0);
    const uint32_t limit = L + 10;   // 73, 74, 75: the end of sprite 7's stop
    uint32_t k = E - c64.rastercy;
    if (k >= L) {
        if (k <= limit) {
            c64.rastercy += L;
            k -= L;
        } else {
            c64.rastercy = vicRasterCycle;
            k = E - c64.rastercy;
        }
    }
    if (k >= L) {
        c64.dmacy = idle;
        return c64.chainNextEvent(E);
    }

    if (k >= 11 && k <= 53) {
        c64.dmacy = spritedma ? c64.rastercy + B0 : idle;
        if (noTakeoverPending == 1) return c64.chainNextEvent(E);
        noTakeoverPending = 1;
        return stallUntil(c64.rastercy + 54);
    }

    // Which sprite's window the request falls in (reduced line cycles).
    int owner = -1;
    bool nextLine = false;  // the window cycle lies in the line after the chain's
    for (int n = 0; n < 8 && owner < 0; n++) {
        const uint32_t b = sprite_b(n);
        const uint32_t width = n == 7 ? 4 : 2;
        for (uint32_t w = b; w < b + width; w++) {
            if ((w >= L ? w - L : w) == k) {
                owner = n;
                nextLine = w >= L;
            }
        }
    }
    if (owner < 0 || (k == 54 && L != 63)) {
        c64.dmacy = idle;
        return c64.chainNextEvent(E);
    }
    // The line in which sprite 0's request lies.
    const uint32_t chainLine = nextLine ? c64.rastercy - L : c64.rastercy;
    int m = -1;
    if (owner > 0 && (spritedma & (1u << (owner - 1)))) m = owner - 1;
    else if (spritedma & (1u << owner)) m = owner;
    if (m < 0) {
        c64.dmacy = nextSpriteRequest(chainLine, owner + 1);
        return c64.chainNextEvent(E);
    }
    // One stop for the whole chain of overlapping sprite fetches.
    while (m < 7 && ((spritedma >> (m + 1)) & 1 || (m + 2 <= 7 && ((spritedma >> (m + 2)) & 1)))) m++;
    c64.dmacy = idle;
    uint32_t resume = chainLine + sprite_b(m) + 5;
    const uint32_t shift = runEventsBefore(resume);
    const uint32_t line = chainLine - shift;
    c64.dmacy = nextSpriteRequest(line, m + 1);
    // The next requests are counted from the line the chain ended in.
    c64.rastercy = resume - line >= L ? line + L : line;
    if (c64.dmacy != idle && c64.dmacy < resume) c64.dmacy = resume;
    return stallUntil(resume);
}
