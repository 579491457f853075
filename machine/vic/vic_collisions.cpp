// Sprite-sprite and sprite-background collisions at the pixel the beam
// outputs them. The line's sprite and foreground pixels are laid out ahead
// (at the line start, after the row fetch, and again after every write that
// moves a sprite or changes what the sequencers output) as bit rows over the
// whole line; the first overlapping pixel of each 8-pixel group is known
// then, and an event at the cycle after that group sets the register bits
// and raises the latch. A read between sees only the groups the beam has
// passed. Collisions come from the sequencers' output, so sprites collide
// under the border too; the renderer takes no part.
#include <algorithm>

#include "machine/c64.h"

namespace {

// Fetch slot positions: the sprite shows opaque where its own fetch happens.
constexpr int32_t fetchSlot[8] = {456, 472, 488, 0, 16, 32, 48, 64};

constexpr uint32_t multicolourPair(uint32_t v) { return ((v >> 1) & 0x55) | (v & 0xAA); }

// A line's pixels, pixel p at bit p & 63 of word p >> 6 (one spare word).
using PixelRow = uint64_t[VicII::collisionGroups / 8 + 1];

// Sets count pixels of pattern (pixel i at bit i) from pixel at on.
void place(PixelRow& row, int32_t at, uint64_t pattern, int count) {
    if (count < 64) pattern &= (uint64_t(1) << count) - 1;
    const int w = at >> 6, off = at & 63;
    row[w] |= pattern << off;
    if (off && w + 1 < int(sizeof(PixelRow) / 8)) row[w + 1] |= pattern >> (64 - off);
}

// The 8 pixels of a graphics byte, the first (bit 7) at bit 0.
uint64_t pixelsOfByte(uint32_t g) {
    uint64_t out = 0;
    for (int i = 0; i < 8; i++)
        if (g & (0x80u >> i)) out |= uint64_t(1) << i;
    return out;
}

}  // namespace

// The collision pixels of sprite n from its line word w (first pixel in bit
// 23), as a pattern with the first pixel at bit 0; count 24 or 48.
uint64_t VicII::spritePattern(int n, uint32_t w, int32_t start, int& count) {
    w &= 0xFFFFFF;
    const int32_t T = fetchSlot[n];
    if (T - 24 < start && start <= T) w |= 0xFFFF00u >> (T - start);
    if (T < start && start < T + 16) w |= (0xFFFF00u << (start - T)) & 0xFFFFFF;
    if ((regs[VicSpriteMulticolor] >> n) & 1) w |= ((w >> 1) & 0x555555) | ((w << 1) & 0xAAAAAA);
    const int expanded = (regs[VicSpriteExpandX] >> n) & 1;
    uint64_t out = 0;
    for (int i = 0; i < 24; i++) {
        if (!(w & (0x800000u >> i))) continue;
        if (expanded) out |= uint64_t(3) << (2 * i);
        else out |= uint64_t(1) << i;
    }
    count = expanded ? 48 : 24;
    spriteLen[n] = count;
    return out;
}

// The foreground byte of column c as the collision logic sees it: the
// multicolour modes count the pairs 10 and 11 (both pixels), the others
// every 1 bit.
uint32_t VicII::foregroundByte(int32_t column) {
    if (column < 0 || column > 39) return 0;
    if (column < 40 - int32_t(viccharindexadd)) return 0;  // not fetched in a row begun late
    const uint32_t g = column < gfxReadRowX
                           ? record().half[recordingHalf].gfxData[gfxDmaDataLine + uint32_t(column)] & 0xFF
                           : graphicsByte(column);
    switch (gfxDmaMode & 7) {
    case 1:
    case 5: return (currentRow()[40 + column] & 15) >= 8 ? multicolourPair(g) : g;
    case 3:
    case 7: return multicolourPair(g);
    default: return g;
    }
}

