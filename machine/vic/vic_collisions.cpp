// Sprite-sprite and sprite-background collisions at the pixel the beam
// outputs them. The line's sprite and foreground pixels are laid out ahead
// (at the line start, after the row fetch, and again after every write that
// moves a sprite or changes what the sequencers output) as bit rows over the
// whole line; the first overlapping pixel of each 8-pixel group is known
// then, and an event at the cycle after that group sets the register bits
// and raises the latch. A read between sees only the groups the beam has
// passed. Collisions come from the sequencers' output, so sprites collide
// under the border too; the renderer takes no part.
//
// A sprite shows at most twice in a line: where the beam first meets its x,
// and again at a later match once its own fetch at the line's end has armed
// it anew (sprites 0-2; the second start shows the data that fetch reads).
// Graphics memory written after the line was laid out is seen at the next
// lay-out only: following every write would put a check on the processor's
// RAM writes.
#include <algorithm>

#include "machine/c64.h"

namespace {

constexpr uint32_t multicolourPair(uint32_t v) { return ((v >> 1) & 0x55) | (v & 0xAA); }

// Pixel rows are kept with the first pixel at bit 0: a graphics byte's
// pixels (bit 7 first) reversed, and each of them doubled for x expansion.
struct PixelTables {
    uint8_t reversed[256];
    uint16_t doubled[256];
};

constexpr PixelTables makePixelTables() {
    PixelTables t{};
    for (int v = 0; v < 256; v++) {
        uint32_t r = 0, d = 0;
        for (int i = 0; i < 8; i++) {
            if (v & (1 << i)) {
                r |= 0x80u >> i;
                d |= 3u << (2 * i);
            }
        }
        t.reversed[v] = uint8_t(r);
        t.doubled[v] = uint16_t(d);
    }
    return t;
}

constexpr PixelTables pixelTables = makePixelTables();

// Marks in groups (bit n) every 8-pixel group holding a set bit of hits,
// whose bit 0 is line pixel at; the marks found go into kinds as kind.
void markGroups(uint8_t* groups, uint64_t hits, int32_t at, uint8_t bit, int first, int end, uint32_t& kinds,
                uint32_t kind) {
    while (hits) {
        const int b = __builtin_ctzll(hits);
        const int g = (at + b) >> 3;
        if (g >= first && g < end) {
            groups[g] |= bit;
            kinds |= kind;
        }
        const int next = ((g + 1) << 3) - at;  // first bit of the next group
        hits = next >= 64 ? 0 : hits & (~uint64_t(0) << next);
    }
}

// The count lowest bits (none for a count of 0 or less).
constexpr uint64_t lowBits(int32_t count) {
    return count <= 0 ? 0 : count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

}  // namespace

// The collision pixels of sprite n from its line word w (first pixel in bit
// 23), as a pattern with the first pixel at bit 0; count 24 or 48.
uint64_t VicII::spritePattern(int n, uint32_t w, int32_t start, int& count) {
    w &= 0xFFFFFF;
    // The sprite shows opaque where its own fetch happens.
    const int32_t T = ScreenRecord::spriteFetchSlot[n];
    if (T - 24 < start && start <= T) w |= 0xFFFF00u >> (T - start);
    if (T < start && start < T + 16) w |= (0xFFFF00u << (start - T)) & 0xFFFFFF;
    if ((regs[VicSpriteMulticolor] >> n) & 1) w |= ((w >> 1) & 0x555555) | ((w << 1) & 0xAAAAAA);
    const PixelTables& t = pixelTables;
    const uint32_t r0 = t.reversed[w >> 16], r1 = t.reversed[(w >> 8) & 0xFF], r2 = t.reversed[w & 0xFF];
    if ((regs[VicSpriteExpandX] >> n) & 1) {
        count = 48;
        spriteLen[n] = 48;
        return uint64_t(t.doubled[r0]) | uint64_t(t.doubled[r1]) << 16 | uint64_t(t.doubled[r2]) << 32;
    }
    count = 24;
    spriteLen[n] = 24;
    return r0 | r1 << 8 | r2 << 16;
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

// The foreground pixels of the count pixels from line pixel at, first at bit 0.
uint64_t VicII::foregroundPixels(int32_t at, int count) {
    const int32_t origin = 128 + vicGfxScrollOffset;
    const int32_t firstColumn = std::max(0, (at - origin) >> 3);
    const int32_t lastColumn = std::min(39, (at + count - 1 - origin) >> 3);
    uint64_t out = 0;
    for (int32_t c = firstColumn; c <= lastColumn; c++) {
        const uint32_t g = foregroundByte(c);
        if (!g) continue;
        const uint64_t bits = pixelTables.reversed[g];
        const int32_t offset = origin + 8 * c - at;
        if (offset >= 64) continue;
        out |= offset >= 0 ? bits << offset : bits >> -offset;
    }
    return count < 64 ? out & ((uint64_t(1) << count) - 1) : out;
}

void VicII::planCollisions(int32_t fromPixel) {
    const uint32_t mask = collisionMask();
    const int groups = int(c64.cyclesLine);
    const int firstGroup = std::max(0, fromPixel >> 3);
    if (!mask && !collisionsPlanned) return;
    for (int g = firstGroup; g < collisionGroups; g++) collideSprites[g] = collideBackground[g] = 0;
    collisionsPlanned = mask != 0;
    restartPending = 0;
    if (!mask) {
        spriteValid = 0;
        scheduleCollisions();
        return;
    }
    const int32_t linePixels = groups * 8;
    const int32_t from = firstGroup * 8;
    const uint32_t* data = &record().half[recordingHalf].spriteData[spriteDmaDataLine];
    // Each sprite shows at most twice in the line: at its start, and again
    // after its own fetch re-armed it. The pieces laid out so far, in sprite
    // order: a sprite's pieces meet only those of the lower sprites.
    struct Piece {
        uint64_t pattern;
        int32_t begin, end;
        uint32_t bit;
    };
    Piece pieces[16];
    int laid = 0;
    const int foreground = vicgfxenable && from < 128 + 320 + 8;
    for (int n = 0; n < 8; n++) {
        const uint32_t b = 1u << n;
        if (!(mask & b)) continue;
        const uint32_t x = (((regs[VicSpriteXHigh] >> n) & 1) << 8) | (regs[VicSprite0X + 2 * n] & 0xFF);
        const int32_t p = ScreenRecord::spriteXMap[x];
        // A sprite the beam has started keeps its place; one not started yet
        // starts where the beam meets its position, unless already passed.
        if (!(spriteValid & b) || spriteStart[n] >= from) {
            if (p >= from && p < linePixels) {
                spriteStart[n] = p;
                spriteValid |= b;
            } else {
                spriteValid &= ~b;
            }
        }
        if (spriteRestart[n] >= from) spriteRestart[n] = ScreenRecord::noRearm;
        if (!(spriteValid & b)) continue;
        const int32_t rearm = ScreenRecord::spriteRearmPixel(n);
        if (spriteRestart[n] == ScreenRecord::noRearm && spriteStart[n] < from && spriteStart[n] < rearm &&
            p >= std::max(from, rearm) && p < linePixels) {
            // Re-armed only when the sprite fetches at this line's end, which
            // the counter step at line cycle 15 decides; until the counters
            // have taken it (at the latest in the step at line cycle B0, before
            // any re-arming pixel) the second start waits.
            if (vicSpriteIndexX < 15) restartPending = 1;
            else if (spritedma & b) spriteRestart[n] = p;
        }
        const int parts = spriteRestart[n] == ScreenRecord::noRearm ? 1 : 2;
        const int lower = laid;
        for (int k = 0; k < parts; k++) {
            const int32_t at = k ? spriteRestart[n] : spriteStart[n];
            int count = 0;
            const uint64_t pixels = spritePattern(n, k ? spriteDataWord(n) : data[n], at, count);
            const int32_t end = std::min(at + count, k || parts == 1 ? linePixels : spriteRestart[n]);
            if (end <= from) continue;
            const uint64_t pattern = pixels & lowBits(end - at);
            if (!pattern) continue;
            // A collision already in its register, with its latch raised,
            // changes nothing; a read that clears the register lays the rest
            // of the line out again.
            if (foreground && (!backgroundCollisionRaised || !(regs[VicBackgroundCollision] & b))) {
                const uint64_t hits = pattern & foregroundPixels(at, end - at);
                markGroups(collideBackground, hits, at, uint8_t(b), firstGroup, groups, collisionKinds, 2);
            }
            // Against every piece of a lower sprite whose pixels meet this one's.
            for (int j = 0; j < lower; j++) {
                const Piece& o = pieces[j];
                const uint32_t pair = b | o.bit;
                if (spriteCollisionRaised && (regs[VicSpriteCollision] & pair) == pair) continue;
                const int32_t a = std::max(at, o.begin);
                if (a >= std::min(end, o.end)) continue;
                const uint64_t hits = (pattern >> (a - at)) & (o.pattern >> (a - o.begin));
                if (!hits) continue;
                markGroups(collideSprites, hits, a, uint8_t(pair), firstGroup, groups, collisionKinds, 1);
            }
            pieces[laid++] = {pattern, at, end, b};
        }
    }
    scheduleCollisions();
}

uint32_t VicII::collisionMask() const {
    if (inWrapStep()) return 0;
    return c64.screenRecord.half[recordingHalf].lineSprites[vicRaster] & 0xFF;
}

void VicII::replanCollisions(uint32_t now) {
    if (!collisionsPlanned) return;
    applyCollisionsBefore(now - vicRasterCycle, now);
    planCollisions(int32_t(now - vicRasterCycle + 1) * 8);
}

// The event is needed only where a collision raises its latch bit (the
// first since its register was read); reads catch up with the rest.
void VicII::scheduleCollisions() {
    const int groups = int(c64.cyclesLine);
    const uint8_t sprites = spriteCollisionRaised || !(collisionKinds & 1) ? 0 : 0xFF;
    const uint8_t background = backgroundCollisionRaised || !(collisionKinds & 2) ? 0 : 0xFF;
    uint32_t at = idle;
    if (sprites | background) {
        for (int g = int(collisionNextGroup); g < groups; g++) {
            if ((collideSprites[g] & sprites) | (collideBackground[g] & background)) {
                at = vicRasterCycle + uint32_t(g) + 1;
                break;
            }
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
    if (!collisionsPlanned) return;
    applyCollisionsBefore(now - vicRasterCycle, now);
    if (collisionCy <= now) scheduleCollisions();
}

// After a read cleared a collision register (its latch may be raised again):
// the event found anew, and the processor's countdown to the next event.
void VicII::collisionRegisterRead(uint32_t now) {
    if (!collisionsPlanned) return;
    planCollisions(int32_t(now - vicRasterCycle) * 8);
    c64.nextEvent();
    c64.cpu.parkedCountdown = c64.eventcy - now;
}

void VicII::finishLineCollisions(uint32_t now) {
    if (!collisionsPlanned) return;
    applyCollisionsBefore(collisionGroups, now);
    collisionCy = idle;
}

void VicII::startLineCollisions() {
    collisionNextGroup = 0;
    collisionKinds = 0;
    spriteValid = 0;
    for (int32_t& p : spriteRestart) p = ScreenRecord::noRearm;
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
