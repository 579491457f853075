// The line renderer: turns the active half of the screen record into one
// raster line of PixelBytes at a time. It replays the change log at the cycle
// of each change (a colour shows from the cycle's second pixel, display mode
// bits from the middle of the cell shown then) and the sprite change lists at
// the pixel of each change; it computes no collisions (the VIC-II does).
//
// A line is walked cycle by cycle: cycles 0-15 and 56 to the end are border or
// background, cycles 16-55 the 40 character cells, each painted at
// 128 + 8c + x scroll. The main border flip-flop is compared at pixels 128 and
// 135 (left, 40 and 38 columns) and 439 and 448 (right).
#include <algorithm>

#include "video/record/screen_record.h"

namespace {

inline uint8_t low(uint32_t replicated) { return uint8_t(replicated); }

}  // namespace

PixelByte* ScreenRecord::renderLine() {
    drawLine(1);
    return screen;
}

void ScreenRecord::skipLine() { drawLine(0); }

void ScreenRecord::startFrame() {
    activeIndex = nextIndex & 1;
    const Half& h = half[activeIndex];
    for (int i = 0; i < 47; i++) regs[i] = h.registersAtStart[i];
    screenIdleGfx = h.registersAtStart[63] & 0xFF;
    screenEvents = 0;
    spriteEvents = 0;
    spriteActiveSave = 0;
    lineSpriteDmaData = 0;
    screenGfxDmaData = 0;
    screenDmaChars = 0;
    screenDmaColors = 40;
    for (int i = 0; i < 9; i++) {
        uint32_t head = h.spriteListHeads[i];
        spriteIndex[i] = head < uint32_t(spriteItems) ? head : 0;
    }
    screenMiddleBorder = h.middleBorderAtStart & 1;
    screenNew = 0;
    screenCycle = screenPixel = screenRaster = 0;
    screenMultiScrollCycle = screenGfxModeCycle = screenEnableCycle = screenGfxIdleCycle = endOfLog;
    screenDelayedCycle = endOfLog;
    screenDelayedType = 0;
    screenEventCycle = h.changeLog[0].cycle;
    screenEventType = h.changeLog[0].kind;

    screenHorizShrink = ~regs[0x16] & 8;
    screenBorderColor = colorReplicate[(regs[0x20] & 15) | pixelTaken];
    for (int i = 0; i < 4; i++)
        screenBackColor[i] = colorReplicate[(regs[0x21 + i] & 15) | pixelBackground];
    spriteGfxModePri = regs[0x1B] & 0xFF;
    spriteGfxModeMul = regs[0x1C] & 0xFF;
    spriteGfxModeExp = regs[0x1D] & 0xFF;
    spriteGfxModeValid = 0xFF;
    spriteXHi = regs[0x10] & 0xFF;
    spriteMulti0Color = colorReplicate[(regs[0x25] & 15) | pixelTaken];
    spriteMulti1Color = colorReplicate[(regs[0x26] & 15) | pixelTaken];
    screenScrollX = regs[0x16] & 7;
    screenGfxMode = ((regs[0x11] & 0x60) | (regs[0x16] & 0x10)) >> 4;

    const uint32_t shared = h.spriteChanges[spriteIndex[8]].position;
    for (int n = 0; n < 8; n++) {
        spriteColor[n] = colorReplicate[(regs[0x27 + n] & 15) | pixelTaken];
        spriteX[n] = regs[2 * n] & 0xFF;
        spriteRealX[n] = spriteXMap[spriteX[n] | (((spriteXHi >> n) & 1) << 8)];
        const uint32_t own = h.spriteChanges[spriteIndex[n]].position;
        if (shared > own) {
            spriteCurrents[n] = n;
            spriteCyPixels[n] = int32_t(own);
        } else {
            spriteCurrents[n] = 8;
            spriteCyPixels[n] = int32_t(shared);
        }
    }
}

// ---- change replay ----

uint32_t ScreenRecord::nextChangeCycle() const {
    const uint32_t logCycle = screenEvents < uint32_t(changeLogEntries)
                                  ? half[activeIndex].changeLog[screenEvents].cycle
                                  : endOfLog;
    return std::min(logCycle, screenDelayedCycle);
}