void VicII::planCollisions(int32_t fromPixel) {
    const uint32_t mask = collisionMask();
    const int groups = int(c64.cyclesLine);
    const int firstGroup = std::max(0, fromPixel >> 3);
    if (!mask && !collisionsPlanned) return;
    for (int g = firstGroup; g < collisionGroups; g++) collideSprites[g] = collideBackground[g] = 0;
    collisionsPlanned = mask != 0;
    if (!mask) {
        spriteValid = 0;
        scheduleCollisions();
        return;
    }
    const int32_t linePixels = groups * 8;
    const int32_t from = firstGroup * 8;
    const uint32_t* data = &record().half[recordingHalf].spriteData[spriteDmaDataLine];
    PixelRow rows[8] = {};
    for (int n = 0; n < 8; n++) {
        const uint32_t b = 1u << n;
        if (!(mask & b)) continue;
        // A sprite the beam has started keeps its place; one not started yet
        // starts where the beam meets its position, unless already passed.
        if (!(spriteValid & b) || spriteStart[n] >= from) {
            const uint32_t x = (((regs[VicSpriteXHigh] >> n) & 1) << 8) | (regs[VicSprite0X + 2 * n] & 0xFF);
            const int32_t p = ScreenRecord::spriteXMap[x];
            if (p >= from && p < linePixels) {
                spriteStart[n] = p;
                spriteValid |= b;
            } else {
                spriteValid &= ~b;
            }
        }
        if (!(spriteValid & b)) continue;
        int count = 0;
        const uint64_t pattern = spritePattern(n, data[n], spriteStart[n], count);
        const int32_t start = spriteStart[n];
        const int32_t visible = std::min(count, linePixels - start);
        if (visible <= 0) continue;
        place(rows[n], start, pattern, std::min(visible, 32));
        if (visible > 32) place(rows[n], start + 32, pattern >> 32, visible - 32);
    }

    PixelRow foreground = {};
    const uint32_t lastCellPixel = 128 + 40 * 8 + 7;
    if (vicgfxenable && uint32_t(from) <= lastCellPixel) {
        for (int c = 0; c < 40; c++) {
            const int32_t at = 128 + 8 * c + vicGfxScrollOffset;
            if (at + 8 <= from) continue;
            const uint32_t g = foregroundByte(c);
            if (g) place(foreground, at, pixelsOfByte(g), 8);
        }
    }

    for (int w = firstGroup >> 3; w * 8 < groups; w++) {
        uint64_t any = 0, several = 0;
        for (int n = 0; n < 8; n++) {
            several |= any & rows[n][w];
            any |= rows[n][w];
        }
        if (!any) continue;
        for (int n = 0; n < 8; n++) {
            const uint64_t withSprite = rows[n][w] & several;
            const uint64_t withForeground = rows[n][w] & foreground[w];
            if (!(withSprite | withForeground)) continue;
            for (int k = 0; k < 8; k++) {
                const int g = w * 8 + k;
                if (g < firstGroup || g >= groups) continue;
                if ((withSprite >> (8 * k)) & 0xFF) collideSprites[g] |= uint8_t(1u << n);
                if ((withForeground >> (8 * k)) & 0xFF) collideBackground[g] |= uint8_t(1u << n);
            }
        }
    }
    scheduleCollisions();
}

uint32_t VicII::collisionMask() const {
    if (vicRasterCycle == 0 && vicRaster == c64.linesFrame - 1) return 0;  // the wrap step
    return c64.screenRecord.half[recordingHalf].lineSprites[vicRaster] & 0xFF;
}

void VicII::replanCollisions(uint32_t now) {
    if (!collisionsPlanned) return;
    applyCollisionsBefore(now - vicRasterCycle, now);
    planCollisions(int32_t(now - vicRasterCycle + 1) * 8);
}

void VicII::scheduleCollisions() {
    const int groups = int(c64.cyclesLine);
    uint32_t at = idle;
    for (int g = int(collisionNextGroup); g < groups; g++) {
        if (collideSprites[g] | collideBackground[g]) {
            at = vicRasterCycle + uint32_t(g) + 1;
            break;
        }
    }
    collisionCy = at;
    scheduleEvent(collisionCy, EventType::VicCollision);
}

void VicII::applyCollisionsBefore(uint32_t lineCycle, uint32_t now) {
    const uint32_t end = std::min<uint32_t>(lineCycle, collisionGroups);
    uint32_t sprites = 0, background = 0;
    for (uint32_t g = collisionNextGroup; g < end; g++) {
        sprites |= collideSprites[g];
        background |= collideBackground[g];
    }
    if (end > collisionNextGroup) collisionNextGroup = end;
    if (!(sprites | background)) return;
    regs[VicSpriteCollision] |= sprites;
    regs[VicBackgroundCollision] |= background;
    uint32_t raised = 0;
    if (sprites && !spriteCollisionRaised) {
        spriteCollisionRaised = 1;
        raised |= 4;
    }
    if (background && !backgroundCollisionRaised) {
        backgroundCollisionRaised = 1;
        raised |= 2;
    }
    if (!raised) return;
    regs[VicInterruptLatch] |= raised;
    if (regs[VicInterruptLatch] & regs[VicInterruptEnable]) raiseInterrupt(now);
}

void VicII::catchUpCollisions(uint32_t now) {
    if (collisionCy <= now) {
        applyCollisionsBefore(now - vicRasterCycle, now);
        scheduleCollisions();
    }
}

void VicII::finishLineCollisions(uint32_t now) {
    if (collisionCy == idle) return;
    applyCollisionsBefore(collisionGroups, now);
    collisionCy = idle;
}

void VicII::startLineCollisions() {
    collisionNextGroup = 0;
    spriteValid = 0;
    planCollisions(0);
}

void VicII::resumeCollisions(uint32_t now) {
    const uint32_t lc = now - vicRasterCycle;
    collisionNextGroup = std::min<uint32_t>(lc, collisionGroups);
    planCollisions(int32_t(lc + 1) * 8);
}

uint32_t VicII::collisionEvent() {
    const uint32_t E = c64.eventcy;
    applyCollisionsBefore(E - vicRasterCycle, E);
    scheduleCollisions();
    updateEvents();
    return c64.chainNextEvent(E);
}
