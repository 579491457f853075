// The VIC-II (MOS 6569 PAL, 6567 NTSC): 47 registers at $D000-$D02E (mirrored
// through $D3FF), raster timing with bad lines and sprite DMA that stop the
// processor, the raster and collision interrupts, the video-matrix, graphics
// and sprite fetches, and the bus byte of every cycle.
//
// The chip draws nothing: every fetch result and timed register change goes
// into the recording half of the ScreenRecord, which the line renderer turns
// into pixels later. Nothing runs per cycle: each activity is an event of the
// machine's scheduler, and a bus takeover runs the events of the stolen
// cycles while the processor stands still.
//
// The chip keeps its registers, counters, record cursors, its interrupt line
// and its seven event slots with their group minimum, which the machine's
// event choice reads. The machine owns the processor's takeover slot (dmacy,
// rastercy), the processor with its IRQ input and the memory; the chip reaches
// them through its C64&.
//
// Collisions are found ahead for the line from the fetched data and set at
// the pixel they happen; graphics memory written after a line was laid out
// is not seen by them until the next change. The light pen latch belongs to
// the input lines.
#pragma once
#include <cstdint>

#include "machine/event_scheduler.h"
#include "machine/tag_map.h"

class C64;
class ScreenRecord;

// Register numbers, offsets from $D000. Sprite n's x is VicSprite0X + 2n, its
// y VicSprite0Y + 2n, its colour VicSprite0Color + n.
enum VicRegister : uint32_t {
    VicSprite0X = 0x00, VicSprite0Y = 0x01, VicSpriteXHigh = 0x10, VicControl1 = 0x11,
    VicRasterLine = 0x12, VicLightPenX = 0x13, VicLightPenY = 0x14, VicSpriteEnable = 0x15,
    VicControl2 = 0x16, VicSpriteExpandY = 0x17, VicMemoryPointers = 0x18, VicInterruptLatch = 0x19,
    VicInterruptEnable = 0x1A, VicSpritePriority = 0x1B, VicSpriteMulticolor = 0x1C,
    VicSpriteExpandX = 0x1D, VicSpriteCollision = 0x1E, VicBackgroundCollision = 0x1F,
    VicBorderColor = 0x20, VicBackground0 = 0x21, VicBackground1 = 0x22, VicBackground2 = 0x23,
    VicBackground3 = 0x24, VicSpriteMulti0 = 0x25, VicSpriteMulti1 = 0x26, VicSprite0Color = 0x27,
    VicSprite7Color = 0x2E,
    VicRegisterCount = 0x2F,    // $D02F-$D03F hold no register
    VicIdleByte = 0x3F,         // slot 63: the idle-state byte, for the record
};

class VicII {
public:
    static constexpr uint32_t idle = 0xFFFF;

    // ---- vic_ii.cpp: life cycle, timing tables, interrupt, record helpers ----
    explicit VicII(C64& machine);
    // Both machine resets: registers 0, no sprites, no bad line, border closed,
    // record cursors at the starts of half 0; sets the VIC-II event slots.
    void reset();
    // After the machine changed cyclesLine/linesFrame/spriteLastOnX.
    void setSystemMode();
    // The VIC-II's share of the frame wrap at frame cycle a (already rebased):
    // per-frame resets, hand-over of the recorded half, new half prepared,
    // sprite start search from the first line.
    void frameWrap(uint32_t a);
    // Raise the VIC-II interrupt at cycle now (latch bit 7, line, check now + 1).
    void raiseInterrupt(uint32_t now);
    // The event group: groupCy/groupType from the seven slots.
    void updateEvents();
    // The slot of type has moved to time: the group minimum follows, in full
    // only when the minimum's own slot moved later or a tie needs the order.
    void scheduleEvent(uint32_t time, EventType type);
    // Frame end: the pending slots move back a frame; the row fetch and the
    // row end of the old frame are dropped (the sprite start is searched anew).
    void rebaseFrame(uint32_t cyclesFrame);
    // Append a change-log entry to the recording half (bounded).
    void logChange(uint32_t cycle, uint32_t kind, uint32_t value);
    // Append a sprite change item to list 0-7 (a sprite's) or 8 (shared).
    void addSpriteItem(int list, uint32_t position, uint32_t kind, uint32_t value);
    // Run every event due before resume while the processor is stopped, then
    // return the cycles from resume to the next event.
    uint32_t stallUntil(uint32_t resume);
    // Runs the events due before resume; a frame wrap among them moves resume
    // back by a frame, and the returned shift (0 or cyclesFrame) says so.
    uint32_t runEventsBefore(uint32_t& resume);
    // Event-handler tail: next event chosen; cycles from now to it.
    uint32_t finishEvent(uint32_t now);
    // The byte the VIC-II reads in the first half of the given line cycle.
    uint32_t busByte(uint32_t lineCycle);
    // Bus byte of the current cycle (now = a cycle of this frame).
    uint32_t busByteAt(uint32_t now) { return busByte(now - vicRasterCycle); }
    // CIA2 changed the bank bits (even to the same bank): base 0, 0x4000, ...
    void setBank(uint32_t base16k, uint32_t now);
    void buildVicBusFetchTable();
    void buildSpriteDmaTables();

