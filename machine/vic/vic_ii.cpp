// The VIC-II's life cycle and the pieces the other VIC-II files share: the
// reset, the system-mode tables, the frame wrap with the hand-over of the
// recorded half, the interrupt line, the event group, the bounded record
// appends, the bus takeover that runs the stolen cycles' events, and the bus
// byte per cycle.
#include <cstring>

#include "machine/c64.h"

namespace {

// Keeps the chip's events in order and its record consistent across frames. The event slots hold
// frame cycles and are reduced to one cached minimum, so a slot is set first and scheduleEvent or
// updateEvents called after it. While the processor is stopped, runEventsBefore runs whatever
// falls due, including the frame wrap, which moves every time back. The timing tables depend only
// on the line length and must be rebuilt by setSystemMode when it changes; busByte reads one of
// them to tell what the bus carries in a cycle.
enum BusFetch : uint8_t { busIdle, busSpritePointer, busRefresh, busDisplay };

}  // namespace

// Building the tables reads cyclesLine, so the machine must have set it before it constructs the
// chip.
VicII::VicII(C64& machine) : c64(machine) {
    for (int n = 0; n < 8; n++) {
        spriteStart[n] = 104;
        spriteLen[n] = 24;
        spriteRestart[n] = ScreenRecord::noRearm;
    }
    setSystemMode();
}

ScreenRecord& VicII::record() { return c64.screenRecord; }

// Codes lie at 0-39 and colours at 40-79 of the row.
const uint32_t* VicII::currentRow() const {
    return &c64.screenRecord.half[charDmaHalf & 1].rowData[charDmaData];
}

// The result can exceed the line: with 63 cycles sprite 7 gives 68, which is cycle 5 of the next
// line.
uint32_t VicII::sprite_b(int n) const {
    // Request cycle of sprite n's fetch, counted from its chain line's start.
    return (c64.cyclesLine == 63 ? 54u : 55u) + 2u * uint32_t(n);
}

void VicII::setSystemMode() {
    for (uint32_t n = 0; n < 512; n++) lineStart[n] = n * c64.cyclesLine;
    buildVicBusFetchTable();
    buildSpriteDmaTables();
}

void VicII::reset() {
    std::memset(regs, 0, sizeof regs);
    vicRaster = vicRasterCycle = vicRasterCompare = 0;
    vicBlank = 1;
    vicMiddleBorder = 1;
    vicgfxenable = 0;
    vicIdleGfxAddr = 0x3FFF;
    vicGfxScrollOffset = 0;
    noTakeoverPending = 1;
    spritedma = 0;
    gfxDmaMode = 0;
    vic16Kbase = 0;
    charBase = matrixBase = 0;
    viccharindex = 0;
    viccharindexadd = 40;
    gfxCharIndex = 0;
    gfxDmaRow = 7;
    gfxReadRowX = 0;
    gfxLineFetched = 0;
    vicSpriteOndata = 0;
    vicSpriteLowest = c64.linesFrame;
    for (int n = 0; n < 8; n++) {
        spriteindex[n] = 0;
        spriteStart[n] = 104;
        spriteLen[n] = 24;
        spriteRestart[n] = ScreenRecord::noRearm;
        spritepixels[n][0] = spritepixels[n][1] = 0;
    }
    spriteIndexNext = 0xFF;
    spriteIndexOldNext = 0xFF;
    vicSpriteIndexX = 0;
    spriteValid = 0;
    restartPending = 0;
    spriteSprSprNextPos = 0;
    spriteSprSprPossible = 1;
    backgroundCollisionRaised = spriteCollisionRaised = 0;
    for (int g = 0; g < collisionGroups; g++) collideSprites[g] = collideBackground[g] = 0;
    collisionNextGroup = 0;
    collisionsPlanned = 0;
    collisionKinds = 0;
    collisionCy = idle;

    recordingHalf = 0;
    // No ordinary frame count equals this, so the first wrap hands its half over.
    lastHandOverFrame = 0xFFFFFFFF;
    changeLogEnd = 0;
    // Index 0 is never given out, because 0 in a head or tail means an empty list.
    nextSpriteItem = 1;
    for (uint32_t& i : spriteListTails) i = 0;
    // Row 0 is reserved for the row in progress, so the first fetch writes behind it.
    nextRowIndex = ScreenRecord::rowValues;
    charDmaHalf = 0;
    charDmaData = 0;
    gfxDmaDataLine = 0;
    spriteDmaDataLine = 0;
    interruptLine = 0;
    record().resetHalves();
    record().reset();

    rasterLineCy = c64.cyclesLine;
    borderCy = 0x30 * c64.cyclesLine;
    // idle lies above every cycle of a frame, so an unused slot loses each comparison for the
    // earliest.
    badLineCy = rowFetchCy = rowEndCy = idle;
    spriteOnCy = spriteCounterCy = idle;
    c64.rastercy = 0;
    c64.dmacy = 11;
    findNextSpriteStart(0);
}