void ScreenRecord::updateDelayedChange() {
    screenDelayedCycle = screenMultiScrollCycle;
    screenDelayedType = 0;
    if (screenGfxModeCycle < screenDelayedCycle) {
        screenDelayedCycle = screenGfxModeCycle;
        screenDelayedType = 1;
    }
    if (screenEnableCycle < screenDelayedCycle) {
        screenDelayedCycle = screenEnableCycle;
        screenDelayedType = 2;
    }
    if (screenGfxIdleCycle < screenDelayedCycle) {
        screenDelayedCycle = screenGfxIdleCycle;
        screenDelayedType = 16;
    }
}

void ScreenRecord::applyDelayed() {
    switch (screenDelayedType) {
    case 0:
        screenScrollX = screenMultiScrollData & 7;
        screenGfxMode = (screenGfxMode & 6) | ((screenMultiScrollData >> 4) & 1);
        screenMultiScrollCycle = endOfLog;
        break;
    case 1:
        screenGfxMode = (screenGfxMode & 1) | ((screenGfxModeData >> 4) & 6);
        screenGfxModeCycle = endOfLog;
        break;
    case 2:
        screenGfxEnable = 1;
        screenEnableCycle = endOfLog;
        break;
    default:
        screenIdleGfx = screenGfxIdleData & 0xFF;
        screenGfxIdleCycle = endOfLog;
        break;
    }
    updateDelayedChange();
}

void ScreenRecord::applyLogEntry(const VicChangeEntry& e, uint32_t t) {
    const uint32_t v = e.value;
    switch (e.kind) {
    case changeVerticalBorder: screenMiddleBorder = v & 1; break;
    case changeModeBits:
        screenGfxModeData = v & 0x60;
        screenGfxModeCycle = t + 1;
        updateDelayedChange();
        break;
    case changeControl2:
        screenHorizShrink = ~v & 8;
        screenMultiScrollData = v & 0xFF;
        screenMultiScrollCycle = t + 1;
        updateDelayedChange();
        break;
    case changeBorderColor: screenBorderColor = colorReplicate[(v & 15) | pixelTaken]; break;
    case changeBackground0:
    case changeBackground1:
    case changeBackground2:
    case changeBackground3:
        screenBackColor[e.kind - changeBackground0] = colorReplicate[(v & 15) | pixelBackground];
        break;
    case changeNextRow:
        // A frame that fetched more rows than the half holds stays on its last.
        if (screenDmaChars + 2 * rowValues <= uint32_t(charValues)) screenDmaChars += rowValues;
        screenDmaColors = screenDmaChars + 40;
        break;
    case changeDisplayToIdle: screenGfxEnable = 0; break;
    case changeIdleToDisplay:
        screenEnableCycle = t + 2;
        updateDelayedChange();
        break;
    case changeIdleByte:
        screenGfxIdleData = v & 0xFF;
        screenGfxIdleCycle = t + 1;
        updateDelayedChange();
        break;
    default: break;
    }
}

uint32_t ScreenRecord::replayVicChanges(uint32_t t) {
    const Half& h = half[activeIndex];
    for (;;) {
        const uint32_t logCycle =
            screenEvents < uint32_t(changeLogEntries) ? h.changeLog[screenEvents].cycle : endOfLog;
        if (screenDelayedCycle <= logCycle) {
            if (screenDelayedCycle > t) break;
            applyDelayed();
        } else {
            if (logCycle > t) break;
            applyLogEntry(h.changeLog[screenEvents], t);
            screenEvents++;
        }
    }
    screenEventCycle = nextChangeCycle();
    if (screenEventCycle == screenDelayedCycle && screenDelayedCycle != endOfLog)
        screenEventType = screenDelayedType;
    else if (screenEvents < uint32_t(changeLogEntries))
        screenEventType = h.changeLog[screenEvents].kind;
    return screenEventCycle;
}

// ---- painters ----