    // ---- vic_registers.cpp ----
    uint32_t readRegister(uint32_t reg);
    uint32_t rasterAsRead() const;
    uint32_t readCycle() const;  // the cycle of the processor's read in progress
    uint32_t writeRegister(uint32_t reg, uint32_t value, uint32_t cyclesLeft);
    uint32_t spriteStartLine(uint32_t lineCycle) const;
    // Between the frame wrap and the raster step one cycle later, when the
    // last line is still counted though its cycles have passed.
    bool inWrapStep() const;

    // ---- vic_raster.cpp ----
    uint32_t rasterLineEvent();
    uint32_t borderEvent();
    uint32_t charEvent();
    uint32_t charDmaEvent();
    uint32_t vicDmaEvent();

    // ---- vic_sprites.cpp ----
    void updateSpriteCounters(int32_t lineCycle);
    uint32_t vicSpriteIndexEvent();
    uint32_t spriteOnEvent();
    void findNextSpriteStart(uint32_t fromLine);
    void updateSpriteStart(uint32_t fromLine, uint32_t spriteBit, uint32_t y);
    void fetchSpriteData();
    // The three data bytes sprite n's fetch reads with the counters as they stand.
    uint32_t spriteDataWord(int n) const;

    // ---- vic_collisions.cpp ----
    // Lays out the current line's sprite and foreground pixels from line
    // pixel fromPixel (a multiple of 8) on and finds each group's collisions.
    void planCollisions(int32_t fromPixel);
    // After a change at cycle now that moves a sprite or changes what the
    // sequencers output: the groups passed keep their collisions, the rest of
    // the line is laid out again with the new settings.
    void replanCollisions(uint32_t now);
    // Sets the collisions of the groups before lineCycle not yet applied.
    void applyCollisionsBefore(uint32_t lineCycle, uint32_t now);
    // Before a read at cycle now of $D019, $D01E or $D01F.
    void catchUpCollisions(uint32_t now);
    void collisionRegisterRead(uint32_t now);
    // At a line step: the ending line's remaining groups, then the new line.
    void finishLineCollisions(uint32_t now);
    void startLineCollisions();
    // After the state was loaded at cycle now: the rest of the line laid
    // out again (the collision slot is derived, not saved).
    void resumeCollisions(uint32_t now);
    uint32_t collisionEvent();
    void scheduleCollisions();
    uint32_t collisionMask() const;
    uint64_t spritePattern(int n, uint32_t word, int32_t start, int& count);
    uint32_t foregroundByte(int32_t column);
    uint64_t foregroundPixels(int32_t at, int count);

    // ---- vic_fetch.cpp ----
    void charDma(uint32_t s);
    uint32_t charIndexEvent();
    // Idle to display state at cycle now (logged); the row ends at rowEndAt.
    void beginDisplayState(uint32_t now, uint32_t rowEndAt);
    void renderGraphicsColumns(int32_t upTo);
    // The graphics byte column's g-access reads with the settings now in force.
    uint32_t graphicsByte(int32_t column) const;
    uint32_t gAccessAddress(uint32_t mode, uint32_t code, uint32_t vc) const;
    // Graphics recording before a change at cycle now (mode, base, bank).
    void recordColumnsBefore(uint32_t now);
    uint32_t viewByte(uint32_t offset) const;     // VIC view in the bank
    uint32_t bankRamByte(uint32_t offset) const;  // bank RAM only