void VicII::frameWrap(uint32_t a) {
    ScreenRecord& rec = record();
    viccharindex = 0;
    viccharindexadd = 40;
    vicgfxenable = 0;
    gfxDmaRow = 7;
    rec.closeChangeLog(int(recordingHalf), changeLogEnd);

    const uint32_t rendered = uint32_t(rec.framesRendered());
    // If the renderer's count has not moved since the last hand-over, the halves stay as they are
    // and the new frame overwrites the one just finished, leaving the half already handed over
    // untouched.
    if (rendered != lastHandOverFrame) {
        lastHandOverFrame = rendered;
        rec.setNextHalf(int(recordingHalf));
        recordingHalf ^= 1;
    }

    ScreenRecord::Half& h = rec.half[recordingHalf];
    h.middleBorderAtStart = vicMiddleBorder;
    // Must precede the copy below, which carries the idle byte to the record in register slot 63.
    regs[VicIdleByte] = c64.ramCells[vicIdleGfxAddr & 0xFFFF] & 0xFF;
    std::memcpy(h.registersAtStart, regs, sizeof regs);
    changeLogEnd = 0;
    h.changeLog[0].cycle = ScreenRecord::endOfLog;
    nextSpriteItem = 1;
    for (int i = 0; i < 9; i++) spriteListTails[i] = h.spriteListHeads[i] = 0;
    // The row in progress becomes row 0 of the new half.
    uint32_t row[ScreenRecord::rowValues];
    // Goes through a local copy because without a hand-over source and destination lie in the same
    // half and may be the same row. It must also run before charDmaHalf and charDmaData change, as
    // currentRow depends on them.
    std::memcpy(row, currentRow(), sizeof row);
    std::memcpy(h.rowData, row, sizeof row);
    charDmaHalf = recordingHalf;
    charDmaData = 0;
    nextRowIndex = ScreenRecord::rowValues;
    gfxDmaDataLine = 0;
    spriteDmaDataLine = 0;

    const uint32_t L = c64.cyclesLine;
    findNextSpriteStart((L - sprite_b(0) + a) / L);
}

// The caller has already set the source bit and checked it against the enable register, as
// applyCollisionsBefore does.
void VicII::raiseInterrupt(uint32_t now) {
    regs[VicInterruptLatch] |= 0x80;
    interruptLine = 1;
    c64.updateIrqLine();
    if (c64.cpu.irqUnmasked) c64.exceptioncy = now + 1;
}

// The order of the comparisons settles which type wins when slots share a cycle, so it matters to
// the result.
void VicII::updateEvents() {
    uint32_t t = rasterLineCy;
    EventType k = EventType::VicGfxRead;
    earlierSlot(t, k, rowEndCy, EventType::VicCharIndex);
    earlierSlot(t, k, badLineCy, EventType::VicChar);
    earlierSlot(t, k, rowFetchCy, EventType::VicDma);
    earlierSlot(t, k, spriteOnCy, EventType::VicSpriteOn);
    earlierSlot(t, k, spriteCounterCy, EventType::VicSpriteIndex);
    earlierSlot(t, k, borderCy, EventType::VicBorder);
    earlierSlot(t, k, collisionCy, EventType::VicCollision);
    groupCy = t;
    groupType = k;
}

// The slot itself must already hold time, since updateEvents reads the slots again. With the
// border leading at 500, a collision at 480 takes over, one at 500 forces the full comparison and
// one at 520 changes nothing.
void VicII::scheduleEvent(uint32_t time, EventType type) {
    if (type == groupType) {
        if (time <= groupCy) groupCy = time;
        else updateEvents();
    } else if (time == groupCy) {
        updateEvents();
    } else if (time < groupCy) {
        groupCy = time;
        groupType = type;
    }
}

// The group minimum is not touched here, so updateEvents must follow before groupCy is used.
void VicII::rebaseFrame(uint32_t f) {
    rebaseSlot(badLineCy, f, idle);
    rebaseSlot(borderCy, f, idle);
    rebaseSlot(rasterLineCy, f, idle);
    rebaseSlot(spriteCounterCy, f, idle);
    rowFetchCy = idle;
    rowEndCy = idle;
    collisionCy = idle;
}

