// The "VIC" state section: the renderer's state and both recording halves.
// Pointers into the active half are stored as (half, index) pairs. A section
// whose pairs, indexes, list links or timing are out of range is refused: the
// record is reset with empty halves and loadState returns 0.
#include <cstring>

#include "foundation/state_file.h"
#include "video/record/screen_record.h"

namespace {

// Writes the renderer's position and both recording halves as tagged values and reads them back.
// The two field tables join a tag to a member pointer, so saving and loading walk the same scalars
// in the same order. Loading puts scalars and arrays straight into the record but holds the
// positions within a half in local pairs. Range checks run once everything has been read, and only
// then are the pair indexes copied into the members. If a check fails, the pairs are discarded and
// the reset functions run instead.
struct Field {
    const char* tag;
    uint32_t ScreenRecord::*member;
};

// The scalar renderer fields from screenRaster to screenBorderColor, in file order.
const Field renderFields[] = {
    {"screenRaster", &ScreenRecord::screenRaster},
    {"screenMiddleBorder", &ScreenRecord::screenMiddleBorder},
    {"screenBorder", &ScreenRecord::screenBorder},
    {"screenHorizShrink", &ScreenRecord::screenHorizShrink},
    {"screenGfxEnable", &ScreenRecord::screenGfxEnable},
    {"screenGfxMode", &ScreenRecord::screenGfxMode},
    {"screenScrollX", &ScreenRecord::screenScrollX},
    {"screenOldScrollX", &ScreenRecord::screenOldScrollX},
    {"screenEventType", &ScreenRecord::screenEventType},
    {"screenEventCycle", &ScreenRecord::screenEventCycle},
    {"screenMultiScrollCycle", &ScreenRecord::screenMultiScrollCycle},
    {"screenGfxModeCycle", &ScreenRecord::screenGfxModeCycle},
    {"screenEnableCycle", &ScreenRecord::screenEnableCycle},
    {"screenMultiScrollData", &ScreenRecord::screenMultiScrollData},
    {"screenGfxModeData", &ScreenRecord::screenGfxModeData},
    {"screenGfxIdleCycle", &ScreenRecord::screenGfxIdleCycle},
    {"screenGfxIdleData", &ScreenRecord::screenGfxIdleData},
    {"screenDelayedCycle", &ScreenRecord::screenDelayedCycle},
    {"screenDelayedType", &ScreenRecord::screenDelayedType},
    {"screenBorderColor", &ScreenRecord::screenBorderColor},
};

// Besides the frame position, this table carries the timing and the two half numbers. loadState
// needs activeIndex from here before it can judge the pairs, which come earlier in the section;
// that is one reason its checks wait until the end.
const Field frameFields[] = {
    {"frameCounter", &ScreenRecord::frameCounter},
    {"screenNew", &ScreenRecord::screenNew},
    {"screenCycle", &ScreenRecord::screenCycle},
    {"screenPixel", &ScreenRecord::screenPixel},
    {"cyclesFrame", &ScreenRecord::cyclesFrame},
    {"cyclesLine", &ScreenRecord::cyclesLine},
    {"linesFrame", &ScreenRecord::linesFrame},
    {"pixelsLine", &ScreenRecord::pixelsLine},
    {"nextIndex", &ScreenRecord::nextIndex},
    {"activeIndex", &ScreenRecord::activeIndex},
};

// Builds the tag of one half's array: "gfxDmaDataMem" with 1 gives "gfxDmaDataMem[1]". Saving and
// loading both use it, so a change of format here changes the tags on both sides.
String indexed(const char* name, int h) { return String(name) + String("[") + String(h) + String("]"); }

}  // namespace