namespace {

// The eight pixels of one cell in mode m (0-7) and state: display (1) or idle.
void cellPixels(uint8_t out[8], uint32_t mode, uint32_t display, uint32_t v, uint32_t k, uint32_t g,
                const uint32_t back[4]) {
    const uint8_t b0 = low(back[0]);
    auto singles = [&](uint8_t one, uint8_t zero) {
        for (int i = 0; i < 8; i++) out[i] = (g & (0x80 >> i)) ? one : zero;
    };
    auto pairs = [&](const uint8_t c[4]) {
        for (int i = 0; i < 4; i++) out[2 * i] = out[2 * i + 1] = c[(g >> (6 - 2 * i)) & 3];
    };
    if (display) {
        switch (mode) {
        case 0: singles(uint8_t(k), b0); break;
        case 1:
            if (k < 8) {
                singles(uint8_t(k), b0);
            } else {
                const uint8_t c[4] = {b0, low(back[1]), uint8_t(low(back[2]) & ~pixelBackground),
                                      uint8_t(k - 8)};
                pairs(c);
            }
            break;
        case 2: singles(uint8_t(v >> 4), uint8_t((v & 15) | pixelBackground)); break;
        case 3: {
            const uint8_t c[4] = {b0, uint8_t((v >> 4) | pixelBackground), uint8_t(v & 15), uint8_t(k)};
            pairs(c);
            break;
        }
        case 4: singles(uint8_t(k), low(back[v >> 6])); break;
        default:
            for (int i = 0; i < 8; i++) out[i] = 0;
            break;
        }
        return;
    }
    switch (mode) {
    case 0:
    case 1:
    case 4: singles(0, b0); break;
    case 3: {
        const uint8_t c[4] = {b0, pixelBackground, 0, 0};
        pairs(c);
        break;
    }
    default: singles(0, pixelBackground); break;
    }
}

}  // namespace

void ScreenRecord::fillPixels(int pixel, int count, PixelByte c) {
    if (!painting) return;
    for (int i = 0; i < count; i++) screen[pixel + i] = c;
}

void ScreenRecord::fillBorder(int pixel, int count) { fillPixels(pixel, count, low(screenBorderColor)); }

void ScreenRecord::fillBackground(int pixel, int count) {
    if (!painting) return;
    uint8_t c;
    switch (screenGfxMode & 7) {
    case 2: c = uint8_t((screenLastChar & 15) | pixelBackground); break;
    case 4: c = low(screenBackColor[(screenLastChar >> 6) & 3]); break;
    case 5:
    case 6:
    case 7: c = pixelBackground; break;
    default: c = low(screenBackColor[0]); break;
    }
    fillPixels(pixel, count, c);
}

void ScreenRecord::drawCells(int count, int pixel, int firstCell) {
    const Half& h = half[activeIndex];
    for (int n = 0; n < count; n++) {
        const int c = firstCell + n;
        if (screenGfxEnable) {
            screenLastChar = h.rowData[screenDmaChars + c] & 0xFF;
            screenLastColor = h.rowData[screenDmaColors + c] & 15;
            screenLastData = h.gfxData[screenGfxDmaData + c] & 0xFF;
        } else {
            screenLastChar = 0;
            screenLastColor = 0;
            screenLastData = screenIdleGfx & 0xFF;
        }
        if (painting)
            cellPixels(screen + pixel + 8 * n, screenGfxMode & 7, screenGfxEnable, screenLastChar,
                   screenLastColor, screenLastData, screenBackColor);
    }
}

void ScreenRecord::drawPartialCell(int count, int pixel) {
    if (!painting) return;
    const uint32_t mode = screenGfxMode & 7;
    if (mode >= 5 || (!screenGfxEnable && mode == 2)) return;  // keep the earlier cell's pixels
    uint8_t cell[8];
    cellPixels(cell, mode, screenGfxEnable, screenLastChar & 0xFF, screenLastColor & 15,
               screenLastData & 0xFF, screenBackColor);
    for (int i = 0; i < count; i++) screen[pixel + i] = cell[8 - count + i];
}