void VicII::logChange(uint32_t cycle, uint32_t kind, uint32_t value) {
    changeLogEnd = record().appendChange(int(recordingHalf), changeLogEnd, cycle, kind, value);
}

void VicII::addSpriteItem(int list, uint32_t position, uint32_t kind, uint32_t value) {
    ScreenRecord& rec = record();
    // A full pool drops the item and counts it; the lists built so far stay intact.
    if (nextSpriteItem >= uint32_t(ScreenRecord::spriteItems)) {
        rec.droppedItems++;
        return;
    }
    ScreenRecord::Half& h = rec.half[recordingHalf];
    const uint32_t i = nextSpriteItem++;
    h.spriteChanges[i] = {position & 0xFFFFFF, 0, kind, value};
    // Appending at the tail keeps call order: if list 3 ends in item 1 and gets item 5, item 1
    // then points to 5.
    if (spriteListTails[list]) h.spriteChanges[spriteListTails[list]].next = i;
    else h.spriteListHeads[list] = i;
    spriteListTails[list] = i;
}

uint32_t VicII::finishEvent(uint32_t now) { return c64.chainNextEvent(now); }

// Runs, in time order, every event due before resume while the processor
// stands still. A frame wrap among them moves every time back by a frame;
// the returned shift tells the caller to move its own times too.
uint32_t VicII::runEventsBefore(uint32_t& resume) {
    uint32_t shift = 0;
    for (;;) {
        c64.nextEvent();
        // An event due exactly at resume is left to the caller.
        if (c64.eventcy >= resume) break;
        const uint32_t frame = c64.frameCounter;
        c64.cycle = c64.eventcy;
        c64.currentEventHandler(c64);
        if (c64.frameCounter != frame) {
            // With a 19656-cycle frame, a resume of 19660 becomes 4.
            resume -= c64.cyclesFrame;
            shift += c64.cyclesFrame;
        }
    }
    return shift;
}

uint32_t VicII::stallUntil(uint32_t resume) {
    runEventsBefore(resume);
    c64.nextEvent();
    c64.cycle = resume;
    // The handler of an event due right at resume returns the countdown to the one after it, so
    // its result is passed on.
    if (c64.eventcy == resume) return c64.currentEventHandler(c64);
    return c64.eventcy - resume;
}

void VicII::buildVicBusFetchTable() {
    const uint32_t L = c64.cyclesLine;
    for (uint32_t lc = 0; lc < 65; lc++) {
        busFetchKind[lc] = busIdle;
        busFetchArg[lc] = 0;
    }
    auto pointer = [&](uint32_t lc, int n) {
        busFetchKind[lc] = busSpritePointer;
        busFetchArg[lc] = uint8_t(n);
    };
    // Each pointer read comes three cycles after sprite_b(n), wrapped at the line length. With 65
    // cycles sprite 3 gives 64, still inside the line, and sprite 4 gives 66, so cycle 1; on
    // shorter lines sprite 3 already wraps to 0.
    if (L == 65) {
        for (int n = 4; n < 8; n++) pointer(uint32_t(1 + 2 * (n - 4)), n);
        pointer(64, 3);
    } else {
        for (int n = 3; n < 8; n++) pointer(uint32_t(2 * (n - 3)), n);
    }
    const uint32_t first = L == 63 ? 57 : 58;
    for (int n = 0; n < 3; n++) pointer(first + uint32_t(2 * n), n);
    for (uint32_t k = 0; k < 5; k++) {
        busFetchKind[10 + k] = busRefresh;
        busFetchArg[10 + k] = uint8_t(k);
    }
    for (uint32_t lc = 15; lc <= 54; lc++) busFetchKind[lc] = busDisplay;
}

// lineCycle is unsigned, so a cycle before the line's start wraps to a huge value and also gets
// the idle byte.
uint32_t VicII::busByte(uint32_t lineCycle) {
    if (lineCycle >= c64.cyclesLine) lineCycle = 9;  // no fetch there: the idle byte
    switch (busFetchKind[lineCycle]) {
    case busSpritePointer: return bankRamByte(matrixBase + 0x3F8 + busFetchArg[lineCycle]);
    case busRefresh: return bankRamByte(0x3F00 + ((0xFF - 5 * vicRaster - busFetchArg[lineCycle]) & 0xFF));
    case busDisplay: {
        const uint32_t c = lineCycle - 15;
        // 0x39FF is 0x3FFF with address bits 9 and 10 cleared, the same masking gAccessAddress
        // applies.
        if (!vicgfxenable) return bankRamByte((regs[VicControl1] & 0x40) ? 0x39FF : 0x3FFF);
        return viewByte(gAccessAddress(gfxDmaMode & 7, currentRow()[c], viccharindex + c));
    }
    default: return bankRamByte(0x3FFF);
    }
}

