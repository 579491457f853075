// VIC-II timing seen from short 6502 programs run on the whole machine: the
// raster interrupt, bad lines, sprite DMA, the display-enable rule of line
// $30 and the vertical border trick. Reads of $DE00 (I/O 1) are logged with
// their cycle, so a stream of LDA $DE00 (four read cycles each) shows every
// cycle the VIC-II takes from the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "machine/c64.h"

namespace {

struct Read {
    uint32_t frame, cycle, raster, lineCycle, address;
};

std::vector<Read>* readLog = nullptr;

uint32_t logRead(C64& c64, uint32_t address) {
    if (readLog) {
        const uint32_t now = c64.eventcy - c64.cpu.parkedCountdown;
        readLog->push_back({c64.frameCounter, now, c64.vic.vicRaster, now - c64.vic.vicRasterCycle, address});
    }
    return 0;
}

struct Rig {
    std::unique_ptr<C64> c64 = std::make_unique<C64>();
    std::vector<Read> reads;

    explicit Rig(SystemMode mode = SystemModePal) {
        if (mode != SystemModePal) {
            c64->setSystemMode(mode);
            c64->hardReset();
        }
        readLog = &reads;
        c64->memory.readHandlers[TagIo1] = logRead;
        c64->memory.fetchHandlers[TagIo1] = logRead;
        vector(0xFFFC, 0x0900);
        vector(0xFFFE, 0x0A00);
    }
    ~Rig() { readLog = nullptr; }
    void vector(uint32_t at, uint32_t to) {
        const uint8_t b[2] = {uint8_t(to), uint8_t(to >> 8)};
        c64->loadRom(at, 2, b);
    }
    void poke(uint32_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) c64->ramCells[at++] = b;
    }
    // LDA $DE00 repeated from $1000 to $8FFF, the last one LDA $DE01 (the
    // JMP $1000 after it adds three cycles to its gap).
    void readStream(uint8_t opcode = 0xAD) {
        uint32_t at = 0x1000;
        for (; at + 9 < 0x9000; at += 3) poke(at, {opcode, 0x00, 0xDE});
        poke(at, {opcode, 0x01, 0xDE});
        poke(at + 3, {0x4C, 0x00, 0x10});
    }
    void frames(int n) {
        for (int i = 0; i < n; i++) c64->runUntil(0);
    }
    // Cycles stolen between consecutive stream reads of one frame, by line
    // of the read before the gap.
    struct Gap {
        Read before, after;
        uint32_t stolen;
    };
    std::vector<Gap> gaps(uint32_t frame, uint32_t expected = 4) const {
        std::vector<Gap> out;
        for (size_t i = 1; i < reads.size(); i++) {
            const Read& a = reads[i - 1];
            const Read& b = reads[i];
            if (a.frame != frame || b.frame != frame || b.cycle < a.cycle) continue;
            // The stream's last read ($DE01) is followed by its JMP back.
            const uint32_t normal = a.address == 0xDE01 ? expected + 3 : expected;
            const uint32_t gap = b.cycle - a.cycle;
            if (gap > normal) out.push_back({a, b, gap - normal});
        }
        return out;
    }
};

TEST(VicTiming, BadLinesOfYScroll3StopTheProcessorFromCycle11To53) {
    Rig r;
    r.poke(0x0900, {0xA9, 0x1B, 0x8D, 0x11, 0xD0, 0x4C, 0x00, 0x10});  // LDA #$1B STA $D011 JMP $1000
    r.readStream();
    r.frames(3);
    const uint32_t frame = r.c64->frameCounter - 1;
    std::set<uint32_t> lines;
    for (const Rig::Gap& g : r.gaps(frame)) {
        if (g.stolen < 10) continue;  // the loop's JMP
        lines.insert(g.before.raster);
        EXPECT_EQ(g.stolen, 43u) << "line " << g.before.raster;
        EXPECT_LE(g.before.lineCycle, 10u);
        EXPECT_GE(g.after.lineCycle, 54u);
        EXPECT_EQ(g.after.raster, g.before.raster);
    }
    std::set<uint32_t> expected;
    for (uint32_t l = 0x33; l <= 0xF3; l += 8) expected.insert(l);
    EXPECT_EQ(lines, expected);
}