int ScreenRecord::saveState(StateWriter& w) {
    const uint32_t h = activeIndex;
    // Writes a position as two values, the tag with 1 appended for the half and with 2 for the
    // index. With half 1 active and screenDmaChars at 80, screenDmaChars1 is 1 and screenDmaChars2
    // is 80. The members hold indexes only, so the half is the active one for each pair.
    auto pair = [&](const char* name, uint32_t index) {
        w.writeUInt(String(name) + String("1"), h);
        w.writeUInt(String(name) + String("2"), index);
    };
    w.writeUInt("VIC", 1);
    pair("screenEvents", screenEvents);
    for (const Field& f : renderFields) w.writeUInt(f.tag, this->*f.member);
    w.writeUIntArray("screenBackColor", screenBackColor, 4);
    w.writeUInt("screenIdleGfx", screenIdleGfx);
    w.writeUInt("screenLastChar", screenLastChar);
    w.writeUInt("screenLastColor", screenLastColor);
    w.writeUInt("screenLastData", screenLastData);
    pair("screenDmaChars", screenDmaChars);
    // Follows from screenDmaChars, yet is stored as its own pair; loadState refuses a section in
    // which the two are not exactly 40 apart.
    pair("screenDmaColors", screenDmaColors);
    pair("screenGfxDmaData", screenGfxDmaData);
    pair("spriteEvents", spriteEvents);
    w.writeUInt("spriteActive", spriteActive);
    w.writeUInt("spriteCurrent", spriteCurrent);
    w.writeUIntArray("spriteCurrents", spriteCurrents, 8);
    w.writeIntArray("spriteCyPixels", spriteCyPixels, 8);
    w.writeUIntArray("spriteIndex", spriteIndex, 9);
    w.writeUIntArray("spriteX", spriteX, 8);
    w.writeUInt("spriteXHi", spriteXHi);
    w.writeUInt("spriteNr", spriteNr);
    w.writeUInt("spriteBuffer", spriteBuffer);
    w.writeUInt("spriteFraction", spriteFraction);
    w.writeIntArray("spriteRealX", spriteRealX, 8);
    w.writeUIntArray("spriteGfxMode", spriteGfxMode, 8);
    w.writeUInt("spriteGfxModeMul", spriteGfxModeMul);
    w.writeUInt("spriteGfxModePri", spriteGfxModePri);
    w.writeUInt("spriteGfxModeExp", spriteGfxModeExp);
    w.writeUInt("spriteGfxModeValid", spriteGfxModeValid);
    w.writeUIntArray("spriteColor", spriteColor, 8);
    w.writeUInt("spriteMulti0Color", spriteMulti0Color);
    w.writeUInt("spriteMulti1Color", spriteMulti1Color);
    w.writeUIntArray("spriteTemporary", spriteTemporary, 4);
    pair("spriteActiveSave", spriteActiveSave);
    pair("lineSpriteDmaData", lineSpriteDmaData);
    w.writeUIntArray("regs", regs, 48);
    w.writeBytes("screen", screen, lineBufferSize);
    for (const Field& f : frameFields) w.writeUInt(f.tag, this->*f.member);
    // Both halves are saved, not just the active one, because one may still be filling while the
    // renderer reads the other. Each array is written for half 0 and then half 1 before the next
    // array begins, and loadState reads in that same order.
    for (int i = 0; i < 2; i++) w.writeUIntArray(indexed("mos6566VICcopy", i), half[i].registersAtStart, 64);
    for (int i = 0; i < 2; i++)
        w.writeGfxSaveData(indexed("memGfxSaveData", i), half[i].changeLog, changeLogEntries);
    for (int i = 0; i < 2; i++)
        w.writeSpriteSaveData(indexed("memSpriteSaveData", i), half[i].spriteChanges, spriteItems);
    // The classic 200-row record, then the rest of the rows.
    for (int i = 0; i < 2; i++)
        w.writeUIntArray(indexed("memVicCharDmaData", i), half[i].rowData, savedRows * rowValues);
    // (a full FLI fetches 201); optional, so older files still load.
    for (int i = 0; i < 2; i++)
        w.writeUIntArray(indexed("memVicCharDmaDataTail", i), half[i].rowData + savedRows * rowValues,
                         (charRows - savedRows) * rowValues);
    for (int i = 0; i < 2; i++) w.writeUIntArray(indexed("gfxDmaDataMem", i), half[i].gfxData, gfxValues);
    for (int i = 0; i < 2; i++)
        w.writeUIntArray(indexed("spriteDmaDataMem", i), half[i].spriteData, spriteWords);
    for (int i = 0; i < 2; i++)
        w.writeUIntArray(indexed("memSpriteActiveSave", i), half[i].lineSprites, maxLines);
    for (int i = 0; i < 2; i++)
        w.writeUIntArray(indexed("spriteSaveIndexcopy", i), half[i].spriteListHeads, 9);
    // The two flags lie in separate Half structs, so they are gathered into one array to be
    // written under a single tag.
    const uint32_t borders[2] = {half[0].middleBorderAtStart, half[1].middleBorderAtStart};
    w.writeUIntArray("saveVicMiddleBorder", borders, 2);
    return 1;
}