    C64& c64;

    // ---- event slots (cycles of this frame, idle when 0xFFFF; state tags noted) ----
    uint32_t rasterLineCy = idle;     // next raster line step ("vicGfxReadcy")
    uint32_t borderCy = idle;         // next border or display-window line ("vicBordercy")
    uint32_t badLineCy = idle;        // bad-line takeover at line cycle 11 ("vicCharcy")
    uint32_t rowFetchCy = idle;       // row fetch of a takeover begun late ("vicDmacy")
    uint32_t rowEndCy = idle;         // row end at line cycle 57 ("vicCharIndexcy")
    uint32_t spriteOnCy = idle;       // the next sprite start ("vicSpriteOncy")
    uint32_t spriteCounterCy = idle;  // the sprite counters' step ("vicSpriteIndexcy")
    // The next collision of the line (derived from the rest of the state:
    // laid out anew at each line step and by resumeCollisions).
    uint32_t collisionCy = idle;
    uint32_t groupCy = idle;          // earliest of the eight ("viccy")
    EventType groupType = EventType::VicGfxRead;  // its type ("vicdata")
    // 1 while the chip holds the processor's IRQ line ("irqvic").
    uint32_t interruptLine = 0;

    // ---- registers and derived fields (state-file names unless noted) ----
    uint32_t regs[64] = {};          // VicRegister ("mos6566VIC")
    uint32_t vicRaster = 0;
    uint32_t vicRasterCycle = 0;
    uint32_t vicRasterCompare = 0;
    uint32_t vicBlank = 1;
    uint32_t vicMiddleBorder = 1;
    uint32_t vicgfxenable = 0;
    uint32_t vicIdleGfxAddr = 0x3FFF;
    int32_t vicGfxScrollOffset = 0;
    // 1 while no bad-line takeover waits for the processor to stop ("nochardma").
    uint32_t noTakeoverPending = 1;
    uint32_t spritedma = 0;
    uint32_t gfxDmaMode = 0;
    uint32_t vic16Kbase = 0;
    // ($D018 & 0x0E) << 10: character or bitmap base (state tag "vicvideobase").
    uint32_t charBase = 0;
    // ($D018 & 0xF0) << 6: video-matrix base (state tag "viccharbase").
    uint32_t matrixBase = 0;

    // ---- fetch counters ----
    uint32_t viccharindex = 0;       // VCBASE
    uint32_t viccharindexadd = 40;
    uint32_t gfxCharIndex = 0;       // VC at the line start
    uint32_t gfxDmaRow = 7;          // RC
    int32_t gfxReadRowX = 0;
    uint32_t gfxLineFetched = 0;

    // ---- sprites ----
    uint32_t vicSpriteOndata = 0;
    uint32_t vicSpriteLowest = 312;
    uint32_t spriteindex[8] = {};    // MCBASE
    uint32_t spriteIndexNext = 0xFF;
    uint32_t spriteIndexOldNext = 0xFF;
    int32_t vicSpriteIndexX = 0;
    // Line pixel where each sprite starts in the current line, for the
    // sprites whose bit is set in spriteValid (started, or found ahead).
    int32_t spriteStart[8] = {};
    int32_t spriteLen[8] = {};       // 24 or 48: collision width in the line
    uint32_t spritepixels[8][2] = {};
    uint32_t spriteValid = 0;
    // Line pixel of each sprite's second start in the current line (after its
    // own fetch re-armed it, see ScreenRecord::spriteRearmPixel), or
    // ScreenRecord::noRearm; one already begun keeps its place.
    int32_t spriteRestart[8] = {};
    // A second start may come but the fetch's counters are not stepped yet:
    // the sprite counter step lays the line out again.
    uint32_t restartPending = 0;
    // Kept for the state file; collisions found per pixel need neither.
    int32_t spriteSprSprNextPos = 0;
    int32_t spriteSprSprPossible = 1;
    // The current line's collisions per 8-pixel group g (pixels 8g to
    // 8g + 7, seen by reads from line cycle g + 1 on): sprite bits.
    static constexpr int collisionGroups = 65;
    uint8_t collideSprites[collisionGroups] = {};
    uint8_t collideBackground[collisionGroups] = {};
    uint32_t collisionNextGroup = 0;  // first group not yet applied
    uint32_t collisionsPlanned = 0;   // the arrays may hold something
    uint32_t collisionKinds = 0;      // marked in the line: 1 sprite-sprite, 2 background
    // The collision raised its latch bit since its register was last read:
    // sprite-background, bit 1 ("spriteirq2trg"); sprite-sprite, bit 2 ("spriteirq4trg").
    int32_t backgroundCollisionRaised = 0;
    int32_t spriteCollisionRaised = 0;