TEST(VicTiming, BadLineTakeoverWaitsForTheFirstReadCycle) {
    // INC $DE00 has two write cycles in a row: met at line cycle 11, the bad
    // line takes the bus at the next read cycle, so it costs 41 to 43 cycles.
    // Streams of INC $DE00 with a filler (NOP, BIT $EA, NOP NOP) meet line
    // cycle 11 in different cycles of their pattern on different bad lines.
    struct Filler {
        std::vector<uint8_t> bytes;
        uint32_t cycles;
    };
    const Filler fillers[] = {{{0xEA}, 8}, {{0x24, 0xEA}, 9}, {{0xEA, 0xEA}, 10}};
    std::set<uint32_t> seen;
    for (const Filler& f : fillers) {
        Rig r;
        r.poke(0x0900, {0xA9, 0x1B, 0x8D, 0x11, 0xD0, 0x4C, 0x00, 0x10});
        const uint32_t step = 3 + uint32_t(f.bytes.size());
        uint32_t at = 0x1000;
        for (; at + 2 * step < 0x9000; at += step) {
            r.poke(at, {0xEE, 0x00, 0xDE});
            for (size_t i = 0; i < f.bytes.size(); i++) r.c64->ramCells[at + 3 + i] = f.bytes[i];
        }
        r.poke(at, {0x4C, 0x00, 0x10});
        r.frames(3);
        int badLines = 0;
        for (const Rig::Gap& g : r.gaps(r.c64->frameCounter - 1, f.cycles)) {
            if (g.stolen < 30) continue;
            badLines++;
            EXPECT_GE(g.stolen, 41u);
            EXPECT_LE(g.stolen, 43u);
            EXPECT_GE(g.after.lineCycle, 54u);
            seen.insert(g.stolen);
        }
        EXPECT_EQ(badLines, 25) << f.cycles;
    }
    EXPECT_GE(seen.size(), 2u) << "bad lines met in read and in write cycles";
}

TEST(VicTiming, AReadAtLineCycle11ResumesAtCycle54) {
    // Whatever the phase of the stream, the read due at line cycle 11 of a bad
    // line is performed at 54.
    int seen = 0;
    for (int phase = 0; phase < 4; phase++) {
        Rig r;
        r.poke(0x0900, {0xA9, 0x1B, 0x8D, 0x11, 0xD0, 0x4C, 0x00, 0x10});
        r.readStream();
        r.frames(2);
        // Shift the stream by one cycle per phase: a one-cycle longer start.
        r.reads.clear();
        r.c64->runUntil((r.c64->cycle + 1 + phase) % r.c64->cyclesFrame);
        r.frames(1);
        for (const Rig::Gap& g : r.gaps(r.c64->frameCounter - 1)) {
            if (g.stolen != 43) continue;
            if (g.before.address != 0xDE00 || g.before.lineCycle + 4 != 11) continue;
            EXPECT_EQ(g.after.lineCycle, 54u);
            seen++;
        }
    }
    EXPECT_GT(seen, 0);
}

struct LoneSprite7 {
    SystemMode mode;
    uint32_t first;  // first stolen line cycle (in the line after the sprite's line)
};

TEST(VicTiming, LoneSprite7StopsTheProcessorForFiveCycles) {
    // PAL: cycles 5-9; NTSC (65 cycles): 4-8; old NTSC (64 cycles): 5-9.
    for (const LoneSprite7 c : {LoneSprite7{SystemModePal, 5}, LoneSprite7{SystemModeNtsc, 4},
                                LoneSprite7{SystemModeNtscOld, 5}}) {
        Rig r(c.mode);
        // DEN off (no bad lines), sprite 7 at y 100, enabled.
        r.poke(0x0900, {0xA9, 0x0B, 0x8D, 0x11, 0xD0, 0xA9, 100, 0x8D, 0x0F, 0xD0, 0xA9, 0x80, 0x8D, 0x15,
                        0xD0, 0x4C, 0x00, 0x10});
        r.readStream();
        r.frames(3);
        int stalls = 0;
        for (const Rig::Gap& g : r.gaps(r.c64->frameCounter - 1)) {
            if (g.stolen < 4) continue;
            stalls++;
            EXPECT_EQ(g.stolen, 5u) << "line " << g.after.raster << " mode " << c.mode;
            EXPECT_LT(g.before.cycle, g.after.cycle - g.after.lineCycle + c.first) << c.mode;
            EXPECT_GE(g.after.lineCycle, c.first + 5) << c.mode;
            EXPECT_GE(g.after.raster, 101u);
            EXPECT_LE(g.after.raster, 121u);
        }
        EXPECT_EQ(stalls, 21) << c.mode;
    }
}

