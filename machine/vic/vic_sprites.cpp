// The VIC-II's sprites: which sprites fetch on which lines (start when y meets
// the raster line, the data counters MCBASE with y expansion and crunching,
// the end after 21 data lines) and the three data bytes each fetching sprite
// records per line.
#include "machine/c64.h"

namespace {

// New MCBASE when the expansion flip-flop was set between line cycles 14 and 15.
constexpr uint8_t SpriteCrunchTable[64] = {
    1,  5,  0,  7,  5,  5,  5,  7,  9,  13, 13, 15, 13, 21, 21, 23, 17, 21, 21, 23, 21, 21,
    21, 23, 25, 29, 29, 31, 29, 21, 21, 23, 33, 37, 37, 39, 37, 37, 37, 39, 41, 45, 45, 47,
    45, 53, 53, 55, 49, 53, 53, 55, 53, 53, 53, 55, 57, 61, 61, 63, 61, 21, 21, 63,
};

}  // namespace

void VicII::updateSpriteCounters(int32_t x) {
    const int32_t from = vicSpriteIndexX;
    if (x <= from) return;
    const int32_t B0 = int32_t(sprite_b(0));
    if (from < 14 && x >= 14) {
        spriteIndexOldNext = spriteIndexNext;
        for (int n = 0; n < 8; n++)
            if ((spritedma & spriteIndexNext) & (1u << n)) spriteindex[n] += 2;
    }
    if (from < 15 && x >= 15) {
        for (int n = 0; n < 8; n++) {
            const uint32_t b = 1u << n;
            if (!(spritedma & b)) continue;
            if (spriteIndexNext & b) {
                if (spriteIndexOldNext & b) spriteindex[n] += 1;
                else spriteindex[n] = SpriteCrunchTable[spriteindex[n] & 63];
            }
            if (spriteindex[n] == 63) {
                spritedma &= ~b;
                spriteIndexNext |= b;
                spriteindex[n] = 0;
            } else {
                spriteindex[n] &= 63;
            }
        }
    }
    if (from < B0 && x >= B0) spriteIndexNext ^= spritedma & regs[VicSpriteExpandY] & 0xFF;
    vicSpriteIndexX = x;
}

uint32_t VicII::vicSpriteIndexEvent() {
    const uint32_t E = c64.eventcy;
    updateSpriteCounters(int32_t(E - vicRasterCycle));
    spriteCounterCy = spritedma ? E + c64.cyclesLine : idle;
    // Now it is known which sprites fetch at the line's end.
    if (restartPending) replanCollisions(E);
    updateEvents();
    return c64.chainNextEvent(E);
}

uint32_t VicII::spriteOnEvent() {
    const uint32_t E = c64.eventcy;
    const int32_t B0 = int32_t(sprite_b(0));
    updateSpriteCounters(B0 - 1);
    spritedma |= vicSpriteOndata;
    findNextSpriteStart(vicRaster + 1);
    const uint32_t first = spriteDmaTable[0][spritedma & 0xFF];
    c64.dmacy = first == idle ? idle : vicRasterCycle + first;
    // The index step of this cycle runs at once: it clears the flip-flop of a
    // starting y-expanded sprite.
    updateSpriteCounters(int32_t(E - vicRasterCycle));
    spriteCounterCy = spritedma ? E + c64.cyclesLine : idle;
    updateEvents();
    return c64.chainNextEvent(E);
}

void VicII::findNextSpriteStart(uint32_t from) {
    const uint32_t lines = c64.linesFrame;
    uint32_t lowest = lines;
    uint32_t mask = 0;
    const uint32_t enabled = regs[VicSpriteEnable] & 0xFF;
    for (int n = 0; n < 8; n++) {
        const uint32_t b = 1u << n;
        if (!(enabled & b)) continue;
        const uint32_t y = regs[VicSprite0Y + 2 * n] & 0xFF;
        const uint32_t line = y >= from ? y : y + 256;
        if (line < from || line >= lines) continue;
        if (line < lowest) {
            lowest = line;
            mask = b;
        } else if (line == lowest) {
            mask |= b;
        }
    }
    vicSpriteLowest = lowest;
    vicSpriteOndata = lowest < lines ? mask : 0;
    spriteOnCy = lowest < lines ? lineStart[lowest] + sprite_b(0) : idle;
}

void VicII::updateSpriteStart(uint32_t from, uint32_t bit, uint32_t y) {
    if (!(regs[VicSpriteEnable] & bit)) return;
    y &= 0xFF;
    const uint32_t line = y >= from ? y : y + 256;
    if (line >= from && line <= vicSpriteLowest && line < c64.linesFrame) {
        if (line == vicSpriteLowest) {
            vicSpriteOndata |= bit;
        } else {
            vicSpriteLowest = line;
            vicSpriteOndata = bit;
        }
        spriteOnCy = lineStart[line] + sprite_b(0);
        return;
    }
    vicSpriteOndata &= ~bit;
    if (!vicSpriteOndata) findNextSpriteStart(from);
}

uint32_t VicII::spriteDataWord(int n) const {
    const uint32_t block = bankRamByte(matrixBase + 0x3F8 + uint32_t(n)) * 64;
    const uint32_t mc = spriteindex[n] & 63;
    uint32_t b0, b1, b2;
    if (c64.mmuBank == 1) {
        // Ultimax: through the cartridge's view, without the block wrap but
        // inside the 16 KB bank.
        b0 = viewByte((block + mc) & 0x3FFF);
        b1 = viewByte((block + mc + 1) & 0x3FFF);
        b2 = viewByte((block + mc + 2) & 0x3FFF);
    } else {
        b0 = bankRamByte(block + mc);
        b1 = bankRamByte(block + ((mc + 1) & 63));
        b2 = bankRamByte(block + ((mc + 2) & 63));
    }
    return b0 << 16 | b1 << 8 | b2;
}

void VicII::fetchSpriteData() {
    uint32_t* out = &record().half[recordingHalf].spriteData[spriteDmaDataLine];
    for (int n = 0; n < 8; n++)
        if (spritedma & (1u << n)) out[n] = spriteDataWord(n);
}