// A mode written in cycle lc shows from output pixel 8 lc + 4 (ECM or BMM
// set, MCM either way) or 8 lc + 6 (ECM or BMM cleared) whatever the x
// scroll, decoding the bytes already fetched in the new mode. The cells keep
// their own pixel phase, which the scroll moves: MCM cleared mid-cell, the
// pixel that completes the pair under the switch repeats the pair's first
// bit; MCM set mid-cell, the rest of the multicolour cell under the switch
// (into the next cycle's overhang) shows pair 00, and multicolour proper
// starts with the next cell.
void ScreenRecord::switchModeInCell(int lc, uint32_t from, uint32_t to, uint32_t border) {
    if (!painting || lc < 16 || lc > 56 || border || screenMiddleBorder) return;
    const int setsBit = (to & ~from & 6) || ((to ^ from) & 1);
    const int first = lc * 8 + (setsBit ? 4 : 6);
    const int scroll = int(screenScrollX & 7);
    const int switchedCell = (first - 128 - scroll) >> 3;
    const int mcmCleared = (from & 1) && !(to & 1), mcmSet = !(from & 1) && (to & 1);
    const Half& h = half[activeIndex];
    for (int x = first; x < lc * 8 + 8; x++) {
        const int rel = x - 128 - scroll;
        if (rel < 0 || rel >= 320) continue;
        const int c = rel >> 3, i = rel & 7;
        uint32_t v = 0, k = 0, g = screenIdleGfx & 0xFF;
        if (screenGfxEnable) {
            v = h.rowData[screenDmaChars + uint32_t(c)] & 0xFF;
            k = h.rowData[screenDmaColors + uint32_t(c)] & 15;
            g = h.gfxData[screenGfxDmaData + uint32_t(c)] & 0xFF;
        }
        uint8_t cell[8];
        cellPixels(cell, to, screenGfxEnable, v, k, g, screenBackColor);
        PixelByte p = cell[i];
        if (mcmCleared && (i & 1) && x - first <= 1) p = cell[i - 1];
        const int multicolourCell = screenGfxEnable && ((to & 3) == 3 || ((to & 3) == 1 && k >= 8));
        if (mcmSet && multicolourCell && c == switchedCell) {
            p = low(screenBackColor[0]);
            // The cell's pixels beyond this cycle are the next one's overhang.
            screenOverhangBlank = 128 + 8 * c + scroll + 8 > lc * 8 + 8;
        }
        screen[x] = p;
    }
}

// ---- one line ----

// Paints what cycle lc of the line shows with the settings now in force;
// changed says that changes were applied at the start of this cycle.
[[gnu::always_inline]] inline void ScreenRecord::paintCycle(int lc, int changed) {
    const int px = lc * 8;
    const int scroll = int(screenScrollX & 7);
    if (lc < 16) {
        if (screenBorder) fillBorder(px, 8); else fillBackground(px, 8);
    } else if (lc == 16) {
        if (screenBorder) {
            drawCells(1, 128 + scroll, 0);
            fillBorder(128, 7);
        } else if (screenMiddleBorder) {
            fillBackground(128, 8);
        } else {
            fillBackground(128, scroll);
            drawCells(1, 128 + scroll, 0);
        }
        screenOldScrollX = uint32_t(scroll);
        if (screenHorizShrink && !screenMiddleBorder) screenBorder = 0;
    } else if (lc <= 55) {
        const int c = lc - 16;
        if (screenBorder) {
            // The border takes the cycle's own pixels; pixel 135 (left, 38
            // columns) and 439 (right, 38 columns) join it as well.
            if (lc == 17 || lc == 55) fillBorder(px - 1, 9);
            else fillBorder(px, 8);
            if (c == 39) screenOldScrollX = 0;
        } else if (screenMiddleBorder) {
            fillBackground(px, 8);
            screenOldScrollX = 0;
        } else {
            // After a change the previous cell's overhang is repainted with
            // the new settings, and a wider scroll leaves a background gap.
            const int old = int(screenOldScrollX & 7);
            if (changed && old > 0) {
                if (screenOverhangBlank) fillPixels(128 + 8 * c, old, low(screenBackColor[0]));
                else drawPartialCell(old, 128 + 8 * c);
            }
            if (old < scroll) fillBackground(128 + 8 * c + old, scroll - old);
            screenOldScrollX = uint32_t(scroll);
            drawCells(1, 128 + 8 * c + scroll, c);
        }
        if (lc == 55 && !screenHorizShrink) screenBorder = 1;
    } else {
        if (screenBorder) {
            fillBorder(px, 8);
        } else if (lc == 56) {
            const int old = int(screenOldScrollX & 7);
            fillBackground(448 + old, 8 - old);
        } else {
            fillBackground(px, 8);
        }
    }
}