struct SpriteStall {
    uint8_t mask;
    uint32_t stops[2][2];  // {first stolen line cycle, cycles stolen}; 0 cycles: none
};

TEST(VicTiming, SpriteFetchChainsStopTheProcessorOnce) {
    // Cycles counted from the start of line 110 (63 and on: line 111).
    const SpriteStall cases[] = {
        {0x01, {{54, 5}, {0, 0}}},   // sprite 0 alone: 54-58
        {0x05, {{54, 9}, {0, 0}}},   // 0 and 2: one stop up to the next line's cycle 0
        {0x09, {{54, 5}, {60, 5}}},  // 0 and 3: two stops
        {0xFF, {{54, 19}, {0, 0}}},  // all eight: 54 to the next line's cycle 9
        {0x60, {{64, 7}, {0, 0}}},   // 5 and 6: the next line's cycles 1-7
    };
    for (const SpriteStall& c : cases) {
        // A logged read only bounds where a stop began (after the read before
        // the gap, at the latest where the next read was due); the stream runs
        // in four phases. Stops close together may share one gap, so the
        // stolen cycles are compared as a sum.
        for (int phase = 0; phase < 4; phase++) {
            Rig r;
            std::vector<uint8_t> code = {0xA9, 0x0B, 0x8D, 0x11, 0xD0};  // DEN off
            for (int n = 0; n < 8; n++) {
                const uint8_t y[] = {0xA9, 100, 0x8D, uint8_t(1 + 2 * n), 0xD0};
                code.insert(code.end(), y, y + 5);
            }
            for (int i = 0; i < phase; i++) code.insert(code.end(), {0x24, 0xEA});  // BIT $EA: 3 cycles
            const uint8_t rest[] = {0xA9, c.mask, 0x8D, 0x15, 0xD0, 0x4C, 0x00, 0x10};
            code.insert(code.end(), rest, rest + 8);
            for (size_t i = 0; i < code.size(); i++) r.c64->ramCells[0x0900 + i] = code[i];
            r.readStream();
            r.frames(3);
            const uint32_t line110 = 110 * 63;
            uint32_t total = 0, first = 0;
            for (const Rig::Gap& g : r.gaps(r.c64->frameCounter - 1)) {
                if (g.stolen < 4) continue;
                const uint32_t begin = g.before.cycle + 1 - line110;
                if (begin < 40 || begin > 63 + 11) continue;  // not a stop of line 110's fetches
                // After the stream's last read the JMP's cycles widen the bound.
                if (!total && g.before.address == 0xDE00) first = begin;
                total += g.stolen;
            }
            uint32_t wantTotal = 0;
            for (const auto& w : c.stops) wantTotal += w[1];
            EXPECT_EQ(total, wantTotal) << "mask " << int(c.mask) << " phase " << phase;
            // The first stolen cycle lies after the read before the gap and
            // no later than the read that was due next.
            if (first) {
                EXPECT_LE(first, c.stops[0][0]) << "mask " << int(c.mask) << " phase " << phase;
                EXPECT_GE(first + 3, c.stops[0][0]) << "mask " << int(c.mask) << " phase " << phase;
            }
        }
    }
}

TEST(VicTiming, SpriteRequestDuringWriteCyclesWaitsForTheNextRead) {
    // A stream of INC $DE00 (read, read, read, read, write, write): sprite 4's
    // request at line cycle 62 meets write cycles in some phases and takes
    // the bus at the next read, up to the next line's cycle 1; the stop
    // always ends at the next line's cycle 3.
    for (int nops = 0; nops < 3; nops++) {
        for (int bits = 0; bits < 2; bits++) {
            Rig r;
            std::vector<uint8_t> code = {0xA9, 0x0B, 0x8D, 0x11, 0xD0, 0xA9, 100, 0x8D, 0x09, 0xD0,
                                         0xA9, 0x10, 0x8D, 0x15, 0xD0};
            for (int i = 0; i < nops; i++) code.push_back(0xEA);
            for (int i = 0; i < bits; i++) code.insert(code.end(), {0x24, 0xEA});
            code.insert(code.end(), {0x4C, 0x00, 0x10});
            for (size_t i = 0; i < code.size(); i++) r.c64->ramCells[0x0900 + i] = code[i];
            r.readStream(0xEE);
            r.frames(3);
            int stops = 0;
            for (const Rig::Gap& g : r.gaps(r.c64->frameCounter - 1, 6)) {
                if (g.stolen > 60) continue;
                stops++;
                EXPECT_GE(g.stolen, 3u) << nops << " " << bits;
                EXPECT_LE(g.stolen, 5u) << nops << " " << bits;
            }
            EXPECT_EQ(stops, 21) << nops << " " << bits;
        }
    }
}

