// Sprite-sprite and sprite-background collisions, at line resolution: at each
// line start from the data recorded for the line that just ended, with the
// display mode and x scroll in force then. Pixel rows are kept as 64-bit
// values so that shifts by up to 47 pixels stay defined.
#include "machine/c64.h"

namespace {

// Fetch slot positions: the sprite shows opaque where its own fetch happens.
constexpr int32_t fetchSlot[8] = {456, 472, 488, 0, 16, 32, 48, 64};

constexpr uint32_t multicolourPair(uint32_t v) { return ((v >> 1) & 0x55) | (v & 0xAA); }

uint32_t doubled(uint32_t byte) {
    uint32_t out = 0;
    for (int i = 0; i < 8; i++)
        if (byte & (1u << i)) out |= 3u << (2 * i);
    return out;
}

}  // namespace

void VicII::collisionPixels(uint32_t mask) {
    const uint32_t* data = &record().half[recordingHalf].spriteData[spriteDmaDataLine];
    for (int n = 0; n < 8; n++) {
        if (!(mask & (1u << n))) continue;
        uint32_t w = data[n] & 0xFFFFFF;
        const int32_t T = fetchSlot[n];
        const int32_t S = spriteStart[n];
        if (T - 24 < S && S <= T) w |= 0xFFFF00u >> (T - S);
        if (T < S && S < T + 16) w |= (0xFFFF00u << (S - T)) & 0xFFFFFF;
        if ((regs[VicSpriteMulticolor] >> n) & 1) w |= ((w >> 1) & 0x555555) | ((w << 1) & 0xAAAAAA);
        if ((regs[VicSpriteExpandX] >> n) & 1) {
            spritepixels[n][0] = doubled(w >> 16) << 16 | doubled((w >> 8) & 0xFF);
            spritepixels[n][1] = doubled(w & 0xFF) << 16;
            spriteLen[n] = 48;
        } else {
            spritepixels[n][0] = w << 8;
            spritepixels[n][1] = 0;
            spriteLen[n] = 24;
        }
    }
}

uint32_t VicII::foregroundByte(int32_t column) {
    if (column < 0 || column > 39) return 0;
    const uint32_t g = record().half[recordingHalf].gfxData[gfxDmaDataLine + uint32_t(column)] & 0xFF;
    switch (gfxDmaMode & 7) {
    case 1: return (currentRow()[40 + column] & 15) >= 8 ? multicolourPair(g) : g;
    case 3: return multicolourPair(g);
    case 5:
    case 6:
    case 7: return 0;
    default: return g;
    }
}

uint32_t VicII::foregroundMask(int sprite) {
    const int32_t p = spriteStart[sprite] - vicGfxScrollOffset;
    const int32_t c = (p >> 3) - 16;
    uint64_t bits = 0;
    for (int i = 0; i < 4; i++) bits = bits << 8 | foregroundByte(c + i);
    return uint32_t((bits << (p & 7)) & 0xFFFFFFFF);
}

int VicII::checkSpriteBackgroundCollisions(int n) {
    if (spriteLen[n] != 48) return (spritepixels[n][0] & foregroundMask(n)) != 0;
    const int32_t p = spriteStart[n] - vicGfxScrollOffset;
    const int32_t c = (p >> 3) - 16;
    uint64_t bits = 0;
    for (int i = 0; i < 7; i++) bits = bits << 8 | foregroundByte(c + i);
    bits = (bits << 8) << (p & 7);
    return (spritepixels[n][0] & uint32_t(bits >> 32)) || (spritepixels[n][1] & uint32_t(bits));
}

void VicII::checkSpriteSpriteCollisions(uint32_t mask) {
    spriteSprSprPossible = 0;
    auto row = [&](int n) { return uint64_t(spritepixels[n][0]) << 32 | spritepixels[n][1]; };
    uint32_t hits = 0;
    for (int i = 0; i < 8; i++) {
        if (!(mask & (1u << i))) continue;
        for (int j = i + 1; j < 8; j++) {
            if (!(mask & (1u << j))) continue;
            const int32_t d = spriteStart[j] - spriteStart[i];
            int first = -1, second = -1, dist = 0;
            if (d >= 0 && d < spriteLen[i]) {
                first = i;
                second = j;
                dist = d;
            } else if (d < 0 && -d < spriteLen[j]) {
                first = j;
                second = i;
                dist = -d;
            }
            if (first < 0) continue;
            spriteSprSprPossible = 1;
            if (row(first) & (row(second) >> dist)) hits |= (1u << i) | (1u << j);
        }
    }
    regs[VicSpriteCollision] |= hits;
    if (!spriteCollisionRaised && regs[VicSpriteCollision]) {
        regs[VicInterruptLatch] |= 4;
        spriteCollisionRaised = 1;
        if (regs[VicInterruptLatch] & regs[VicInterruptEnable]) raiseInterrupt(c64.eventcy);
    }
}