// Overwrites live members as it reads, so the earlier state is already gone when a check fails.
// That is why refusal ends in a reset rather than in keeping the old contents. Returns 1 when the
// section is accepted and 0 when it is refused.
int ScreenRecord::loadState(StateReader& r) {
    struct Pair {
        uint32_t half, index;
    };
    auto readPair = [&](const char* name, Pair& p) {
        r.readUInt(String(name) + String("1"), &p.half);
        r.readUInt(String(name) + String("2"), &p.index);
    };
    // The pairs start from the current position, so they hold defined values before any read. They
    // stay local until checked, because the members have no place for the half number that has to
    // be compared with activeIndex.
    Pair events{activeIndex, screenEvents}, chars{activeIndex, screenDmaChars},
        colors{activeIndex, screenDmaColors}, gfx{activeIndex, screenGfxDmaData},
        items{activeIndex, spriteEvents}, masks{activeIndex, spriteActiveSave},
        words{activeIndex, lineSpriteDmaData};

    int32_t version = 0;
    r.readInt("VIC", &version, 1);
    readPair("screenEvents", events);
    for (const Field& f : renderFields) r.readUInt(f.tag, &(this->*f.member));
    r.readUIntArray("screenBackColor", screenBackColor, 4);
    r.readUInt("screenIdleGfx", &screenIdleGfx);
    r.readUInt("screenLastChar", &screenLastChar);
    r.readUInt("screenLastColor", &screenLastColor);
    r.readUInt("screenLastData", &screenLastData);
    readPair("screenDmaChars", chars);
    readPair("screenDmaColors", colors);
    readPair("screenGfxDmaData", gfx);
    readPair("spriteEvents", items);
    r.readUInt("spriteActive", &spriteActive);
    r.readUInt("spriteCurrent", &spriteCurrent);
    r.readUIntArray("spriteCurrents", spriteCurrents, 8);
    r.readIntArray("spriteCyPixels", spriteCyPixels, 8);
    r.readUIntArray("spriteIndex", spriteIndex, 9);
    r.readUIntArray("spriteX", spriteX, 8);
    r.readUInt("spriteXHi", &spriteXHi);
    r.readUInt("spriteNr", &spriteNr);
    r.readUInt("spriteBuffer", &spriteBuffer);
    r.readUInt("spriteFraction", &spriteFraction);
    r.readIntArray("spriteRealX", spriteRealX, 8);
    r.readUIntArray("spriteGfxMode", spriteGfxMode, 8);
    r.readUInt("spriteGfxModeMul", &spriteGfxModeMul);
    r.readUInt("spriteGfxModePri", &spriteGfxModePri);
    r.readUInt("spriteGfxModeExp", &spriteGfxModeExp);
    r.readUInt("spriteGfxModeValid", &spriteGfxModeValid);
    r.readUIntArray("spriteColor", spriteColor, 8);
    r.readUInt("spriteMulti0Color", &spriteMulti0Color);
    r.readUInt("spriteMulti1Color", &spriteMulti1Color);
    r.readUIntArray("spriteTemporary", spriteTemporary, 4);
    readPair("spriteActiveSave", masks);
    readPair("lineSpriteDmaData", words);
    r.readUIntArray("regs", regs, 48);
    r.readBytes("screen", screen, lineBufferSize);
    for (const Field& f : frameFields) r.readUInt(f.tag, &(this->*f.member));
    for (int i = 0; i < 2; i++) r.readUIntArray(indexed("mos6566VICcopy", i), half[i].registersAtStart, 64);
    for (int i = 0; i < 2; i++)
        r.readGfxSaveData(indexed("memGfxSaveData", i), half[i].changeLog, changeLogEntries);
    for (int i = 0; i < 2; i++)
        r.readSpriteSaveData(indexed("memSpriteSaveData", i), half[i].spriteChanges, spriteItems);
    for (int i = 0; i < 2; i++)
        r.readUIntArray(indexed("memVicCharDmaData", i), half[i].rowData, savedRows * rowValues);
    // Rows 200 and 201: the 160 values from rowData index 16000 on, directly behind the 16000
    // values read above.
    for (int i = 0; i < 2; i++)
        r.readUIntArray(indexed("memVicCharDmaDataTail", i), half[i].rowData + savedRows * rowValues,
                        (charRows - savedRows) * rowValues);
    for (int i = 0; i < 2; i++) r.readUIntArray(indexed("gfxDmaDataMem", i), half[i].gfxData, gfxValues);
    for (int i = 0; i < 2; i++)
        r.readUIntArray(indexed("spriteDmaDataMem", i), half[i].spriteData, spriteWords);
    for (int i = 0; i < 2; i++)
        r.readUIntArray(indexed("memSpriteActiveSave", i), half[i].lineSprites, maxLines);
    for (int i = 0; i < 2; i++)
        r.readUIntArray(indexed("spriteSaveIndexcopy", i), half[i].spriteListHeads, 9);
    // Filled from the current flags first, so that copying the array back below never stores
    // undefined values.
    uint32_t borders[2] = {half[0].middleBorderAtStart, half[1].middleBorderAtStart};
    r.readUIntArray("saveVicMiddleBorder", borders, 2);
    half[0].middleBorderAtStart = borders[0];
    half[1].middleBorderAtStart = borders[1];

    // ---- range checks ----
    int ok = activeIndex <= 1 && nextIndex <= 1;
    // The limit is inclusive: it is the last index allowed. The half must equal activeIndex, since
    // only the index is kept afterwards and it would otherwise be applied to the wrong half.
    auto pairOk = [&](const Pair& p, uint32_t limit) { return p.half == activeIndex && p.index <= limit; };
    // Each limit leaves room for one whole unit behind the index: 16080 for a row of 80 values,
    // 12440 for a line of 40 graphics bytes, 2488 for a line of 8 sprite words. The log, the
    // sprite items and the line masks are taken one entry at a time, so their limit is the last
    // entry.
    ok = ok && pairOk(events, changeLogEntries - 1) && pairOk(chars, charValues - rowValues) &&
         pairOk(colors, charValues - 40) && colors.index == chars.index + 40 &&
         pairOk(gfx, gfxValues - 40) && pairOk(items, spriteItems - 1) && pairOk(masks, maxLines - 1) &&
         pairOk(words, spriteWords - 8);
    int timingOk = 0;
    // These rows repeat the timing table in screen_record.cpp, which is local to that file. A
    // standard changed or added there must be changed here too, or its saved states are refused.
    // All four values have to come from one row: 63 cycles with 263 lines does not pass.
    const uint32_t standards[3][4] = {{63, 312, 504, 19656}, {65, 263, 520, 17095}, {64, 262, 512, 16768}};
    for (const auto& s : standards)
        if (cyclesLine == s[0] && linesFrame == s[1] && pixelsLine == s[2] && cyclesFrame == s[3]) timingOk = 1;
    // Raster, cycle and pixel describe the same line start and must agree. On raster 100 with the
    // first timing row, the cycle must be 6300 and the pixel 50400. This relies on the timing
    // having been matched, which also keeps linesFrame within maxLines.
    ok = ok && timingOk && screenRaster < linesFrame && screenCycle == screenRaster * cyclesLine &&
         screenPixel == screenRaster * pixelsLine;
    ok = ok && spriteNr < 8 && spriteCurrent <= 8 && spriteFraction <= 3 && spriteBuffer <= 0xFFFFFF &&
         screenGfxMode <= 7 && screenScrollX <= 7 && screenOldScrollX <= 7 &&
         (screenDelayedType <= 2 || screenDelayedType == 16);
    // The loop must stop at the first failure: ok is assigned, not combined, so a later good
    // sprite would otherwise hide an earlier bad one. spriteRealX is signed and therefore needs
    // the lower bound as well.
    for (int i = 0; i < 8 && ok; i++)
        ok = spriteCurrents[i] <= 8 && spriteGfxMode[i] <= 7 && spriteRealX[i] >= 0 && spriteRealX[i] < 512;
    // Index 0 is valid here, as it is the item that ends the lists.
    for (int i = 0; i < 9 && ok; i++) ok = spriteIndex[i] < uint32_t(spriteItems);
    // The half that is not active is checked too, since the renderer gets it at a later hand-over
    // and follows its lists then.
    for (int h = 0; h < 2 && ok; h++) {
        for (int i = 0; i < 9 && ok; i++) ok = half[h].spriteListHeads[i] < uint32_t(spriteItems);
        // With each link below spriteItems, a step from any item lands inside the array, including
        // items that no list currently reaches.
        for (int i = 0; i < spriteItems && ok; i++) ok = half[h].spriteChanges[i].next < uint32_t(spriteItems);
        // Item 0 ends every list.
        ok = ok && half[h].spriteChanges[0].position == endOfList && half[h].spriteChanges[0].next == 0;
    }
    // resetHalves sets the positions within a half back to their starts, and reset clears both
    // half numbers and the frame position. Neither touches the line buffer, so the pixels just
    // loaded are cleared separately.
    if (!ok) {
        setVideoStandard(0);
        resetHalves();
        reset();
        std::memset(screen, 0, sizeof screen);
        return 0;
    }
    // Reached only after the checks have passed. The half numbers need no copying, because each
    // was found equal to activeIndex, which is already loaded.
    screenEvents = events.index;
    screenDmaChars = chars.index;
    screenDmaColors = colors.index;
    screenGfxDmaData = gfx.index;
    spriteEvents = items.index;
    spriteActiveSave = masks.index;
    lineSpriteDmaData = words.index;
    (void)version;
    return 1;
}