// A colour written in cycle lc shows from pixel 8 lc + 1: the cycle is
// painted once with the colours before the change, whose first pixel (and
// the pixel before it, which the border fill of cycles 17 and 55 covers)
// is kept, and then with the new colours.
void ScreenRecord::paintCycleAfterColourChange(int lc, int changed, const uint32_t before[5]) {
    const int px = lc * 8;
    const int from = px > 0 ? px - 1 : 0;
    constexpr int span = 18;  // px - 1 to px + 16: all a cycle can paint
    PixelByte saved[span];
    std::copy(screen + from, screen + from + span, saved);
    const uint32_t border = screenBorder, oldScroll = screenOldScrollX;
    const uint32_t lastChar = screenLastChar, lastColour = screenLastColor, lastData = screenLastData;
    uint32_t after[5] = {screenBorderColor, screenBackColor[0], screenBackColor[1], screenBackColor[2],
                         screenBackColor[3]};
    auto setColours = [&](const uint32_t c[5]) {
        screenBorderColor = c[0];
        for (int i = 0; i < 4; i++) screenBackColor[i] = c[1 + i];
    };
    setColours(before);
    paintCycle(lc, changed);
    const PixelByte keepPrevious = screen[from], keepFirst = screen[px];
    std::copy(saved, saved + span, screen + from);
    screenBorder = border;
    screenOldScrollX = oldScroll;
    screenLastChar = lastChar;
    screenLastColor = lastColour;
    screenLastData = lastData;
    setColours(after);
    paintCycle(lc, changed);
    screen[from] = keepPrevious;
    screen[px] = keepFirst;
}

void ScreenRecord::drawLine(int paint) {
    if (screenNew) startFrame();
    painting = paint;
    screenOverhangBlank = 0;
    const uint32_t base = screenCycle;
    const int lineCycles = int(cyclesLine);
    for (int lc = 0; lc < lineCycles; lc++) {
        const uint32_t t = base + uint32_t(lc);
        if (lc == 16 && !screenHorizShrink && !screenMiddleBorder) screenBorder = 0;
        if (lc == 55 && screenHorizShrink) screenBorder = 1;
        if (screenEventCycle > t) {
            paintCycle(lc, 0);
            continue;
        }
        const uint32_t before[5] = {screenBorderColor, screenBackColor[0], screenBackColor[1],
                                    screenBackColor[2], screenBackColor[3]};
        const uint32_t modeBefore = screenGfxMode & 7;
        // The main border as the cycle's cells see it (the right 40-column
        // comparison closes it only after cell 39).
        const uint32_t borderInCycle = screenBorder;
        replayVicChanges(t);
        // Mode bits written in this cycle (pending for the next one) already
        // change the second half of the cell shown now.
        uint32_t modeAfter = modeBefore;
        if (screenGfxModeCycle == t + 1) modeAfter = (modeAfter & 1) | ((screenGfxModeData >> 4) & 6);
        if (screenMultiScrollCycle == t + 1) modeAfter = (modeAfter & 6) | ((screenMultiScrollData >> 4) & 1);
        const int recoloured = before[0] != screenBorderColor || before[1] != screenBackColor[0] ||
                               before[2] != screenBackColor[1] || before[3] != screenBackColor[2] ||
                               before[4] != screenBackColor[3];
        if (recoloured && painting) paintCycleAfterColourChange(lc, 1, before);
        else paintCycle(lc, 1);
        screenOverhangBlank = 0;
        if (modeAfter != modeBefore) switchModeInCell(lc, modeBefore, modeAfter, borderInCycle);
    }

    const Half& h = half[activeIndex];
    spriteTemporary[0] = spriteIndex[8];
    spriteTemporary[1] = spriteMulti0Color;
    spriteTemporary[2] = spriteMulti1Color;
    spriteTemporary[3] = spriteXHi;
    lineStartPriority = spriteGfxModePri;
    lineStartMulticolour = spriteGfxModeMul;
    lineStartExpandX = spriteGfxModeExp;
    spriteActive = screenRaster < uint32_t(maxLines) ? h.lineSprites[screenRaster] & 0xFF : 0;
    for (int n = 0; n < 8; n++) {
        if (paint) drawSpriteLine(n, 1); else skipSpriteLine(n);
    }

    screenCycle += cyclesLine;
    screenPixel += pixelsLine;
    if (lineSpriteDmaData + 16 <= uint32_t(spriteWords)) lineSpriteDmaData += 8;
    if (screenGfxDmaData + 80 <= uint32_t(gfxValues)) screenGfxDmaData += 40;
    if (screenCycle >= cyclesFrame) {
        frameCounter++;
        screenCycle = screenPixel = screenRaster = 0;
        screenNew = 1;
    } else {
        screenRaster++;
    }
}