TEST(VicTiming, DisplayEnableClearedThroughLine30GivesAFrameWithoutBadLines) {
    Rig r;
    r.poke(0x0900, {
                       0xA9, 0x0B, 0x8D, 0x11, 0xD0,  // DEN off
                       0xAD, 0x12, 0xD0, 0xC9, 0xF8, 0xD0, 0xF9,  // wait for line $F8
                       0xAD, 0x12, 0xD0, 0xC9, 0x40, 0xD0, 0xF9,  // then for line $40
                       0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // DEN on, YSCROLL 3
                       0x4C, 0x00, 0x10,
                   });
    r.readStream();
    r.frames(4);
    ASSERT_FALSE(r.reads.empty());
    const uint32_t first = r.reads.front().frame;
    int badLines = 0;
    for (const Rig::Gap& g : r.gaps(first)) badLines += g.stolen >= 40;
    EXPECT_EQ(badLines, 0) << "frame with DEN off at line $30";
    badLines = 0;
    for (const Rig::Gap& g : r.gaps(first + 1)) badLines += g.stolen >= 40;
    EXPECT_EQ(badLines, 25) << "the next frame";
}

TEST(VicTiming, RasterInterruptFiresOnTheCompareLine) {
    for (uint32_t compare : {0x00u, 0x30u, 0x80u, 0x105u, 0x137u}) {
        Rig r;
        r.poke(0x0900, {
                           0xA9, uint8_t(compare), 0x8D, 0x12, 0xD0,                    // $D012
                           0xA9, uint8_t(0x1B | ((compare >> 1) & 0x80)), 0x8D, 0x11, 0xD0,  // $D011
                           0xA9, 0x01, 0x8D, 0x1A, 0xD0,                                // $D01A
                           0x58,                                                        // CLI
                           0x4C, 0x10, 0x09,                                            // JMP *
                       });
        // Handler: LDA $DE00 (logged), LDA #$FF, STA $D019, RTI.
        r.poke(0x0A00, {0xAD, 0x00, 0xDE, 0xA9, 0xFF, 0x8D, 0x19, 0xD0, 0x40});
        r.frames(5);
        // From the third frame on: the set-up may end inside the compare line.
        std::vector<Read> hits;
        for (const Read& x : r.reads)
            if (x.frame >= 3 && x.frame < r.c64->frameCounter) hits.push_back(x);
        ASSERT_FALSE(hits.empty()) << compare;
        for (const Read& h : hits) {
            EXPECT_EQ(h.raster, compare);
            // Raised at the line start (frame cycle 1 for line 0), taken after
            // the JMP in progress and the 7-cycle interrupt sequence.
            const uint32_t lc = compare == 0 ? h.cycle - 1 : h.lineCycle;
            EXPECT_GE(lc, 10u) << compare;
            EXPECT_LE(lc, 16u) << compare;
        }
        EXPECT_EQ(hits.size(), size_t(r.c64->frameCounter - 3)) << "one per frame, compare " << compare;
    }
}

TEST(VicTiming, RasterCompareZeroIsRaisedAtFrameCycle1) {
    Rig r;
    r.poke(0x0900, {0x4C, 0x00, 0x09});  // JMP *
    r.frames(2);
    // Step instruction by instruction over the frame end.
    r.c64->runUntil(r.c64->cyclesFrame - 20);
    r.c64->vic.regs[0x19] = 0;
    uint32_t raisedAt = 0xFFFFFFFF;
    for (int i = 0; i < 20 && raisedAt == 0xFFFFFFFF; i++) {
        const uint32_t before = r.c64->cycle;
        r.c64->runUntil(before + 1);
        if (r.c64->vic.regs[0x19] & 1) raisedAt = r.c64->cycle;
        else EXPECT_TRUE(before < r.c64->cyclesFrame - 3 || r.c64->cycle == 0 || r.c64->vic.vicRaster != 0);
    }
    ASSERT_NE(raisedAt, 0xFFFFFFFFu);
    EXPECT_GE(raisedAt, 1u);
    EXPECT_LE(raisedAt, 4u);
    EXPECT_EQ(r.c64->vic.vicRaster, 0u);
}