    // ---- record cursors (indexes into ScreenRecord halves) ----
    uint32_t recordingHalf = 0;          // "saveVicDataIndex"
    // The renderer's frame count at the last hand-over ("lastVicFrame").
    uint32_t lastHandOverFrame = 0xFFFFFFFF;
    uint32_t changeLogEnd = 0;           // next free log entry ("gfxsavedata")
    uint32_t nextSpriteItem = 1;         // next free sprite item ("spriteSaveIndexMax")
    uint32_t spriteListTails[9] = {};    // last item of each list, 0 empty ("spriteSaveIndex")
    uint32_t nextRowIndex = 80;          // next free row value index ("vicCharDmaData")
    uint32_t charDmaHalf = 0;        // half and index of the current row
    uint32_t charDmaData = 0;
    uint32_t gfxDmaDataLine = 0;     // value index of the current line
    uint32_t spriteDmaDataLine = 0;  // word index of the current line

    // ---- tables ----
    uint32_t lineStart[512] = {};
    // Entry m*256 + mask: request cycle of the lowest sprite >= m in mask.
    uint32_t spriteDmaTable[8][256] = {};
    uint8_t busFetchKind[65] = {};   // what each line cycle's bus byte is
    uint8_t busFetchArg[65] = {};

    ScreenRecord& record();
    const uint32_t* currentRow() const;

private:
    void writeControl1(uint32_t v, uint32_t now, uint32_t lc);
    // The compare value written at cycle now (line cycle lc); 1 when it
    // raised the interrupt.
    int writeCompare(uint32_t compare, uint32_t now, uint32_t lc);
    void writeInterruptLatch(uint32_t v);
    void writeInterruptEnable(uint32_t v, uint32_t now);
    void releaseInterrupt();
    void setGfxMode(uint32_t mode);
    // Absolute request time of the first sprite >= from that fetches, for the
    // chain whose sprite 0 request lies in the line starting at chainLine.
    uint32_t nextSpriteRequest(uint32_t chainLine, int from) const;
    uint32_t sprite_b(int n) const;
};

// Handler tables for the machine: tags 0x80 + offset for $D000-$D02E, entry 47
// serves $D02F-$D03F (reads 0xFF). Writes of read-only registers ignore.
extern const ReadHandler vicReadHandlers[48];
extern const WriteHandler vicWriteHandlers[48];

// Event handlers for the machine's event table (EventType Dma, VicSpriteOn,
// VicSpriteIndex, VicChar, VicBorder, VicDma, VicCharIndex, VicGfxRead,
// VicCollision).
uint32_t vicDmaEvent(C64& c64);
uint32_t spriteOnEvent(C64& c64);
uint32_t vicSpriteIndexEvent(C64& c64);
uint32_t charEvent(C64& c64);
uint32_t borderEvent(C64& c64);
uint32_t charDmaEvent(C64& c64);
uint32_t charIndexEvent(C64& c64);
uint32_t rasterLineEvent(C64& c64);
uint32_t collisionEvent(C64& c64);

// I/O1 and I/O2 with nothing in the expansion port: the VIC-II's bus byte.
uint32_t readOpenBus(C64& c64, uint32_t address);
