// The "VIC" state section: a recorded frame saved in the middle of rendering
// resumes identically; hostile sections are refused with an empty record; the
// record's bounded appends keep room for the log's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/state_file.h"
#include "video/record/screen_record.h"

namespace {

// Unique per process: the sanitized and the release suites run side by side.
std::string tempPath(const char* name) {
    return std::string(::testing::TempDir()) + "vic_state_" + std::to_string(getpid()) + "_" + name + ".c64";
}

// A frame with text, a mid-line border change, a sprite and a sprite change.
std::unique_ptr<ScreenRecord> recordedFrame() {
    auto rec = std::make_unique<ScreenRecord>();
    ScreenRecord::Half& h = rec->half[0];
    h.registersAtStart[0x11] = 0x1B;
    h.registersAtStart[0x16] = 0x08;
    h.registersAtStart[0x20] = 14;
    h.registersAtStart[0x21] = 6;
    h.registersAtStart[0x27] = 1;
    h.registersAtStart[0x00] = 90;
    uint32_t at = 0;
    at = rec->appendChange(0, at, 0x33 * 63, changeVerticalBorder, 0);
    at = rec->appendChange(0, at, 0x33 * 63, changeIdleToDisplay, 0);
    at = rec->appendChange(0, at, 0x33 * 63 + 13, changeNextRow, 0);
    at = rec->appendChange(0, at, 0x80 * 63 + 30, changeBorderColor, 2);
    at = rec->appendChange(0, at, 0xF1 * 63 + 20, changeBackground0, 3);
    rec->closeChangeLog(0, at);
    // Two neighbouring groups of 40 words get different patterns, 0, 3, 6 up to 117 and then 0 to
    // 15 repeated, so one read in place of the other does not go unnoticed.
    for (int c = 0; c < 40; c++) {
        h.rowData[80 + c] = uint32_t(c * 3);
        h.rowData[120 + c] = uint32_t(c & 15);
    }
    for (int l = 0; l < 312; l++) {
        for (int c = 0; c < 40; c++) h.gfxData[l * 40 + c] = uint32_t((l * 7 + c * 13) & 0xFF);
        if (l >= 0x60 && l < 0x75) {
            h.lineSprites[l] = 1;
            h.spriteData[l * 8] = 0xF0F0F0;
        }
    }
    h.spriteChanges[1] = {0x6A * 504 + 250, 0, spriteChangeXLow, 140};
    h.spriteListHeads[0] = 1;
    return rec;
}

// The section as saved, read back as the file's bytes (empty when the file
// cannot be written or read).
std::vector<uint8_t> savedBytes(ScreenRecord& rec, const char* name) {
    const std::string path = tempPath(name);
    {
        // The inner block ends the writer's life before the file is opened again for reading.
        StateWriter w(path.c_str());
        if (!rec.saveState(w) || !w.close()) return {};
    }
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, not a byte, so that a stored 0xFF is not taken for EOF.
        int ch;
        while ((ch = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(ch));
        std::fclose(f);
    }
    std::remove(path.c_str());
    return bytes;
}

// Collects the pixels from the record's current line to the end of its frame. The test comes after
// the line because screenNew can still be set from the frame before; a call made right after a
// finished frame thus gives the whole next one.
std::vector<PixelByte> renderRest(ScreenRecord& rec) {
    std::vector<PixelByte> out;
    do {
        PixelByte* p = rec.renderLine();
        out.insert(out.end(), p, p + rec.pixelsLine);
    } while (!rec.screenNew);
    return out;
}

TEST(ScreenState, FrameSavedMidRenderResumesIdentically) {
    auto rec = recordedFrame();
    for (int l = 0; l < 0x68; l++) rec->renderLine();  // inside the sprite and its change
    const std::string path = tempPath("roundtrip");
    {
        StateWriter w(path.c_str());
        ASSERT_EQ(rec->saveState(w), 1);
        ASSERT_EQ(w.close(), 1);
    }
    auto loaded = std::make_unique<ScreenRecord>();
    {
        StateReader r(path.c_str());
        ASSERT_EQ(loaded->loadState(r), 1);
    }
    // Each call moves its own record on to the end of the frame, so the two stay in step for the
    // second comparison.
    EXPECT_EQ(renderRest(*loaded), renderRest(*rec));
    // And the next frame from the start as well.
    EXPECT_EQ(renderRest(*loaded), renderRest(*rec));
    std::remove(path.c_str());
}

// The section's tags in file order as every saved state has them; a round
// trip alone would pass after any consistent reordering or renaming.
TEST(ScreenState, SectionRecordsInOrder) {
    const std::vector<uint8_t> bytes = savedBytes(*recordedFrame(), "order");
    ASSERT_FALSE(bytes.empty());
    const char* tags[] = {
        "VIC", "screenEvents1", "screenEvents2", "screenRaster", "screenMiddleBorder", "screenBorder",
        "screenHorizShrink", "screenGfxEnable", "screenGfxMode", "screenScrollX", "screenOldScrollX",
        "screenEventType", "screenEventCycle", "screenMultiScrollCycle", "screenGfxModeCycle",
        "screenEnableCycle", "screenMultiScrollData", "screenGfxModeData", "screenGfxIdleCycle",
        "screenGfxIdleData", "screenDelayedCycle", "screenDelayedType", "screenBorderColor",
        "screenBackColor", "screenIdleGfx", "screenLastChar", "screenLastColor", "screenLastData",
        "screenDmaChars1", "screenDmaChars2", "screenDmaColors1", "screenDmaColors2",
        "screenGfxDmaData1", "screenGfxDmaData2", "spriteEvents1", "spriteEvents2", "spriteActive",
        "spriteCurrent", "spriteCurrents", "spriteCyPixels", "spriteIndex", "spriteX", "spriteXHi",
        "spriteNr", "spriteBuffer", "spriteFraction", "spriteRealX", "spriteGfxMode", "spriteGfxModeMul",
        "spriteGfxModePri", "spriteGfxModeExp", "spriteGfxModeValid", "spriteColor", "spriteMulti0Color",
        "spriteMulti1Color", "spriteTemporary", "spriteActiveSave1", "spriteActiveSave2",
        "lineSpriteDmaData1", "lineSpriteDmaData2", "regs", "screen", "frameCounter", "screenNew",
        "screenCycle", "screenPixel", "cyclesFrame", "cyclesLine", "linesFrame", "pixelsLine", "nextIndex",
        "activeIndex", "mos6566VICcopy[0]", "mos6566VICcopy[1]", "memGfxSaveData[0]", "memGfxSaveData[1]",
        "memSpriteSaveData[0]", "memSpriteSaveData[1]", "memVicCharDmaData[0]", "memVicCharDmaData[1]",
        "memVicCharDmaDataTail[0]", "memVicCharDmaDataTail[1]",
        "gfxDmaDataMem[0]", "gfxDmaDataMem[1]", "spriteDmaDataMem[0]", "spriteDmaDataMem[1]",
        "memSpriteActiveSave[0]", "memSpriteActiveSave[1]", "spriteSaveIndexcopy[0]",
        "spriteSaveIndexcopy[1]", "saveVicMiddleBorder"};
    // A record is a 32-byte head, holding the zero-ended tag in its first 28 bytes and the body's
    // length in the last four, followed by the body. The size check comes first so that the head
    // can be read without leaving the buffer.
    size_t pos = 0;
    for (const char* tag : tags) {
        ASSERT_LE(pos + 32, bytes.size()) << tag;
        ASSERT_STREQ(reinterpret_cast<const char*>(&bytes[pos]), tag);
        // The length is stored low byte first: 04 01 00 00 gives 4 + 256 = 260. The top byte is
        // widened to unsigned before its shift, since 0x80 or more would not fit an int.
        const uint32_t length =
            bytes[pos + 28] | bytes[pos + 29] << 8 | bytes[pos + 30] << 16 | uint32_t(bytes[pos + 31]) << 24;
        if (pos == 0) {
            EXPECT_EQ(bytes[pos + 32], 1) << "version 1";
        }
        // The length leaves out the head. One wrong length puts the next tag comparison in the
        // wrong place, or makes the final size differ.
        pos += 32 + length;
    }
    EXPECT_EQ(pos, bytes.size()) << "no records after the last tag";
}

// One way to spoil a good record before it is saved. The name also becomes part of the temporary
// file's name, so it must be unique and usable there.
struct Corruption {
    const char* name;
    void (*apply)(ScreenRecord&);
};

// Each entry breaks one rule the loader has to check. Some are just past a limit: 12480 is 312 *
// 40, the first word after the graphics data, and 2490 leaves only 6 of the 8 sprite words a line
// needs before 312 * 8 = 2496. The charsIndex case moves both indexes to keep them 40 apart, so
// that only their range is wrong.
const Corruption corruptions[] = {
    {"eventIndex", [](ScreenRecord& r) { r.screenEvents = 7000; }},
    {"charsIndex", [](ScreenRecord& r) { r.screenDmaChars = 17000; r.screenDmaColors = 17040; }},
    {"colorsNotAfterChars", [](ScreenRecord& r) { r.screenDmaColors = 10; }},
    {"gfxIndex", [](ScreenRecord& r) { r.screenGfxDmaData = 12480; }},
    {"spriteWords", [](ScreenRecord& r) { r.lineSpriteDmaData = 2490; }},
    {"activeIndex", [](ScreenRecord& r) { r.activeIndex = 2; }},
    {"nextIndex", [](ScreenRecord& r) { r.nextIndex = 5; }},
    {"screenRaster", [](ScreenRecord& r) { r.screenRaster = 400; }},
    {"spriteNr", [](ScreenRecord& r) { r.spriteNr = 8; }},
    {"spriteCurrent", [](ScreenRecord& r) { r.spriteCurrent = 9; }},
    {"spriteCurrents", [](ScreenRecord& r) { r.spriteCurrents[3] = 12; }},
    {"spriteIndex", [](ScreenRecord& r) { r.spriteIndex[8] = 5120; }},
    {"itemNext", [](ScreenRecord& r) { r.half[1].spriteChanges[17].next = 99999; }},
    {"listHead", [](ScreenRecord& r) { r.half[0].spriteListHeads[2] = 6000; }},
    {"timing", [](ScreenRecord& r) { r.cyclesLine = 70; }},
    {"spriteMode", [](ScreenRecord& r) { r.spriteGfxMode[1] = 9; }},
};

TEST(ScreenState, OutOfRangeSectionIsRefusedAndLeavesAnEmptyRecord) {
    for (const Corruption& c : corruptions) {
        auto rec = recordedFrame();
        for (int l = 0; l < 10; l++) rec->renderLine();
        c.apply(*rec);
        const std::string path = tempPath(c.name);
        {
            StateWriter w(path.c_str());
            rec->saveState(w);
            ASSERT_EQ(w.close(), 1);
        }
        // The target starts out filled, with 0x1B in register 0x11, so the checks below show that
        // a refused load clears what was there rather than leaving it alone.
        auto loaded = recordedFrame();
        {
            StateReader r(path.c_str());
            EXPECT_EQ(loaded->loadState(r), 0) << c.name;
        }
        for (const ScreenRecord::Half& h : loaded->half) {
            EXPECT_EQ(h.changeLog[0].cycle, ScreenRecord::endOfLog) << c.name;
            EXPECT_EQ(h.spriteChanges[0].position, ScreenRecord::endOfList) << c.name;
            for (uint32_t head : h.spriteListHeads) EXPECT_EQ(head, 0u) << c.name;
            EXPECT_EQ(h.registersAtStart[0x11], 0u) << c.name;
        }
        EXPECT_EQ(loaded->frameCounter, 0u) << c.name;
        // The standard line length has to be back, also in the timing case, whose file says 70.
        EXPECT_EQ(loaded->cyclesLine, 63u) << c.name;
        renderRest(*loaded);  // renders the empty record without reading out of bounds
        std::remove(path.c_str());
    }
}

TEST(ScreenState, DamagedFilesNeverCrashTheReaderOrRenderer) {
    const std::vector<uint8_t> bytes = savedBytes(*recordedFrame(), "good");
    ASSERT_FALSE(bytes.empty());
    // The fixed seed gives the same sequence of numbers on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(1234);
    const std::string bad = tempPath("bad");
    for (int round = 0; round < 24; round++) {
        std::vector<uint8_t> b = bytes;
        // Eight of the 24 rounds cut the file short, by at least one byte and possibly down to
        // nothing; the other sixteen overwrite up to 64 bytes at random places.
        if (round % 3 == 0) b.resize(rng() % b.size());
        else
            for (int i = 0; i < 64; i++) b[rng() % b.size()] = uint8_t(rng());
        FILE* f = std::fopen(bad.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        auto loaded = std::make_unique<ScreenRecord>();
        StateReader r(bad.c_str());
        // The result is left open, as damage to plain picture data may still load. Either way the
        // record must be fit to render, first to the end of its frame and then through a whole
        // one.
        loaded->loadState(r);
        renderRest(*loaded);
        renderRest(*loaded);
    }
    std::remove(bad.c_str());
}

TEST(ScreenRecordBounds, FullChangeLogDropsAndKeepsItsEnd) {
    ScreenRecord rec;
    uint32_t at = 0;
    // Once changeLogEntries - 1 entries are in, appendChange returns the index unchanged and
    // counts a drop. The last slot stays free for the end mark that closeChangeLog writes.
    for (int i = 0; i < 7000; i++) at = rec.appendChange(0, at, uint32_t(i), changeControl2, 8);
    rec.closeChangeLog(0, at);
    EXPECT_EQ(at, uint32_t(ScreenRecord::changeLogEntries - 1));
    EXPECT_EQ(rec.droppedChanges, uint32_t(7000 - (ScreenRecord::changeLogEntries - 1)));
    EXPECT_EQ(rec.half[0].changeLog[ScreenRecord::changeLogEntries - 1].cycle, ScreenRecord::endOfLog);
    for (int l = 0; l < 312; l++) rec.renderLine();
    EXPECT_GE(ScreenRecord::charRows, 201);
}

}  // namespace

namespace {

TEST(ScreenRecordSkip, SkippedLinesAdvanceLikeRenderedOnes) {
    auto full = recordedFrame();
    auto skipping = recordedFrame();
    // The second frame shows that what skipped lines leave behind is also right across the frame's
    // end.
    for (int frame = 0; frame < 2; frame++) {
        for (uint32_t l = 0; l < full->linesFrame; l++) {
            PixelByte* a = full->renderLine();
            // Every third line skipped, among them the lines of the sprite's x
            // change and of the background change.
            if (l % 3 == 1) {
                skipping->skipLine();
                continue;
            }
            PixelByte* b = skipping->renderLine();
            ASSERT_TRUE(std::equal(a, a + full->pixelsLine, b)) << "frame " << frame << " line " << l;
        }
    }
    EXPECT_EQ(skipping->framesRendered(), 2);
}

}  // namespace
