// The VIC-II as measured by small 6502 programs of its own (the .asm files
// here, each described at its top), run on the whole machine from several
// start seeds. Every read and write of the registers a program measures is
// logged with the cycle of its bus access, so each value can be compared
// with the rule for exactly that line cycle: collisions seen by a read in
// line cycle c are those at line pixels below 8c, a sprite x written in
// line cycle c counts from pixel 8(c + 1), and a raster compare written in
// a line's last cycle misses the next line's comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/documented_pixels.h"
#include "tests/support/headless_machine.h"
#include "tests/support/test_roms.h"

namespace {

constexpr uint32_t Seeds[] = {1, 7, 0xC0FFEE};

struct Access {
    uint64_t t;              // cycles since power-on (frame x cycles per frame + cycle)
    uint32_t raster, lineCycle;
    uint32_t reg;
    uint32_t value;
    bool write;
};

std::vector<Access>* accessLog = nullptr;

Access stamp(C64& m, uint32_t now, uint32_t reg, uint32_t value, bool write) {
    return {uint64_t(m.frameCounter) * m.cyclesFrame + now, m.vic.vicRaster, now - m.vic.vicRasterCycle, reg,
            value, write};
}

template <int R>
uint32_t loggedRead(C64& m, uint32_t address) {
    const uint32_t now = m.eventcy - m.cpu.parkedCountdown;
    const uint32_t v = vicReadHandlers[R](m, address);
    if (accessLog) accessLog->push_back(stamp(m, now, R, v, false));
    return v;
}

template <int R>
uint32_t loggedWrite(C64& m, uint32_t value, uint32_t left) {
    if (accessLog) accessLog->push_back(stamp(m, m.eventcy - left, R, value & 0xFF, true));
    return vicWriteHandlers[R](m, value, left);
}

template <int R>
void logRegister(C64& m) {
    m.memory.readHandlers[TagVicRegister + R] = loggedRead<R>;
    m.memory.writeHandlers[TagVicRegister + R] = loggedWrite<R>;
}

// CIA2 port A (the VIC-II bank) writes, logged as register 0xDD00.
constexpr uint32_t Cia2PortA = 0xDD00;
WriteHandler portAWrite = nullptr;

uint32_t loggedPortAWrite(C64& m, uint32_t value, uint32_t left) {
    if (accessLog) accessLog->push_back(stamp(m, m.eventcy - left, Cia2PortA, value & 0xFF, true));
    return portAWrite(m, value, left);
}

// What a program is given: the scene's parameters at $C200 (see setup.asm)
// and the data of sprites 0 and 1 (the same on every line).
struct Scene {
    uint32_t x0 = 0, x1 = 0, y = 100;
    uint32_t enable = 0x03;
    uint32_t screenCode = 0x20, colour = 1;
    uint32_t d011 = 0x1B, d016 = 0x08;
    uint32_t data0 = 0xFFFFFF, data1 = 0x800000;
    std::vector<uint8_t> extra;  // params + $20 on
};

// A rendered frame: the frame count it was recorded in, and its lines.
struct Frame {
    uint64_t frame;
    std::vector<std::vector<PixelByte>> lines;
};

struct Measurement {
    std::vector<Access> log;
    uint32_t cyclesFrame = 19656, cyclesLine = 63;
};

// Boots a machine powered on with the seed, runs the program in the scene
// and returns the logged accesses; false (with a failure) when it could
// not run to its end.
bool measure(const std::string& name, const Scene& s, uint32_t seed, Measurement& out,
             std::vector<Frame>* pictures = nullptr) {
    std::vector<uint8_t> prg;
    if (!headless::readFileBytes(std::string(VRN_VIC_PROGRAMS) + "/" + name + ".prg", prg)) {
        ADD_FAILURE() << name << ".prg was not built";
        return false;
    }
    auto m = std::make_unique<C64>(seed);
    if (!headless::loadRoms(*m, vrntest::romFolder())) return false;
    headless::WriteWatch watch(*m, 0xD7FF);
    if (headless::bootToReady(*m) < 0 || !headless::injectAndRun(*m, prg)) return false;
    uint8_t p[0x40] = {};
    p[0x00] = uint8_t(s.x0);
    p[0x01] = uint8_t(s.y);
    p[0x02] = uint8_t(s.x1);
    p[0x03] = uint8_t(s.y);
    p[0x10] = uint8_t(((s.x0 >> 8) & 1) | ((s.x1 >> 7) & 2));
    p[0x11] = uint8_t(s.enable);
    p[0x15] = uint8_t(s.screenCode);
    p[0x16] = uint8_t(s.colour);
    p[0x17] = uint8_t(s.d011);
    p[0x18] = uint8_t(s.d016);
    for (size_t i = 0; i < s.extra.size() && i < 0x20; i++) p[0x20 + i] = s.extra[i];
    m->writeRam(0xC200, sizeof p, p);
    for (int row = 0; row < 21; row++) {
        const uint32_t words[2] = {s.data0, s.data1};
        for (int n = 0; n < 2; n++) {
            const uint8_t b[3] = {uint8_t(words[n] >> 16), uint8_t(words[n] >> 8), uint8_t(words[n])};
            m->writeRam(uint32_t(0x2000 + 64 * n + 3 * row), 3, b);
        }
    }
    out.log.clear();
    out.cyclesFrame = m->cyclesFrame;
    out.cyclesLine = m->cyclesLine;
    accessLog = &out.log;
    logRegister<0x00>(*m);
    logRegister<0x02>(*m);
    logRegister<0x11>(*m);
    logRegister<0x12>(*m);
    logRegister<0x16>(*m);
    logRegister<0x19>(*m);
    logRegister<0x1E>(*m);
    logRegister<0x1F>(*m);
    logRegister<0x20>(*m);
    logRegister<0x21>(*m);
    portAWrite = m->memory.writeHandlers[TagCia2Register];
    m->memory.writeHandlers[TagCia2Register] = loggedPortAWrite;
    uint64_t cycles = 0;
    int result = -1;
    if (pictures) {
        // One frame rendered first: from then on each frame's recording is
        // handed to the renderer at its end.
        for (uint32_t l = 0; l < m->linesFrame; l++) m->renderScreenLine();
        for (int f = 0; f < 1000 && !watch.hit(); f++) {
            const uint64_t frame = m->frameCounter;
            m->runUntil(0);
            if (m->frameCounter == frame) continue;
            Frame picture{frame, {}};
            for (uint32_t l = 0; l < m->linesFrame; l++) {
                const PixelByte* p = m->renderScreenLine();
                picture.lines.emplace_back(p, p + m->screenRecord.pixelsLine);
            }
            pictures->push_back(std::move(picture));
        }
        if (watch.hit()) result = 0;
    } else {
        result = headless::runUntilWrite(*m, watch, 985248ull * 20, cycles);
    }
    accessLog = nullptr;
    EXPECT_EQ(result, 0) << name << " did not finish (seed " << seed << ")";
    return result == 0;
}

// Runs the program in the scene from every start seed and hands each run
// (with the rendered frames when pictures is set) to check; the seed is in
// the trace of every failure. A run that cannot finish ends the test.
template <class Check>
void measureFromEverySeed(const std::string& name, const Scene& s, bool pictures, Check check) {
    for (uint32_t seed : Seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Measurement run;
        std::vector<Frame> frames;
        if (!measure(name, s, seed, run, pictures ? &frames : nullptr)) return;
        check(run, frames);
    }
}

#define VRN_REQUIRE_PROGRAMS() VRN_REQUIRE_PROGRAM(VRN_VIC_PROGRAMS, "collision_reads")

// The first read of reg after access i (the log's size when none).
size_t nextRead(const std::vector<Access>& log, size_t i, uint32_t reg) {
    size_t j = i + 1;
    while (j < log.size() && !(log[j].reg == reg && !log[j].write)) j++;
    return j;
}

// Line pixel of a sprite x (the chip's x counter as the line's pixels count).
int32_t linePixel(uint32_t x) { return x < 400 ? int32_t(x) + 104 : int32_t(x) - 400; }

// ---- collisions read at every line cycle ----

struct CollisionCase {
    const char* name;
    uint32_t x0, x1, d016, screenCode;
};

// One overlap the scene gives on each of its lines: the register bits and
// its first and last pixel. Every overlapping pixel sets the bits again, so
// a read in the middle of an overlap is followed by the rest of it.
struct Hit {
    int32_t pixel, last;
    uint32_t sprites, background;
};

std::vector<Hit> hitsOf(const CollisionCase& k) {
    std::vector<Hit> hits;
    const int32_t p0 = linePixel(k.x0), p1 = linePixel(k.x1);
    if (p1 >= p0 && p1 < p0 + 24) hits.push_back({p1, p1, 3, 0});  // sprite 1's one pixel inside sprite 0
    if (k.screenCode == 0xA0) {                                     // solid characters: every cell foreground
        const int32_t first = 128 + int32_t(k.d016 & 7), end = first + 320;
        const int32_t from = std::max(p0, first), to = std::min(p0 + 24, end);
        if (from < to) hits.push_back({from, to - 1, 0, 1});
        if (p1 >= first && p1 < end) hits.push_back({p1, p1, 0, 2});
    }
    return hits;
}

class VicCollisionReads : public ::testing::TestWithParam<CollisionCase> {};

// The registers as a model of the rule sees them: a collision at pixel P of
// line k is there for accesses from cycle lineStart(k) + P / 8 + 1 on; the
// first after a register read raises its latch bit.
TEST_P(VicCollisionReads, EachReadSeesTheCollisionsAtPixelsBefore8c) {
    VRN_REQUIRE_PROGRAMS();
    const CollisionCase& k = GetParam();
    Scene s;
    s.x0 = k.x0;
    s.x1 = k.x1;
    s.d016 = k.d016;
    s.screenCode = k.screenCode;
    const std::vector<Hit> hits = hitsOf(k);
    ASSERT_FALSE(hits.empty());
    measureFromEverySeed("collision_reads", s, false, [&](const Measurement& run, const std::vector<Frame>&) {
        // The model starts at the program's acknowledge of everything in line 0.
        size_t first = 0;
        while (first < run.log.size() && !(run.log[first].write && run.log[first].reg == 0x19 &&
                                           run.log[first].value == 0xFF))
            first++;
        ASSERT_LT(first, run.log.size());
        struct Event {
            uint64_t t;
            uint32_t sprites, background;
        };
        std::vector<Event> events;
        const uint64_t startFrame = run.log[first].t / run.cyclesFrame;
        const uint64_t endFrame = run.log.back().t / run.cyclesFrame + 1;
        for (uint64_t f = startFrame; f <= endFrame; f++)
            for (uint32_t line = s.y + 1; line <= s.y + 21; line++)
                for (const Hit& h : hits)
                    for (int32_t g = h.pixel / 8; g <= h.last / 8; g++)
                        events.push_back({f * run.cyclesFrame + line * run.cyclesLine + uint32_t(g) + 1,
                                          h.sprites, h.background});
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
        uint32_t ss = 0, sb = 0, latch = 0, raisedS = 0, raisedB = 0;
        size_t e = 0;
        std::map<std::pair<uint32_t, uint32_t>, int> seen;  // (reg, line cycle) read on a sprite line
        int mismatches = 0;
        for (size_t i = first + 1; i < run.log.size(); i++) {
            const Access& a = run.log[i];
            for (; e < events.size() && events[e].t <= a.t; e++) {
                ss |= events[e].sprites;
                sb |= events[e].background;
                if (events[e].sprites && !raisedS) raisedS = 1, latch |= 4;
                if (events[e].background && !raisedB) raisedB = 1, latch |= 2;
            }
            if (a.reg != 0x19 && a.reg != 0x1E && a.reg != 0x1F) continue;
            if (a.write) {
                if (a.reg == 0x19) latch &= ~a.value;
                continue;
            }
            if (a.raster > s.y && a.raster <= s.y + 21) seen[{a.reg, a.lineCycle}]++;
            uint32_t want = 0, got = a.value;
            if (a.reg == 0x1E) want = ss, ss = 0, raisedS = 0;
            else if (a.reg == 0x1F) want = sb, sb = 0, raisedB = 0;
            else want = latch & 6, got &= 6;
            if (got != want && mismatches++ < 8)
                ADD_FAILURE() << "$D0" << std::hex << a.reg << " read in line " << std::dec << a.raster
                              << " cycle " << a.lineCycle << ": " << got << ", expected " << want;
        }
        EXPECT_EQ(mismatches, 0);
        // The reads met each collision just before and just after its group.
        for (const Hit& h : hits) {
            const uint32_t reg = h.sprites ? 0x1E : 0x1F;
            const uint32_t c = uint32_t(h.pixel / 8) + 1;
            EXPECT_GT((seen[{reg, c - 1}]), 0) << "no read in cycle " << c - 1;
            EXPECT_GT((seen[{reg, c}]), 0) << "no read in cycle " << c;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, VicCollisionReads,
    ::testing::Values(
        // Sprite 1's single pixel at 208, 215 and 216: the group boundary.
        CollisionCase{"spritesAtPixel208", 100, 104, 0x08, 0x20},
        CollisionCase{"spritesAtPixel215", 100, 111, 0x08, 0x20},
        CollisionCase{"spritesAtPixel216", 100, 112, 0x08, 0x20},
        // Under the left border, before every character column.
        CollisionCase{"spritesUnderTheLeftBorder", 408, 412, 0x08, 0xA0},
        // Over solid characters: the background from the sprite's first
        // pixel, or from the first column's first pixel with the scroll.
        CollisionCase{"backgroundFromTheSpritesFirstPixel", 100, 104, 0x08, 0xA0},
        CollisionCase{"backgroundFromTheScrolledFirstColumn", 16, 20, 0x0D, 0xA0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- raster compare written around a line's end ----

struct CompareCase {
    const char* name;
    uint32_t before;         // compare value set in line 98
    uint32_t reg, value;     // the swept write
    bool latchedWhenLast;    // latch after a write in line 100's last cycle
    bool latchedWhenEarlier; // ... in an earlier cycle of line 100
};

class VicRasterCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(VicRasterCompare, AWriteInTheLastCycleMissesTheNextLinesComparison) {
    VRN_REQUIRE_PROGRAMS();
    const CompareCase& k = GetParam();
    Scene s;
    s.enable = 0;
    s.extra = {uint8_t(k.before), uint8_t(k.reg), uint8_t(k.value)};
    measureFromEverySeed("raster_last_cycle", s, false, [&](const Measurement& run, const std::vector<Frame>&) {
        int passes = 0, last = 0, earlier = 0, nextLine = 0;
        for (size_t i = 0; i < run.log.size(); i++) {
            const Access& w = run.log[i];
            if (!w.write || w.reg != k.reg || w.value != k.value || w.raster < 99 || w.raster > 101) continue;
            const size_t j = nextRead(run.log, i, 0x19);
            ASSERT_LT(j, run.log.size());
            const bool latched = run.log[j].value & 1;
            ASSERT_EQ(w.raster == 99, false) << "write in line 99 cycle " << w.lineCycle;
            bool want;
            if (w.raster == 101) {
                want = true;  // the current line: at once, or the old compare at the line start
                nextLine++;
            } else if (w.lineCycle == run.cyclesLine - 1) {
                want = k.latchedWhenLast;
                last++;
            } else {
                want = k.latchedWhenEarlier;
                earlier += w.lineCycle == run.cyclesLine - 2;
            }
            EXPECT_EQ(latched, want) << "write in line " << w.raster << " cycle " << w.lineCycle;
            passes++;
        }
        EXPECT_GE(passes, 64);
        EXPECT_GT(last, 0) << "no write in the last cycle";
        EXPECT_GT(earlier, 0) << "no write in the cycle before";
        EXPECT_GT(nextLine, 0) << "no write in the next line";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Writes, VicRasterCompare,
    ::testing::Values(
        // The next line's value written: too late in the last cycle.
        CompareCase{"nextLineWrittenTo_D012", 200, 0x12, 101, false, true},
        // The next line's value replaced: the old one still matches then.
        CompareCase{"nextLineReplacedIn_D012", 101, 0x12, 200, true, false},
        CompareCase{"nextLineReplacedByBit8Of_D011", 101, 0x11, 0x80, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- sprite x rewritten at a known cycle ----

struct XWriteCase {
    const char* name;
    uint32_t x0, oldX1, newX1;
    // Whether the sprites meet in the line of the write, for a write in
    // line cycle c: -1 never, else when pixel 8(c + 1) <= this pixel.
    int32_t meetsUpTo;
};

class VicSpriteXWrite : public ::testing::TestWithParam<XWriteCase> {};

TEST_P(VicSpriteXWrite, NewXCountsFromTheNextCyclesPixels) {
    VRN_REQUIRE_PROGRAMS();
    const XWriteCase& k = GetParam();
    Scene s;
    s.x0 = k.x0;
    s.x1 = k.oldX1;
    s.data0 = s.data1 = 0xFFFFFF;
    s.d011 = 0x0B;
    s.extra = {uint8_t(k.oldX1), uint8_t(k.newX1)};
    measureFromEverySeed("sprite_x_write", s, false, [&](const Measurement& run, const std::vector<Frame>&) {
        int passes = 0, met = 0, missed = 0;
        for (size_t i = 0; i < run.log.size(); i++) {
            const Access& w = run.log[i];
            if (!w.write || w.reg != 0x02 || w.raster != 110) continue;
            const size_t j = nextRead(run.log, i, 0x1E);
            ASSERT_LT(j, run.log.size());
            ASSERT_EQ(run.log[j].raster, 111u);
            ASSERT_LT(run.log[j].lineCycle, uint32_t(linePixel(k.x0) / 8)) << "read after the next meeting";
            const bool want = k.meetsUpTo >= 0 && int32_t(8 * (w.lineCycle + 1)) <= k.meetsUpTo;
            EXPECT_EQ(run.log[j].value, want ? 3u : 0u)
                << "x written in line cycle " << w.lineCycle << ", read in line cycle " << run.log[j].lineCycle;
            (want ? met : missed)++;
            passes++;
        }
        EXPECT_GE(passes, 64);
        if (k.meetsUpTo >= 0) {
            EXPECT_GT(met, 0);
            EXPECT_GT(missed, 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Writes, VicSpriteXWrite,
    ::testing::Values(
        // Old place still ahead (pixel 354): the sprite starts at the new
        // one (304) when it is not yet passed, else not at all in the line.
        XWriteCase{"movedOntoTheOtherSprite", 200, 250, 200, 304},
        // Old place already passed (pixel 144, shown there): no second
        // start at the new one.
        XWriteCase{"alreadyShownStartsNoMore", 200, 40, 200, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a second start after the sprite's own fetch ----

// The moved sprite is shown from line pixel 20 (x 420) until its x is
// rewritten in line cycle c (counting from pixel 8(c + 1)); the probe sprite
// has one pixel at probePixel. Sprite 0's fetch at the line's end arms it
// again from pixel 471: a match there or later starts it once more, while
// x 365 and 366 (pixels 469, 470) come before it and start nothing. Sprite
// 1's fetch comes 16 pixels later (rearming from 487).
struct SecondStartCase {
    const char* name;
    int moved;            // the sprite whose x is rewritten; the other probes
    uint32_t newX;
    int32_t probePixel;
    uint32_t line;        // the line of the write (a data line of the sprites)
    bool fetchAtEnd;      // the sprites fetch at that line's end
};

class VicSpriteSecondStart : public ::testing::TestWithParam<SecondStartCase> {};

TEST_P(VicSpriteSecondStart, StartsAgainOnlyFromTheRearmingPixel) {
    VRN_REQUIRE_PROGRAMS();
    const SecondStartCase& k = GetParam();
    const uint32_t shownX = 420;  // line pixel 20
    const uint32_t probeX = uint32_t(k.probePixel - 104);
    Scene s;
    s.x0 = k.moved == 0 ? shownX : probeX;
    s.x1 = k.moved == 0 ? probeX : shownX;
    s.data0 = k.moved == 0 ? 0xFFFFFF : 0x800000;
    s.data1 = k.moved == 0 ? 0x800000 : 0xFFFFFF;
    s.d011 = 0x0B;
    s.extra = {uint8_t(2 * k.moved), uint8_t(k.newX), uint8_t(shownX), uint8_t(k.line - 1), uint8_t(k.line + 1)};
    const int32_t rearm = k.fetchAtEnd ? 471 + 16 * k.moved : 1 << 20;
    const int32_t newPixel = linePixel(k.newX);
    ASSERT_EQ(k.newX >> 8, shownX >> 8) << "the new x keeps bit 8 of $D010";
    measureFromEverySeed("sprite_second_start", s, false, [&](const Measurement& run, const std::vector<Frame>&) {
        int passes = 0, second = 0;
        std::map<uint32_t, int> cycles;
        for (size_t i = 0; i < run.log.size(); i++) {
            const Access& w = run.log[i];
            if (!w.write || w.reg != uint32_t(2 * k.moved) || w.value != (k.newX & 0xFF) || w.raster != k.line) continue;
            const size_t j = nextRead(run.log, i, 0x1E);
            ASSERT_LT(j, run.log.size());
            ASSERT_EQ(run.log[j].raster, k.line + 1);
            ASSERT_LT(run.log[j].lineCycle, 50u) << "read after the next line's meeting";
            // Before pixel 20 the write moves the line's only start; after it
            // the sprite starts again only at a match from the rearming pixel.
            const int32_t from = int32_t(8 * (w.lineCycle + 1));
            const bool starts = from <= 20 ? newPixel >= from : newPixel >= std::max(from, rearm);
            const bool meets = starts && k.probePixel >= newPixel && k.probePixel < newPixel + 24;
            EXPECT_EQ(run.log[j].value, meets ? 3u : 0u) << "x written in line cycle " << w.lineCycle;
            cycles[w.lineCycle]++;
            passes++;
            second += from > 20 && meets;
        }
        EXPECT_GE(passes, 64);
        EXPECT_GE(cycles.size(), 20u) << "the writes came in too few line cycles";
        if (k.newX == 367 + 16 * uint32_t(k.moved) && k.fetchAtEnd) {
            EXPECT_GT(second, 0) << "no second start seen";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Writes, VicSpriteSecondStart,
    ::testing::Values(SecondStartCase{"sprite0At367", 0, 367, 472, 110, true},
                      SecondStartCase{"sprite0At366", 0, 366, 472, 110, true},
                      SecondStartCase{"sprite0At365", 0, 365, 472, 110, true},
                      // Line 121 shows the last data line: no fetch at its end.
                      SecondStartCase{"sprite0At367InTheLastLine", 0, 367, 472, 121, false},
                      SecondStartCase{"sprite1At383", 1, 383, 488, 110, true},
                      SecondStartCase{"sprite1At382", 1, 382, 488, 110, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a bank change in the middle of a line ----

// Column c is fetched in line cycle 15 + c: the bank written in line cycle w
// serves the columns from w - 14 on. The sprite's first pixel over such a
// column raises the sprite-background interrupt in the cycle after its
// 8-pixel group; the handler's $D019 read follows within the time an
// instruction, the interrupt sequence, the handler's PHA and the sprite's
// fetch take; a collision event left for the next event would come later.
TEST(VicBankSwitch, TheCollisionInTheNewBankInterruptsAtItsPixel) {
    VRN_REQUIRE_PROGRAMS();
    Scene s;
    s.x0 = 196;  // pixels 300-323: columns 21-24
    s.enable = 0x01;
    s.extra = {110};
    measureFromEverySeed("bank_switch_collision", s, false, [&](const Measurement& run, const std::vector<Frame>&) {
        int passes = 0, interrupts = 0;
        std::map<uint32_t, int> cycles;
        for (size_t i = 0; i < run.log.size(); i++) {
            const Access& w = run.log[i];
            if (!w.write || w.reg != Cia2PortA || (w.value & 3) != 2 || w.raster != 110) continue;
            // The handler's read in this line or the next, if any.
            const size_t j = nextRead(run.log, i, 0x19);
            const uint64_t lineStart = w.t - w.lineCycle;
            const bool interrupted = j < run.log.size() && run.log[j].t < lineStart + 2 * run.cyclesLine;
            const int32_t pixel = std::max<int32_t>(300, 128 + 8 * (int32_t(w.lineCycle) - 14));
            passes++;
            cycles[w.lineCycle]++;
            if (pixel > 323) {
                EXPECT_FALSE(interrupted) << "an interrupt after a switch in line cycle " << w.lineCycle;
                continue;
            }
            ASSERT_TRUE(interrupted) << "no interrupt after a switch in line cycle " << w.lineCycle;
            // The sprite's fetch from line cycle 54 on may hold the read back.
            const int32_t raised = pixel / 8 + 1;
            const int32_t read = int32_t(run.log[j].t - lineStart);
            EXPECT_GE(read, raised + 10) << "switch in line cycle " << w.lineCycle;
            EXPECT_LE(read, raised + 25) << "switch in line cycle " << w.lineCycle;
            interrupts++;
        }
        EXPECT_GE(passes, 60);
        EXPECT_GT(interrupts, 0);
        EXPECT_LT(interrupts, passes) << "no switch came after the sprite's columns";
        EXPECT_GE(cycles.size(), 20u) << "the writes came in too few line cycles";
    });
}

// ---- pictures: colours and a sprite x written at known cycles ----

struct ColourCase {
    const char* name;
    uint32_t reg, d011;
    int firstPixel, endPixel;  // the pixels of each line that show the register
};

class VicColourPicture : public ::testing::TestWithParam<ColourCase> {};

// A colour written in line cycle n shows from line pixel 8n + 1 on.
TEST_P(VicColourPicture, EachPixelShowsTheColourWrittenBeforeIt) {
    VRN_REQUIRE_PROGRAMS();
    const ColourCase& k = GetParam();
    Scene s;
    s.enable = 0;
    s.d011 = k.d011;
    s.extra = {uint8_t(k.reg), 7, 10};
    measureFromEverySeed("line_writes", s, true, [&](const Measurement& run, const std::vector<Frame>& pictures) {
        struct Write {
            uint64_t frame;
            uint32_t line, pixel, colour;
        };
        std::vector<Write> writes;
        for (const Access& a : run.log)
            if (a.write && a.reg == k.reg && a.raster >= 60 && a.raster < 102)
                writes.push_back({a.t / run.cyclesFrame, a.raster, 8 * a.lineCycle + 1, a.value & 15});
        ASSERT_GE(writes.size(), 100u);
        std::map<uint32_t, int> cycles;  // line cycles the writes came in
        int checkedLines = 0, mismatches = 0;
        for (const Frame& f : pictures) {
            for (uint32_t line = 61; line < 100; line++) {
                const Write* last = nullptr;
                size_t next = 0;
                while (next < writes.size() && (writes[next].frame < f.frame ||
                                                (writes[next].frame == f.frame && writes[next].line < line)))
                    last = &writes[next++];
                if (!last || last->frame != f.frame) continue;
                checkedLines++;
                for (int x = k.firstPixel; x < k.endPixel; x++) {
                    while (next < writes.size() && writes[next].frame == f.frame && writes[next].line == line &&
                           int(writes[next].pixel) <= x) {
                        cycles[(writes[next].pixel - 1) / 8]++;
                        last = &writes[next++];
                    }
                    const uint32_t got = f.lines[line][size_t(x)] & 15;
                    if (got != last->colour && mismatches++ < 8)
                        ADD_FAILURE() << "frame " << f.frame << " line " << line << " pixel " << x << ": colour "
                                      << got << ", expected " << last->colour;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GE(checkedLines, 100);
        EXPECT_GE(cycles.size(), 20u) << "the writes came in too few line cycles";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Colours, VicColourPicture,
    ::testing::Values(ColourCase{"border", 0x20, 0x0B, 0, 504},          // screen off: all border
                      ColourCase{"background", 0x21, 0x1B, 128, 448}),  // the display window
    [](const auto& info) { return std::string(info.param.name); });

// A mode register written in line cycle n changes the output from pixel
// 8n + 4 (ECM set, MCM either way) or 8n + 6 (ECM cleared) whatever the x
// scroll, decoding each cell's byte in the new mode; each column's byte was
// fetched in line cycle 15 + c with the address of the mode then (a write
// in cycle n serves the columns fetched after it). The cells keep their own
// pixel phase: MCM cleared, the pixel that completes the pair under the
// switch repeats the pair's first bit; MCM set, the rest of the cell under
// the switch shows pair 00.
struct ModeCase {
    const char* name;
    uint32_t reg, values[2];  // the swept register and the values that take turns
    uint32_t d016;            // with its x scroll
    uint32_t screenCode, colour;
};

class VicModePicture : public ::testing::TestWithParam<ModeCase> {};

TEST_P(VicModePicture, EachPixelShowsTheModeOfItsOutputTime) {
    VRN_REQUIRE_PROGRAMS();
    const ModeCase& k = GetParam();
    std::vector<uint8_t> charRom;
    ASSERT_TRUE(headless::readFileBytes(vrntest::romFolder() + "/char.rom", charRom));
    ASSERT_GE(charRom.size(), 2048u);
    Scene s;
    s.enable = 0;
    s.screenCode = k.screenCode;
    s.colour = k.colour;
    s.d011 = k.reg == 0x11 ? k.values[1] : 0x1B;
    s.d016 = k.d016;
    s.extra = {uint8_t(k.reg), uint8_t(k.values[0]), uint8_t(k.values[1])};
    const int scroll = int(k.d016 & 7);
    measureFromEverySeed("line_writes", s, true, [&](const Measurement& run, const std::vector<Frame>& pictures) {
        struct Write {
            uint64_t frame;
            uint32_t line;
            int cycle;
            int mode;  // the mode after it
        };
        std::vector<Write> writes;
        uint32_t d011 = s.d011, d016 = s.d016;
        for (const Access& a : run.log) {
            if (!a.write || a.reg != k.reg) continue;
            (k.reg == 0x11 ? d011 : d016) = a.value;
            if (a.raster >= 60 && a.raster < 102)
                writes.push_back({a.t / run.cyclesFrame, a.raster, int(a.lineCycle),
                                  int(((d011 & 0x60) | (d016 & 0x10)) >> 4)});
        }
        ASSERT_GE(writes.size(), 100u);
        const int bg[4] = {6, 1, 2, 3};
        std::map<int, int> cycles;
        int checkedLines = 0, mismatches = 0;
        size_t next = 0;
        const Write* last = nullptr;  // the last write before the line
        for (const Frame& f : pictures) {
            for (uint32_t line = 61; line < 100; line++) {
                while (next < writes.size() &&
                       (writes[next].frame < f.frame || (writes[next].frame == f.frame && writes[next].line < line)))
                    last = &writes[next++];
                if (!last || last->frame != f.frame) continue;
                // The program writes at most once a line.
                const Write* w = next < writes.size() && writes[next].frame == f.frame && writes[next].line == line
                                     ? &writes[next]
                                     : nullptr;
                checkedLines++;
                const int before = last->mode, after = w ? w->mode : before;
                const int setsBit = (after & ~before & 6) || ((after ^ before) & 1);
                const int from = w ? 8 * w->cycle + (setsBit ? 4 : 6) : 1 << 20;
                const int switched = (from - 128 - scroll) >> 3;
                if (w) cycles[w->cycle]++;
                const int rc = int(line - 0x33) & 7;
                for (int x = 128 + scroll; x < 448; x++) {
                    const int rel = x - 128 - scroll, c = rel >> 3, i = rel & 7;
                    const int fetchMode = w && 15 + c > w->cycle ? after : before;
                    const int mode = x < from ? before : after;
                    int bit = i;
                    if ((before & 1) && !(after & 1) && (i & 1) && x >= from && x - from <= 1) bit = i - 1;
                    const uint32_t code = (fetchMode & 4) ? k.screenCode & 0x3F : k.screenCode;
                    Expect e = documented(mode, k.screenCode, k.colour, charRom[code * 8 + uint32_t(rc)], bit, bg);
                    if (!(before & 1) && (after & 1) && x >= from && c == switched && k.colour >= 8) e = {bg[0], 1};
                    const PixelByte p = f.lines[line][size_t(x)];
                    if (((p & 15) != e.colour || ((p & 0x10) != 0) != (e.background != 0)) && mismatches++ < 8)
                        ADD_FAILURE() << "frame " << f.frame << " line " << line << " pixel " << x << " (cell " << c
                                      << " pixel " << i << ", write in cycle " << (w ? w->cycle : -1)
                                      << "): " << int(p) << ", expected colour " << e.colour;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GE(checkedLines, 100);
        EXPECT_GE(cycles.size(), 20u) << "the writes came in too few line cycles";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VicModePicture,
    ::testing::Values(ModeCase{"multicolourAtScroll0", 0x16, {0x18, 0x08}, 0x08, 0x01, 13},
                      ModeCase{"multicolourAtScroll1", 0x16, {0x19, 0x09}, 0x09, 0x01, 13},
                      ModeCase{"multicolourAtScroll2", 0x16, {0x1A, 0x0A}, 0x0A, 0x01, 13},
                      ModeCase{"multicolourAtScroll3", 0x16, {0x1B, 0x0B}, 0x0B, 0x01, 13},
                      ModeCase{"multicolourAtScroll4", 0x16, {0x1C, 0x0C}, 0x0C, 0x01, 13},
                      ModeCase{"multicolourAtScroll5", 0x16, {0x1D, 0x0D}, 0x0D, 0x01, 13},
                      ModeCase{"multicolourAtScroll6", 0x16, {0x1E, 0x0E}, 0x0E, 0x01, 13},
                      ModeCase{"multicolourAtScroll7", 0x16, {0x1F, 0x0F}, 0x0F, 0x01, 13},
                      ModeCase{"extendedColourAtScroll0", 0x11, {0x5B, 0x1B}, 0x08, 0xC1, 5},
                      ModeCase{"extendedColourAtScroll3", 0x11, {0x5B, 0x1B}, 0x0B, 0xC1, 5},
                      ModeCase{"extendedColourAtScroll6", 0x11, {0x5B, 0x1B}, 0x0E, 0xC1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// Sprite 1 (colour 5) over plain background while sprite 0 is empty: moved
// from pixel 354 to 304 in line 110, it shows at 304 when 8(c + 1) <= 304,
// at 354 when that was passed already, and nowhere in between.
TEST(VicSpriteXPicture, TheSpriteShowsWhereTheRuleStartsIt) {
    VRN_REQUIRE_PROGRAMS();
    Scene s;
    s.x0 = 200;
    s.x1 = 250;
    s.data0 = 0;
    s.data1 = 0xFFFFFF;
    s.extra = {250, 200};
    measureFromEverySeed("sprite_x_write", s, true, [&](const Measurement& run, const std::vector<Frame>& pictures) {
        std::map<uint64_t, uint32_t> writeCycle;  // frame -> line cycle of the write in line 110
        for (const Access& a : run.log)
            if (a.write && a.reg == 0x02 && a.raster == 110) writeCycle[a.t / run.cyclesFrame] = a.lineCycle;
        int seen[3] = {};
        for (const Frame& f : pictures) {
            auto w = writeCycle.find(f.frame);
            if (w == writeCycle.end()) continue;
            const int32_t from = int32_t(8 * (w->second + 1));
            const int32_t start = from <= 304 ? 304 : from > 354 ? 354 : -1;
            seen[start == 304 ? 0 : start == 354 ? 1 : 2]++;
            const std::vector<PixelByte>& line = f.lines[110];
            for (int32_t x = 128; x < 448; x++) {
                const bool sprite = start >= 0 && x >= start && x < start + 24;
                ASSERT_EQ(line[size_t(x)], sprite ? (5 | 0x20) : (6 | 0x10))
                    << "frame " << f.frame << ", x written in cycle " << w->second << ", pixel " << x;
            }
        }
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(seen[2], 0);
    });
}

}  // namespace