// Renders every line of the frame handed over last and returns the pixel of
// line `line` at x.
PixelByte renderedPixel(C64& c64, uint32_t line, int x) {
    PixelByte p = 0;
    for (uint32_t l = 0; l < c64.screenRecord.linesFrame; l++) {
        PixelByte* row = c64.renderScreenLine();
        if (l == line) p = row[x];
    }
    return p;
}

TEST(VicTiming, ClearingRowSelectInLinesF8ToFAOpensTheVerticalBorder) {
    for (int trick = 0; trick < 2; trick++) {
        Rig r;
        r.poke(0x0900, {
                           0xA9, 0x1B, 0x8D, 0x11, 0xD0,              // 25 rows
                           0xAD, 0x12, 0xD0, 0xC9, 0xF9, 0xD0, 0xF9,  // wait for line $F9
                           0xA9, uint8_t(trick ? 0x13 : 0x1B), 0x8D, 0x11, 0xD0,
                           0xAD, 0x12, 0xD0, 0xC9, 0x20, 0xD0, 0xF9,  // wait for line $20
                           0x4C, 0x00, 0x09,
                       });
        int open = 0;
        for (int f = 0; f < 6; f++) {
            r.frames(1);
            const PixelByte p = renderedPixel(*r.c64, 0x110, 300);
            if (!(p & pixelTaken)) open++;
        }
        if (trick) EXPECT_GE(open, 4) << "border stays open below line $FB";
        else EXPECT_EQ(open, 0);
    }
}

}  // namespace

namespace {
struct Sample {
    uint32_t address, value, writeCycle;
};
std::vector<Sample>* sampleLog = nullptr;
uint32_t logWrite(C64& c64, uint32_t value, uint32_t countdown) {
    if (sampleLog) sampleLog->push_back({c64.cpu.writeAddress, value & 0xFF, c64.eventcy - countdown});
    return countdown;
}
}  // namespace

// The raster counter as a program reads it: LDA $D012 / STA $DE00 / LDA
// $D011 / STA $DE01 over the frame end, started at every phase. Each read is
// 4 cycles before its store; every read, the one in frame cycle 0 included,
// returns the line of its cycle: line 0 reads from the frame's cycle 0, as
// every other line from its first cycle.
TEST(VicTiming, RasterCounterReadsLineZeroFromFrameCycle0) {
    Rig r;
    std::vector<Sample> samples;
    sampleLog = &samples;
    r.c64->memory.writeHandlers[TagIo1] = logWrite;
    r.poke(0x0900, {0x4C, 0x00, 0x09});  // JMP *
    uint32_t at = 0x1000;
    for (int i = 0; i < 16; i++, at += 12)
        r.poke(at, {0xAD, 0x12, 0xD0, 0x8D, 0x00, 0xDE, 0xAD, 0x11, 0xD0, 0x8D, 0x01, 0xDE});
    r.poke(at, {0x4C, 0x00, 0x09});
    r.frames(2);
    const uint32_t F = r.c64->cyclesFrame, L = r.c64->cyclesLine;
    std::set<uint32_t> framePhases;
    for (uint32_t k = 0; k < 24; k++) {
        r.c64->runUntil(F - 120 + k);
        CpuRegisters regs;
        r.c64->getCpuRegisters(&regs);
        r.c64->cpu.setRegisters(regs.A, regs.X, regs.Y, regs.SR, regs.SP, 0x1000);
        samples.clear();
        r.c64->runUntil(200);
        for (const Sample& s : samples) {
            const uint32_t read = s.writeCycle >= 4 ? s.writeCycle - 4 : s.writeCycle + F - 4;
            const uint32_t line = read / L;
            framePhases.insert(read);
            if (s.address == 0xDE00)
                EXPECT_EQ(s.value, line & 0xFF) << "$D012 read in frame cycle " << read;
            else
                EXPECT_EQ(s.value & 0x80, line >= 256 ? 0x80u : 0u) << "$D011 read in frame cycle " << read;
        }
    }
    sampleLog = nullptr;
    EXPECT_TRUE(framePhases.count(0)) << "a read fell on frame cycle 0";
    EXPECT_TRUE(framePhases.count(F - 1));
    EXPECT_TRUE(framePhases.count(1));
}