void VicII::setBank(uint32_t base16k, uint32_t now) {
    // Columns already passed must be recorded before the base changes, or they would be read from
    // the new bank.
    recordColumnsBefore(now);
    vic16Kbase = base16k & 0xC000;
    vicIdleGfxAddr = vic16Kbase + ((regs[VicControl1] & 0x40) ? 0x39FF : 0x3FFF);
    logChange(now + 1, changeIdleByte, c64.ramCells[vicIdleGfxAddr] & 0xFF);
    replanCollisions(now);
}

void VicII::buildSpriteDmaTables() {
    const uint32_t L = c64.cyclesLine;
    const uint32_t B0 = sprite_b(0);
    for (int m = 0; m < 8; m++) {
        for (uint32_t mask = 0; mask < 256; mask++) {
            uint32_t v;
            int n = m;
            while (n < 8 && !(mask & (1u << n))) n++;
            // Sprites 5-7 request in the line after the chain's start, so from m = 5 times count
            // from that line: with 63 cycles, sprite 6 alone gives 66 for m = 0 and 3 for m = 5.
            // With no sprite left, the result is the next sprite 0 request, or idle when m = 0.
            if (n < 8) v = m <= 4 ? sprite_b(n) : sprite_b(n) - L;
            else v = m == 0 ? idle : (m <= 4 ? L + B0 : B0);
            spriteDmaTable[m][mask] = v;
        }
    }
}

// ---- handlers for the machine's tables ----

namespace {

template <int R>
uint32_t readVic(C64& c64, uint32_t) {
    return c64.vic.readRegister(R);
}

template <int R>
uint32_t writeVic(C64& c64, uint32_t value, uint32_t left) {
    return c64.vic.writeRegister(R, value, left);
}

}  // namespace

// Position n must hold register n, as the handlers ignore the address they are given.
const ReadHandler vicReadHandlers[48] = {
#define R(n) readVic<n>
    R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11), R(12), R(13), R(14), R(15),
    R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25), R(26), R(27), R(28), R(29), R(30),
    R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38), R(39), R(40), R(41), R(42), R(43), R(44), R(45),
    R(46), R(47),
#undef R
};

const WriteHandler vicWriteHandlers[48] = {
#define W(n) writeVic<n>
    W(0), W(1), W(2), W(3), W(4), W(5), W(6), W(7), W(8), W(9), W(10), W(11), W(12), W(13), W(14), W(15),
    W(16), W(17), W(18), W(19), W(20), W(21), W(22), W(23), W(24), W(25), W(26), W(27), W(28), W(29), W(30),
    W(31), W(32), W(33), W(34), W(35), W(36), W(37), W(38), W(39), W(40), W(41), W(42), W(43), W(44), W(45),
    W(46), W(47),
#undef W
};

uint32_t vicDmaEvent(C64& c64) { return c64.vic.vicDmaEvent(); }
uint32_t spriteOnEvent(C64& c64) { return c64.vic.spriteOnEvent(); }
uint32_t vicSpriteIndexEvent(C64& c64) { return c64.vic.vicSpriteIndexEvent(); }
uint32_t charEvent(C64& c64) { return c64.vic.charEvent(); }
uint32_t borderEvent(C64& c64) { return c64.vic.borderEvent(); }
uint32_t charDmaEvent(C64& c64) { return c64.vic.charDmaEvent(); }
uint32_t charIndexEvent(C64& c64) { return c64.vic.charIndexEvent(); }
uint32_t rasterLineEvent(C64& c64) { return c64.vic.rasterLineEvent(); }
uint32_t collisionEvent(C64& c64) { return c64.vic.collisionEvent(); }

// The current cycle is the next event's time less the countdown still to run: 500 with 20 left is
// cycle 480.
uint32_t readOpenBus(C64& c64, uint32_t) {
    return c64.vic.busByteAt(c64.eventcy - c64.cpu.parkedCountdown) & 0xFF;
}