// ---- sprites ----

int32_t ScreenRecord::replaySpriteChanges() {
    const Half& h = half[activeIndex];
    const uint32_t list = spriteCurrent <= 8 ? spriteCurrent : 8;
    const uint32_t item = spriteIndex[list] < uint32_t(spriteItems) ? spriteIndex[list] : 0;
    const SpriteChangeItem& it = h.spriteChanges[item];
    spriteIndex[list] = it.next < uint32_t(spriteItems) ? it.next : 0;
    const uint32_t v = it.value;
    const uint32_t k = it.kind;
    if (k < 8) {
        spriteX[k] = v & 0xFF;
        spriteRealX[k] = spriteXMap[spriteX[k] | (((spriteXHi >> k) & 1) << 8)];
    } else if (k == spriteChangeXHigh) {
        spriteXHi = v & 0xFF;
        const uint32_t n = spriteNr & 7;
        spriteRealX[n] = spriteXMap[spriteX[n] | (((spriteXHi >> n) & 1) << 8)];
    } else if (k == spriteChangePriority) {
        spriteGfxModePri = v & 0xFF;
        spriteGfxModeValid = 0xFF;
    } else if (k == spriteChangeMulticolour) {
        spriteGfxModeMul = v & 0xFF;
        spriteGfxModeValid = 0xFF;
    } else if (k == spriteChangeExpandX) {
        spriteGfxModeExp = v & 0xFF;
        spriteGfxModeValid = 0xFF;
    } else if (k == spriteChangeMulti0) {
        spriteMulti0Color = colorReplicate[(v & 15) | pixelTaken];
    } else if (k == spriteChangeMulti1) {
        spriteMulti1Color = colorReplicate[(v & 15) | pixelTaken];
    } else if (k >= spriteChangeColor && k < spriteChangeColor + 8) {
        spriteColor[k - spriteChangeColor] = colorReplicate[(v & 15) | pixelTaken];
    }
    const uint32_t n = spriteNr & 7;
    const uint32_t own = h.spriteChanges[spriteIndex[n]].position;
    const uint32_t shared = h.spriteChanges[spriteIndex[8]].position;
    uint32_t p;
    if (shared <= own) {
        spriteCurrent = 8;
        p = shared;
    } else {
        spriteCurrent = n;
        p = own;
    }
    return int32_t(p) - int32_t(screenPixel);
}

void ScreenRecord::paintSprite(int n, int x, int count) {
    const uint32_t mode = spriteGfxMode[n] & 7;
    const int multi = mode & 1;
    const int unit = (multi ? 2 : 1) * ((mode & 2) ? 2 : 1);
    const int behind = mode & 4;
    if (int(spriteFraction) >= unit) spriteFraction = 0;
    for (int i = 0; i < count && spriteBuffer; i++) {
        uint8_t colour = 0;
        int opaque = 1;
        if (multi) {
            switch ((spriteBuffer >> 22) & 3) {
            case 0: opaque = 0; break;
            case 1: colour = low(spriteMulti0Color); break;
            case 2: colour = low(spriteColor[n]); break;
            default: colour = low(spriteMulti1Color); break;
            }
        } else {
            opaque = (spriteBuffer >> 23) & 1;
            colour = low(spriteColor[n]);
        }
        const int p = x + i;
        if (opaque && p < lineBufferSize) {
            PixelByte& px = screen[p];
            if (behind) {
                if (px & pixelBackground) px = colour; else px |= pixelTaken;
            } else if (!(px & pixelTaken)) {
                px = colour;
            }
        }
        if (++spriteFraction == uint32_t(unit)) {
            spriteFraction = 0;
            spriteBuffer = (spriteBuffer << (multi ? 2 : 1)) & 0xFFFFFF;
        }
    }
}

// Each sprite sees the shared list's changes of the line from the line start,
// with the shared values as they stood there.
void ScreenRecord::restoreLineStart(int n) {
    spriteIndex[8] = spriteTemporary[0];
    spriteMulti0Color = spriteTemporary[1];
    spriteMulti1Color = spriteTemporary[2];
    spriteXHi = spriteTemporary[3];
    spriteGfxModePri = lineStartPriority;
    spriteGfxModeMul = lineStartMulticolour;
    spriteGfxModeExp = lineStartExpandX;
    spriteGfxModeValid = 0xFF;
    spriteCurrent = spriteCurrents[n] <= 8 ? spriteCurrents[n] : 8;
    spriteNr = uint32_t(n);
}

void ScreenRecord::drawSpriteLine(int n, int /*paint*/) {
    const uint32_t b = 1u << n;
    if (!(spriteActive & b)) {
        skipSpriteLine(n);
        return;
    }
    const Half& h = half[activeIndex];
    const uint32_t word = h.spriteData[lineSpriteDmaData + n] & 0xFFFFFF;
    auto refreshMode = [&]() {
        if (spriteGfxModeValid & b) {
            spriteGfxMode[n] = ((spriteGfxModeMul >> n) & 1) | (((spriteGfxModeExp >> n) & 1) << 1) |
                               (((spriteGfxModePri >> n) & 1) << 2);
            spriteGfxModeValid &= ~b;
        }
    };
    const int32_t line = int32_t(pixelsLine);
    if (spriteCyPixels[n] >= line) {
        spriteNr = uint32_t(n);
        spriteBuffer = word;
        spriteFraction = 0;
        refreshMode();
        paintSprite(n, spriteRealX[n], (spriteGfxMode[n] & 2) ? 48 : 24);
        spriteCyPixels[n] -= line;
        return;
    }
    restoreLineStart(n);
    spriteBuffer = 0;
    spriteFraction = 0;
    int32_t d = spriteCyPixels[n];
    // The sprite starts where the beam meets its position as it stands then:
    // a position counts from its change (since) to the next one (d), and one
    // the beam has already passed starts nothing. Each step consumes one
    // item; more steps than items means a looped list.
    int32_t since = 0;
    int budget = spriteItems;
    auto nextChange = [&]() {
        since = d;
        d = replaySpriteChanges();
    };
    // A second start needs the sprite's fetch at the line's end (its data
    // is the next line's) and a first start before the re-arming pixel.
    const uint32_t nextLine = screenRaster + 1;
    const int fetchesAtEnd = nextLine < linesFrame && nextLine < uint32_t(maxLines) && (h.lineSprites[nextLine] & b);
    int32_t rearm = fetchesAtEnd ? spriteRearmPixel(n) : noRearm;
    int32_t floor = 0;
    uint32_t data = word;
    for (int start = 0; start < 2; start++) {
        auto meets = [&]() { return spriteRealX[n] >= std::max(since, floor) && spriteRealX[n] < d; };
        while (d < line && !meets() && budget-- > 0) nextChange();
        if (!meets()) break;
        int32_t x = spriteRealX[n];
        if (x >= rearm) rearm = noRearm;  // this start used the re-arming
        spriteBuffer = data;
        spriteFraction = 0;
        while (spriteBuffer && x < 504 && budget > 0) {
            if (x >= d && d < line) {
                budget--;
                nextChange();
                continue;
            }
            refreshMode();
            const int32_t width = (spriteGfxMode[n] & 2) ? 48 : 24;
            int32_t stop = std::min(x + width, d);
            // A second start cuts the first short.
            const int32_t again = spriteRealX[n];
            const int restarts = rearm != noRearm && again > x && again >= std::max(since, rearm) && again < stop;
            if (restarts) stop = again;
            if (stop <= x) break;
            paintSprite(n, x, stop - x);
            x = stop;
            if (restarts) break;
        }
        if (rearm == noRearm) break;
        floor = rearm;
        data = lineSpriteDmaData + 16 <= uint32_t(spriteWords) ? h.spriteData[lineSpriteDmaData + 8 + n] & 0xFFFFFF
                                                               : word;
    }
    while (d < line && budget-- > 0) nextChange();
    spriteCurrents[n] = spriteCurrent;
    spriteCyPixels[n] = d - line;
}

void ScreenRecord::skipSpriteLine(int n) {
    const int32_t line = int32_t(pixelsLine);
    if (spriteCyPixels[n] >= line) {
        spriteCyPixels[n] -= line;
        return;
    }
    restoreLineStart(n);
    int32_t d = spriteCyPixels[n];
    int budget = spriteItems;
    while (d < line && budget-- > 0) d = replaySpriteChanges();
    spriteCurrents[n] = spriteCurrent;
    spriteCyPixels[n] = d - line;
}
